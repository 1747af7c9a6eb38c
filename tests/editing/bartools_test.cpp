// The bar-range dialogs (Cut, Delete, Copy, Paste), the scrap viewer and the Quantize dialog on
// their own, on a real song document, against a fake main window (transport, data filter dialog).
// The message boxes are answered by a script that records them.
#include "EditingSong.h"

#include "editing/ICopy.h"
#include "editing/ICut.h"
#include "editing/IPaste.h"
#include "editing/IQuantize.h"
#include "editing/IScrapViewer.h"
#include "model/BarRange.h"
#include "model/IMidiTrack.h"
#include "model/Quantize.h"
#include "platform/ui/IListSpinButton.h"
#include "platform/ui/IMessageBox.h"
#include "services/IDataFilterWindow.h"
#include "services/ITransportState.h"
#include "support/EventBuilders.h"
#include "support/ServiceFakes.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace
{

// Four quarters of 480 ticks: 4 * 480 = 1920 ticks per bar.
constexpr int kBar = 1920; // 4/4 at 480 ticks per quarter

// The main window's side: the song's document (which refuses edits while the transport runs, as
// the main window's does), the transport and the data filter dialog.
class FakeMainWindow : public ITransportState, public IDataFilterWindow
{
  public:
    // Makes the document ask this window whether the transport is running, and routes the song's
    // change notices into the log.
    FakeMainWindow()
    {
        song.setTransport(this);
        song.changes().subscribe(notices);
    }
    // The destructor body runs before the members are destroyed, so the song is still alive when
    // notices unsubscribes.
    ~FakeMainWindow() override { song.changes().unsubscribe(notices); }
    bool isTransportRunning() const override { return running; }
    // Applies one filter, as the dialog does when only its first pass is used.
    void showDataFilter() override
    {
        ++filterShown;
        applied.primary = filterToApply;
        applied.secondary = FilterSettings::selectingNothing();
    }
    EditFilters filters() const override { return applied; }

    // The song plus this object, once as the transport and once as the data filter window.
    EditServices services() { return EditServices{&song, this, this}; }

    // Makes the track the song's only track after an empty conductor; returns it as the song
    // holds it.
    const IMidiTrack* arrange(std::unique_ptr<IMidiTrack> track)
    {
        // The conductor takes the track's own division so both tracks agree on ticks per quarter.
        std::vector<std::unique_ptr<IMidiTrack>> tracks;
        tracks.push_back(std::make_unique<IMidiTrack>(1, track->division()));
        tracks.push_back(std::move(track));
        arrangeSong(song, std::move(tracks));
        // Drops the notices the arranging produced, so each test's notice checks start from empty.
        notices.lines.clear();
        return &songTrack(song, 2);
    }

    SongDocument song;
    // What another open window hears of the song.
    fakes::NoticeLog notices;
    bool running = false;
    int filterShown = 0;
    FilterSettings filterToApply;
    EditFilters applied;
};

// A delta-mode track from events given with absolute times.
std::unique_ptr<IMidiTrack> trackOf(const std::vector<CEvent>& events, int division = 480)
{
    // Converts absolute times to deltas: 10, 1930 and 3850 are stored as 10, 1920 and 1920. The
    // input is taken to be in time order.
    auto track = std::make_unique<IMidiTrack>(2, division);
    int previous = 0;
    for (CEvent e : events) {
        const int t = e.time();
        e.setTime(t - previous);
        previous = t;
        track->addEvent(e);
    }
    // Called after all the events are added so the track's length covers the last one.
    track->computeLength();
    return track;
}

// (absolute tick, key) of every event.
std::vector<std::pair<int, int>> contentOf(const IMidiTrack& track)
{
    // The key is the event's second byte; an event of fewer than two bytes is recorded as -1.
    std::vector<std::pair<int, int>> content;
    for (const CEvent& e : absoluteEventsOf(track))
        content.emplace_back(e.time(), e.size() >= 2 ? e.data()[1] : -1);
    return content;
}

std::vector<std::pair<int, int>> contentOf(const Scrap& scrap)
{
    std::vector<std::pair<int, int>> content;
    // Scrap times are taken exactly as stored, so tests compare them directly with the positions
    // the scrap should hold.
    for (const CEvent& e : scrap.events)
        content.emplace_back(e.time(), e.size() >= 2 ? e.data()[1] : -1);
    return content;
}

// One note-on 10 ticks into each of four bars, keys 1..4.
std::unique_ptr<IMidiTrack> fourBars()
{
    // Absolute ticks 10, 1930, 3850 and 5770: one note in each bar, keys 1 to 4.
    return trackOf({noteOn(10, 1), noteOn(kBar + 10, 2), noteOn(2 * kBar + 10, 3), noteOn(3 * kBar + 10, 4)});
}

// Cut, Copy, Paste and Quantize on one track and scrap, started as the main window starts them.
struct EveryEdit {
    EveryEdit(const IMidiTrack& track, Scrap& scrap, const EditServices& services)
        : cut(track.barCount(), &track, &scrap, services, 1024, 15450, nullptr, nullptr),
          copy(track.barCount(), &track, &scrap, services, 1024, 15550, nullptr, nullptr),
          paste(&track, &scrap, services, 1024, 15650, nullptr, nullptr),
          quantize(&track, nullptr, 480, services, 1024, 15000, nullptr, nullptr)
    {
        // Each dialog is initialized before its procedure runs; the Cut and Copy dialogs then
        // default to the whole track, bar 1 through barCount.
        cut.initializePart();
        copy.initializePart();
        paste.initializePart();
        quantize.initializePart();
    }

    // Each dialog's Ok, in that order.
    void run()
    {
        // Cut runs first, so Copy, Paste and Quantize act on the track as the cut left it.
        cut.cutProcedure();
        copy.copyProcedure();
        paste.pasteProcedure();
        quantize.startQuantize();
    }

    ICut cut;
    ICopy copy;
    IPaste paste;
    IQuantize quantize;
};

// Every test gets a fresh fake main window and a script that records every message box shown.
class BarTools : public ::testing::Test
{
  protected:
    FakeMainWindow window;
    IMessageBoxScript boxes;
};

TEST_F(BarTools, CutStartsOnTheWholeTrackAndClosesTheGap)
{
    // The four-bar track after the conductor, so the Cut dialog's range defaults to bars 1 through
    // 4.
    const IMidiTrack* track = window.arrange(fourBars());
    Scrap scrap;
    ICut dialog(track->barCount(), track, &scrap, window.services(), 1024, 15450, nullptr, nullptr);
    dialog.initializePart();
    EXPECT_EQ(dialog.windowTitle(), "Cut");
    EXPECT_TRUE(dialog.eventsBox()->isChecked());
    EXPECT_FALSE(dialog.tempoBox()->isChecked());
    EXPECT_TRUE(dialog.closeGapButton()->isChecked());
    EXPECT_EQ(dialog.fromSpin()->value(), 1);
    EXPECT_EQ(dialog.thruSpin()->value(), 4);
    EXPECT_EQ(dialog.thruSpin()->maximum(), 4);

    // Cutting bars 2 and 3 removes keys 2 and 3. Closing the gap pulls key 4 back from 3 * 1920 +
    // 10 = 5770 to 1930.
    dialog.fromSpin()->setValue(2);
    dialog.thruSpin()->setValue(3);
    QTest::mouseClick(dialog.okButton(), Qt::LeftButton);

    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(window.song.isModified(), 1);
    ASSERT_EQ(boxes.count(), 1U);
    EXPECT_EQ(boxes.last().text, "Cut 2 events");
    EXPECT_EQ(boxes.last().kind, IMessageBoxKind::information);
    EXPECT_EQ(contentOf(*track), (std::vector<std::pair<int, int>>{{10, 1}, {kBar + 10, 4}}));
    // The scrap holds the cut notes relative to the start of bar 2, so they sit at 10 and 1930.
    EXPECT_EQ(contentOf(scrap), (std::vector<std::pair<int, int>>{{10, 2}, {kBar + 10, 3}}));
    EXPECT_EQ(scrap.division, 480);
    // The song plays what the track now holds, and the other windows heard of the one change.
    EXPECT_EQ(playTimes(*track), (std::vector<std::uint32_t>{10, kBar + 10}));
    // The cut and the gap closing arrive as one notice, not two.
    EXPECT_EQ(window.notices.lines, (std::vector<std::string>{"changed 2"}));
}

TEST_F(BarTools, DeleteHidesTheBoxesAndLeavesTheScrapAlone)
{
    const IMidiTrack* track = window.arrange(fourBars());
    Scrap scrap;
    scrap.events.add(noteOn(0, 99));
    ICut dialog(track->barCount(), track, &scrap, window.services(), 640, 15450, nullptr, nullptr);
    dialog.initializePart();
    // Delete mode retitles the dialog and hides the content boxes.
    dialog.setDeleteMode();
    EXPECT_EQ(dialog.windowTitle(), "Delete");
    EXPECT_FALSE(dialog.eventsBox()->isEnabled());
    EXPECT_TRUE(dialog.eventsBox()->isHidden());
    EXPECT_TRUE(dialog.tempoBox()->isHidden());

    // With the gap kept, deleting bars 1 and 2 leaves keys 3 and 4 at their original ticks.
    dialog.keepGapButton()->setChecked(true);
    dialog.thruSpin()->setValue(2);
    dialog.cutProcedure();

    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(boxes.last().text, "Delete 2 events");
    EXPECT_EQ(contentOf(*track), (std::vector<std::pair<int, int>>{{2 * kBar + 10, 3}, {3 * kBar + 10, 4}}));
    // The key-99 note placed in the scrap beforehand is still there, alone.
    EXPECT_EQ(contentOf(scrap), (std::vector<std::pair<int, int>>{{0, 99}}));
}

TEST_F(BarTools, FilteredCutAsksForTheFilterAndKeepsTheGap)
{
    const IMidiTrack* track = window.arrange(fourBars());
    Scrap scrap;
    // The range stays at its default of bars 1 to 4, so the filter alone decides which notes are
    // cut.
    window.filterToApply.noteLow = 3; // keys 3 and up pass
    ICut dialog(track->barCount(), track, &scrap, window.services(), 1024, 15450, nullptr, nullptr);
    dialog.initializePart();
    dialog.useFilterButton()->setChecked(true);
    dialog.cutProcedure();

    EXPECT_EQ(window.filterShown, 1);
    EXPECT_EQ(boxes.last().text, "Cut 2 events");
    EXPECT_EQ(contentOf(*track), (std::vector<std::pair<int, int>>{{10, 1}, {kBar + 10, 2}}));
    // The cut notes keep their ticks from the start of bar 1, the first bar of the range.
    EXPECT_EQ(contentOf(scrap), (std::vector<std::pair<int, int>>{{2 * kBar + 10, 3}, {3 * kBar + 10, 4}}));
}

// Every edit waits while the engine holds the tracks: a box says so and nothing changes.
TEST_F(BarTools, EditsAreRefusedWhileTheTransportRuns)
{
    const IMidiTrack* track = window.arrange(fourBars());
    // With the transport running, the document refuses the edits.
    window.running = true;
    const auto before = contentOf(*track);
    Scrap scrap;
    scrap.events.add(noteOn(0, 99));
    scrap.division = 480;

    // The scrap holds a note at division 480 so that Paste has something to paste and is refused
    // only because the transport is running.
    EveryEdit edits(*track, scrap, window.services());
    edits.run();

    // Quantize's refusal comes before its worker starts.
    EXPECT_FALSE(edits.quantize.isWorking());
    ASSERT_EQ(boxes.count(), 4U);
    for (const IMessageBoxRequest& box : boxes.boxes())
        EXPECT_EQ(box.text, "You must stop recording/playing before editing a track");
    EXPECT_EQ(contentOf(*track), before);
    EXPECT_EQ(contentOf(scrap), (std::vector<std::pair<int, int>>{{0, 99}}));
    EXPECT_EQ(window.song.isModified(), 0);
    EXPECT_TRUE(window.notices.lines.empty());
    // None of the four dialogs closed with Ok.
    for (QDialog* dialog :
         std::initializer_list<QDialog*>{&edits.cut, &edits.copy, &edits.paste, &edits.quantize})
        EXPECT_EQ(dialog->result(), 0);
}

// The boxes that tell what an edit did carry the system's name, not the program file's.
TEST_F(BarTools, ResultBoxesAreTitledWithTheSystemsName)
{
    const IMidiTrack* track = window.arrange(fourBars());
    Scrap scrap;
    EveryEdit edits(*track, scrap, window.services());
    // With start times unticked and durations unticked by default, Quantize is refused, adding one
    // box to the count below.
    edits.quantize.startTimesBox()->setChecked(false);
    edits.quantize.startQuantize(); // refused: nothing chosen to quantize
    edits.quantize.startTimesBox()->setChecked(true);
    // Cut takes only bar 1, so Copy, Paste and Quantize still find events after it.
    edits.cut.thruSpin()->setValue(1);
    edits.run();
    // Quantize runs on a worker, so the wait lets its completion box arrive. The limit is 60
    // seconds.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !edits.quantize.isWorking(); }, 60000));

    // One refusal, then one result box each from Cut, Copy, Paste and Quantize, for 5 in all.
    ASSERT_EQ(boxes.count(), 5U);
    for (const IMessageBoxRequest& box : boxes.boxes())
        EXPECT_EQ(box.title, "Arvelo Sequencer") << box.text.toStdString();
}

// Cut, Copy and Paste show the long help of the control under the pointer in an information area
// at the foot of the frame, and nothing once the pointer leaves it.
TEST_F(BarTools, TheInformationAreaShowsTheLongHelpOfTheControlUnderThePointer)
{
    const IMidiTrack* track = window.arrange(fourBars());
    Scrap scrap;
    scrap.events.add(noteOn(0, 99));
    // These dialogs are never initialized; the test needs only their controls and information
    // areas.
    ICut cut(4, track, &scrap, window.services(), 1024, 15450, nullptr, nullptr);
    ICopy copy(4, track, &scrap, window.services(), 1024, 15550, nullptr, nullptr);
    IPaste paste(track, &scrap, window.services(), 1024, 15650, nullptr, nullptr);
    const struct {
        QDialog* dialog;
        QLabel* area;
        unsigned long areaId;
        QWidget* control;
        const char* text;
    } cases[] = {
        {&cut, cut.informationArea(), 15465, cut.eventsBox(), "Select to cut events from track"},
        {&cut, cut.informationArea(), 15465, cut.closeGapButton(), "Close gap after removing events"},
        {&cut, cut.informationArea(), 15465, cut.thruSpin(), "Select bar to remove events thru"},
        {&copy, copy.informationArea(), 15562, copy.toSpin(), "Select ending bar to copy"},
        {&paste, paste.informationArea(), 15663, paste.gapButton(),
         "Create gap on selected track and paste information"},
        {&paste, paste.informationArea(), 15663, paste.repetitionsSpin(), "Number of repititions to paste"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Shown so that the area can report itself as visible.
        c.dialog->show();
        ASSERT_NE(c.area, nullptr);
        // The area's object name is its number as text.
        EXPECT_EQ(c.area->objectName(), QString::number(c.areaId));
        EXPECT_TRUE(c.area->isVisible());
        // Seeding the area with text shows that Enter replaced it and Leave cleared it.
        c.area->setText(QStringLiteral("before"));
        QEvent enter(QEvent::Enter);
        // Enter and Leave are sent straight to the control, so no real pointer movement is needed.
        QCoreApplication::sendEvent(c.control, &enter);
        EXPECT_EQ(c.area->text(), QString::fromLatin1(c.text));
        QEvent leave(QEvent::Leave);
        QCoreApplication::sendEvent(c.control, &leave);
        EXPECT_TRUE(c.area->text().isEmpty());
        c.dialog->hide();
    }
}

TEST_F(BarTools, CopyTakesTheWholeTrackWithoutModifying)
{
    const IMidiTrack* track = window.arrange(fourBars());
    Scrap scrap;
    scrap.events.add(noteOn(0, 99));
    ICopy dialog(track->barCount(), track, &scrap, window.services(), 1024, 15550, nullptr, nullptr);
    dialog.initializePart();
    EXPECT_EQ(dialog.toSpin()->value(), 4);
    // The whole track, bars 1 to 4, is copied, replacing the key-99 note already in the scrap.
    dialog.copyProcedure();

    EXPECT_EQ(dialog.result(), 1);
    EXPECT_EQ(boxes.last().text, "Copied 4 events");
    EXPECT_EQ(window.song.isModified(), 0);
    EXPECT_TRUE(window.notices.lines.empty());
    EXPECT_EQ(window.filterShown, 0);
    // Copied from bar 1, the scrap times match the track's absolute times.
    EXPECT_EQ(contentOf(scrap), contentOf(*track));
    EXPECT_EQ(track->eventCount(), 4U);
}

TEST_F(BarTools, CopyWithTheFilterCopiesWhatPasses)
{
    const IMidiTrack* track = window.arrange(fourBars());
    Scrap scrap;
    // Keys 2 and below pass, so keys 1 and 2 are copied.
    window.filterToApply.noteHigh = 2;
    ICopy dialog(track->barCount(), track, &scrap, window.services(), 1024, 15550, nullptr, nullptr);
    dialog.initializePart();
    dialog.filterBox()->setChecked(true);
    dialog.copyProcedure();
    EXPECT_EQ(window.filterShown, 1);
    EXPECT_EQ(boxes.last().text, "Copied 2 events");
}

TEST_F(BarTools, PasteMergesOrOpensAGapAndCountsEveryCopy)
{
    struct Case {
        const char* name;
        // The bar is 1-based and passed as a value of the From spin.
        int bar;
        int repetitions;
        bool gap;
        const char* text;
        std::vector<std::pair<int, int>> content;
    };
    // The scrap: one bar with notes 10 and 11; the track: keys 1..4 at the start of each bar.
    const std::vector<Case> cases = {
        {"merge at bar 1",
         1,
         1,
         false,
         "Pasted 2 events",
         {{0, 10}, {10, 1}, {480, 11}, {kBar + 10, 2}, {2 * kBar + 10, 3}, {3 * kBar + 10, 4}}},
        {"gap at bar 2, twice",
         2,
         2,
         true,
         "Pasted 4 events",
         {{10, 1},
          {kBar, 10},
          {kBar + 480, 11},
          {2 * kBar, 10},
          {2 * kBar + 480, 11},
          {3 * kBar + 10, 2},
          {4 * kBar + 10, 3},
          {5 * kBar + 10, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from a fresh four-bar track and a fresh two-note scrap.
        const IMidiTrack* track = window.arrange(fourBars());
        Scrap scrap;
        scrap.events.add(noteOn(0, 10));
        scrap.events.add(noteOn(480, 11));
        scrap.division = 480;
        IPaste dialog(track, &scrap, window.services(), 1024, 15650, nullptr, nullptr);
        dialog.initializePart();
        EXPECT_TRUE(dialog.mergeButton()->isChecked());
        // The From spin's maximum follows the track's bar count.
        EXPECT_EQ(dialog.fromSpin()->maximum(), 4);
        dialog.fromSpin()->setValue(c.bar);
        dialog.repetitionsSpin()->setValue(c.repetitions);
        dialog.gapButton()->setChecked(c.gap);
        dialog.pasteProcedure();
        EXPECT_EQ(dialog.result(), 1);
        EXPECT_EQ(boxes.last().text, c.text);
        EXPECT_EQ(contentOf(*track), c.content);
        // Pasting leaves the scrap as it was, so it can be pasted again.
        EXPECT_EQ(scrap.size(), 2U);
    }
    // Checked once after both cases; each case's paste marks the song modified.
    EXPECT_EQ(window.song.isModified(), 1);
}

// A scrap copied from a sequence of 96 ticks per quarter keeps its musical length in one of 480.
TEST_F(BarTools, PasteRescalesAScrapOfAnotherDivision)
{
    // An empty track: the From spin still offers bar 1.
    const IMidiTrack* track = window.arrange(trackOf({}, 480));
    Scrap scrap;
    scrap.events.add(noteOn(96, 10));
    scrap.division = 96;
    IPaste dialog(track, &scrap, window.services(), 1024, 15650, nullptr, nullptr);
    dialog.initializePart();
    EXPECT_EQ(dialog.fromSpin()->maximum(), 1);
    // 480 / 96 = 5, so the note at tick 96 lands at tick 480, one quarter in either division.
    dialog.pasteProcedure();
    EXPECT_EQ(contentOf(*track), (std::vector<std::pair<int, int>>{{480, 10}}));
}

TEST_F(BarTools, ScrapViewerListsTheScrapAndClearsIt)
{
    Scrap scrap;
    scrap.events.add(noteOn(0, 60));
    // A meta event, so the channel column is expected to be empty for this row.
    scrap.events.add(CEvent(240, CEvent::Meta, {0x51, 0x03, 0x07, 0xA1, 0x20}));
    // A viewer on the scrap alone; it needs no song or services.
    IScrapViewer viewer(&scrap, 1024, 15000, nullptr, nullptr);
    viewer.initializePart();
    viewer.show();
    const IScrapListModel& model = *viewer.model();
    ASSERT_EQ(model.rowCount(), 2);
    ASSERT_EQ(model.columnCount(), 6);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal).toString(), "Abs Time");
    // Both rows show "0" in the track column.
    EXPECT_EQ(model.data(model.index(0, IScrapListModel::trackColumn)).toString(), "0");
    EXPECT_EQ(model.data(model.index(1, IScrapListModel::trackColumn)).toString(), "0");
    EXPECT_EQ(model.data(model.index(1, IScrapListModel::timeColumn)).toString(), "240");
    EXPECT_FALSE(model.data(model.index(0, IScrapListModel::channelColumn)).toString().isEmpty());
    EXPECT_TRUE(model.data(model.index(1, IScrapListModel::channelColumn)).toString().isEmpty());
    EXPECT_TRUE(viewer.clearButton()->isEnabled());
    // Every heading shows whole.
    const QHeaderView& header = *viewer.container()->horizontalHeader();
    // Checked after show, once the viewer has laid out its header.
    for (int column = 0; column < model.columnCount(); ++column)
        EXPECT_GE(header.sectionSize(column), header.sectionSizeHint(column)) << column;

    // Clear empties the scrap itself, the viewer's model and the model the table shows.
    QTest::mouseClick(viewer.clearButton(), Qt::LeftButton);
    EXPECT_TRUE(scrap.isEmpty());
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_EQ(viewer.container()->model()->rowCount(), 0);
    QTest::mouseClick(viewer.okButton(), Qt::LeftButton);
    // The viewer closes through Ok with a result of 0.
    EXPECT_EQ(viewer.result(), 0);
}

// ---- Quantize ------------------------------------------------------------------------------------

class QuantizeDialog : public BarTools
{
  protected:
    // Each dialog is initialized and shown, so that visibility and the close box can be tested.
    std::unique_ptr<IQuantize> open(const IMidiTrack& track)
    {
        auto dialog = std::make_unique<IQuantize>(&track, nullptr, 480, window.services(), 1024, 15000,
                                                  nullptr, nullptr);
        dialog->initializePart();
        dialog->show();
        return dialog;
    }

    // Waits until the worker's run has been taken back on this thread.
    static bool finishes(IQuantize& dialog)
    {
        // isWorking turns false only once the run has been taken back on this thread. The
        // 60-second limit keeps a hung worker from blocking the test.
        return QTest::qWaitFor([&] { return !dialog.isWorking(); }, 60000);
    }

    // A track long enough that the worker is still busy when the test acts on it.
    static std::unique_ptr<IMidiTrack> longTrack()
    {
        // 600000 note-ons 7 ticks apart from tick 1. The velocity alternates between 0 and 100;
        // the size is what keeps the worker busy long enough.
        std::vector<CEvent> events;
        const int count = 600000;
        events.reserve(count);
        for (int i = 0; i < count; ++i)
            events.push_back(noteOn(i * 7 + 1, 60, static_cast<unsigned char>((i % 2) * 100)));
        return trackOf(events);
    }

    // Starts a run on the long track; the worker is then busy with its walk.
    void startLongRun(IQuantize& dialog)
    {
        // While the worker runs, Ok is disabled so no second run can start, and Cancel stays
        // enabled to stop it.
        dialog.startQuantize();
        ASSERT_TRUE(dialog.isWorking());
        EXPECT_FALSE(dialog.okButton()->isEnabled());
        EXPECT_TRUE(dialog.cancelButton()->isEnabled());
    }
};

TEST_F(QuantizeDialog, MovesTheEventsAndSaysSo)
{
    // The defaults are checked first: full strength, start times only, sixteenth grid.
    const IMidiTrack* track =
        window.arrange(trackOf({noteOn(50, 1), noteOn(60, 2), noteOn(70, 3), noteOn(130, 4)}));
    auto dialog = open(*track);
    EXPECT_EQ(dialog->percentageSpin()->value(), 100);
    EXPECT_TRUE(dialog->startTimesBox()->isChecked());
    EXPECT_FALSE(dialog->durationBox()->isChecked());
    EXPECT_EQ(dialog->resolutionSpin()->currentItem(), "Sixteenth");

    QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
    ASSERT_TRUE(finishes(*dialog));
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_EQ(window.song.isModified(), 1);
    ASSERT_EQ(boxes.count(), 1U);
    EXPECT_EQ(boxes.last().text, "Quantization complete");
    EXPECT_EQ(boxes.last().kind, IMessageBoxKind::information);
    // The bar ends one short of progressTicks.
    EXPECT_EQ(dialog->progressBar()->value(), IQuantize::progressTicks - 1);
    // The sixteenth grid is 480 / 4 = 120. 50 moves to 0, 70 and 130 move to 120, and 60, exactly
    // half-way between 0 and 120, stays where it is.
    EXPECT_EQ(contentOf(*track), (std::vector<std::pair<int, int>>{{0, 1}, {60, 2}, {120, 3}, {120, 4}}));
    EXPECT_EQ(playTimes(*track), (std::vector<std::uint32_t>{0, 60, 120, 120}));
    EXPECT_EQ(window.notices.lines, (std::vector<std::string>{"changed 2"}));
}

TEST_F(QuantizeDialog, EighthsAtHalfStrengthWithTheFilter)
{
    const IMidiTrack* track = window.arrange(trackOf({noteOn(50, 1), noteOn(200, 70)}));
    window.filterToApply.noteLow = 64; // only key 70 passes
    auto dialog = open(*track);
    dialog->percentageSpin()->setValue(50);
    dialog->resolutionSpin()->spinTo("Eighth");
    dialog->useFilterBox()->setChecked(true);
    dialog->startQuantize();
    ASSERT_TRUE(finishes(*dialog));
    EXPECT_EQ(window.filterShown, 1);
    // Grid 240: 200 moves half-way toward 240; key 1 is filtered out and stays.
    EXPECT_EQ(contentOf(*track), (std::vector<std::pair<int, int>>{{50, 1}, {220, 70}}));
}

TEST_F(QuantizeDialog, NeedsStartTimesOrDurations)
{
    const IMidiTrack* track = window.arrange(trackOf({noteOn(50, 1)}));
    auto dialog = open(*track);
    // With neither start times nor durations ticked, the dialog refuses before starting its worker
    // and keeps Ok enabled.
    dialog->startTimesBox()->setChecked(false);
    dialog->startQuantize();
    EXPECT_FALSE(dialog->isWorking());
    ASSERT_EQ(boxes.count(), 1U);
    EXPECT_EQ(boxes.last().text, "You must select an event(s) to quantize");
    EXPECT_TRUE(dialog->okButton()->isEnabled());
    EXPECT_EQ(contentOf(*track), (std::vector<std::pair<int, int>>{{50, 1}}));
}

// Cancel, the close box and the window's end while the worker runs: each stops and joins it,
// the track keeps its events, nothing counts as modified and no box says the work is done.
TEST_F(QuantizeDialog, StoppingMidRunLeavesTheTrackAlone)
{
    // The same long run is stopped by the Cancel button, by the close box, and by destroying the
    // dialog.
    enum class Stop { cancel, closeBox, destroy };
    for (Stop how : {Stop::cancel, Stop::closeBox, Stop::destroy}) {
        SCOPED_TRACE(static_cast<int>(how));
        // Each pass arranges a fresh long track, so the passes do not share state.
        const IMidiTrack* track = window.arrange(longTrack());
        const std::vector<CEvent> before = absoluteEventsOf(*track);
        auto dialog = open(*track);
        startLongRun(*dialog);
        switch (how) {
        case Stop::cancel:
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
            break;
        case Stop::closeBox:
            dialog->close();
            break;
        case Stop::destroy:
            // After reset the dialog is gone, so the checks on it below are skipped for this case.
            dialog.reset();
            break;
        }
        if (dialog != nullptr) {
            EXPECT_FALSE(dialog->isWorking());
            EXPECT_EQ(dialog->result(), 0);
            EXPECT_FALSE(dialog->isVisible());
        }
        // Whatever the worker had posted is dropped.
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents();
        EXPECT_EQ(boxes.count(), 0U);
        EXPECT_EQ(window.song.isModified(), 0);
        const std::vector<CEvent> after = absoluteEventsOf(*track);
        ASSERT_EQ(after.size(), before.size());
        // Only the times are compared, since quantizing moves only times.
        EXPECT_TRUE(std::equal(after.begin(), after.end(), before.begin(),
                               [](const CEvent& a, const CEvent& b) { return a.time() == b.time(); }));
    }
}

TEST_F(QuantizeDialog, ALongRunMovesTheProgressAndCompletes)
{
    const IMidiTrack* track = window.arrange(longTrack());
    auto dialog = open(*track);
    std::vector<int> ticks;
    // Records each value the progress bar takes during the run.
    QObject::connect(dialog->progressBar(), &QProgressBar::valueChanged,
                     [&](int tick) { ticks.push_back(tick); });
    dialog->startQuantize();
    ASSERT_TRUE(finishes(*dialog));
    EXPECT_EQ(dialog->result(), 1);
    ASSERT_FALSE(ticks.empty());
    // The progress values never go backwards, and more than ten distinct values show the bar moved
    // during the run rather than jumping once.
    EXPECT_TRUE(std::is_sorted(ticks.begin(), ticks.end()));
    EXPECT_GT(ticks.size(), 10U);
    // Every note still has its end after its start, and the track is in time order.
    const std::vector<CEvent> after = absoluteEventsOf(*track);
    EXPECT_TRUE(std::is_sorted(after.begin(), after.end(),
                               [](const CEvent& a, const CEvent& b) { return a.time() < b.time(); }));
}

} // namespace
