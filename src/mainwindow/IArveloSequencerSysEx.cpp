// The main window's side of the system-exclusive librarian: the command that shows it, and the
// library that the sequence reader hands over and the writer stores.
#include "mainwindow/IArveloSequencer.h"

#include "livetools/ISysExWindow.h"

ISysExLibrary* IArveloSequencer::openSysExLibrary()
{
    if (m_SysExWindow == nullptr) {
        auto window =
            std::make_unique<ISysExWindow>(windowId, nullptr, nullptr, m_RealTimeMidi.get(), m_ScreenWidth);
        window->initializePart();
        window->setSong(&m_Document.tracks, this, this);
        m_WindowServices.sysExLibrary = window.get();
        m_SysExWindow = std::move(window);
    }
    auto* window = static_cast<ISysExWindow*>(m_SysExWindow.get());
    window->show();
    window->raise();
    return window;
}

ISysExLibrary* IArveloSequencer::sysExLibrary() const
{
    return m_SysExWindow.get();
}
