/*
 * Maps each status word of the real-time MIDI service to a short English phrase for log lines and
 * messages. The switch covers every named code from success through the last failure code.
 */
#include "platform/midiservice/MidiServiceStatus.h"

namespace midiservice
{

const char* statusName(int status)
{
    // Every branch returns a string literal, so the result is never null and callers may keep the
    // pointer for the life of the program without freeing it.
    switch (status) {
    case kOk:
        return "success";
    case kDuplicateInstanceName:
        return "duplicate instance name";
    case kHardwareFailure:
        return "hardware failure";
    case kInternalError:
        return "internal error";
    case kInvalidInstance:
        return "invalid instance";
    case kInvalidClass:
        return "invalid class";
    case kInvalidParameter:
        return "invalid parameter";
    case kLinkExists:
        return "link exists";
    case kNoDevices:
        return "no devices";
    case kLinkNotFound:
        return "link not found";
    case kBufferTooSmall:
        return "buffer too small";
    case kInstanceNotEnabled:
        return "instance not enabled";
    case kSysexTooLong:
        return "system exclusive message too long";
    case kNoDefaultHardware:
        return "no default hardware";
    case kPortVanished:
        return "port vanished";
    case kNotApplicationInstance:
        return "not an application instance";
    case kResourceNotAvailable:
        return "resource not available";
    case kCanOnlySend:
        return "port can only send";
    case kCanOnlyReceive:
        return "port can only receive";
    // Any number outside the listed codes, whether a typo or a status from another layer, gets
    // this one fallback text.
    default:
        return "unknown status";
    }
}

} // namespace midiservice
