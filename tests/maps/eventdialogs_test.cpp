// The event dialog and the event type dialog, on a track of a song in its real document.
#include "SongOfTracks.h"
#include "maps/IAddEvent.h"
#include "maps/IColumnListBox.h"
#include "maps/IEventList.h"
#include "maps/IEventWindow.h"
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "model/Quantize.h"
#include "platform/ui/Desktop.h"
#include "services/ITransportState.h"
#include "services/SongDocument.h"
#include "support/EventBuilders.h"
#include "support/ServiceFakes.h"

#include <QApplication>
#include <QComboBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTimer>
#include <gtest/gtest.h>

#include <vector>

namespace
{

// Checks the dialog that picks the type of an event to add, and the dialog that edits one event of
// a track, against a song in a SongDocument whose transport is a fake. pressLater runs a dialog
// modally and presses one of its buttons once its event loop is running, returning what exec
// returns. EventWindowTest rebuilds the song before each test through arrange. Each dialog test
// reads the track back at absolute ticks, while the song itself stays in delta times. The last
// test opens the edit dialog from the event list and checks the notice sent and the list reloaded.
int pressLater(QDialog& dialog, QPushButton* button)
{
    // The zero-delay timer fires only once exec has started its own loop, so the click reaches the
    // shown modal dialog; a click before exec would leave exec waiting for the user. With the
    // button as context, the timer is dropped if the button is gone.
    QTimer::singleShot(0, button, [button] { button->click(); });
    return dialog.exec();
}

// The narrow frame is still wide enough for its title in the title bar.
TEST(AddEventTest, TheFrameHoldsItsTitle)
{
    char type = 0;
    // Both a narrow and a wide screen width are tried, so the frame chosen for either still fits
    // the title.
    for (int screenWidth : {640, 1024}) {
        IAddEvent dialog(16600, nullptr, nullptr, &type, screenWidth);
        EXPECT_GE(desktop::frameRectangle(&dialog).width(), desktop::titleFrameWidth(dialog.windowTitle()))
            << screenWidth;
    }
}

TEST(AddEventTest, OkGivesTheChosenTypeAndCancelGivesNothing)
{
    // The 9 shows that by the time initializePart returns the dialog has written 0 through the
    // pointer, with no radio button chosen.
    char type = 9;
    {
        IAddEvent dialog(16600, nullptr, nullptr, &type, 1024);
        dialog.initializePart();
        EXPECT_EQ(type, 0);
        EXPECT_EQ(dialog.windowTitle(), "Event To Add");
        EXPECT_EQ(pressLater(dialog, dialog.okButton()), 1);
        EXPECT_EQ(type, 0);
    }
    // Each radio button paired with the type code that OK writes through the pointer.
    const std::pair<IAddEvent::ChildOffset, char> cases[] = {{IAddEvent::pitchBendOffset, 3},
                                                             {IAddEvent::channelPressureOffset, 5},
                                                             {IAddEvent::programOffset, 4},
                                                             {IAddEvent::controllerOffset, 2}};
    for (const auto& [offset, expected] : cases) {
        IAddEvent dialog(16600, nullptr, nullptr, &type, 1024);
        dialog.initializePart();
        dialog.radio(offset)->setChecked(true);
        EXPECT_EQ(pressLater(dialog, dialog.okButton()), 1);
        EXPECT_EQ(type, expected);
    }
    IAddEvent dialog(16600, nullptr, nullptr, &type, 1024);
    dialog.initializePart();
    dialog.radio(IAddEvent::programOffset)->setChecked(true);
    // type was left at 2 by the last case; it ends as 0 here, from the reset at the start, and
    // Cancel sets nothing else.
    EXPECT_EQ(pressLater(dialog, dialog.cancelButton()), 0);
    EXPECT_EQ(type, 0);
}

// The song: a conductor (with the time signatures given) and the track edited at position 2, which
// holds the events given (absolute ticks, in track order). The song rests in delta times, as a
// read song does; the events are compared at their absolute ticks.
class EventWindowTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The song asks this fake whether the transport runs; the tests switch it through
        // transport.running.
        song.setTransport(&transport);
        arrange({});
    }
    void arrange(const std::vector<CEvent>& events, const std::vector<CEvent>& meters = {})
    {
        // Any earlier tracks are replaced, so each test starts from just these two.
        std::vector<std::unique_ptr<IMidiTrack>> tracks;
        tracks.push_back(songs::track(1, -1, meters));
        tracks.push_back(songs::track(2, 0, events));
        arrangeSong(song, std::move(tracks));
    }
    const IMidiTrack& track() const { return *song.tracks().elementAtPosition(2); }
    std::vector<CEvent> events() const { return absoluteEventsOf(track()); }

    fakes::FakeTransport transport;
    SongDocument song;
};

TEST_F(EventWindowTest, AddingToAnEmptyTrackStartsAtTheTemplate)
{
    // With no events at index 0 there is nothing to edit, so the dialog shows its defaults:
    // channel 1, note E5, velocity 64.
    IEventWindow dialog(16550, nullptr, nullptr, song, &track(), 0, 1024, false, 0);
    dialog.initializePart();
    dialog.setTime("001:01:000");
    EXPECT_EQ(dialog.channelSpin()->value(), 1);
    EXPECT_EQ(dialog.noteSpin()->currentText(), "E5");
    EXPECT_EQ(dialog.velocitySpin()->value(), 64);
    EXPECT_EQ(pressLater(dialog, dialog.okButton()), 1);
    // OK adds a note-on and its note-off as 0x80 events, both at tick 0, and the track goes back
    // to delta times.
    EXPECT_EQ(events(), (std::vector<CEvent>{channelEvent(0, 0x90, 64, 64), channelEvent(0, 0x80, 64, 0)}));
    EXPECT_EQ(track().isAbsolute(), 0);
    EXPECT_EQ(song.isModified(), 1);
}

TEST_F(EventWindowTest, UnchangedOkLeavesTheTrackAsItWas)
{
    // Four events at tick 0, a note whose note-off is a note-on of velocity 0 on its channel.
    arrange({channelEvent(0, 0xB3, 7, 100), channelEvent(0, 0x93, 60, 90),
             CEvent(0, CEvent::Channel, {0xC3, 5}), channelEvent(0, 0x90, 60, 0),
             channelEvent(100, 0x93, 60, 0), CEvent(107, CEvent::Meta, {0x01, 0x01, 'x'})});
    const std::vector<CEvent> before = events();
    // Indices count events from 1, so index 6 is the meta event at tick 107 and its time string
    // says so; the strings carry trailing spaces.
    for (int index : {1, 2, 3, 6}) {
        IEventWindow dialog(16550, nullptr, nullptr, song, &track(), index, 1024, true, 0);
        dialog.initializePart();
        dialog.setTime(index == 6 ? "01:01:107   " : "01:01:000   ");
        if (index == 2) {
            // The note-on at index 2 is on channel 4 (0x93), so its end is the velocity-0 note-on
            // on that channel at tick 100, not the one at tick 0 on channel 1: 0 beats and 100
            // ticks.
            EXPECT_EQ(dialog.durationBeatsSpin()->value(), 0);
            EXPECT_EQ(dialog.durationTicksSpin()->value(), 100) << "the note lasts to its note-off";
        }
        EXPECT_EQ(pressLater(dialog, dialog.okButton()), 1) << index;
        EXPECT_EQ(events(), before) << index;
    }
}

TEST_F(EventWindowTest, TimesConvertThroughTheMeterMap)
{
    // 4/4, then 3/4 from bar 17: bar 17 beat 2 lies at 16 * 1920 + 480.
    arrange({channelEvent(0, 0xB0, 7, 100), channelEvent(40000, 0xB0, 10, 64)},
            {timeSignature(0, 4, 2), timeSignature(30720, 3, 2)});
    // Two time signatures: 4/4 from tick 0 and 3/4 from tick 30720, which is 16 bars of 1920
    // ticks.
    ASSERT_EQ(track().song().meterMap.numberOfElements(), 2u);
    IEventWindow dialog(16550, nullptr, nullptr, song, &track(), 1, 1024, true, 0);
    dialog.initializePart();
    dialog.setTime("01:01:000");
    dialog.barSpin()->setValue(17);
    // In bar 17 the meter is 3/4, so the beat spin stops at 3.
    EXPECT_EQ(dialog.beatSpin()->maximum(), 3);
    dialog.beatSpin()->setValue(2);
    dialog.valueSpin()->setValue(11);
    EXPECT_EQ(pressLater(dialog, dialog.okButton()), 1);
    // The event moves to 31200 and its first data byte changes from 7 to 11; the later event keeps
    // its tick.
    EXPECT_EQ(events(),
              (std::vector<CEvent>{channelEvent(31200, 0xB0, 11, 100), channelEvent(40000, 0xB0, 10, 64)}));
}

TEST_F(EventWindowTest, PitchBendShowsItsAmountAndANoteWithoutNoteOffStaysOpen)
{
    arrange({channelEvent(0, 0xE1, 0x00, 0x40), channelEvent(10, 0x91, 60, 100)});
    {
        IEventWindow dialog(16550, nullptr, nullptr, song, &track(), 1, 1024, true, 0);
        dialog.initializePart();
        // Bytes 0x00 and 0x40 make 0x40 << 7 = 8192, the centre, shown as 0; status 0xE1 is shown
        // as channel 2.
        EXPECT_EQ(dialog.valueSpin()->value(), 0);
        EXPECT_EQ(dialog.channelSpin()->value(), 2);
        dialog.valueSpin()->setValue(-8192);
        EXPECT_TRUE(dialog.applyChanges());
        // -8192 is the lowest bend, 0 plus 8192, so both data bytes become 0.
        EXPECT_EQ(events().front(), channelEvent(0, 0xE1, 0, 0));
    }
    song.setModified(0);
    IEventWindow dialog(16550, nullptr, nullptr, song, &track(), 2, 1024, true, 0);
    dialog.initializePart();
    // The note-on at tick 10 has no note-off, so applyChanges refuses; the track keeps both
    // events, stays in delta times and is not marked.
    EXPECT_FALSE(dialog.applyChanges());
    EXPECT_EQ(track().eventCount(), 2u);
    EXPECT_EQ(track().isAbsolute(), 0);
    EXPECT_EQ(song.isModified(), 0);
}

// While the transport runs the song takes no edit: OK changes nothing and the dialog stays open.
TEST_F(EventWindowTest, OkWhileTheTransportRunsChangesNothing)
{
    arrange({channelEvent(0, 0xB1, 7, 100)});
    const std::vector<CEvent> before = events();
    IEventWindow dialog(16550, nullptr, nullptr, song, &track(), 1, 1024, true, 0);
    dialog.initializePart();
    dialog.setTime("01:01:000");
    dialog.velocitySpin()->setValue(50);
    dialog.barSpin()->setValue(2);
    transport.running = true;
    // The refused edit leaves the track in delta times, and the song stays unmarked.
    EXPECT_FALSE(dialog.applyChanges());
    EXPECT_EQ(events(), before);
    EXPECT_EQ(track().isAbsolute(), 0);
    EXPECT_EQ(song.isModified(), 0);

    transport.running = false;
    EXPECT_TRUE(dialog.applyChanges());
    // The same dialog applies once the transport stops: bar 2 is tick 1920 in 4/4, and the
    // velocity spin sets the second data byte to 50.
    EXPECT_EQ(events(), (std::vector<CEvent>{channelEvent(1920, 0xB1, 7, 50)}));
}

TEST_F(EventWindowTest, EditFromTheEventListMarksAndReloads)
{
    arrange({channelEvent(0, 0x90, 60, 100), channelEvent(480, 0x80, 60, 0)});
    fakes::NoticeLog notices;
    song.changes().subscribe(notices);
    IEventList list(16500, nullptr, nullptr, nullptr, 1024, song);
    list.initializePart();
    QSignalSpy loaded(&list, &IEventList::loaded);
    list.setTracks(&track());
    // The list loads its rows in the background, so the test waits up to five seconds for the
    // first load.
    ASSERT_TRUE(loaded.wait(5000));
    list.listBox()->setCurrentRow(0);
    // The real event dialog: its velocity becomes 80 and OK is pressed.
    QTimer::singleShot(0, [] {
        auto* dialog = qobject_cast<IEventWindow*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        dialog->velocitySpin()->setValue(80);
        dialog->okButton()->click();
    });
    list.editEvent(true, 0);
    EXPECT_EQ(track().isAbsolute(), 0);
    EXPECT_EQ(events(), (std::vector<CEvent>{channelEvent(0, 0x90, 60, 80), channelEvent(480, 0x80, 60, 0)}));
    EXPECT_EQ(song.isModified(), 1);
    EXPECT_EQ(notices.lines, (std::vector<std::string>{"changed 2"})) << "one edit, one notice";
    // The reload may already have ended before this line runs, so either a second emission counts
    // or the test waits for it.
    EXPECT_TRUE(loaded.count() == 2 || loaded.wait(5000));
    // The note-on and its note-off make a single row.
    EXPECT_EQ(list.listBox()->count(), 1);
    song.changes().unsubscribe(notices);
}

} // namespace
