#pragma once
// How the main window opens the settings notebook (1 after Apply: the caller then applies the
// settings block), the port map and the product information.
class ISettingsWindows
{
  public:
    virtual ~ISettingsWindows() = default;
    virtual int openSettings() = 0;
    virtual void openPortMap() = 0;
    virtual void openProductInfo() = 0;
};
