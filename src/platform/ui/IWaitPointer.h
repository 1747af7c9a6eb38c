#pragma once
// The wait pointer over every window of the application while a long operation runs on thread 1:
// shown by the constructor, the arrow restored by the destructor (also when the operation throws).
// Nested waits keep the wait pointer until the outermost one ends.
class IWaitPointer
{
  public:
    IWaitPointer();
    ~IWaitPointer();
    IWaitPointer(const IWaitPointer&) = delete;
    IWaitPointer& operator=(const IWaitPointer&) = delete;

    // Restores the arrow before the end of the scope (the destructor then does nothing).
    void restore();

  private:
    bool m_Shown = false;
};
