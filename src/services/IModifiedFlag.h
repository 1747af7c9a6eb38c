#pragma once
// The main window's modified flag: 1 while the sequence has changes not yet saved. A window that
// changes the sequence marks it; the save question and the title read it.
class IModifiedFlag
{
  public:
    virtual ~IModifiedFlag() = default;
    virtual int isModified() const = 0;
    // Sets the flag to 1.
    virtual void markModified() = 0;
};
