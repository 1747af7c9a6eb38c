/*
 * Turns each kind of refusal into its fixed result code and user message. The reason is appended
 * after ": " only for the kinds whose message takes one, and CannotOpen also names the path.
 */
#include "model/FileStatus.h"

FileStatus refusal(FileRefusal why, std::string_view path, std::string_view reason)
{
    // An empty reason adds nothing, so the message stays exactly as the user knows it.
    const std::string because = reason.empty() ? "" : ": " + std::string(reason);
    switch (why) {
    case FileRefusal::NotSequenceFile:
        return {-10, "This is not a valid MIDI or Arvelo Sequencer file"};
    case FileRefusal::HeaderLength:
        return {-14, "Invalid Header Length" + because};
    case FileRefusal::Type2:
        return {-10, "Type 2 files not supported"};
    case FileRefusal::InvalidFormat:
        return {-10, "Invalid format" + because};
    case FileRefusal::NoTracks:
        return {-12, "Wrong number of tracks"};
    case FileRefusal::SmpteTiming:
        return {-1, " File has SMPTE timing.\n SMPTE timing not supported."};
    case FileRefusal::ReadError:
        return {-1, "Error reading file - Aborting" + because};
    case FileRefusal::CannotOpen:
        return {-13, "Can't open file: " + std::string(path) + because};
    }
    // Reached only by a value outside the listed enumerators.
    return {-1, "Error reading file - Aborting"};
}
