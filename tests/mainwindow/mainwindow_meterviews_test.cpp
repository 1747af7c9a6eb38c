// The bars before a song's first time signature are counted alike in every window and by the
// engine: a type 0 song whose opening 12/8 the event list deletes keeps a 6/8 further on, and the
// meter map, the bar counter, the event list, Forward's position and clock and the playback from
// there all count 4/4 up to it.
#include "MainWindowFixture.h"
#include "SequenceFiles.h"

#include "engine/IMidiTimerServices.h"
#include "maps/IBarsWindow.h"
#include "maps/IColumnListBox.h"
#include "maps/IEventList.h"
#include "maps/IMapWindowsOpener.h"
#include "maps/IMeterMap.h"
#include "model/IMidiTrack.h"
#include "model/MapRows.h"
#include "platform/ui/IDisplayField.h"
#include "support/PollUntil.h"
#include "support/SettleEvents.h"

#include <QElapsedTimer>
#include <QToolButton>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

namespace
{

constexpr int kDivision = 96;
constexpr std::uint32_t kSixEight = 2304; // where the 6/8 lies: bar 5 of the 12/8 the file opens in
constexpr int kNotes = 41;                // one every quarter note, from tick 0
constexpr int kFirstKey = 30;             // the note at tick 96 x i has key kFirstKey + i

// Type 0 at division 96: tempo 120 and 12/8 at tick 0, 6/8 at kSixEight, and a short note on
// every quarter note.
std::string song()
{
    std::vector<seqfile::Timed> events = {{0, {0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}},
                                          {0, {0xFF, 0x58, 0x04, 12, 3, 24, 8}},
                                          {kSixEight, {0xFF, 0x58, 0x04, 6, 3, 24, 8}}};
    for (int i = 0; i < kNotes; ++i) {
        const auto at = static_cast<std::uint32_t>(i * kDivision);
        events.push_back({at, {0x90, kFirstKey + i, 100}});
        events.push_back({at + kDivision / 2, {0x80, kFirstKey + i, 0}});
    }
    std::stable_sort(events.begin(), events.end(),
                     [](const seqfile::Timed& a, const seqfile::Timed& b) { return a.tick < b.tick; });
    return seqfile::file(0, {seqfile::body(events)}, kDivision);
}

// Bar, beat and tick of a tick of the song once its 12/8 is gone: 4/4 (384 ticks a bar, beats of
// a quarter) before the 6/8, then 6/8 (288 ticks, beats of an eighth).
struct Position {
    int bar;
    int beat;
    int tick;
};
Position positionOf(std::uint32_t tick)
{
    if (tick < kSixEight)
        return {1 + static_cast<int>(tick / 384), 1 + static_cast<int>(tick % 384 / 96),
                static_cast<int>(tick % 96)};
    const std::uint32_t after = tick - kSixEight;
    return {7 + static_cast<int>(after / 288), 1 + static_cast<int>(after % 288 / 48),
            static_cast<int>(after % 48)};
}
std::string listPosition(std::uint32_t tick)
{
    const Position p = positionOf(tick);
    char text[32];
    std::snprintf(text, sizeof text, "%.2d:%.2d:%.3d", p.bar, p.beat, p.tick);
    return text;
}

class MeterViewsTest : public MainWindowTest
{
  protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        seqfile::write(QStringLiteral("song.mid"), song());
        start();
        showWindow();
        openThroughDialog(QStringLiteral("song.mid"));
        ASSERT_EQ(drive(window).tracks().numberOfElements(), 1u);
        conductor = drive(window).tracks().elementAtPosition(1);
        list = openList();
        ASSERT_NE(list, nullptr);
        // The user deletes the opening 12/8.
        int row = -1;
        for (int i = 0; i < list->listBox()->count() && row < 0; ++i)
            if (list->listBox()->item(i)->text().contains(QStringLiteral("Time signature")))
                row = i;
        ASSERT_GE(row, 0);
        ASSERT_TRUE(list->listBox()->item(row)->text().startsWith(QStringLiteral("01:01:000")));
        list->listBox()->setCurrentRow(row);
        list->button(IEventList::deleteOffset)->click();
        ASSERT_TRUE(settle([this] { return !list->isLoading(); }));
    }

    IEventList* openList()
    {
        auto& opener = static_cast<IMapWindowsOpener&>(drive(window).mapWindows());
        opener.openEventList(*conductor);
        IEventList* opened = opener.eventLists().back();
        EXPECT_TRUE(settle([opened] { return !opened->isLoading(); }));
        return opened;
    }

    const IMidiTrack* conductor = nullptr;
    IEventList* list = nullptr;
};

TEST_F(MeterViewsTest, EveryViewCountsTheBarsBeforeTheFirstTimeSignatureAlike)
{
    const int sixEightBar = positionOf(kSixEight).bar;
    ASSERT_EQ(sixEightBar, 7);

    // The meter map window.
    std::vector<MeterRow> rows;
    QTimer::singleShot(0, [&rows] {
        auto* map = qobject_cast<IMeterMap*>(QApplication::activeModalWidget());
        ASSERT_NE(map, nullptr);
        rows = map->rows();
        map->cancelButton()->click();
    });
    command(CommandIds::meterMapItem);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].bar, sixEightBar);
    EXPECT_EQ(rows[0].numerator, 6);
    EXPECT_EQ(rows[0].denominator, 8);

    // The event list, as it now shows the song and as it shows it opened afresh. The open list loads
    // again after the deletion on its own time (a loaded machine may not be done yet).
    for (IEventList* shown : {list, openList()}) {
        std::vector<QString> notes;
        const auto loaded = [shown, &notes] {
            notes.clear();
            if (shown->isLoading())
                return false;
            for (int i = 0; i < shown->listBox()->count(); ++i)
                if (shown->listBox()->item(i)->text().contains(QStringLiteral("Note On")))
                    notes.push_back(shown->listBox()->item(i)->text());
            return notes.size() == static_cast<std::size_t>(kNotes);
        };
        settle(loaded);
        ASSERT_EQ(notes.size(), static_cast<std::size_t>(kNotes));
        for (int i : {2, 4, 12, 23, 24, 27, 40}) {
            const std::string expected = listPosition(static_cast<std::uint32_t>(i * kDivision));
            EXPECT_TRUE(notes[static_cast<std::size_t>(i)].startsWith(QString::fromStdString(expected)))
                << "note " << i << ": " << notes[static_cast<std::size_t>(i)].toStdString() << ", not "
                << expected;
        }
    }

    // The bar counter: the last note-off lies in the bar the rule gives it.
    command(CommandIds::barsItem);
    IBarsWindow* counter = drive(window).barsWindow();
    ASSERT_NE(counter, nullptr);
    ASSERT_TRUE(settle([counter] { return counter->recountCount() > 0; }));
    const int bars = positionOf(static_cast<std::uint32_t>((kNotes - 1) * kDivision + kDivision / 2)).bar;
    EXPECT_TRUE(counter->countsText().contains(QStringLiteral(": %1 bars").arg(bars)))
        << counter->countsText().toStdString() << ", not " << bars << " bars";

    // Forward to the 6/8: the position, the clock (six 4/4 bars at 120 are 12 s) and the playback
    // from there, whose first note is the one on the 6/8's downbeat.
    for (int i = 1; i < sixEightBar; ++i)
        drive(window).button(CommandIds::forwardButton)->click();
    EXPECT_TRUE(drive(window).positionDisplay()->text().startsWith(QStringLiteral("007:01")))
        << drive(window).positionDisplay()->text().toStdString();
    EXPECT_EQ(drive(window).clockDisplay()->text().toStdString(), "000:00:12:00");
    const std::size_t before = service->emitted().size();
    drive(window).button(CommandIds::playButton)->click();
    int firstKey = -1;
    EXPECT_TRUE(pollUntil([&] {
        const auto sent = service->emitted();
        for (std::size_t i = before; i < sent.size(); ++i)
            if (sent[i].bytes.size() == 3 && (sent[i].bytes[0] & 0xF0) == 0x90 && sent[i].bytes[2] > 0) {
                firstKey = sent[i].bytes[1];
                return true;
            }
        return false;
    }));
    drive(window).button(CommandIds::stopButton)->click();
    EXPECT_EQ(firstKey, kFirstKey + static_cast<int>(kSixEight / kDivision));
}

} // namespace
