/*
 * Turns audio status codes into messages and keeps, per thread, the detail of the last recorded
 * failure, which audioErrorText adds when asked about that same status.
 */
#include "platform/audiolib/AudioStatus.h"

#include <algorithm>
#include <cstring>

namespace
{

struct LastFailure {
    int status = AudioOk;
    std::string detail;
};

// Being thread_local, a failure recorded on one thread never adds its detail to another thread's
// message.
thread_local LastFailure lastFailure;

} // namespace

std::string audioStatusText(int status)
{
    switch (status) {
    case AudioOk:
        return "No error";
    case AudioNoDevice:
        return "No audio device could be opened";
    case AudioNotOpen:
        return "The audio device is not open";
    case AudioAlreadyOpen:
        return "The audio device is already open";
    case AudioNoFreeVoice:
        return "There are no more voices available";
    case AudioInvalidVoice:
        return "The voice is not valid";
    case AudioInvalidWave:
        return "The wave is not valid";
    case AudioInvalidParameter:
        return "A value is out of range";
    case AudioFileNotFound:
        return "The wave file cannot be opened";
    case AudioNotWave:
        return "The file is not a wave file";
    case AudioWaveTooLarge:
        return "The wave file is too large";
    case AudioReadError:
        return "The wave file cannot be read";
    case AudioNotSupported:
        return "The audio device does not support this control";
    case AudioDeviceError:
        return "The audio device reported an error";
    }
    // A code outside the list is named by number: status 99 gives "Unknown audio status 99".
    return "Unknown audio status " + std::to_string(status);
}

void audioRecordFailure(int status, const std::string& detail)
{
    lastFailure.status = status;
    lastFailure.detail = detail;
}

void audioErrorText(int status, char* buffer, int length)
{
    if (buffer == nullptr || length <= 0)
        return;
    std::string text = audioStatusText(status);
    // The detail is added only when the status asked about is the one last recorded on this
    // thread, and never to AudioOk.
    if (status != AudioOk && status == lastFailure.status && !lastFailure.detail.empty())
        text += ": " + lastFailure.detail;
    // One byte is kept for the terminator: with length 8, a 15-byte text copies 7 bytes and then
    // '\0'.
    const std::size_t n = std::min(text.size(), static_cast<std::size_t>(length - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
}
