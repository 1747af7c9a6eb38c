#pragma once
// The answer of the sequence reader: 0, or a refusal with the text the user is shown and the
// result code the callers test. Every refusal of the file side is made here, so a message and its
// code never drift apart.
#include <string>
#include <string_view>

struct FileStatus {
    int code = 0;
    std::string message;
    bool ok() const { return code == 0; }
    bool operator==(const FileStatus&) const = default;
};

// The reason, when given, follows the message after ": ", so the words of the message stay as the
// user knows them and the value the reader saw comes after them.
enum class FileRefusal {
    NotSequenceFile, // the tag is neither "MThd" nor "Arvq"
    HeaderLength,    // the header length is not 6 (the length, or the file's end inside it, follows)
    Type2,           // format 2
    InvalidFormat,   // format 3 or higher (the format follows)
    NoTracks,        // no track chunk announced
    SmpteTiming,     // division with bit 15 set
    ReadError,       // a track chunk that is missing, cut short or malformed; a division of 0; a file
                     // larger than the reader takes (the reason follows the message)
    CannotOpen,      // the file cannot be opened (the path and the system's reason follow the message)
};

FileStatus refusal(FileRefusal why, std::string_view path = {}, std::string_view reason = {});
