// The main window's side of the live MIDI tools: the Mixer command and button, the Controllers
// command, the tools that open at start-up, and the mixer's part in the closing profile.
#include "mainwindow/IArveloSequencer.h"

#include "livetools/IMixerCommands.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/ICellGrid.h"

#include <QAction>
#include <QMenu>

IVolumeList* IArveloSequencer::openMixer()
{
    if (m_Mixer == nullptr) {
        // Without MIDI there is neither engine nor ports: the mixer then sets volumes and echo
        // flags only, its echo panel disabled.
        m_Mixer = livetools::makeMixer(midiPorts(), &m_Document, engineControl(), m_MixerRect);
        m_WindowServices.mixer = livetools::volumeListOf(m_Mixer.get());
        addWindowItem(CommandIds::mixerItem);
    }
    livetools::showMixer(*m_Mixer);
    return m_WindowServices.mixer;
}

void IArveloSequencer::openControllers()
{
    if (m_Controllers == nullptr) {
        m_Controllers = livetools::makeControllerPanel(midiPorts(), m_ScreenWidth);
        addWindowItem(CommandIds::controllersItem);
    }
    m_Controllers->show();
    m_Controllers->raise();
    m_Controllers->activateWindow();
}
