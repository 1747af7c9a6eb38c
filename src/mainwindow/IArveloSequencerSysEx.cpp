// The main window's side of the system-exclusive librarian: the command that shows it, and the
// library that the sequence reader hands over and the writer stores.
#include "mainwindow/IArveloSequencer.h"
#include "mainwindow/IArveloSequencerHosts.h"

#include "livetools/ISysExWindow.h"

namespace
{

ISysExWindow* makeLibrarian(std::unique_ptr<ISysExLibrary>& kept, IRealTimeMidi* midi, int screenWidth,
                            ISongEditor* song, ITransportState* transport)
{
    auto window = std::make_unique<ISysExWindow>(CommandIds::windowId, nullptr, nullptr, midi, screenWidth);
    window->initializePart();
    window->setSong(song, transport);
    ISysExWindow* made = window.get();
    kept = std::move(window);
    return made;
}

} // namespace

ISysExWindow* IArveloSequencer::librarian()
{
    if (m_SysExWindow == nullptr) {
        m_WindowServices.sysExLibrary = makeLibrarian(m_SysExWindow, m_RealTimeMidi.get(), m_ScreenWidth,
                                                      &m_Document, &m_Hosts->transportState());
        addWindowItem(CommandIds::sysExItem);
    }
    return static_cast<ISysExWindow*>(m_SysExWindow.get());
}

ISysExLibrary* IArveloSequencer::openSysExLibraryBeside()
{
    ISysExWindow* window = librarian();
    // A librarian already in sight stays where the user put it, behind this window if it was.
    if (!window->isVisible())
        showBesideMainWindow(window);
    return window;
}

ISysExLibrary* IArveloSequencer::openSysExLibrary()
{
    ISysExWindow* window = librarian();
    window->show();
    window->raise();
    return window;
}

ISysExLibrary* IArveloSequencer::sysExLibrary() const
{
    return m_SysExWindow.get();
}
