// The main window's side of the port map and the product information: each command opens its
// dialog modally on the window's MIDI connection (none when the service could not be opened).
#include "mainwindow/IArveloSequencer.h"

#include "settings/IPortMapper.h"
#include "settings/IProductInfo.h"

void IArveloSequencer::openPortMap()
{
    IPortMapper dialog(midiPorts(), CommandIds::windowId, nullptr, this, m_ScreenWidth);
    dialog.initializePart();
    dialog.exec();
}

void IArveloSequencer::openProductInfo()
{
    IProductInfo dialog(midiPorts(), CommandIds::windowId, nullptr, this, m_ScreenWidth);
    dialog.initializePart();
    dialog.exec();
}
