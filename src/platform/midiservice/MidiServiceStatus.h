#pragma once
// Status words of the real-time MIDI service. 0 is success; every failure is one of the codes
// 7001 to 7018 (the start-up check explains some of them to the user by number).
namespace midiservice
{

enum Status : int {
    kOk = 0,
    kDuplicateInstanceName = 7001,  // an instance of that name exists already
    kHardwareFailure = 7002,        // a port could not be opened or enabled
    kInternalError = 7003,          // the service itself failed (a backend thread, an allocation)
    kInvalidInstance = 7004,        // no such instance (never created, deleted, or its port vanished)
    kInvalidClass = 7005,           // no such class, or the class cannot create instances
    kInvalidParameter = 7006,       // a bad argument: null address, bad direction, bad record length
    kLinkExists = 7007,             // add link: the link is there already
    kNoDevices = 7008,              // the backend has no ports at all
    kLinkNotFound = 7009,           // remove link: no such link
    kBufferTooSmall = 7010,         // receive: the buffer cannot hold one record
    kInstanceNotEnabled = 7011,     // the instance does not work in that direction
    kSysexTooLong = 7012,           // a system-exclusive message longer than the service accepts
    kNoDefaultHardware = 7013,      // the backend could not be opened
    kPortVanished = 7014,           // the port behind a hardware instance went away
    kNotApplicationInstance = 7015, // the operation needs an application instance
    kResourceNotAvailable = 7016,   // too many instances, or a queue is full
    kCanOnlySend = 7017,            // the port only sends to us: it cannot be enabled for output
    kCanOnlyReceive = 7018,         // the port only receives from us: it cannot be enabled for input
};

// A short English name of a status word, for log lines and test messages.
const char* statusName(int status);

} // namespace midiservice
