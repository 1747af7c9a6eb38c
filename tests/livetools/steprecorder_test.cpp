// The step recorder and its Go To dialog on the virtual MIDI service and the real song document:
// notes played into the service's loopback port reach the recorder's own instance, what lands in
// the track is read back from the song, and what the recorder sent is read from the service's
// emission log.
//
// The service's headers come first: its port driver has an operation named like Qt's `emit` macro.
#include "LiveToolsFixture.h"
#include "model/TrackEvents.h"

#include "livetools/IGoTo.h"
#include "livetools/IStepRecord.h"
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "support/EventBuilders.h"
#include "support/ServiceFakes.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>
#include <tuple>
#include <vector>

namespace
{

using Note = std::tuple<int, int, int, int>; // absolute tick, status, key, velocity

class StepRecorderTest : public ::testing::Test, protected VirtualMidiRig
{
  protected:
    void SetUp() override
    {
        VirtualMidiSetup setup;
        setup.startTime = 10000;
        // A third port with an input of its own, for a track that records from it.
        setup.ports.push_back(
            {"MPU Virtual Keys", midiservice::kAttributeInput | midiservice::kAttributeOutput});
        setup.startTimer = true;
        setup.input = "MPU Virtual Loopback";
        ASSERT_NO_FATAL_FAILURE(startMidi(setup));
        makeSong({});
        service->clearEmitted();
    }
    void TearDown() override { stopMidi(); }

    // The conductor track with these events, and the track recorded into on channel 0.
    void makeSong(const std::vector<CEvent>& conductorEvents)
    {
        Sequence sequence;
        auto conductor = std::make_unique<IMidiTrack>(1, 480);
        conductor->setChannel(-1);
        for (const CEvent& event : conductorEvents)
            conductor->addEvent(event);
        conductor->computeLength();
        sequence.addTrack(std::move(conductor));
        auto recorded = std::make_unique<IMidiTrack>(2, 480);
        recorded->setChannel(0);
        sequence.addTrack(std::move(recorded));
        arrangeSong(song, std::move(sequence));
    }
    const IMidiTrack& track() const { return *song.tracks().elementAtPosition(2); }
    std::unique_ptr<IStepRecord> open()
    {
        auto dialog =
            std::make_unique<IStepRecord>(15900, nullptr, nullptr, connection.get(), &song, &track(), 1024);
        dialog->initializePart();
        return dialog;
    }
    // A key pressed on the keyboard behind the input port, `ms` after the previous one.
    void play(int status, int key, int velocity, std::uint32_t ms = 100)
    {
        service->advanceClock(ms);
        service->playInto(service->loopbackInstance(),
                          {static_cast<std::uint8_t>(status), static_cast<std::uint8_t>(key),
                           static_cast<std::uint8_t>(velocity)});
    }
    // Waits (bounded) until the recorder holds `count` events and the window has shown them.
    static bool waitForEvents(IStepRecord& dialog, std::size_t count)
    {
        return QTest::qWaitFor(
            [&] {
                return dialog.recordedEvents().size() >= count &&
                       dialog.positionField()->text().toStdString() == dialog.positionText();
            },
            10000);
    }
    // The track's events at their absolute ticks; the track at rest holds delta times.
    std::vector<Note> trackNotes() const
    {
        std::vector<Note> notes;
        EXPECT_FALSE(track().isAbsolute());
        std::uint32_t now = 0;
        for (const CEvent& event : track().events()) {
            now += event.utime();
            notes.emplace_back(static_cast<int>(now), event.byteAt(1), event.byteAt(2),
                               event.size() > 2 ? event.byteAt(3) : -1);
        }
        return notes;
    }

    SongDocument song;
};

TEST_F(StepRecorderTest, NotesPlayedGoToTheStepsAndOkPutsThemIntoTheTrack)
{
    const std::uint32_t instancesBefore = [&] {
        std::uint32_t count = 0;
        service->instanceCount(&count);
        return count;
    }();
    fakes::NoticeLog views;
    song.changes().subscribe(views);
    auto dialog = open();
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Step Record"));
    EXPECT_EQ(dialog->positionField()->text(), QStringLiteral("001:01:0000"));
    dialog->stepRadio(2)->click(); // Quarter; the duration follows: 479

    play(0x90, 60, 100);
    play(0x90, 64, 90, 10); // within 45 ms: the same chord
    play(0x91, 65, 90);     // another channel: not recorded
    play(0x90, 67, 0);      // velocity 0: not recorded
    play(0x80, 60, 64);     // a note-off: not recorded
    ASSERT_TRUE(waitForEvents(*dialog, 4));
    EXPECT_EQ(dialog->positionField()->text(), QStringLiteral("001:01:0000"));

    play(0x90, 62, 80); // a new chord, one step on
    ASSERT_TRUE(waitForEvents(*dialog, 6));
    EXPECT_EQ(dialog->positionField()->text(), QStringLiteral("001:02:0480"));

    // Advance by hand, then a note without Auto Advance stays where it is put.
    dialog->advanceButton()->click();
    EXPECT_EQ(dialog->positionField()->text(), QStringLiteral("001:03:0960"));
    dialog->autoAdvanceBox()->click();
    play(0x90, 69, 70);
    play(0x90, 71, 70, 500);
    ASSERT_TRUE(waitForEvents(*dialog, 10));
    EXPECT_EQ(dialog->positionField()->text(), QStringLiteral("001:03:0960"));

    EXPECT_TRUE(views.lines.empty()); // nothing reaches the song before Ok
    EXPECT_EQ(track().eventCount(), 0u);
    dialog->okButton()->click();
    EXPECT_EQ(dialog->result(), 1);
    dialog.reset();

    // One edit of the song: the views are told once, and the song is modified.
    EXPECT_EQ(views.lines, (std::vector<std::string>{"changed 2"}));
    EXPECT_EQ(song.isModified(), 1);
    song.changes().unsubscribe(views);
    EXPECT_EQ(trackNotes(), (std::vector<Note>{{0, 0x90, 60, 100},
                                               {0, 0x90, 64, 90},
                                               {479, 0x90, 60, 0},
                                               {479, 0x90, 64, 0},
                                               {480, 0x90, 62, 80},
                                               {959, 0x90, 62, 0},
                                               {960, 0x90, 69, 70},
                                               {960, 0x90, 71, 70},
                                               {1439, 0x90, 69, 0},
                                               {1439, 0x90, 71, 0}}));
    // What playback sends follows the track, the first note first.
    ASSERT_EQ(playListOf(track()).numberOfElements(), 10u);
    EXPECT_EQ(playListOf(track()).elementAtPosition(1).data1, 60);
    // The recorder sends nothing to any port (its wake-up goes only to its own instance), and its
    // instance is gone.
    EXPECT_TRUE(service->emitted().empty());
    std::uint32_t instancesAfter = 0;
    service->instanceCount(&instancesAfter);
    EXPECT_EQ(instancesAfter, instancesBefore);
}

TEST_F(StepRecorderTest, CancelLeavesTheTrackAsItWas)
{
    song.edit([this](SongWriter& writer) {
        IMidiTrack& events = writer.events(track());
        events.addEvent(CEvent(0, CEvent::Channel, {0xC0, 5}));
        events.addEvent(CEvent(960, CEvent::Channel, {0x90, 50, 100}));
        events.addEvent(CEvent(480, CEvent::Channel, {0x90, 50, 0}));
        return true;
    });
    song.setModified(0);
    const std::vector<Note> before = trackNotes();
    const std::uint32_t length = track().trackLength();
    fakes::NoticeLog views;
    song.changes().subscribe(views);

    // The recorder leaves the track alone while it records.
    auto dialog = open();
    play(0x90, 60, 100);
    ASSERT_TRUE(waitForEvents(*dialog, 2));
    EXPECT_EQ(trackNotes(), before);
    dialog->cancelButton()->click();
    EXPECT_EQ(dialog->result(), 0);
    dialog.reset();

    EXPECT_EQ(trackNotes(), before);
    EXPECT_EQ(track().trackLength(), length);
    EXPECT_TRUE(views.lines.empty());
    EXPECT_EQ(song.isModified(), 0);
    song.changes().unsubscribe(views);
}

TEST_F(StepRecorderTest, ANoteEndingWhereTheNextBeginsEndsFirst)
{
    auto dialog = open();
    dialog->stepRadio(2)->click();
    dialog->durationRadio(2)->click(); // Quarter: duration = step
    play(0x90, 60, 100);
    play(0x90, 60, 101);
    ASSERT_TRUE(waitForEvents(*dialog, 4));
    dialog->okButton()->click();
    dialog.reset();
    EXPECT_EQ(trackNotes(),
              (std::vector<Note>{
                  {0, 0x90, 60, 100}, {480, 0x90, 60, 0}, {480, 0x90, 60, 101}, {960, 0x90, 60, 0}}));
}

TEST_F(StepRecorderTest, ATrackOnAPortRecordsFromThatPort)
{
    // Port 3 is the keys; notes arriving on the loopback (the input port) are not for this track.
    song.edit([this](SongWriter& writer) {
        writer.settings(track()).setPort(2);
        return true;
    });
    auto dialog = open();
    play(0x90, 60, 100);
    service->advanceClock(10);
    service->playInto(service->portInstance(2), {0x90, 62, 100});
    ASSERT_TRUE(waitForEvents(*dialog, 2));
    const std::vector<CEvent> events = dialog->recordedEvents();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].byteAt(2), 62);
}

TEST_F(StepRecorderTest, ClosingAtOnceNeverWaitsForTheRecordThread)
{
    // The instance and its links are made before the thread starts, so a dialog closed before the
    // thread has run finds them, wakes the thread and ends.
    for (int i = 0; i < 20; ++i) {
        auto dialog = open();
        EXPECT_NE(dialog->ownInstance(), 0u);
        dialog->cancelButton()->click();
    }
    EXPECT_EQ(service->blockedReceivers(0), 0u);
}

TEST_F(StepRecorderTest, ClosingWhileNotesPourInEndsCleanly)
{
    // A feeder plays notes as fast as it can while the dialog is made and closed; each close joins
    // a record thread that may be recording and posting a new position at that moment.
    std::atomic<bool> feeding{true};
    std::thread feeder([&] {
        int key = 0;
        while (feeding.load()) {
            service->playInto(service->loopbackInstance(),
                              {0x90, static_cast<std::uint8_t>(key++ % 128), 100});
            std::this_thread::yield();
        }
    });
    for (int i = 0; i < 10; ++i) {
        auto dialog = open();
        EXPECT_TRUE(QTest::qWaitFor([&] { return dialog->recordedEvents().size() >= 20; }, 5000));
        QApplication::processEvents();
    }
    feeding.store(false);
    feeder.join();
    EXPECT_FALSE(track().isAbsolute());
    EXPECT_EQ(track().eventCount(), 0u);
}

TEST_F(StepRecorderTest, GoToMovesByBeatsOfTheBar)
{
    auto dialog = open();
    // The whole step is chosen: Go To still counts the beat as a beat.
    QTimer::singleShot(0, [] {
        auto* goTo = qobject_cast<IGoTo*>(QApplication::activeModalWidget());
        ASSERT_NE(goTo, nullptr);
        EXPECT_EQ(goTo->windowTitle(), QStringLiteral("Go To"));
        EXPECT_EQ(goTo->beatSpin()->maximum(), 4);
        goTo->barSpin()->setValue(3);
        goTo->beatSpin()->setValue(2);
        goTo->okButton()->click();
    });
    dialog->goToButton()->click();
    EXPECT_EQ(dialog->positionField()->text(), QStringLiteral("003:02:4320"));

    QTimer::singleShot(0, [] {
        auto* goTo = qobject_cast<IGoTo*>(QApplication::activeModalWidget());
        ASSERT_NE(goTo, nullptr);
        goTo->barSpin()->setValue(7);
        goTo->cancelButton()->click();
    });
    dialog->goToButton()->click();
    EXPECT_EQ(dialog->positionField()->text(), QStringLiteral("003:02:4320"));

    play(0x90, 60, 100);
    ASSERT_TRUE(waitForEvents(*dialog, 2));
    EXPECT_EQ(dialog->recordedEvents()[0].time(), 4320);
}

// A song of one 1/16 bar and then bars of 7/16 (120, then 840 ticks at 480): whole steps go from
// bar line to bar line, the field shows the bar the next note lands in, and so does Go To and an
// Advance after it.
TEST_F(StepRecorderTest, AfterAMeterChangeWholeStepsGoFromBarLineToBarLine)
{
    makeSong({timeSignature(0, 1, 4), timeSignature(120, 7, 4)});

    auto dialog = open();
    ASSERT_TRUE(dialog->stepRadio(0)->isChecked());
    ASSERT_TRUE(dialog->autoAdvanceBox()->isChecked());
    for (int key : {60, 62, 64, 65})
        play(0x90, key, 100);
    ASSERT_TRUE(waitForEvents(*dialog, 8));
    EXPECT_EQ(dialog->positionField()->text().toStdString(), "004:01:1800");

    QTimer::singleShot(0, [] {
        auto* goTo = qobject_cast<IGoTo*>(QApplication::activeModalWidget());
        ASSERT_NE(goTo, nullptr);
        goTo->barSpin()->setValue(5);
        goTo->okButton()->click();
    });
    dialog->goToButton()->click();
    EXPECT_EQ(dialog->positionField()->text().toStdString(), "005:01:2640");
    dialog->advanceButton()->click();
    EXPECT_EQ(dialog->positionField()->text().toStdString(), "006:01:3480");
    dialog->autoAdvanceBox()->click(); // the next note goes where the field says
    play(0x90, 67, 100);
    ASSERT_TRUE(waitForEvents(*dialog, 10));

    dialog->okButton()->click();
    dialog.reset();
    // Each note lasts its bar less one tick ("Step Size - 1").
    EXPECT_EQ(trackNotes(), (std::vector<Note>{{0, 0x90, 60, 100},
                                               {119, 0x90, 60, 0},
                                               {120, 0x90, 62, 100},
                                               {959, 0x90, 62, 0},
                                               {960, 0x90, 64, 100},
                                               {1799, 0x90, 64, 0},
                                               {1800, 0x90, 65, 100},
                                               {2639, 0x90, 65, 0},
                                               {3480, 0x90, 67, 100},
                                               {4319, 0x90, 67, 0}}));
}

TEST(GoToTest, OkWritesBarAndBeatCancelWritesNothing)
{
    struct Case {
        int beatsPerBar;
        bool ok;
        int bar;
        int beat;
        std::pair<int, int> written;
    } cases[] = {
        {4, true, 1, 1, {1, 1}},   // untouched
        {4, true, 12, 9, {12, 4}}, // the beat is held within the bar
        {6, true, 2, 6, {2, 6}},
        {4, false, 5, 3, {4, -7}}, // Cancel: the integers keep their values
    };
    for (const Case& c : cases) {
        int bar = c.beatsPerBar;
        int beat = -7;
        IGoTo dialog(15000, nullptr, nullptr, &bar, &beat);
        dialog.initializePart();
        EXPECT_EQ(dialog.beatSpin()->maximum(), c.beatsPerBar);
        if (c.bar != 1 || c.beat != 1) {
            dialog.barSpin()->setValue(c.bar);
            dialog.beatSpin()->setValue(c.beat);
        }
        (c.ok ? dialog.okButton() : dialog.cancelButton())->click();
        EXPECT_EQ(dialog.result(), c.ok ? 1 : 0);
        EXPECT_EQ(std::make_pair(bar, beat), c.written) << c.bar << ":" << c.beat;
    }
}

} // namespace
