// Track > Copy and Merge, Edit > Rechannel and Options > Data Filter reached through the main
// window's menu items: the dialogs open modally over the window and act on its tracks, grid and
// modified flag.
#include "ShownWindowFixture.h"

#include "editing/ICut.h"
#include "editing/IDataFilter.h"
#include "editing/IMergeTracks.h"
#include "editing/IRechannel.h"
#include "editing/ITrackCopy.h"
#include "model/CEvent.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <functional>

namespace
{

constexpr unsigned long copyItem = 15044;
constexpr unsigned long mergeItem = 15045;
constexpr unsigned long rechannelItem = 15069;
constexpr unsigned long dataFilterItem = 15072;

class TrackToolsWindowTest : public ShownWindowTest
{
  protected:
    std::string cell(int row, int column) const { return drive(window).trackGrid()->cellText(row, column); }
};

TEST_F(TrackToolsWindowTest, CopyGoesToTheChosenTrackAndMarksTheSequence)
{
    arrangeTrack(3, [](IMidiTrack& track) {
        track.addEvent(CEvent(0, 0, {0x91, 60, 100}));
        track.addEvent(CEvent(480, 0, {0x81, 60, 0}));
        track.setName("Bass");
        track.setTransposition(-5);
    });
    clickCell(3, 1);
    ASSERT_EQ(drive(window).selectedRow(), 3);
    chooseAndAct<ITrackCopy>(copyItem, [](ITrackCopy& dialog) {
        EXPECT_EQ(dialog.trackSpin()->maximum(), 32);
        dialog.trackSpin()->setValue(32);
        dialog.okButton()->click();
    });
    EXPECT_EQ(track(33).eventCount(), 2u);
    EXPECT_EQ(cell(33, 3), "Bass");
    EXPECT_EQ(track(33).name(), "Bass");
    EXPECT_EQ(cell(33, 7), "-5");
    EXPECT_EQ(cell(33, 1), "32");
    EXPECT_FALSE(drive(window).playListOf(33).isEmpty());
    EXPECT_EQ(drive(window).modified(), 1);
    EXPECT_EQ(boxes.count(), 0u);
}

// A looping track's pass is as long as its bars, which the engine reads from the track: a track
// filled by a copy or a merge plays its passes at the length of what it now holds.
TEST_F(TrackToolsWindowTest, ACopiedOrMergedLoopingTrackPassesAtItsNewLength)
{
    arrangeTrack(3, [](IMidiTrack& track) {
        track.addEvent(CEvent(0, 0, {0x91, 60, 100}));
        track.addEvent(CEvent(3 * 1920, 0, {0x81, 60, 0})); // a note through three bars
        track.setLoopCount(2);
    });
    ASSERT_EQ(drive(window).playedBars(3), 3);
    clickCell(3, 1);
    chooseAndAct<ITrackCopy>(copyItem, [](ITrackCopy& dialog) {
        dialog.trackSpin()->setValue(5);
        dialog.okButton()->click();
    });
    ASSERT_EQ(track(6).loopCount(), 2);
    EXPECT_EQ(drive(window).playedBars(6), 3);

    arrangeTrack(8, [](IMidiTrack& track) { track.setLoopCount(2); });
    chooseAndAct<IMergeTracks>(mergeItem, [](IMergeTracks& merge) {
        merge.firstTrack()->setValue(2);
        merge.secondTrack()->setValue(5);
        merge.targetTrack()->setValue(7);
        merge.okButton()->click();
    });
    ASSERT_EQ(track(8).eventCount(), 4u);
    EXPECT_EQ(drive(window).playedBars(8), 3);
}

TEST_F(TrackToolsWindowTest, CopyInAType0SequenceIsRefusedLikeTheOtherTrackCommands)
{
    clickCell(2, 1);
    drive(window).setFileType(0);
    QAction* item = drive(window).menuItem(copyItem);
    item->trigger();
    deliverCommands();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Cannot copy track in Type 0 MIDI file"));
    EXPECT_EQ(drive(window).modified(), 0);
}

TEST_F(TrackToolsWindowTest, RechannelMergeAndTheDataFilterOpenFromTheirMenus)
{
    arrangeTrack(2, [](IMidiTrack& track) { track.addEvent(CEvent(0, 0, {0x90, 64, 100})); });
    arrangeTrack(3, [](IMidiTrack& track) { track.addEvent(CEvent(0, 0, {0x91, 60, 100})); });
    clickCell(2, 1);
    chooseAndAct<IRechannel>(rechannelItem, [](IRechannel& dialog) {
        dialog.channelSpin()->setValue(4);
        dialog.okButton()->click();
    });
    EXPECT_EQ(track(2).events().elements().front().firstByte(), 0x93);
    EXPECT_EQ(cell(2, 4), "  4");
    EXPECT_EQ(drive(window).modified(), 1);

    chooseAndAct<IMergeTracks>(mergeItem, [](IMergeTracks& dialog) {
        dialog.secondTrack()->setValue(2);
        dialog.targetTrack()->setValue(5);
        dialog.okButton()->click();
    });
    EXPECT_EQ(track(6).eventCount(), 2u);

    chooseAndAct<IDataFilter>(dataFilterItem, [](IDataFilter& dialog) {
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Data Filter"));
        dialog.cancelButton()->click();
    });
    EXPECT_EQ(boxes.count(), 0u);
}

// The filters set in Options > Data Filter are the ones a filtered Edit > Cut then uses, and they
// stay for the next edit: the Cut's own pass through the filter dialog opens on them.
TEST_F(TrackToolsWindowTest, AFilteredCutTakesWhatTheDataFilterSetThroughTheMenus)
{
    arrangeTrack(2, [](IMidiTrack& track) {
        for (const int key : {50, 60}) {
            track.addEvent(CEvent(0, 0, {0x90, static_cast<unsigned char>(key), 100}));
            track.addEvent(CEvent(480, 0, {0x80, static_cast<unsigned char>(key), 0}));
        }
    });
    chooseAndAct<IDataFilter>(dataFilterItem, [](IDataFilter& dialog) {
        dialog.field(IDataFilter::noteHighOffset)->setValue(59);
        dialog.okButton()->click();
    });
    clickCell(2, 1);
    int filterNoteHigh = -1;
    chooseAndAct<ICut>(CommandIds::cutItem, [&](ICut& dialog) {
        dialog.useFilterButton()->setChecked(true);
        dialog.fromSpin()->setValue(1);
        dialog.thruSpin()->setValue(1);
        // Ok first shows the data filter once more, on what was set before.
        QTimer::singleShot(0, [&] {
            auto* filter = qobject_cast<IDataFilter*>(QApplication::activeModalWidget());
            ASSERT_NE(filter, nullptr);
            filterNoteHigh = filter->field(IDataFilter::noteHighOffset)->value();
            filter->okButton()->click();
        });
        dialog.okButton()->click();
    });
    EXPECT_EQ(filterNoteHigh, 59);
    // Key 50 went with its note-off; key 60 stayed whole.
    std::vector<int> keys;
    for (const CEvent& event : track(2).events())
        if (event.kind() == CEvent::Channel)
            keys.push_back(event.byteAt(2));
    EXPECT_EQ(keys, (std::vector<int>{60, 60}));
    EXPECT_EQ(drive(window).modified(), 1);
}

} // namespace
