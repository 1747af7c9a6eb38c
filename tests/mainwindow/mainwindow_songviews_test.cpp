// Every open view of the song follows every change made in another window: an edit in one window
// (the track commands, an event list, the maps, the bar-range dialogs, the tempo field) against
// each other window that may be open meanwhile (an event list of the edited track or of another
// one, the bar counter). The other window shows the song as it now is, or closes; never what it
// was.
#include "MainWindowFixture.h"
#include "SequenceFiles.h"

#include "editing/ICut.h"
#include "editing/IPaste.h"
#include "editing/IQuantize.h"
#include "maps/IBarsWindow.h"
#include "maps/IColumnListBox.h"
#include "maps/IEventList.h"
#include "maps/IMapWindowsOpener.h"
#include "maps/ITempoChange.h"
#include "maps/ITempoMap.h"
#include "model/EventText.h"
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "platform/ui/ICommandPort.h"

#include <QElapsedTimer>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace
{

// ---- the song -------------------------------------------------------------------------------

struct TimedBytes {
    std::uint32_t tick;
    std::vector<int> bytes;
};

void putVarLen(std::string& out, std::uint32_t value)
{
    std::string reversed(1, static_cast<char>(value & 0x7F));
    while ((value >>= 7) != 0)
        reversed += static_cast<char>((value & 0x7F) | 0x80);
    out.append(reversed.rbegin(), reversed.rend());
}

// The chunk body of events at absolute ticks, closed by an End of track at `end`.
std::string chunkOf(const std::vector<TimedBytes>& events, std::uint32_t end)
{
    std::string out;
    std::uint32_t previous = 0;
    for (const TimedBytes& event : events) {
        putVarLen(out, event.tick - previous);
        previous = event.tick;
        for (int b : event.bytes)
            out += static_cast<char>(b);
    }
    putVarLen(out, end - previous);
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
// 600 bpm, a tempo beyond what can be typed, at bar 4 (tick 5280). Track 1: a note at the start
// of bars 1 to 4, its End of track two bars after the last note-off. Track 2: two notes.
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
    std::vector<TimedBytes> notes;
    for (std::uint32_t start : {0u, 1920u, 3840u, 5280u}) {
        notes.push_back({start, {0x90, 60, 100}});
        notes.push_back({start + 480, {0x80, 60, 0}});
    }
    const std::vector<TimedBytes> other = {
        {0, {0x91, 64, 90}}, {240, {0x81, 64, 0}}, {960, {0x91, 67, 90}}, {1200, {0x81, 67, 0}}};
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

// Runs the event loop until `done` holds; false when it did not within a generous deadline.
bool settle(const std::function<bool()>& done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done()) {
        if (clock.elapsed() > 20000)
            return false;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// Presses through the modal window of type W once its loop runs.
template <class W> void inModal(std::function<void(W&)> act)
{
    QTimer::singleShot(0, [act] {
        auto* modal = qobject_cast<W*>(QApplication::activeModalWidget());
        ASSERT_NE(modal, nullptr);
        act(*modal);
    });
}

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
        start();
        ASSERT_EQ(window->readSequencerFile("song.mid"), 0);
        ASSERT_EQ(window->tracks().numberOfElements(), 3u);
    }

    IMidiTrack& track(std::size_t position) { return *window->tracks().elementAtPosition(position); }

    IEventList* openList(std::size_t position)
    {
        auto& opener = static_cast<IMapWindowsOpener&>(window->mapWindows());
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
        deleteMode ? window->deleteBars() : window->cutBars();
    }

    bool conductorHolds(std::vector<unsigned char> bytes)
    {
        for (const CEvent& event : track(1).events())
            if (event.kind() == CEvent::Meta && event.size() >= bytes.size() &&
                std::equal(bytes.begin(), bytes.end(), event.data()))
                return true;
        return false;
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
        window->openMapWindow(IArveloSequencer::tempoMapItem);
    }
};

enum class Other { none, editedTrackList, otherTrackList, secondListOfTrack, barCounter };

struct Case {
    const char* name;
    Other other;
    // The track the other window shows (for the lists) and the track the edit works on.
    std::size_t shown;
    std::function<void(IEventList* editorList)> edit;
    // What else must hold after the edit; may be null.
    std::function<void()> check;
    // The edit deletes the shown track: its list must close.
    bool closes = false;
};

TEST_F(SongViewsTest, EveryOpenViewFollowsAnEditMadeInAnotherWindow)
{
    const auto deleteTrack3 = [this](IEventList*) {
        clickCell(3, 1);
        boxes.then(IMessageBoxReply::yes);
        window->deleteTrack();
    };
    const auto applyTempoMapUnchanged = [this](IEventList*) {
        inModal<ITempoMap>([](ITempoMap& map) { map.applyButton()->click(); });
        window->openMapWindow(IArveloSequencer::tempoMapItem);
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
        window->scrapBuffer().events.add(CEvent(0, CEvent::Channel, {0x90, 72, 100}));
        window->scrapBuffer().events.add(CEvent(480, CEvent::Channel, {0x80, 72, 0}));
        window->scrapBuffer().division = 480;
        clickCell(2, 1);
        inModal<IPaste>([](IPaste& dialog) {
            dialog.fromSpin()->setValue(dialog.fromSpin()->maximum());
            dialog.okButton()->click();
        });
        window->paste();
    };
    const auto quantize = [this](IEventList*) {
        clickCell(2, 1);
        inModal<IQuantize>([](IQuantize& dialog) { dialog.okButton()->click(); });
        window->quantizeTrack();
    };
    const auto typeTempo = [this](IEventList*) { window->tempoSpin()->setValue(90); };
    const auto moveTempoRow = [this](IEventList*) { moveFastTempo(); };

    const auto meterMapLost34 = [] {
        ASSERT_EQ(modelGlobals().meterMap.numberOfElements(), 1u);
        EXPECT_EQ(modelGlobals().meterMap.elementAtPosition(1), (MeterMapEntry{4, 4, 1}));
    };
    const auto tempoMapLostFastTempo = [] { EXPECT_EQ(modelGlobals().tempoMap.numberOfElements(), 1u); };
    const auto timeSignatureKept = [this] {
        IEventList* list = static_cast<IMapWindowsOpener&>(window->mapWindows()).eventLists().front();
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
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        QPointer<IEventList> editor;
        QPointer<IEventList> shown;
        IBarsWindow* counter = nullptr;
        // The list that edits is opened first; the other window shows the same or another track.
        if (c.other == Other::secondListOfTrack || c.other == Other::otherTrackList ||
            std::string(c.name).starts_with("list"))
            editor = openList(c.shown);
        switch (c.other) {
        case Other::none:
            break;
        case Other::editedTrackList:
        case Other::secondListOfTrack:
            shown = openList(c.shown);
            break;
        case Other::otherTrackList:
            shown = openList(2);
            break;
        case Other::barCounter:
            sendCommand(window.get(), ICommand::plain(IArveloSequencer::barsItem));
            counter = window->barsWindow();
            ASSERT_NE(counter, nullptr);
            ASSERT_TRUE(settle([counter] { return counter->recountCount() > 0; }));
            break;
        }
        const int recounts = counter != nullptr ? counter->recountCount() : 0;
        IMidiTrack* shownTrack = &track(c.other == Other::otherTrackList ? 2 : c.shown);

        c.edit(editor.data());

        if (c.closes) {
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
            const QString longest = counter->countsText().section(QLatin1Char('\n'), 0, 0);
            int bars = 0;
            for (IMidiTrack* t : window->tracks())
                bars = std::max(bars, t->barCount());
            EXPECT_EQ(longest, QStringLiteral("Sequence: %1 bar%2").arg(bars).arg(bars == 1 ? "" : "s"));
        }
        if (c.check)
            c.check();
    }
}

} // namespace
