// The main window as a view of the song: its tempo and time-signature fields and the engine's tempo
// and meter show the song as it is after each command (New, an edit of the conductor track, a
// typed tempo, a conversion, a kept take), and the song keeps what the commands do not change.
// Each test opens a real song through File > Open and drives the window's own menu items and
// buttons on the real engine front and the virtual MIDI service.
#include "EventListEdits.h"
#include "MainWindowFixture.h"
#include "services/CommandIds.h"

#include "engine/IMidiTimerEngine.h"
#include "engine/IMidiTimerServices.h"
#include "mainwindow/IMeterField.h"
#include "maps/ITempoChange.h"
#include "maps/ITempoMap.h"
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "services/GridColumns.h"
#include "support/SettleEvents.h"

#include <QElapsedTimer>
#include <QFile>
#include <QPushButton>
#include <QSpinBox>
#include <QToolButton>
#include <QTreeWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace
{

using Id = CommandIds::Id;
using M = CommandIds::MenuId;

// A song of another program in 3/4 at 153 beats per minute (division 256): a conductor track with
// its time signature and three tempo events, and four tracks on channels 0 to 3 and 9.
const QString threeFourSong =
    QStringLiteral("/usr/share/games/openttd/baseset/openmsx/boogi_marabi_redfarn.mid");

// The song's events in absolute time, as (tick, bytes) pairs.
struct TimedEvent {
    std::uint32_t tick;
    int kind;
    std::vector<unsigned char> bytes;
    bool operator==(const TimedEvent&) const = default;
};

void PrintTo(const TimedEvent& event, std::ostream* out)
{
    *out << event.tick << ":";
    for (unsigned char b : event.bytes)
        *out << " " << std::hex << static_cast<int>(b) << std::dec;
}

std::vector<TimedEvent> timedEvents(const IMidiTrack& track)
{
    std::vector<TimedEvent> out;
    std::uint32_t at = 0;
    for (const CEvent& event : track.events()) {
        at = track.isAbsolute() != 0 ? event.utime() : at + event.utime();
        std::vector<unsigned char> bytes;
        for (std::size_t i = 1; i <= event.size(); ++i)
            bytes.push_back(event.byteAt(i));
        out.push_back({at, event.kind(), bytes});
    }
    return out;
}

bool isChannelEventOf(const TimedEvent& event, int channel)
{
    return event.kind == CEvent::Channel && !event.bytes.empty() && (event.bytes[0] & 0x0F) == channel;
}

class SongFieldsTest : public MainWindowTest
{
  protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!QFile::exists(threeFourSong))
            GTEST_SKIP() << "the songs of the Debian package openttd-openmsx are not installed";
        ASSERT_TRUE(QFile::copy(threeFourSong, pathOf(QStringLiteral("waltz.mid"))));
        // A port that only listens: what thru sends out does not come back in.
        useService(
            {{"MPU Virtual Sink", midiservice::kAttributeInput | midiservice::kAttributeOutput, false}});
        start();
    }

    // File > Open; the changes of the song before are not saved.
    void open(const QString& name)
    {
        if (drive(window).modified() != 0)
            boxes.then(IMessageBoxReply::no);
        openThroughDialog(name);
        ASSERT_EQ(drive(window).currentPath(), stdPathOf(name));
    }

    const IMidiTrack& conductor() { return *drive(window).tracks().elementAtPosition(1); }
    IMidiTimerServices& front() { return *drive(window).engineFront(); }

    // What the fields and the engine show, and the song's own meter at bar 1.
    struct Shown {
        int fieldTempo;
        QString fieldMeter;
        int engineTempo;
        Meter engineMeter;
        bool operator==(const Shown&) const = default;
        friend void PrintTo(const Shown& shown, std::ostream* out)
        {
            *out << "fields " << shown.fieldTempo << " " << shown.fieldMeter.toStdString() << ", engine "
                 << shown.engineTempo << " " << shown.engineMeter.numerator << "/"
                 << shown.engineMeter.denominator;
        }
    };
    Shown shown()
    {
        Meter meter;
        front().meter(meter.numerator, meter.denominator);
        return {drive(window).tempoSpin()->value(), drive(window).meterField()->text(),
                front().beatsPerMinute(), meter};
    }

    // File > Convert, as the menu runs it.
    void convert(unsigned long item)
    {
        command(item);
        ASSERT_EQ(drive(window).modified(), 1);
    }

    // The song converted to type 0 and saved under `name`, then opened afresh: a type 0 song of
    // several channels as a file of another program holds it.
    void makeTypeZeroSong(const QString& name)
    {
        open(QStringLiteral("waltz.mid"));
        convert(M::convertType0Item);
        dialogs.choose(pathOf(name));
        command(M::saveAsItem);
        ASSERT_EQ(drive(window).modified(), 0);
        open(name);
        ASSERT_EQ(drive(window).fileType(), 0);
    }

    // Play from the tool bar until a note sounds or the playback ends by itself; then Stop.
    bool playSoundsANote()
    {
        service->clearEmitted();
        drive(window).button(Id::playButton)->click();
        bool sounded = false;
        settle([&] {
            for (const midiservice::EmittedMessage& message : service->emitted())
                if ((message.bytes[0] & 0xF0) == 0x90 && message.bytes.size() > 2 && message.bytes[2] != 0)
                    sounded = true;
            return sounded || !window->transportRunning();
        });
        drive(window).button(Id::stopButton)->click();
        return sounded;
    }
};

// An edit of the song's tempo or meter map, made in another window, reaches the main window's
// fields and the engine: the engine plays on in the song's tempo and counts its bars.
TEST_F(SongFieldsTest, TheFieldsAndTheEngineFollowAnEditOfTheSongsMaps)
{
    struct Case {
        const char* name;
        std::function<void()> edit;
        Shown expected;
    };
    const Case cases[] = {
        {"the event list deletes the 3/4",
         [this] { deleteFirstLineHolding(*window, conductor(), QStringLiteral("Time signature")); },
         {153, QStringLiteral("4/4"), 153, Meter{4, 4}}},
        {"the tempo map sets 90 throughout",
         [this] {
             inModal<ITempoMap>([](ITempoMap& map) {
                 map.setRowEditor([](BarStruct& record) {
                     record.tempo = 90;
                     return 1;
                 });
                 QTreeWidget& rows = *map.container();
                 for (int i = 0; i < rows.topLevelItemCount(); ++i) {
                     rows.clearSelection();
                     rows.topLevelItem(i)->setSelected(true);
                     map.editSelected();
                 }
                 map.applyButton()->click();
             });
             command(M::tempoMapItem);
         },
         {90, QStringLiteral("3/4"), 90, Meter{3, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(QStringLiteral("waltz.mid"));
        ASSERT_EQ(shown(), (Shown{153, QStringLiteral("3/4"), 153, Meter{3, 4}}));
        c.edit();
        EXPECT_EQ(shown(), c.expected);
        // The engine counts the song's bars: bar 2 starts where the song's meter says.
        const Meter meter = c.expected.engineMeter;
        drive(window).button(Id::forwardButton)->click();
        EXPECT_EQ(drive(window).positionDisplay()->text(), QStringLiteral("002:01:000"));
        EXPECT_EQ(front().engine().songTick(),
                  static_cast<std::uint64_t>(ticksPerBar(meter, static_cast<int>(drive(window).division()))));
    }
}

// File > New after a 3/4 song, a bar into it: the fields, the engine and the song's maps agree on
// a new song's 4/4 at 120, so the bars the engine counts are the bars a save writes.
TEST_F(SongFieldsTest, NewStartsEveryViewInFourFourAt120)
{
    open(QStringLiteral("waltz.mid"));
    drive(window).button(Id::forwardButton)->click();
    ASSERT_EQ(shown(), (Shown{153, QStringLiteral("3/4"), 153, Meter{3, 4}}));

    drive(window).button(Id::newButton)->click();
    EXPECT_EQ(shown(), (Shown{120, QStringLiteral("4/4"), 120, Meter{4, 4}}));
    EXPECT_EQ(meterAt(conductor().song().meterMap, 2), (Meter{4, 4}));
    EXPECT_EQ(drive(window).positionDisplay()->text(), QStringLiteral("001:01:000"));
    EXPECT_EQ(drive(window).modified(), 0);
}

// A tempo stepped with the field's arrows a few bars into the song is what the engine plays from
// there; the song's tempo events stay as they were and nothing asks to be saved.
TEST_F(SongFieldsTest, ASteppedTempoReachesTheEngineOnly)
{
    struct Case {
        const char* name;
        std::function<void(QSpinBox&)> enter;
        int tempo;
    };
    const Case cases[] = {
        {"one step up", [](QSpinBox& spin) { QTest::keyClick(&spin, Qt::Key_Up); }, 154},
        {"ten steps down",
         [](QSpinBox& spin) {
             for (int i = 0; i < 10; ++i)
                 QTest::keyClick(&spin, Qt::Key_Down);
         },
         143},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(QStringLiteral("waltz.mid"));
        for (int i = 0; i < 3; ++i)
            drive(window).button(Id::forwardButton)->click();
        ASSERT_EQ(drive(window).positionDisplay()->text(), QStringLiteral("004:01:000"));
        const std::vector<TimedEvent> before = timedEvents(conductor());

        c.enter(*drive(window).tempoSpin());
        EXPECT_EQ(front().beatsPerMinute(), c.tempo);
        EXPECT_EQ(drive(window).tempoSpin()->value(), c.tempo);
        EXPECT_EQ(timedEvents(conductor()), before);
        EXPECT_EQ(drive(window).modified(), 0);
    }
}

// Play right after File > Convert plays the converted song from bar 1, whichever the type.
TEST_F(SongFieldsTest, PlayAfterConvertPlaysTheNewTracks)
{
    makeTypeZeroSong(QStringLiteral("zero.mid"));
    struct Case {
        const char* name;
        QString song;
        unsigned long item;
    };
    const Case cases[] = {
        {"type 1 to type 0", QStringLiteral("waltz.mid"), M::convertType0Item},
        {"type 0 to type 1", QStringLiteral("zero.mid"), M::convertType1Item},
        {"type 0 to the own format", QStringLiteral("zero.mid"), M::convertOwnItem},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        open(c.song);
        convert(c.item);
        EXPECT_TRUE(playSoundsANote()) << "Play after the conversion is silent";
    }
}

// A take kept in a type 0 song replaces the events of the channel it was recorded on, and only
// those: the tempo, the time signature, the other meta events and every other channel stay at
// their times, and the take's notes come in among them in time order.
TEST_F(SongFieldsTest, ATakeInATypeZeroSongReplacesOnlyTheRecordedChannel)
{
    makeTypeZeroSong(QStringLiteral("zero.mid"));
    const int channel = conductor().channel();
    ASSERT_GE(channel, 0);
    const std::vector<TimedEvent> before = timedEvents(conductor());
    std::map<int, int> channelsBefore;
    for (const TimedEvent& event : before)
        if (event.kind == CEvent::Channel)
            ++channelsBefore[event.bytes[0] & 0x0F];
    ASSERT_GE(channelsBefore.size(), 4u);

    doubleClickCell(2, GridColumn::Arm);
    front().setCountoff(0);
    drive(window).button(Id::recordButton)->click();
    ASSERT_TRUE(front().status().recording);
    IMidiTimerEngine& engine = front().engine();
    // The engine records once its first cycle has set the start of the take.
    ASSERT_TRUE(
        settle([&engine] { return engine.status().countoffEndTime != IMidiTimerEngine::kUnsetTime; }));
    const auto status = static_cast<std::uint8_t>(channel);
    const std::vector<std::vector<std::uint8_t>> played = {{static_cast<std::uint8_t>(0x90 | status), 61, 99},
                                                           {static_cast<std::uint8_t>(0x80 | status), 61, 0}};
    for (const std::vector<std::uint8_t>& message : played)
        ASSERT_EQ(service->playInto(service->portInstance(0), message), 0);
    ASSERT_TRUE(settle([&] { return engine.recordedTake().size() == played.size(); }));
    boxes.then(IMessageBoxReply::yes);
    drive(window).button(Id::stopButton)->click();
    ASSERT_EQ(boxes.last().text, QStringLiteral("Do you want to keep the take?"));

    const std::vector<TimedEvent> after = timedEvents(conductor());
    // What the take does not replace is there as it was, in its order.
    const auto kept = [channel](const std::vector<TimedEvent>& events) {
        std::vector<TimedEvent> out;
        for (const TimedEvent& event : events)
            if (!isChannelEventOf(event, channel) || (event.bytes[0] & 0xF0) == 0xC0 ||
                ((event.bytes[0] & 0xF0) == 0xB0 && event.bytes.size() > 1 && event.bytes[1] == 0))
                out.push_back(event);
        return out;
    };
    EXPECT_EQ(kept(after), kept(before));
    // The recorded channel holds the take's note and nothing else of what it played before.
    std::vector<std::vector<unsigned char>> recordedChannel;
    for (const TimedEvent& event : after)
        if (isChannelEventOf(event, channel) && (event.bytes[0] & 0xE0) == 0x80)
            recordedChannel.push_back(event.bytes);
    EXPECT_EQ(recordedChannel,
              (std::vector<std::vector<unsigned char>>{{static_cast<unsigned char>(0x90 | status), 61, 99},
                                                       {static_cast<unsigned char>(0x80 | status), 61, 0}}));
    EXPECT_TRUE(std::is_sorted(after.begin(), after.end(),
                               [](const TimedEvent& a, const TimedEvent& b) { return a.tick < b.tick; }));
    // The song still plays in its own tempo and meter.
    EXPECT_EQ(shown(), (Shown{153, QStringLiteral("3/4"), 153, Meter{3, 4}}));
}

// The frame follows the song's modified flag: an edit marks it, Save and New clear it, and the
// title's text stays as it is.
TEST_F(SongFieldsTest, TheFrameShowsWhetherTheSongHasUnsavedChanges)
{
    const auto applyTempoMap = [this] {
        inModal<ITempoMap>([](ITempoMap& map) { map.applyButton()->click(); });
        command(M::tempoMapItem);
        ASSERT_EQ(drive(window).modified(), 1);
    };
    open(QStringLiteral("waltz.mid"));
    EXPECT_FALSE(window->isWindowModified());
    applyTempoMap();
    EXPECT_TRUE(window->isWindowModified());
    command(M::saveItem);
    EXPECT_EQ(drive(window).modified(), 0);
    EXPECT_FALSE(window->isWindowModified());
    EXPECT_EQ(window->windowTitle(),
              QStringLiteral("Arvelo Sequencer - ") + pathOf(QStringLiteral("waltz.mid")));

    applyTempoMap();
    EXPECT_TRUE(window->isWindowModified());
    boxes.then(IMessageBoxReply::no);
    drive(window).button(Id::newButton)->click();
    EXPECT_EQ(boxes.last().text, QStringLiteral("Would you like to save your changes?"));
    EXPECT_FALSE(window->isWindowModified());
}

} // namespace
