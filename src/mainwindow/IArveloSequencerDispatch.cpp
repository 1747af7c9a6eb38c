// The menu commands of the main window. The table names every command of the menu bar; the ones
// whose windows or file operations are not part of this build have no action, and their items
// and buttons stay disabled.
#include "mainwindow/IArveloSequencer.h"

#include "editing/TrackToolCommands.h"
#include "engine/IMidiTimerServices.h"
#include "maps/IBarsWindow.h"
#include "platform/ui/IHelpWindow.h"

#include <QAction>
#include <QApplication>
#include <QMenu>

namespace
{

// The submenus act in this build: they only open.
constexpr unsigned long submenus[] = {
    IArveloSequencer::fileMenu,     IArveloSequencer::editMenu,    IArveloSequencer::trackMenu,
    IArveloSequencer::viewMenu,     IArveloSequencer::optionsMenu, IArveloSequencer::windowMenu,
    IArveloSequencer::settingsMenu, IArveloSequencer::helpMenu,    IArveloSequencer::convertMenu,
};

} // namespace

const IArveloSequencer::MenuCommand* IArveloSequencer::findMenuCommand(unsigned long id)
{
    using W = IArveloSequencer;
    static constexpr MenuCommand commands[] = {
        {exitItem, [](W& w, unsigned long) { w.exitCommand(); }},
        {barsItem, [](W& w, unsigned long) { w.showBarsWindow(); }},
        {commentsItem, [](W& w, unsigned long) { w.showComments(); }},
        {midiThruItem, [](W& w, unsigned long item) { w.toggleCheck(item); }},
        {endlessLoopItem, [](W& w, unsigned long item) { w.toggleCheck(item); }},
        {autoRewindItem, [](W& w, unsigned long item) { w.toggleCheck(item); }},
        {usingHelpItem, [](W& w, unsigned long) { w.m_HelpWindow->showUsingHelp(); }},
        {helpIndexItem, [](W& w, unsigned long) { w.m_HelpWindow->showIndex(); }},
        {generalHelpItem, [](W& w, unsigned long) { w.m_HelpWindow->showGeneralHelp(w.m_Id); }},
        // Track commands.
        {addTrackItem, [](W& w, unsigned long) { w.addNewTrack(); }},
        {deleteTrackItem, [](W& w, unsigned long) { w.deleteTrack(); }},
        {eraseItem, [](W& w, unsigned long) { w.emptyTrack(); }},
        {eraseDataOnlyItem, [](W& w, unsigned long) { w.eraseDataOnly(); }},
        {appendItem, [](W& w, unsigned long) { w.appendTrack(); }},
        {copyTrackItem, [](W& w, unsigned long) { w.runTrackTool(copySelectedTrack); }},
        {mergeTrackItem, [](W& w, unsigned long) { w.runTrackTool(mergeSelectedTracks); }},
        // The edit commands.
        {cutItem, [](W& w, unsigned long) { w.cutBars(); }},
        {copyItem, [](W& w, unsigned long) { w.copyBars(); }},
        {pasteItem, [](W& w, unsigned long) { w.paste(); }},
        {deleteItem, [](W& w, unsigned long) { w.deleteBars(); }},
        {quantizeItem, [](W& w, unsigned long) { w.quantizeTrack(); }},
        {rechannelItem, [](W& w, unsigned long) { w.runTrackTool(rechannelSelectedTrack); }},
        {scrapBufferItem, [](W& w, unsigned long) { w.showScrapViewer(); }},
        {dataFilterItem, [](W& w, unsigned long) { w.openDataFilter(); }},
        // The maps.
        {tempoMapItem, [](W& w, unsigned long item) { w.openMapWindow(item); }},
        {meterMapItem, [](W& w, unsigned long item) { w.openMapWindow(item); }},
        {eventListItem, [](W& w, unsigned long) { w.openEventList(); }},
        // The port map and the product information.
        {portMapItem, [](W& w, unsigned long) { w.openPortMap(); }},
        {productInformationItem, [](W& w, unsigned long) { w.openProductInfo(); }},
        // The settings notebook: its changes apply when it closes with OK.
        {generalSettingsItem,
         [](W& w, unsigned long) {
             if (w.openSettings() == 1)
                 w.applySettings();
         }},
        // The drum windows.
        {rhythmEditorItem, [](W& w, unsigned long) { w.openRhythmEditor(); }},
        // The live MIDI tools.
        {mixerItem, [](W& w, unsigned long) { w.showMixer(); }},
        {controllersItem, [](W& w, unsigned long) { w.openControllers(); }},
        // Digital audio.
        {waveBankItem, [](W& w, unsigned long item) { w.openAudioWindow(item); }},
        {audioSettingsItem, [](W& w, unsigned long item) { w.openAudioWindow(item); }},
        {stepRecordItem, [](W& w, unsigned long) { w.stepRecordCommand(); }},
        {sysExItem, [](W& w, unsigned long) { w.openSysExLibrary(); }},
    };
    for (const MenuCommand& command : commands) {
        if (command.id == id)
            return &command;
    }
    return nullptr;
}

bool IArveloSequencer::hasMenuAction(unsigned long id)
{
    if (isFileCommand(id))
        return true;
    for (unsigned long submenu : submenus) {
        if (submenu == id)
            return true;
    }
    return findMenuCommand(id) != nullptr;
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
    if (handleFileCommand(id))
        return;
    // A command not listed belongs to a window or file operation of a later build: it does nothing.
    if (const MenuCommand* listed = findMenuCommand(id); listed != nullptr)
        listed->run(*this, id);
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
        auto window = std::make_unique<IBarsWindow>(windowId, nullptr, nullptr, &m_Document.tracks());
        window->initializePart();
        window->followSong(&m_Document.changes);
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
