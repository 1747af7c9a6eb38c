#pragma once
// What the main window calls of the windows of the later subsystems, each through its service.
// A pointer stays null until the subsystem's window or opener exists; every caller checks. The
// windows themselves are made where their command or start-up step creates them.
#include "services/IAudioWindows.h"
#include "services/IDrumWindows.h"
#include "services/IMapWindows.h"
#include "services/ISettingsWindows.h"
#include "services/ISysExLibrary.h"
#include "services/IVolumeList.h"

struct WindowServices {
    // The mixer's strips (the mixer follows the song's notices itself).
    IVolumeList* mixer = nullptr;
    // The system-exclusive library, stored with and read from the sequence.
    ISysExLibrary* sysExLibrary = nullptr;
    // The openers of each subsystem's windows.
    IMapWindows* maps = nullptr;
    IDrumWindows* drums = nullptr;
    IAudioWindows* audio = nullptr;
    ISettingsWindows* settings = nullptr;
};
