#pragma once
// The mixer as the main window uses it after every change of the track list.
class IVolumeList
{
  public:
    virtual ~IVolumeList() = default;
    // One strip per track after the conductor track, each knob at its track's volume.
    virtual void updateVolumeList() = 0;
};
