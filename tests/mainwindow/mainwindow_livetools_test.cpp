// The main window's live MIDI tools: the mixer that opens at a first start, the Mixer and
// Controllers commands, the Autostart settings, the strips following the track list, the mixer's
// place written at close and used at the next start, the mixer without MIDI, and the numbers typed
// into the tools' spins.
#include "MainWindowFixture.h"
#include "RefusedEntries.h"

#include "livetools/IControllerPanel.h"
#include "livetools/IGoTo.h"
#include "livetools/IMixer.h"
#include "livetools/IMixerStrip.h"
#include "livetools/IStepRecord.h"
#include "mainwindow/IArveloSequencerHosts.h"
#include "platform/IProfile.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/ICellGrid.h"
#include "services/CommandIds.h"
#include "services/GridColumns.h"

#include <QAction>
#include <QCheckBox>
#include <QDial>
#include <QFile>
#include <QGuiApplication>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>
#include <QToolButton>

namespace
{

using Id = CommandIds::Id;

ITrackMixer* mixerOf(IArveloSequencer& window)
{
    return dynamic_cast<ITrackMixer*>(drive(window).mixerWindow());
}

// The texts of the Window menu's items.
QStringList windowMenuItems(IArveloSequencer& window)
{
    QStringList texts;
    for (QAction* item : drive(window).menuItem(CommandIds::windowMenu)->menu()->actions())
        texts << item->text();
    return texts;
}

void writeAutostart(int mixer, int bars, int controllers, int sysEx)
{
    IProfile ini("SEQUENCE.INI");
    ini.addOrReplaceElementWithKey("Mixer Window", mixer, "Autostart");
    ini.addOrReplaceElementWithKey("Bars Window", bars, "Autostart");
    ini.addOrReplaceElementWithKey("Controllers Window", controllers, "Autostart");
    ini.addOrReplaceElementWithKey("SysEx Window", sysEx, "Autostart");
}

TEST_F(MainWindowTest, AFirstStartOpensTheMixerOnTheSequenceAndTheEnginesEcho)
{
    start();
    // The mixer reads the preset tracks once the event loop turns, as after any new track list.
    QCoreApplication::processEvents();
    ITrackMixer* mixer = mixerOf(*window);
    ASSERT_NE(mixer, nullptr);
    EXPECT_TRUE(mixer->isVisible());
    EXPECT_EQ(drive(window).windowServices().mixer, static_cast<IVolumeList*>(mixer));
    EXPECT_EQ(mixer->numberOfStrips(), 32);
    EXPECT_EQ(mixer->strip(1)->drivenTrack(), drive(window).tracks().elementAtPosition(2));
    EXPECT_TRUE(windowMenuItems(*window).contains(QStringLiteral("&Mixer")));
    // The spins show what the engine echoes with.
    const IEngineControl::EchoParameters echo = drive(window).engineControl()->echoParameters();
    EXPECT_EQ(mixer->delaySpin()->value(), echo.delayMs);
    EXPECT_EQ(mixer->highDamperSpin()->value(), echo.highDamperPercent);
    EXPECT_EQ(mixer->decaySpin()->value(), echo.decayPercent);
    EXPECT_TRUE(mixer->echoPanel()->isEnabled());

    // A volume knob sets its track and the track grid's volume column.
    mixer->strip(2)->volumeKnob()->setValue(64);
    EXPECT_EQ(drive(window).tracks().elementAtPosition(3)->volume(), 64);
    EXPECT_EQ(drive(window).trackGrid()->cellText(3, 12), "64");

    // Closed, the command shows the same mixer again.
    mixer->close();
    EXPECT_FALSE(mixer->isVisible());
    sendCommand(window.get(), ICommand::plain(CommandIds::mixerItem));
    EXPECT_EQ(mixerOf(*window), mixer);
    EXPECT_TRUE(mixer->isVisible());
    EXPECT_EQ(mixer->strip(2)->volumeKnob()->value(), 64);
}

TEST_F(MainWindowTest, TheMixerStripsFollowTheTrackList)
{
    start();
    ITrackMixer* mixer = mixerOf(*window);
    ASSERT_NE(mixer, nullptr);
    command(CommandIds::addTrackItem);
    EXPECT_EQ(mixer->numberOfStrips(), 33);
    EXPECT_EQ(mixer->strip(33)->drivenTrack(), drive(window).tracks().elementAtPosition(34));
    mixer->strip(1)->echoBox()->click();
    drive(window).song().editWhilePlaying([this](SongWriter& song) {
        song.playSettings(*drive(window).tracks().elementAtPosition(2)).setVolume(90);
        return true;
    });
    boxes.then(IMessageBoxReply::no);
    command(CommandIds::newItem);
    // The mixer follows the song's notice once the window's event loop turns again.
    QCoreApplication::processEvents();
    EXPECT_EQ(mixer->numberOfStrips(), static_cast<int>(drive(window).tracks().numberOfElements()) - 1);
    EXPECT_EQ(mixer->strip(1)->echoBox()->isChecked(),
              drive(window).tracks().elementAtPosition(2)->echo() != 0);
    EXPECT_EQ(mixer->strip(1)->volumeKnob()->value(), drive(window).tracks().elementAtPosition(2)->volume());
}

// What the mixer and the grid change while a song plays: a save keeps a track's volume, so a new
// one asks to be saved and comes back with the song; the echo and the mute are how the song is
// heard now, which a save does not keep, and ask nothing.
TEST_F(MainWindowTest, AVolumeTurnedWhileTheSongPlaysAsksToBeSavedAndIsKept)
{
    const QString song = QStringLiteral("/usr/share/games/openttd/baseset/openmsx/keep_on_rolling.mid");
    if (!QFile::exists(song))
        GTEST_SKIP() << "no " << song.toStdString() << " (Debian package openttd-openmsx)";
    ASSERT_TRUE(QFile::copy(song, pathOf("song.mid")));
    enum class Change { volume, echo, mute };
    struct Case {
        const char* name;
        Change change;
        bool asks;
    };
    const Case cases[] = {
        {"volume knob", Change::volume, true},
        {"echo box", Change::echo, false},
        {"mute cell", Change::mute, false},
    };
    start();
    showWindow();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        openThroughDialog("song.mid");
        QCoreApplication::processEvents();
        ASSERT_EQ(drive(window).modified(), 0);
        ITrackMixer* mixer = mixerOf(*window);
        ASSERT_NE(mixer, nullptr);
        const IMidiTrack& track = *drive(window).tracks().elementAtPosition(2);
        ASSERT_EQ(mixer->strip(1)->drivenTrack(), &track);
        const int volume = track.volume() == 57 ? 58 : 57;

        drive(window).button(Id::playButton)->click();
        ASSERT_TRUE(drive(window).hosts().transportState().isTransportRunning());
        switch (c.change) {
        case Change::volume: {
            QDial* knob = mixer->strip(1)->volumeKnob();
            knob->setSliderDown(true);
            knob->setSliderPosition(volume);
            knob->setSliderDown(false);
            EXPECT_EQ(track.volume(), volume);
            EXPECT_EQ(drive(window).trackGrid()->cellText(2, 12), std::to_string(volume));
            break;
        }
        case Change::echo:
            mixer->strip(1)->echoBox()->click();
            EXPECT_EQ(track.echo(), 1);
            break;
        case Change::mute:
            doubleClickCell(2, GridColumn::Mute);
            EXPECT_EQ(track.isMuted(), 1);
            break;
        }
        drive(window).button(Id::stopButton)->click();
        ASSERT_FALSE(drive(window).hosts().transportState().isTransportRunning());

        // Yes saves the song where it was opened from.
        boxes.clear();
        boxes.then(IMessageBoxReply::yes);
        command(CommandIds::newItem);
        if (!c.asks) {
            EXPECT_EQ(boxes.count(), 0u) << boxes.last().text.toStdString();
            continue;
        }
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().text, QStringLiteral("Would you like to save your changes?"));
        ASSERT_EQ(drive(window).modified(), 0);
        openThroughDialog("song.mid");
        EXPECT_EQ(drive(window).tracks().elementAtPosition(2)->volume(), volume);
    }
}

TEST_F(MainWindowTest, AutostartOpensTheControllerPanelAndNotTheMixer)
{
    // A port that only listens: MIDI thru sends nothing back round. A first start seeds the
    // profile.
    useService({{"MPU Virtual Sink", midiservice::kAttributeInput | midiservice::kAttributeOutput, false}});
    start();
    window.reset();
    writeAutostart(0, 0, 1, 0);
    start();
    EXPECT_EQ(drive(window).mixerWindow(), nullptr);
    auto* panel = dynamic_cast<IMIDIControllers*>(drive(window).controllersWindow());
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(windowMenuItems(*window).contains(QStringLiteral("&Controllers")));

    // It sends to the output the window selected.
    panel->controllerList()->setCurrentRow(6); // Volume (coarse)
    service->clearEmitted();
    panel->transmitButton()->click();
    const auto log = service->emitted();
    ASSERT_EQ(log.size(), 1u);
    EXPECT_EQ(log[0].bytes, (std::vector<std::uint8_t>{0xB0, 0x07, 0x3F}));

    // The command shows the same panel with its settings.
    panel->close();
    sendCommand(window.get(), ICommand::plain(CommandIds::controllersItem));
    EXPECT_EQ(drive(window).controllersWindow(), panel);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->controllerList()->currentRow(), 6);

    // With "Autostart" present and all four keys 0 nothing opens.
    window.reset();
    writeAutostart(0, 0, 0, 0);
    start();
    EXPECT_EQ(drive(window).mixerWindow(), nullptr);
    EXPECT_EQ(drive(window).controllersWindow(), nullptr);
}

TEST_F(MainWindowTest, WithoutMidiTheMixerOpensFromItsButtonWithItsEchoPanelDisabled)
{
    useService({});
    start();
    ASSERT_EQ(drive(window).midiFailed(), 1);
    // No autostart without an engine, and the MIDI commands stay disabled; the mixer, which still
    // sets volumes and echo flags, opens from its menu item as from its button.
    EXPECT_EQ(drive(window).mixerWindow(), nullptr);
    EXPECT_TRUE(drive(window).menuItem(CommandIds::mixerItem)->isEnabled());
    EXPECT_FALSE(drive(window).menuItem(CommandIds::controllersItem)->isEnabled());
    ASSERT_TRUE(drive(window).button(Id::mixerButton)->isEnabled());
    drive(window).button(Id::mixerButton)->click();
    ITrackMixer* mixer = mixerOf(*window);
    ASSERT_NE(mixer, nullptr);
    EXPECT_FALSE(mixer->echoPanel()->isEnabled());
    // Nothing of it reaches for an engine or a port that is not there.
    mixer->delaySpin()->setValue(500);
    mixer->enableBox()->click();
    mixer->strip(1)->panKnob()->setValue(10);
    mixer->strip(1)->volumeKnob()->setValue(70);
    EXPECT_EQ(drive(window).tracks().elementAtPosition(2)->volume(), 70);
    EXPECT_TRUE(errors.shown.size() <= 1u); // only the start-up's MIDI error
}

TEST_F(MainWindowTest, CloseWritesTheMixersPlace)
{
    start();
    showWindow();
    ASSERT_NE(drive(window).mixerWindow(), nullptr);
    drive(window).mixerWindow()->move(40, 60);
    QApplication::processEvents();
    const IRectangle place = desktop::frameRectangle(drive(window).mixerWindow());
    EXPECT_TRUE(window->close());
    IProfile ini("SEQUENCE.INI");
    EXPECT_EQ(ini.integerWithKey("XValue", "MixerPos"), place.left);
    EXPECT_EQ(ini.integerWithKey("YValue", "MixerPos"), place.bottom);
    EXPECT_EQ(ini.integerWithKey("Width", "MixerSize"), place.width());
    EXPECT_EQ(ini.integerWithKey("Height", "MixerSize"), place.height());
}

// The mixer that opens at start comes back where the musician left it: its saved place inside the
// screen's available area, not beside the main window (that is only for a start with no saved
// place), and the next close keeps that place.
TEST_F(MainWindowTest, TheMixerOpensAtItsSavedPlaceStartAfterStart)
{
    start();
    showWindow();
    ASSERT_NE(drive(window).mixerWindow(), nullptr);
    const IRectangle beside = desktop::frameRectangle(drive(window).mixerWindow());
    ASSERT_TRUE(window->close());
    window.reset();

    // Smaller than the mixer of a first start, a little way in from the available area's top left
    // corner: over the main window, where a place beside it never lies.
    const IRectangle area =
        desktop::fromScreen(QGuiApplication::primaryScreen()->availableGeometry(), desktop::height());
    const IRectangle saved = IRectangle::fromSize(area.left + 40, area.top - 30 - 400, 520, 400);
    ASSERT_NE(saved, beside);
    {
        IProfile ini("SEQUENCE.INI");
        ini.addOrReplaceElementWithKey("XValue", saved.left, "MixerPos");
        ini.addOrReplaceElementWithKey("YValue", saved.bottom, "MixerPos");
        ini.addOrReplaceElementWithKey("Width", saved.width(), "MixerSize");
        ini.addOrReplaceElementWithKey("Height", saved.height(), "MixerSize");
    }
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        start();
        showWindow();
        ASSERT_NE(drive(window).mixerWindow(), nullptr);
        EXPECT_TRUE(drive(window).mixerWindow()->isVisible());
        EXPECT_EQ(desktop::frameRectangle(drive(window).mixerWindow()), saved);
        ASSERT_TRUE(window->close());
        window.reset();
        const IProfile ini("SEQUENCE.INI");
        EXPECT_EQ(ini.integerWithKey("XValue", "MixerPos"), saved.left);
        EXPECT_EQ(ini.integerWithKey("YValue", "MixerPos"), saved.bottom);
        EXPECT_EQ(ini.integerWithKey("Width", "MixerSize"), saved.width());
        EXPECT_EQ(ini.integerWithKey("Height", "MixerSize"), saved.height());
    }
}

// A number typed outside a spin's range is not taken for another. The Go To dialog's Ok and the
// controller panel's Transmit say what the spin takes and take nothing; a mixer spin, whose value
// the engine takes as it changes and which no Ok follows, says so once it takes the number (Enter,
// or the focus leaving it) and gives the engine back the value from before the typing.
TEST_F(MainWindowTest, AToolsSpinSaysWhenATypedNumberIsOutOfRange)
{
    start();
    showWindow();
    doubleClickCell(4, 2); // armed for the step recorder
    ASSERT_EQ(drive(window).armedRow(), 4);
    const auto goTo = [this](QSpinBox* (IGoTo::*spin)() const) {
        return [this, spin](const TypeAndTake& typeAndTake) {
            actOnModal<IStepRecord>(
                [this] { command(CommandIds::stepRecordItem); },
                [&](IStepRecord& recorder) {
                    const std::string position = recorder.positionText();
                    actOnModal<IGoTo>([&] { recorder.goToButton()->click(); },
                                      [&](IGoTo& dialog) {
                                          typeAndTake((dialog.*spin)(), [&] { dialog.okButton()->click(); });
                                          EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
                                          // A dialog that Ok closed keeps its answer.
                                          if (dialog.isVisible())
                                              dialog.cancelButton()->click();
                                      });
                    EXPECT_EQ(recorder.positionText(), position);
                    recorder.cancelButton()->click();
                });
        };
    };
    const auto panel = [this](QSpinBox* (IMIDIControllers::*spin)() const) {
        return [this, spin](const TypeAndTake& typeAndTake) {
            command(CommandIds::controllersItem);
            auto* controllers = dynamic_cast<IMIDIControllers*>(drive(window).controllersWindow());
            ASSERT_NE(controllers, nullptr);
            controllers->controllerList()->setCurrentRow(6); // Volume (coarse)
            service->clearEmitted();
            typeAndTake((controllers->*spin)(), [&] { controllers->transmitButton()->click(); });
            EXPECT_TRUE(service->emitted().empty());
            controllers->close();
        };
    };
    const auto echo = [this](QSpinBox* (ITrackMixer::*spin)() const,
                             int IEngineControl::EchoParameters::*field, bool enter) {
        return [this, spin, field, enter](const TypeAndTake& typeAndTake) {
            command(CommandIds::mixerItem);
            ITrackMixer* mixer = mixerOf(*window);
            ASSERT_NE(mixer, nullptr);
            // The focus leaves a spin only in the window that has it.
            mixer->activateWindow();
            QCoreApplication::processEvents();
            ASSERT_EQ(QApplication::activeWindow(), mixer);
            const int engine = drive(window).engineControl()->echoParameters().*field;
            QSpinBox* box = (mixer->*spin)();
            typeAndTake(box, [&] {
                if (enter) {
                    QTest::keyClick(box, Qt::Key_Return);
                } else {
                    // The focus goes to another spin of the panel.
                    QSpinBox* other = box == mixer->delaySpin() ? mixer->decaySpin() : mixer->delaySpin();
                    other->setFocus();
                }
                QCoreApplication::processEvents();
            });
            EXPECT_EQ(drive(window).engineControl()->echoParameters().*field, engine);
        };
    };
    using Echo = IEngineControl::EchoParameters;
    const RefusedEntryCase cases[] = {
        {"go to bar", goTo(&IGoTo::barSpin), "1000", "Range must be between 1 and 999"},
        {"go to beat", goTo(&IGoTo::beatSpin), "5", "Range must be between 1 and 4"},
        {"controller value", panel(&IMIDIControllers::valueSpin), "128", "Range must be between 0 and 127"},
        {"controller channel", panel(&IMIDIControllers::channelSpin), "17", "Range must be between 1 and 16"},
        {"echo delay by Enter", echo(&ITrackMixer::delaySpin, &Echo::delayMs, true), "1500",
         "Range must be between 1 and 1000"},
        {"echo damper by Enter", echo(&ITrackMixer::highDamperSpin, &Echo::highDamperPercent, true), "101",
         "Range must be between 0 and 100"},
        {"echo decay leaving the spin", echo(&ITrackMixer::decaySpin, &Echo::decayPercent, false), "0",
         "Range must be between 1 and 100"},
    };
    expectRefusedEntries(cases, boxes);
}

} // namespace
