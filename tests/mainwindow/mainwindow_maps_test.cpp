// The main window's tempo and meter map commands and the tempo field's part in the tempo map, and
// the numbers typed into the spins of the map and event dialogs.
#include "EventListEdits.h"
#include "MainWindowFixture.h"
#include "RefusedEntries.h"
#include "SequenceFiles.h"
#include "ShownWindowFixture.h"

#include "engine/IMidiTimerServices.h"
#include "mainwindow/IArveloSequencerHosts.h"
#include "mainwindow/IMeterField.h"
#include "maps/IColumnListBox.h"
#include "maps/IEventList.h"
#include "maps/IMeterChange.h"
#include "maps/IMeterMap.h"
#include "maps/ITempoChange.h"
#include "maps/ITempoMap.h"
#include "model/CEvent.h"
#include "model/IMidiTrack.h"
#include "model/MapRows.h"
#include "model/MusicalTime.h"
#include "model/SequenceFile.h"
#include "platform/ui/ICommandPort.h"
#include "support/SettleEvents.h"

#include <QComboBox>
#include <QFile>
#include <QListWidget>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>

namespace
{

std::vector<TempoRow> conductorTempos(IArveloSequencer& window)
{
    const IMidiTrack& conductor = *drive(window).tracks().elementAtPosition(1);
    std::vector<TempoRow> rows;
    for (const CEvent& event : conductor.events())
        if (event.kind() == CEvent::Meta && event.firstByte() == 0x51)
            rows = readTempoRows(conductor, conductor.song().meterMap, conductor.division());
    return rows;
}

// Presses a button of the modal window of type W once its loop runs.
template <class W> void pressInModal(QPushButton* (W::*button)() const, std::function<void(W&)> before = {})
{
    QTimer::singleShot(0, [=] {
        auto* modal = qobject_cast<W*>(QApplication::activeModalWidget());
        if (modal == nullptr)
            return;
        if (before)
            before(*modal);
        (modal->*button)()->click();
    });
}

// A tempo typed while stopped is the engine's: the song gets no tempo event from it, nothing asks
// to be saved, and the song saved and read again opens at its own tempo.
TEST_F(MainWindowTest, TempoTypedWhileStoppedPlaysWithoutEnteringTheSong)
{
    start();
    EXPECT_TRUE(conductorTempos(*window).empty());
    drive(window).tempoSpin()->setValue(100);
    EXPECT_EQ(drive(window).engineFront()->beatsPerMinute(), 100);
    EXPECT_TRUE(conductorTempos(*window).empty());
    EXPECT_EQ(drive(window).modified(), 0);

    ASSERT_TRUE(drive(window).writeSequencerFile("tempo.mid"));
    drive(window).tempoSpin()->setValue(130);
    ASSERT_EQ(drive(window).readSequencerFile("tempo.mid"), 0);
    EXPECT_EQ(drive(window).tempoSpin()->value(), 120);
    EXPECT_TRUE(conductorTempos(*window).empty());
}

TEST_F(MainWindowTest, MapCommandsOpenTheMapsAndApplyMarksTheSequence)
{
    start();
    EXPECT_TRUE(drive(window).menuItem(CommandIds::tempoMapItem)->isEnabled());
    EXPECT_TRUE(drive(window).menuItem(CommandIds::meterMapItem)->isEnabled());

    // Cancel changes nothing.
    pressInModal<ITempoMap>(&ITempoMap::cancelButton);
    sendCommand(window.get(), ICommand::plain(CommandIds::tempoMapItem));
    EXPECT_EQ(drive(window).modified(), 0);
    EXPECT_NE(drive(window).windowServices().maps, nullptr);

    // A 3/4 row at bar 1 applied: the sequence is modified and the field shows 3/4.
    pressInModal<IMeterMap>(&IMeterMap::applyButton, [](IMeterMap& map) {
        map.setRowEditor([](MeterStruct& record) {
            record.numerator = 3;
            return 1;
        });
        map.container()->topLevelItem(0)->setSelected(true);
        map.editSelected();
    });
    sendCommand(window.get(), ICommand::plain(CommandIds::meterMapItem));
    EXPECT_EQ(drive(window).modified(), 1);
    EXPECT_EQ(drive(window).meterField()->text(), QStringLiteral("3/4"));
    const SongState& song = drive(window).tracks().elementAtPosition(1)->song();
    ASSERT_EQ(song.meterMap.numberOfElements(), 1u);
    EXPECT_EQ(song.meterMap.elementAtPosition(1), (MeterMapEntry{3, 4, 1}));
}

} // namespace

namespace
{

// The event list of a song that plays offers its buttons, but the song takes no edit while the
// transport runs: Add, Edit, Delete and a double click each say why, and open and change nothing.
TEST_F(MainWindowTest, TheEventListSaysWhyItEditsNothingWhileTheSongPlays)
{
    const QString song = QStringLiteral("/usr/share/games/openttd/baseset/openmsx/keep_on_rolling.mid");
    if (!QFile::exists(song))
        GTEST_SKIP() << "no " << song.toStdString() << " (Debian package openttd-openmsx)";
    ASSERT_TRUE(QFile::copy(song, pathOf("song.mid")));
    start();
    showWindow();
    openThroughDialog("song.mid");
    clickCell(2, 3);
    command(CommandIds::eventListItem);
    IEventList* list = nullptr;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<IEventList*>(widget))
            list = found;
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(settle([list] { return !list->isLoading(); }));
    ASSERT_GT(list->listBox()->count(), 1);
    list->listBox()->setCurrentRow(1);
    const IMidiTrack& track = *drive(window).tracks().elementAtPosition(2);
    const std::size_t events = track.eventCount();

    drive(window).button(CommandIds::Id::playButton)->click();
    ASSERT_TRUE(drive(window).hosts().transportState().isTransportRunning());
    struct Case {
        const char* name;
        std::function<void()> act;
    };
    const Case cases[] = {
        {"Add", [list] { list->button(IEventList::addOffset)->click(); }},
        {"Edit", [list] { list->button(IEventList::editOffset)->click(); }},
        {"Delete", [list] { list->button(IEventList::deleteOffset)->click(); }},
        {"double click",
         [list] {
             QListWidget* box = list->listBox();
             const QPoint at = box->visualItemRect(box->currentItem()).center();
             QTest::mouseClick(box->viewport(), Qt::LeftButton, {}, at);
             QTest::mouseDClick(box->viewport(), Qt::LeftButton, {}, at);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        c.act();
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().title, QStringLiteral("Arvelo Sequencer"));
        EXPECT_EQ(boxes.last().text,
                  QStringLiteral("You must stop recording/playing before editing a track"));
        EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
        EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
        EXPECT_EQ(track.eventCount(), events);
        EXPECT_EQ(drive(window).modified(), 0);
    }

    // Stopped, the same Delete is an edit.
    drive(window).button(CommandIds::Id::stopButton)->click();
    boxes.clear();
    list->button(IEventList::deleteOffset)->click();
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_LT(track.eventCount(), events);
    EXPECT_EQ(drive(window).modified(), 1);
}

TEST_F(MainWindowTest, EventListCommandNeedsASelectedTrackWithEvents)
{
    start();
    sendCommand(window.get(), ICommand::plain(CommandIds::eventListItem));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("You must select a track to view"));

    clickCell(3, 1);
    sendCommand(window.get(), ICommand::plain(CommandIds::eventListItem));
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Track is empty"));
    EXPECT_EQ(drive(window).windowServices().maps, nullptr);
}

} // namespace

namespace
{

// The bytes of the track's events at the tick, in track order (the track in delta times).
std::vector<std::vector<unsigned char>> eventsAtTick(const IMidiTrack& track, std::uint32_t tick)
{
    std::vector<std::vector<unsigned char>> out;
    std::uint32_t at = 0;
    for (const CEvent& event : track.events()) {
        at += event.utime();
        if (at == tick)
            out.emplace_back(event.begin(), event.end());
    }
    return out;
}

// A program change or a controller added in the event list at the tick of a note of a real song
// goes before the events already there, so that it takes effect before the note sounds: in the
// song, and in the file a save writes.
TEST_F(MainWindowTest, AnEventAddedAtANotesTickGoesBeforeTheNote)
{
    const QString real = QStringLiteral("/usr/share/games/openttd/baseset/openmsx/boogi_marabi_redfarn.mid");
    if (!QFile::exists(real))
        GTEST_SKIP() << "the songs of the Debian package openttd-openmsx are not installed";
    ASSERT_TRUE(QFile::copy(real, pathOf("song.mid")));
    // Track 2, the flute on channel 4, strikes its first chord at tick 170 (bar 1, beat 1).
    constexpr std::uint32_t firstNotes = 170;
    const std::vector<std::vector<unsigned char>> notes = {{0x93, 70, 66}, {0x93, 72, 66}, {0x93, 76, 66}};
    struct Case {
        const char* name;
        IAddEvent::ChildOffset kind;
        std::function<void(IEventWindow&)> fill;
        std::vector<unsigned char> added;
    };
    const Case cases[] = {
        {"a program change",
         IAddEvent::programOffset,
         [](IEventWindow& dialog) {
             dialog.channelSpin()->setValue(4);
             dialog.valueSpin()->setValue(20);
         },
         {0xC3, 20}},
        {"a controller",
         IAddEvent::controllerOffset,
         [](IEventWindow& dialog) {
             dialog.channelSpin()->setValue(4);
             dialog.valueSpin()->setValue(7);
             dialog.velocitySpin()->setValue(30);
         },
         {0xB3, 7, 30}},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (drive(window).modified() != 0)
            boxes.then(IMessageBoxReply::no);
        openThroughDialog("song.mid");
        const IMidiTrack& flute = *drive(window).tracks().elementAtPosition(2);
        ASSERT_EQ(eventsAtTick(flute, firstNotes), notes);

        addEventAtLineHolding(*window, flute, QStringLiteral("Note On"), c.kind, c.fill);
        std::vector<std::vector<unsigned char>> expected = notes;
        expected.insert(expected.begin(), c.added);
        EXPECT_EQ(eventsAtTick(flute, firstNotes), expected);

        dialogs.choose(pathOf("added.mid"));
        command(CommandIds::saveAsItem);
        const std::string saved = seqfile::read(pathOf("added.mid"));
        const SequenceReadResult read =
            readSequence(std::span(reinterpret_cast<const std::uint8_t*>(saved.data()), saved.size()));
        ASSERT_TRUE(read.status.ok()) << read.status.message;
        EXPECT_EQ(eventsAtTick(read.sequence.track(2), firstNotes), expected);
    }
}

} // namespace

namespace
{

class MapDialogSpinTest : public ShownWindowTest
{
  protected:
    // The dialog that the first row of the map window opens, for `act`; the map's rows stay as
    // they were, and its Cancel closes it.
    template <class Map, class Dialog>
    void inRowDialog(unsigned long item, const std::function<void(Dialog&)>& act)
    {
        chooseAndAct<Map>(item, [&](Map& map) {
            const auto rows = map.rows();
            map.container()->topLevelItem(0)->setSelected(true);
            actOnModal<Dialog>([&] { map.editButton()->click(); }, act);
            EXPECT_EQ(map.rows(), rows);
            map.cancelButton()->click();
        });
    }
    // The event dialog that Edit opens on the first line of the track's event list holding `text`.
    void inEventDialog(const QString& text, const std::function<void(IEventWindow&)>& act)
    {
        clickCell(2, 1);
        command(CommandIds::eventListItem);
        IEventList* list = nullptr;
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* found = qobject_cast<IEventList*>(widget); found != nullptr && found->isVisible())
                list = found;
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(settle([list] { return !list->isLoading(); }));
        const int row = lineHolding(*list, text);
        ASSERT_GE(row, 0) << text.toStdString();
        list->listBox()->setCurrentRow(row);
        actOnModal<IEventWindow>([&] { list->button(IEventList::editOffset)->click(); }, act);
        list->close();
    }
};

// A number typed outside a spin's range is not taken for another: Ok (clicked, or Enter in the
// spin) says what the spin takes, the dialog stays open with the spin's value from before the
// typing, and neither the map nor the track changes.
TEST_F(MapDialogSpinTest, ASpinSaysWhenATypedNumberIsOutOfRange)
{
    arrangeTrack(2, [](IMidiTrack& track) {
        track.addEvent(CEvent(0, 0, {0x90, 60, 100}));
        track.addEvent(CEvent(480, 0, {0x80, 60, 0}));
        track.addEvent(CEvent(0, 0, {0xB0, 7, 90}));
        track.addEvent(CEvent(0, 0, {0xE0, 0, 0x40}));
    });
    const std::vector<CEvent> events(track(2).events().begin(), track(2).events().end());
    const auto takenBy = [](QPushButton* ok, QSpinBox* spin, bool enter) -> TakeEntry {
        if (enter)
            return [spin] { QTest::keyClick(spin, Qt::Key_Return); };
        return [ok] { ok->click(); };
    };
    // The spin of a dialog, which stays open after the typing was taken and is then cancelled.
    const auto inDialog = [&](auto* dialog, QSpinBox* spin, bool enter, const TypeAndTake& typeAndTake) {
        typeAndTake(spin, takenBy(dialog->okButton(), spin, enter));
        EXPECT_EQ(QApplication::activeModalWidget(), dialog);
        // A dialog that Ok closed keeps its answer (a Cancel now would replace it).
        if (dialog->isVisible())
            dialog->cancelButton()->click();
    };
    const auto tempo = [&](QSpinBox* (ITempoChange::*spin)() const, bool enter) {
        return [&, spin, enter](const TypeAndTake& typeAndTake) {
            inRowDialog<ITempoMap, ITempoChange>(CommandIds::tempoMapItem, [&](ITempoChange& dialog) {
                inDialog(&dialog, (dialog.*spin)(), enter, typeAndTake);
            });
        };
    };
    const auto meter = [&](QSpinBox* (IMeterChange::*spin)() const, bool enter) {
        return [&, spin, enter](const TypeAndTake& typeAndTake) {
            inRowDialog<IMeterMap, IMeterChange>(CommandIds::meterMapItem, [&](IMeterChange& dialog) {
                inDialog(&dialog, (dialog.*spin)(), enter, typeAndTake);
            });
        };
    };
    const auto event = [&](const char* line, QSpinBox* (IEventWindow::*spin)() const, bool enter) {
        return [&, line, spin, enter](const TypeAndTake& typeAndTake) {
            inEventDialog(QString::fromLatin1(line), [&](IEventWindow& dialog) {
                inDialog(&dialog, (dialog.*spin)(), enter, typeAndTake);
            });
            EXPECT_EQ(std::vector<CEvent>(track(2).events().begin(), track(2).events().end()), events);
        };
    };
    using E = IEventWindow;
    const RefusedEntryCase cases[] = {
        {"tempo bar", tempo(&ITempoChange::barSpin, false), "10000", "Range must be between 1 and 9999"},
        {"tempo", tempo(&ITempoChange::tempoSpin, false), "999", "Range must be between 8 and 500"},
        {"tempo below its range by Enter", tempo(&ITempoChange::tempoSpin, true), "5",
         "Range must be between 8 and 500"},
        {"meter bar by Enter", meter(&IMeterChange::barSpin, true), "0", "Range must be between 1 and 9999"},
        {"meter numerator", meter(&IMeterChange::numeratorSpin, false), "25",
         "Range must be between 1 and 24"},
        {"event bar", event("Note On", &E::barSpin, false), "1000", "Range must be between 1 and 999"},
        {"event beat", event("Note On", &E::beatSpin, true), "5", "Range must be between 1 and 4"},
        {"event tick", event("Note On", &E::tickSpin, false), "480", "Range must be between 0 and 479"},
        {"event channel", event("Note On", &E::channelSpin, false), "17", "Range must be between 1 and 16"},
        {"note velocity", event("Note On", &E::velocitySpin, true), "128", "Range must be between 0 and 127"},
        {"note length in beats", event("Note On", &E::durationBeatsSpin, false), "1000",
         "Range must be between 0 and 999"},
        {"note length in ticks", event("Note On", &E::durationTicksSpin, false), "500",
         "Range must be between 0 and 480"},
        {"controller number", event("Controller", &E::valueSpin, false), "200",
         "Range must be between 0 and 127"},
        {"controller value", event("Controller", &E::velocitySpin, false), "128",
         "Range must be between 0 and 127"},
        {"pitch bend", event("Pitchbend", &E::valueSpin, true), "-9000",
         "Range must be between -8192 and 8191"},
    };
    expectRefusedEntries(cases, boxes);
    EXPECT_EQ(drive(window).modified(), 0);
}

} // namespace
