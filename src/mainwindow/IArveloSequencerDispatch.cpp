// The menu commands of the main window. The table names every command of the menu bar; the ones
// whose windows or file operations are not part of this build have no action, and their items
// and buttons stay disabled.
#include "mainwindow/IArveloSequencer.h"

#include "engine/IMidiTimerServices.h"
#include "maps/IBarsWindow.h"
#include "platform/ui/IHelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace
{

// The commands that act in this build. Submenus count as having an action: they only open.
constexpr unsigned long actingCommands[] = {
    IArveloSequencer::fileMenu,
    IArveloSequencer::editMenu,
    IArveloSequencer::trackMenu,
    IArveloSequencer::viewMenu,
    IArveloSequencer::optionsMenu,
    IArveloSequencer::windowMenu,
    IArveloSequencer::settingsMenu,
    IArveloSequencer::helpMenu,
    IArveloSequencer::convertMenu,
    IArveloSequencer::exitItem,
    IArveloSequencer::barsItem,
    IArveloSequencer::commentsItem,
    IArveloSequencer::midiThruItem,
    IArveloSequencer::endlessLoopItem,
    IArveloSequencer::autoRewindItem,
    IArveloSequencer::usingHelpItem,
    IArveloSequencer::helpIndexItem,
    IArveloSequencer::generalHelpItem,
    // Track commands.
    IArveloSequencer::addTrackItem,
    IArveloSequencer::deleteTrackItem,
    IArveloSequencer::eraseItem,
    IArveloSequencer::eraseDataOnlyItem,
    IArveloSequencer::appendItem,
    // The maps.
    IArveloSequencer::tempoMapItem,
    IArveloSequencer::meterMapItem,
    IArveloSequencer::eventListItem,
    // The port map and the product information.
    IArveloSequencer::portMapItem,
    IArveloSequencer::productInformationItem,
    // The settings notebook.
    IArveloSequencer::generalSettingsItem,
    // The drum windows.
    IArveloSequencer::rhythmEditorItem,
    // The live MIDI tools.
    IArveloSequencer::mixerItem,
    IArveloSequencer::controllersItem,
    // Digital audio.
    IArveloSequencer::waveBankItem,
    IArveloSequencer::audioSettingsItem,
    IArveloSequencer::stepRecordItem,
    IArveloSequencer::sysExItem,
};

} // namespace

bool IArveloSequencer::hasMenuAction(unsigned long id)
{
    if (isFileCommand(id) || isTrackToolCommand(id) || isBarToolCommand(id))
        return true;
    for (unsigned long acting : actingCommands) {
        if (acting == id)
            return true;
    }
    return false;
}

bool IArveloSequencer::hasButtonAction(unsigned long)
{
    return true;
}

void IArveloSequencer::handleMenuCommand(const ICommand& command)
{
    const unsigned long id = command.id();
    // A disabled item sends no command; a command posted for one is dropped the same way.
    if (QAction* item = menuItem(id); item != nullptr && !item->isEnabled())
        return;
    if (handleFileCommand(id) || handleTrackToolCommand(id) || handleBarToolCommand(id))
        return;
    switch (id) {
    case exitItem:
        exitCommand();
        break;
    case addTrackItem:
        addNewTrack();
        break;
    case deleteTrackItem:
        deleteTrack();
        break;
    case eraseItem:
        emptyTrack();
        break;
    case eraseDataOnlyItem:
        eraseDataOnly();
        break;
    case appendItem:
        appendTrack();
        break;
    case barsItem:
        showBarsWindow();
        break;
    case commentsItem:
        showComments();
        break;
    case tempoMapItem:
    case meterMapItem:
        openMapWindow(id);
        break;
    case eventListItem:
        openEventList();
        break;
    case portMapItem:
        openPortMap();
        break;
    case productInformationItem:
        openProductInfo();
        break;
    case generalSettingsItem:
        if (openSettings() == 1)
            applySettings();
        break;
    case rhythmEditorItem:
        openRhythmEditor();
        break;
    case mixerItem:
        showMixer();
        break;
    case controllersItem:
        openControllers();
        break;
    case waveBankItem:
    case audioSettingsItem:
        openAudioWindow(id);
        break;
    case stepRecordItem:
        stepRecordCommand();
        break;
    case sysExItem:
        openSysExLibrary();
        break;
    case midiThruItem:
    case endlessLoopItem:
    case autoRewindItem:
        toggleCheck(id);
        break;
    case usingHelpItem:
        m_HelpWindow->showUsingHelp();
        break;
    case helpIndexItem:
        m_HelpWindow->showIndex();
        break;
    case generalHelpItem:
        m_HelpWindow->showGeneralHelp(m_Id);
        break;
    default:
        // Every other command belongs to a window or file operation of a later build.
        break;
    }
}

void IArveloSequencer::toggleCheck(unsigned long id)
{
    QAction* item = menuItem(id);
    const bool checked = !item->isChecked();
    item->setChecked(checked);
    if (m_Transport.engine() == nullptr)
        return;
    const int flag = checked ? 1 : 0;
    if (id == midiThruItem)
        m_Transport.engine()->setThru(flag);
    else if (id == endlessLoopItem)
        m_Transport.engine()->setEndlessLoop(flag);
    else
        m_Transport.engine()->setRewindAfterStop(flag);
}

void IArveloSequencer::showBarsWindow()
{
    if (m_BarsWindow == nullptr) {
        auto window = std::make_unique<IBarsWindow>(windowId, nullptr, nullptr, &m_Document.tracks);
        window->initializePart();
        m_BarsWindow = std::move(window);
        QAction* item = addMenuItem(m_WindowMenu, barsItem, "~Bars Window");
        item->setEnabled(true);
        m_BarsWindow->postUpdate();
    }
    m_BarsWindow->showCounter();
}

IBarsWindow* IArveloSequencer::barsWindow() const
{
    return static_cast<IBarsWindow*>(m_BarsWindow.get());
}
