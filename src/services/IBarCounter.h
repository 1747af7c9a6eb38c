#pragma once
// The bar counter as the main window uses it after every change of the track list.
class IBarCounter
{
  public:
    virtual ~IBarCounter() = default;
    // Asks the counter's own thread to count the bars again; returns at once.
    virtual void postUpdate() = 0;
    // Shows the window in front.
    virtual void showCounter() = 0;
};
