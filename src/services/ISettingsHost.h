#pragma once
// What the settings notebook and the patch-list editor call of the main window: the settings
// block they fill, the take-over after Apply, and the default patch lists of PATCHES.INI.
#include "services/SequencerSettings.h"

class ISettingsHost
{
  public:
    virtual ~ISettingsHost() = default;
    virtual SequencerSettings* settingsBlock() = 0;
    // Recolours the track grid when the block's colours changed (and clears that flag), takes
    // the defaults for new sequences and the program numbering of SEQUENCE.INI.
    virtual void applySettings() = 0;
    // Writes the three default patch lists when PATCHES.INI holds none.
    virtual void buildPatchFile() = 0;
};
