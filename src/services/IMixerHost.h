#pragma once
// The main window's mixer command: creates the mixer once (with the rectangle kept in
// SEQUENCE.INI), brings its strips in line with the track list and shows it.
class IMixerHost
{
  public:
    virtual ~IMixerHost() = default;
    virtual void showMixer() = 0;
};
