// Every open view of the song follows every change made in another window: an edit in one window
// (the track commands, an event list, the maps, the bar-range dialogs, the tempo field, the grid's
// mute column, the track properties, the mixer, the librarian, the rhythm editor's Fill, File > New,
// File > Convert, a take recorded into a type 0 song) against each other window that may be open
// meanwhile (an event list of the edited track or of another one, the bar counter, the mixer, the
// librarian, the track properties, the main window's grid rows and volume column, its tempo and
// time-signature fields and the engine's tempo and meter). The other window shows the song as it
// now is, or closes; never what it was.
//
// The step recorder, the scrap viewer, the rhythm editor and the tempo and meter maps are modal
// and open only while the transport is stopped: nothing else changes the song while they show it.
#include "MainWindowFixture.h"
#include "SequenceFiles.h"

#include "drums/IDrumGridEditor.h"
#include "editing/ICut.h"
#include "editing/IPaste.h"
#include "editing/IQuantize.h"
#include "editing/ITrackEdit.h"
#include "engine/IMidiTimerEngine.h"
#include "engine/IMidiTimerServices.h"
#include "livetools/IMixer.h"
#include "livetools/IMixerStrip.h"
#include "livetools/ISysExWindow.h"
#include "mainwindow/IMeterField.h"
#include "maps/IBarsWindow.h"
#include "maps/IColumnListBox.h"
#include "maps/IEventList.h"
#include "maps/IMapWindowsOpener.h"
#include "maps/ITempoChange.h"
#include "maps/ITempoMap.h"
#include "model/EventText.h"
#include "model/IMidiTrack.h"
#include "model/MapRows.h"
#include "model/MusicalTime.h"
#include "model/SysExLibrary.h"
#include "platform/ui/ICellGrid.h"
#include "platform/ui/ICommandPort.h"
#include "platform/ui/IListSpinButton.h"
#include "support/SettleEvents.h"

#include <QCheckBox>
#include <QDial>
#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// ---- the song -------------------------------------------------------------------------------

using TimedBytes = seqfile::Timed;

// The chunk body of events at absolute ticks, closed by an End of track at `end`.
std::string chunkOf(const std::vector<TimedBytes>& events, std::uint32_t end)
{
    std::string out = seqfile::body(events);
    seqfile::putVarLen(out, end - (events.empty() ? 0 : events.back().tick));
    out += seqfile::events({0xFF, 0x2F, 0x00});
    return out;
}

std::string fileOf(const std::vector<std::string>& chunks)
{
    std::string out = "MThd";
    seqfile::put32(out, 6);
    seqfile::put16(out, 1);
    seqfile::put16(out, static_cast<unsigned>(chunks.size()));
    seqfile::put16(out, 480);
    for (const std::string& body : chunks) {
        out += "MTrk";
        seqfile::put32(out, static_cast<std::uint32_t>(body.size()));
        out += body;
    }
    return out;
}

// Division 480. Conductor: tempo 120, 4/4 and a marker at tick 0, 3/4 from bar 3 (tick 3840) and
// 600 bpm, a tempo beyond what can be typed, at bar 4 (tick 5280). Track 1: bank 1 and program 10
// at the start, a note at the start of bars 1 to 4, a system-exclusive message at 02:02:000 and
// program 20 at 02:03:000, its End of track two bars after the last note-off. Track 2: two notes
// and a system-exclusive message.
constexpr std::uint32_t track1End = 7680;

std::string song()
{
    const std::vector<TimedBytes> conductor = {
        {0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}},
        {0, {0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08}},
        {0, {0xFF, 0x06, 0x01, 'A'}},
        {3840, {0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08}},
        {5280, {0xFF, 0x51, 0x03, 0x01, 0x86, 0xA0}},
    };
    std::vector<TimedBytes> notes = {{0, {0xB0, 0, 1}}, {0, {0xC0, 10}}};
    for (std::uint32_t start : {0u, 1920u, 3840u, 5280u}) {
        notes.push_back({start, {0x90, 60, 100}});
        notes.push_back({start + 480, {0x80, 60, 0}});
        if (start == 1920) {
            notes.push_back({2400, {0xF0, 0x03, 0x41, 0x10, 0xF7}});
            notes.push_back({2880, {0xC0, 20}});
        }
    }
    const std::vector<TimedBytes> other = {{0, {0x91, 64, 90}},
                                           {240, {0x81, 64, 0}},
                                           {600, {0xF0, 0x03, 0x43, 0x10, 0xF7}},
                                           {960, {0x91, 67, 90}},
                                           {1200, {0x81, 67, 0}}};
    return fileOf({chunkOf(conductor, 5280), chunkOf(notes, track1End), chunkOf(other, 1200)});
}

// ---- what a view shows ------------------------------------------------------------------------

class Lines : public IEventTextSink
{
  public:
    void addLine(const std::string& line) override { lines.push_back(QString::fromStdString(line)); }
    int progress() const override { return 0; }
    void setProgress(int) override {}
    QStringList lines;
};

// The lines a freshly opened list shows for the track as it is now.
QStringList freshLines(const IMidiTrack& track)
{
    Lines sink;
    track.eventText(sink);
    return sink.lines;
}

QStringList shownLines(const IEventList& list)
{
    QStringList lines;
    for (int i = 0; i < list.listBox()->count(); ++i)
        lines << list.listBox()->item(i)->text();
    return lines;
}

// The song's messages as the librarian lists them, and as the tracks now hold them.
std::vector<std::pair<SysExBytes, std::string>> songMessages(const std::vector<SysExMessage>& messages)
{
    std::vector<std::pair<SysExBytes, std::string>> out;
    for (const SysExMessage& message : messages)
        if (message.isSong())
            out.emplace_back(message.bytes, message.description);
    return out;
}

// Keeps a window from learning that it became the active one.
class StaysBehind : public QObject
{
  public:
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::ActivationChange; }
};

// ---- the table ---------------------------------------------------------------------------------

class SongViewsTest : public MainWindowTest
{
  protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        // A fresh MIDI service for every window the table starts.
        service.reset();
        seqfile::write(QStringLiteral("song.mid"), song());
        // A port that only listens: what thru sends out of a take does not come back in.
        useService(
            {{"MPU Virtual Sink", midiservice::kAttributeInput | midiservice::kAttributeOutput, false}});
        start();
        ASSERT_EQ(drive(window).readSequencerFile("song.mid"), 0);
        ASSERT_EQ(drive(window).tracks().numberOfElements(), 3u);
    }

    const IMidiTrack& track(std::size_t position)
    {
        return *drive(window).tracks().elementAtPosition(position);
    }

    // What a track row shows, and what its track has, as (name, channel, program, bank,
    // transposition, muted, loop count, port, volume), numbers as shown (-1 for "-").
    using Settings = std::tuple<std::string, int, int, int, int, bool, int, int, int>;
    Settings rowSettings(int row) const
    {
        auto number = [&](int column) {
            const QString text =
                QString::fromStdString(drive(window).trackGrid()->cellText(row, column)).trimmed();
            return text == QStringLiteral("-") ? -1 : text.toInt();
        };
        const std::string mute = drive(window).trackGrid()->cellText(row, 8);
        return {drive(window).trackGrid()->cellText(row, 3), number(4), number(5),  number(6), number(7),
                mute.find('X') != std::string::npos,         number(9), number(10), number(12)};
    }
    Settings trackSettings(const IMidiTrack& t) const
    {
        const int program = t.startProgram();
        return {t.name(),
                t.channel() + 1,
                program == -1 ? -1 : program + drive(window).patchNumbering(),
                t.startBank(),
                t.transposition(),
                t.isMuted() != 0,
                t.loopCount(),
                t.port() == -1 ? -1 : t.port() + 1,
                t.volume()};
    }

    IEventList* openList(std::size_t position)
    {
        auto& opener = static_cast<IMapWindowsOpener&>(drive(window).mapWindows());
        opener.openEventList(track(position));
        IEventList* list = opener.eventLists().back();
        EXPECT_TRUE(settle([list] { return !list->isLoading(); }));
        return list;
    }

    // Selects the first line of the list that holds every text and presses Delete.
    void deleteLine(IEventList& list, const QStringList& texts)
    {
        int row = -1;
        for (int i = list.listBox()->count() - 1; i >= 0; --i) {
            const QString line = list.listBox()->item(i)->text();
            if (std::all_of(texts.begin(), texts.end(),
                            [&](const QString& text) { return line.contains(text); }))
                row = i;
        }
        ASSERT_GE(row, 0) << texts.join(QLatin1Char(' ')).toStdString();
        list.listBox()->setCurrentRow(row);
        list.button(IEventList::deleteOffset)->click();
        settle([&list] { return !list.isLoading(); });
    }

    void cut(int from, int thru, bool deleteMode)
    {
        clickCell(2, 1);
        inModal<ICut>([=](ICut& dialog) {
            dialog.fromSpin()->setValue(from);
            dialog.thruSpin()->setValue(thru);
            dialog.closeGapButton()->setChecked(true);
            dialog.okButton()->click();
        });
        command(deleteMode ? CommandIds::deleteItem : CommandIds::cutItem);
    }

    bool conductorHolds(std::vector<unsigned char> bytes)
    {
        for (const CEvent& event : track(1).events())
            if (event.kind() == CEvent::Meta && event.size() >= bytes.size() &&
                std::equal(bytes.begin(), bytes.end(), event.data()))
                return true;
        return false;
    }

    ITrackMixer* openMixer()
    {
        command(CommandIds::mixerItem);
        return dynamic_cast<ITrackMixer*>(drive(window).mixerWindow());
    }

    // What the tempo and time-signature fields and the engine show, and what the song has at the
    // bar the transport is in: (field tempo, field meter, engine tempo, engine meter) against
    // (song tempo, song meter, song tempo, song meter), the transport at the start of a bar.
    using Fields = std::tuple<int, QString, int, QString>;
    Fields shownFields()
    {
        int numerator = 0;
        int denominator = 0;
        drive(window).engineFront()->meter(numerator, denominator);
        return {drive(window).tempoSpin()->value(), drive(window).meterField()->text(),
                drive(window).engineFront()->beatsPerMinute(),
                QStringLiteral("%1/%2").arg(numerator).arg(denominator)};
    }
    Fields songFields()
    {
        const int bar = drive(window).positionDisplay()->text().section(QLatin1Char(':'), 0, 0).toInt();
        const SongState& song = track(1).song();
        const int division = static_cast<int>(drive(window).division());
        const std::uint64_t barStart = ticksBeforeBar(song.meterMap, bar, division);
        int bpm = 120;
        for (const TempoRow& row : readTempoRows(track(1), song.meterMap, division))
            if (row.tick <= barStart)
                bpm = row.bpm;
        const Meter meter = meterAt(song.meterMap, bar);
        const QString text = QStringLiteral("%1/%2").arg(meter.numerator).arg(meter.denominator);
        return {bpm, text, bpm, text};
    }

    // Record, a note played on the keyboard on the channel of the armed track, Stop, and the take
    // kept.
    void recordANote(const IMidiTrack& armed)
    {
        const auto channel = static_cast<std::uint8_t>(std::max(0, armed.channel()));
        drive(window).engineFront()->setCountoff(0);
        drive(window).button(CommandIds::Id::recordButton)->click();
        ASSERT_TRUE(drive(window).engineFront()->status().recording);
        IMidiTimerEngine& engine = drive(window).engineFront()->engine();
        // The engine records once its first cycle has set the start of the take.
        for (int i = 0; i < 500 && engine.status().countoffEndTime == IMidiTimerEngine::kUnsetTime; ++i)
            QTest::qWait(2);
        for (const std::vector<std::uint8_t>& message :
             {std::vector<std::uint8_t>{static_cast<std::uint8_t>(0x90 | channel), 72, 90},
              std::vector<std::uint8_t>{static_cast<std::uint8_t>(0x80 | channel), 72, 0}})
            ASSERT_EQ(service->playInto(service->portInstance(0), message), 0);
        for (int i = 0; i < 500 && engine.recordedTake().size() < 2; ++i)
            QTest::qWait(2);
        ASSERT_EQ(engine.recordedTake().size(), 2u);
        boxes.then(IMessageBoxReply::yes);
        drive(window).button(CommandIds::Id::stopButton)->click();
        ASSERT_FALSE(drive(window).engineFront()->status().recording);
    }

    ISysExWindow* openLibrarian()
    {
        command(CommandIds::sysExItem);
        return dynamic_cast<ISysExWindow*>(drive(window).sysExLibrary());
    }

    // The librarian deletes the song's message at 02:02:000 of the track at position 2.
    void deleteInLibrarian()
    {
        ISysExWindow* librarian = openLibrarian();
        ASSERT_NE(librarian, nullptr);
        const std::vector<SysExMessage>& messages = librarian->library().messages();
        const auto at = std::find_if(messages.begin(), messages.end(),
                                     [](const SysExMessage& m) { return m.isSong() && m.song->track == 2; });
        ASSERT_NE(at, messages.end());
        QTreeView* list = librarian->container();
        list->clearSelection();
        list->selectionModel()->select(list->model()->index(static_cast<int>(at - messages.begin()), 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
        librarian->button(ISysExWindow::deleteOffset)->click();
    }

    // The rhythm editor fills a two-note pattern into the track at position 3, bars 1 to 8.
    void fillTrack3()
    {
        inModal<IDrumGridEditor>([](IDrumGridEditor& editor) {
            editor.pattern().makeAbsolute();
            editor.pattern().insertEvent(CEvent(0, CEvent::Channel, {0x99, 42, 100}), 0);
            editor.pattern().insertEvent(CEvent(0, CEvent::Channel, {0x89, 42, 0}), 120);
            editor.setFillDialog([](DrumFillRange& range) {
                range.track = 2;
                range.fromBar = 1;
                range.toBar = 8;
                return 1;
            });
            editor.openDrumFill();
            editor.done(0);
        });
        boxes.then(IMessageBoxReply::yes); // over the track's events
        command(CommandIds::rhythmEditorItem);
    }

    // The tempo map's row of bar 4 (600 bpm) moved to bar 5 through the tempo change dialog.
    void moveFastTempo()
    {
        inModal<ITempoMap>([](ITempoMap& map) {
            QTreeWidget& rows = *map.container();
            for (int i = 0; i < rows.topLevelItemCount(); ++i)
                rows.topLevelItem(i)->setSelected(rows.topLevelItem(i)->text(0).trimmed() == "4");
            inModal<ITempoChange>([](ITempoChange& dialog) {
                dialog.barSpin()->setValue(5);
                dialog.okButton()->click();
            });
            map.editSelected();
            map.applyButton()->click();
        });
        command(CommandIds::tempoMapItem);
    }
};

enum class Other {
    none,
    editedTrackList,
    otherTrackList,
    secondListOfTrack,
    barCounter,
    mixer,
    librarian,
    trackProperties,
    gridVolumes,
    // The main window's own grid: every track row shows what its track now has.
    gridRows,
    // The main window's tempo and time-signature fields and the engine's tempo and meter, with the
    // transport at bar 3 (in 3/4), before the song's tempo of 600 at bar 4.
    songFields
};

struct Case {
    const char* name;
    Other other;
    // The track the other window shows (for the lists) and the track the edit works on.
    std::size_t shown;
    std::function<void(IEventList* editorList)> edit;
    // What else must hold after the edit; may be null.
    std::function<void()> check;
    // The edit deletes the shown track: its list (or the track properties) must close.
    bool closes = false;
};

TEST_F(SongViewsTest, EveryOpenViewFollowsAnEditMadeInAnotherWindow)
{
    const auto deleteTrack3 = [this](IEventList*) {
        clickCell(3, 1);
        boxes.then(IMessageBoxReply::yes);
        command(CommandIds::deleteTrackItem);
    };
    const auto applyTempoMapUnchanged = [this](IEventList*) {
        inModal<ITempoMap>([](ITempoMap& map) { map.applyButton()->click(); });
        command(CommandIds::tempoMapItem);
    };
    const auto deleteThreeFourInList = [this](IEventList* list) {
        deleteLine(*list, {QStringLiteral("03:01:000")});
    };
    const auto deleteFastTempoInList = [this](IEventList* list) {
        deleteLine(*list, {QStringLiteral("04:01:000"), QStringLiteral("Tempo change")});
    };
    const auto deleteNoteInList = [this](IEventList* list) {
        deleteLine(*list, {QStringLiteral("02:01:000")});
    };
    const auto cutBar1 = [this](IEventList*) { cut(1, 1, false); };
    const auto deleteBar1 = [this](IEventList*) { cut(1, 1, true); };
    const auto pasteAtTheEnd = [this](IEventList*) {
        drive(window).scrapBuffer().events.add(CEvent(0, CEvent::Channel, {0x90, 72, 100}));
        drive(window).scrapBuffer().events.add(CEvent(480, CEvent::Channel, {0x80, 72, 0}));
        drive(window).scrapBuffer().division = 480;
        clickCell(2, 1);
        inModal<IPaste>([](IPaste& dialog) {
            dialog.fromSpin()->setValue(dialog.fromSpin()->maximum());
            dialog.okButton()->click();
        });
        command(CommandIds::pasteItem);
    };
    const auto quantize = [this](IEventList*) {
        clickCell(2, 1);
        inModal<IQuantize>([](IQuantize& dialog) { dialog.okButton()->click(); });
        command(CommandIds::quantizeItem);
    };
    const auto typeTempo = [this](IEventList*) { drive(window).tempoSpin()->setValue(90); };
    const auto moveTempoRow = [this](IEventList*) { moveFastTempo(); };
    const auto eraseTrack = [this](int row) {
        return [this, row](IEventList*) {
            clickCell(row, 1);
            boxes.then(IMessageBoxReply::yes);
            command(CommandIds::eraseItem);
        };
    };
    // The mixer first turns the volume of the track at position 2 down; erasing resets it.
    const auto turnThenErase = [this, eraseTrack](IEventList* list) {
        openMixer()->strip(1)->volumeKnob()->setValue(50);
        ASSERT_EQ(track(2).volume(), 50);
        eraseTrack(2)(list);
    };
    const auto turnVolume = [this](IEventList*) { openMixer()->strip(2)->volumeKnob()->setValue(40); };
    const auto deleteSysExInList = [this](IEventList* list) {
        deleteLine(*list, {QStringLiteral("02:02:000")});
    };
    const auto librarianDeletes = [this](IEventList*) { deleteInLibrarian(); };
    const auto fill = [this](IEventList*) { fillTrack3(); };
    const auto toggleMute = [this](IEventList*) { doubleClickCell(2, 8); };
    const auto applyProgram = [this](IEventList*) {
        doubleClickCell(2, 5);
        drive(window).trackEdit()->programSpin()->spinTo(QStringLiteral("5"));
        drive(window).trackEdit()->applyButton()->click();
    };
    const auto deleteProgramInList = [this](IEventList*) {
        IEventList* list = openList(2);
        deleteLine(*list, {QStringLiteral("01:01:000"), QStringLiteral("Program")});
        list->close();
    };
    const auto convertToType0 = [this](IEventList*) {
        boxes.then(IMessageBoxReply::yes);
        sendCommand(window.get(), ICommand::plain(CommandIds::convertType0Item));
    };
    const auto newSong = [this](IEventList*) {
        if (drive(window).modified() != 0)
            boxes.then(IMessageBoxReply::no);
        drive(window).button(CommandIds::Id::newButton)->click();
    };
    // The song converted to type 0, its one track armed in the grid, and a take kept.
    const auto recordIntoType0 = [this, convertToType0](IEventList* list) {
        convertToType0(list);
        ASSERT_EQ(drive(window).fileType(), 0);
        doubleClickCell(2, 2);
        ASSERT_EQ(drive(window).recordsInto(track(1)), 1);
        recordANote(track(1));
    };
    // A track of the grid armed, and a take kept.
    const auto recordIntoTrack2 = [this](IEventList*) {
        doubleClickCell(2, 2);
        ASSERT_EQ(drive(window).recordsInto(track(2)), 1);
        recordANote(track(2));
    };

    const auto song = [this]() -> const SongState& {
        return drive(window).tracks().elementAtPosition(1)->song();
    };
    const auto meterMapLost34 = [song] {
        ASSERT_EQ(song().meterMap.numberOfElements(), 1u);
        EXPECT_EQ(song().meterMap.elementAtPosition(1), (MeterMapEntry{4, 4, 1}));
    };
    const auto tempoMapLostFastTempo = [song] { EXPECT_EQ(song().tempoMap.numberOfElements(), 1u); };
    const auto timeSignatureKept = [this] {
        IEventList* list = static_cast<IMapWindowsOpener&>(drive(window).mapWindows()).eventLists().front();
        deleteLine(*list, {QStringLiteral("01:01:000"), QStringLiteral("Tempo change")});
        EXPECT_TRUE(conductorHolds({0x58, 0x04, 0x04, 0x02}));
        EXPECT_FALSE(conductorHolds({0x51, 0x03, 0x07, 0xA1, 0x20}));
    };
    const auto endMovedWithTheGap = [this] { EXPECT_EQ(track(2).endTime(), track1End - 1920); };
    const auto fastTempoKept = [this] { EXPECT_TRUE(conductorHolds({0x51, 0x03, 0x01, 0x86, 0xA0})); };

    const Case cases[] = {
        {"Track Delete", Other::editedTrackList, 3, deleteTrack3, nullptr, true},
        {"Track Delete", Other::barCounter, 3, deleteTrack3, nullptr},
        {"Tempo Map Apply", Other::editedTrackList, 1, applyTempoMapUnchanged, timeSignatureKept},
        {"Tempo Map Apply", Other::secondListOfTrack, 1, applyTempoMapUnchanged, nullptr},
        {"list deletes 3/4", Other::otherTrackList, 1, deleteThreeFourInList, meterMapLost34},
        {"list deletes 3/4", Other::barCounter, 1, deleteThreeFourInList, meterMapLost34},
        {"list deletes a tempo", Other::otherTrackList, 1, deleteFastTempoInList, tempoMapLostFastTempo},
        {"list deletes a note", Other::secondListOfTrack, 2, deleteNoteInList, nullptr},
        {"list deletes a note", Other::barCounter, 2, deleteNoteInList, nullptr},
        {"Cut bar 1", Other::editedTrackList, 2, cutBar1, endMovedWithTheGap},
        {"Cut bar 1", Other::barCounter, 2, cutBar1, endMovedWithTheGap},
        {"Delete bar 1", Other::barCounter, 2, deleteBar1, nullptr},
        {"Paste at the end", Other::editedTrackList, 2, pasteAtTheEnd, nullptr},
        {"Paste at the end", Other::barCounter, 2, pasteAtTheEnd, nullptr},
        {"Quantize", Other::barCounter, 2, quantize, nullptr},
        {"tempo typed", Other::editedTrackList, 1, typeTempo, nullptr},
        {"tempo row moved", Other::editedTrackList, 1, moveTempoRow, fastTempoKept},
        {"Erase after a mixer turn", Other::mixer, 2, turnThenErase, nullptr},
        {"Track Delete", Other::mixer, 3, deleteTrack3, nullptr},
        {"mixer volume", Other::gridVolumes, 3, turnVolume, nullptr},
        {"list deletes a system-exclusive", Other::librarian, 2, deleteSysExInList, nullptr},
        {"Track Delete", Other::librarian, 3, deleteTrack3, nullptr},
        {"Erase", Other::librarian, 3, eraseTrack(3), nullptr},
        {"Cut bar 1", Other::librarian, 2, cutBar1, nullptr},
        {"Convert to type 0", Other::librarian, 1, convertToType0, nullptr},
        {"librarian deletes a song message", Other::editedTrackList, 2, librarianDeletes, nullptr},
        {"librarian deletes a song message", Other::secondListOfTrack, 2, librarianDeletes, nullptr},
        {"grid mute", Other::trackProperties, 2, toggleMute, nullptr},
        {"Track Delete", Other::trackProperties, 3, deleteTrack3, nullptr, true},
        {"Erase", Other::trackProperties, 3, eraseTrack(3), nullptr, true},
        {"track properties program", Other::editedTrackList, 2, applyProgram, nullptr},
        {"Fill", Other::editedTrackList, 3, fill, nullptr},
        {"Fill", Other::barCounter, 3, fill, nullptr},
        {"Paste at the end", Other::trackProperties, 2, pasteAtTheEnd, nullptr},
        {"list deletes a program", Other::trackProperties, 2, deleteProgramInList, nullptr},
        {"Cut bar 1", Other::trackProperties, 2, cutBar1, nullptr},
        {"Paste at the end", Other::gridRows, 2, pasteAtTheEnd, nullptr},
        {"Cut bar 1", Other::gridRows, 2, cutBar1, nullptr},
        {"list deletes a program", Other::gridRows, 2, deleteProgramInList, nullptr},
        {"list deletes a note", Other::gridRows, 2, deleteNoteInList, nullptr},
        {"Erase", Other::gridRows, 2, eraseTrack(2), nullptr},
        {"mixer volume", Other::gridRows, 3, turnVolume, nullptr},
        {"grid mute", Other::gridRows, 2, toggleMute, nullptr},
        {"track properties program", Other::gridRows, 2, applyProgram, nullptr},
        {"Fill", Other::gridRows, 3, fill, nullptr},
        {"Track Delete", Other::gridRows, 3, deleteTrack3, nullptr},
        {"New", Other::gridRows, 2, newSong, nullptr},
        {"Convert to type 0", Other::gridRows, 2, convertToType0, nullptr},
        {"Record into type 0", Other::gridRows, 2, recordIntoType0, nullptr},
        {"Record into type 0", Other::librarian, 1, recordIntoType0, nullptr},
        {"Record into type 0", Other::barCounter, 1, recordIntoType0, nullptr},
        {"Record", Other::editedTrackList, 2, recordIntoTrack2, nullptr},
        {"list deletes 3/4", Other::songFields, 1, deleteThreeFourInList, meterMapLost34},
        {"list deletes a tempo", Other::songFields, 1, deleteFastTempoInList, nullptr},
        {"Tempo Map Apply", Other::songFields, 1, applyTempoMapUnchanged, nullptr},
        {"tempo row moved", Other::songFields, 1, moveTempoRow, fastTempoKept},
        {"Cut bar 1", Other::songFields, 2, cutBar1, nullptr},
        {"Delete bar 1", Other::songFields, 2, deleteBar1, nullptr},
        {"Paste at the end", Other::songFields, 2, pasteAtTheEnd, nullptr},
        {"track properties program", Other::songFields, 2, applyProgram, nullptr},
        {"Track Delete", Other::songFields, 3, deleteTrack3, nullptr},
        {"New", Other::songFields, 2, newSong, nullptr},
        {"Convert to type 0", Other::songFields, 2, convertToType0, nullptr},
        {"Record into type 0", Other::songFields, 2, recordIntoType0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        QPointer<IEventList> editor;
        QPointer<IEventList> shown;
        IBarsWindow* counter = nullptr;
        ITrackMixer* mixer = nullptr;
        ISysExWindow* librarian = nullptr;
        ITrackEdit* properties = nullptr;
        StaysBehind staysBehind;
        // The list that edits is opened first; the other window shows the same or another track.
        if (c.other == Other::secondListOfTrack || c.other == Other::otherTrackList ||
            std::string(c.name).starts_with("list"))
            editor = openList(c.shown);
        switch (c.other) {
        case Other::editedTrackList:
        case Other::secondListOfTrack:
            shown = openList(c.shown);
            break;
        case Other::otherTrackList:
            shown = openList(2);
            break;
        case Other::barCounter:
            sendCommand(window.get(), ICommand::plain(CommandIds::barsItem));
            counter = drive(window).barsWindow();
            ASSERT_NE(counter, nullptr);
            ASSERT_TRUE(settle([counter] { return counter->recountCount() > 0; }));
            break;
        case Other::none:
        case Other::gridRows:
            break;
        case Other::songFields:
            drive(window).button(CommandIds::Id::forwardButton)->click();
            drive(window).button(CommandIds::Id::forwardButton)->click();
            // The engine tells the meter it entered as a posted command.
            deliverCommands();
            ASSERT_EQ(drive(window).positionDisplay()->text(), QStringLiteral("003:01:000"));
            ASSERT_EQ(shownFields(), (Fields{120, QStringLiteral("3/4"), 120, QStringLiteral("3/4")}));
            break;
        case Other::mixer:
        case Other::gridVolumes:
            mixer = openMixer();
            ASSERT_NE(mixer, nullptr);
            break;
        case Other::librarian:
            librarian = openLibrarian();
            ASSERT_NE(librarian, nullptr);
            ASSERT_EQ(songMessages(librarian->library().messages()).size(), 2u);
            // The user works in other windows meanwhile: the librarian, open beside them, is
            // not activated, which would read the song again.
            librarian->installEventFilter(&staysBehind);
            break;
        case Other::trackProperties:
            doubleClickCell(static_cast<int>(c.shown), 3);
            properties = drive(window).trackEdit();
            ASSERT_TRUE(properties->isVisible());
            ASSERT_EQ(properties->track(), &track(c.shown));
            break;
        }
        const int recounts = counter != nullptr ? counter->recountCount() : 0;
        const IMidiTrack* shownTrack = &track(c.other == Other::otherTrackList ? 2 : c.shown);

        c.edit(editor.data());

        if (c.closes && properties != nullptr) {
            EXPECT_TRUE(settle([properties] {
                return !properties->isVisible() && properties->track() == nullptr;
            })) << "the track properties stay on a track that went";
        } else if (c.closes) {
            EXPECT_TRUE(settle([&shown] { return shown.isNull(); }))
                << "the list of a deleted track stays open";
        } else if (shown != nullptr) {
            EXPECT_TRUE(settle([&] {
                return !shown->isLoading() && shownLines(*shown) == freshLines(*shownTrack);
            })) << "the list shows what the track was";
        }
        if (counter != nullptr) {
            EXPECT_TRUE(settle([&] { return counter->recountCount() > recounts; }))
                << "the bar counter was not told";
            int bars = 0;
            for (const IMidiTrack* t : drive(window).tracks())
                bars = std::max(bars, t->barCount());
            const QString expected = QStringLiteral("Sequence: %1 bar%2").arg(bars).arg(bars == 1 ? "" : "s");
            // An edit of several steps (a conversion, then a take) is counted once per step.
            const auto longest = [counter] { return counter->countsText().section(QLatin1Char('\n'), 0, 0); };
            settle([&] { return longest() == expected; });
            EXPECT_EQ(longest(), expected);
        }
        if (mixer != nullptr && c.other == Other::mixer) {
            // One strip per track after the conductor, each knob at its track's volume.
            EXPECT_TRUE(settle([&] {
                const auto count = static_cast<int>(drive(window).tracks().numberOfElements()) - 1;
                if (mixer->numberOfStrips() != count)
                    return false;
                for (int n = 1; n <= count; ++n)
                    if (mixer->strip(n)->drivenTrack() == nullptr ||
                        mixer->strip(n)->volumeKnob()->value() != mixer->strip(n)->drivenTrack()->volume())
                        return false;
                return true;
            })) << "the mixer shows volumes the tracks no longer have";
        }
        if (c.other == Other::gridVolumes) {
            for (std::size_t position = 2; position <= drive(window).tracks().numberOfElements(); ++position)
                EXPECT_EQ(drive(window).trackGrid()->cellText(static_cast<int>(position), 12),
                          std::to_string(track(position).volume()))
                    << "row " << position;
        }
        if (librarian != nullptr) {
            EXPECT_TRUE(settle([&] {
                return songMessages(librarian->library().messages()) ==
                           songMessages(songSysExMessages(drive(window).tracks())) &&
                       librarian->container()->model()->rowCount() ==
                           static_cast<int>(librarian->library().count());
            })) << "the librarian lists the song's messages as they were";
        }
        if (properties != nullptr && !c.closes) {
            EXPECT_TRUE(properties->isVisible());
            EXPECT_EQ(properties->muteBox()->isChecked(), track(c.shown).isMuted() != 0)
                << "the track properties would write back a mute the track no longer has";
            const int program = track(c.shown).startProgram();
            EXPECT_EQ(properties->programSpin()->currentItem(),
                      program == -1 ? QStringLiteral("-")
                                    : QString::number(program + drive(window).patchNumbering()))
                << "the track properties would write back a program the track no longer starts with";
        }
        if (c.other == Other::gridRows) {
            const bool type0 = drive(window).fileType() == 0;
            const int rows = drive(window).trackGrid()->numberOfRows();
            for (int row = 2; row <= rows; ++row) {
                const IMidiTrack& t = track(type0 ? 1 : static_cast<std::size_t>(row));
                EXPECT_EQ(rowSettings(row), trackSettings(t)) << "row " << row;
            }
        }
        if (c.other == Other::songFields) {
            settle([this] { return shownFields() == songFields(); });
            EXPECT_EQ(shownFields(), songFields())
                << "at " << drive(window).positionDisplay()->text().toStdString();
        }
        if (c.check)
            c.check();
    }
}

} // namespace
