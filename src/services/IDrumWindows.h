#pragma once
// How the main window opens the rhythm editor (modal; its result is not used).
class IDrumWindows
{
  public:
    virtual ~IDrumWindows() = default;
    virtual void openRhythmEditor() = 0;
};
