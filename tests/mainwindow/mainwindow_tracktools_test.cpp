// Track > Copy and Merge, Edit > Rechannel and Options > Data Filter reached through the main
// window's menu items: the dialogs open modally over the window and act on its tracks, grid and
// modified flag.
#include "ShownWindowFixture.h"

#include "editing/ICopy.h"
#include "editing/ICut.h"
#include "editing/IDataFilter.h"
#include "editing/IMergeTracks.h"
#include "editing/IRechannel.h"
#include "editing/ITrackCopy.h"
#include "model/CEvent.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <QTest>

#include <functional>

namespace
{

constexpr unsigned long copyItem = 15044;
constexpr unsigned long mergeItem = 15045;
constexpr unsigned long rechannelItem = 15069;
constexpr unsigned long dataFilterItem = 15072;
constexpr unsigned long copyBarsItem = 15049;

// The spin a case types into and the buttons of its dialog.
struct SpinAndButtons {
    QSpinBox* spin;
    QPushButton* ok;
    QPushButton* cancel;
};
template <class Dialog, class Spin> std::function<SpinAndButtons(QDialog&)> spinOf(Spin spin)
{
    return [spin](QDialog& dialog) {
        auto& d = static_cast<Dialog&>(dialog);
        return SpinAndButtons{spin(d), d.okButton(), d.cancelButton()};
    };
}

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

// A number typed outside a spin's range is not taken for another: Ok (clicked, or Enter in the
// spin) says what the spin takes, the dialog stays open with the spin's last value, and nothing
// is edited.
TEST_F(TrackToolsWindowTest, ASpinSaysWhenATypedNumberIsOutOfRange)
{
    arrangeTrack(2, [](IMidiTrack& track) {
        for (int bar = 0; bar < 4; ++bar) {
            track.addEvent(CEvent(bar == 0 ? 0 : 1440, 0, {0x90, 60, 100}));
            track.addEvent(CEvent(480, 0, {0x80, 60, 0}));
        }
    });
    arrangeTrack(3, [](IMidiTrack& track) { track.addEvent(CEvent(0, 0, {0x91, 62, 100})); });
    clickCell(2, 1);
    using D = IDataFilter;
    auto filterField = [](D::ChildOffset offset) {
        return spinOf<D>([offset](D& dialog) { return dialog.field(offset); });
    };
    struct Case {
        const char* name;
        unsigned long item;
        std::function<SpinAndButtons(QDialog&)> controls;
        const char* typed;
        bool enter; // Enter in the spin, else a click on Ok
        const char* told;
    };
    const Case cases[] = {
        {"cut from", CommandIds::cutItem, spinOf<ICut>([](ICut& d) { return d.fromSpin(); }), "5", false,
         "Range must be between 1 and 4"},
        {"cut thru", CommandIds::cutItem, spinOf<ICut>([](ICut& d) { return d.thruSpin(); }), "0", true,
         "Range must be between 1 and 4"},
        {"delete thru", CommandIds::deleteItem, spinOf<ICut>([](ICut& d) { return d.thruSpin(); }), "12",
         false, "Range must be between 1 and 4"},
        {"copy from", copyBarsItem, spinOf<ICopy>([](ICopy& d) { return d.fromSpin(); }), "12", false,
         "Range must be between 1 and 4"},
        {"copy to", copyBarsItem, spinOf<ICopy>([](ICopy& d) { return d.toSpin(); }), "5", true,
         "Range must be between 1 and 4"},
        {"track copy", copyItem, spinOf<ITrackCopy>([](ITrackCopy& d) { return d.trackSpin(); }), "33", false,
         "Range must be between 1 and 32"},
        {"track copy by Enter", copyItem, spinOf<ITrackCopy>([](ITrackCopy& d) { return d.trackSpin(); }),
         "0", true, "Range must be between 1 and 32"},
        {"rechannel", rechannelItem, spinOf<IRechannel>([](IRechannel& d) { return d.channelSpin(); }), "17",
         false, "Range must be between 1 and 16"},
        {"rechannel by Enter", rechannelItem,
         spinOf<IRechannel>([](IRechannel& d) { return d.channelSpin(); }), "0", true,
         "Range must be between 1 and 16"},
        {"merge first", mergeItem, spinOf<IMergeTracks>([](IMergeTracks& d) { return d.firstTrack(); }), "40",
         false, "Range must be between 1 and 32"},
        {"merge second", mergeItem, spinOf<IMergeTracks>([](IMergeTracks& d) { return d.secondTrack(); }),
         "33", true, "Range must be between 1 and 32"},
        {"merge target", mergeItem, spinOf<IMergeTracks>([](IMergeTracks& d) { return d.targetTrack(); }),
         "0", false, "Range must be between 1 and 32"},
        {"filter controller", dataFilterItem, filterField(D::controllerLowOffset), "128", false,
         "Range must be between 0 and 127"},
        {"filter bend", dataFilterItem, filterField(D::bendLowOffset), "-9000", false,
         "Range must be between -8192 and 8191"},
        {"filter duration", dataFilterItem, filterField(D::durationHighOffset), "70000", true,
         "Range must be between 0 and 65535"},
        {"filter channel", dataFilterItem, filterField(D::channelHighOffset), "17", false,
         "Range must be between 1 and 16"},
        {"filter velocity", dataFilterItem, filterField(D::velocityHighOffset), "300", true,
         "Range must be between 0 and 127"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chooseAndAct<QDialog>(c.item, [&](QDialog& dialog) {
            const SpinAndButtons controls = c.controls(dialog);
            const int before = controls.spin->value();
            controls.spin->selectAll();
            QTest::keyClicks(controls.spin, QString::fromLatin1(c.typed));
            boxes.clear();
            if (c.enter)
                QTest::keyClick(controls.spin, Qt::Key_Return);
            else
                controls.ok->click();
            ASSERT_EQ(boxes.count(), 1u);
            EXPECT_EQ(boxes.last().title, QStringLiteral("Invalid number"));
            EXPECT_EQ(boxes.last().text, QString::fromLatin1(c.told));
            EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
            EXPECT_EQ(controls.spin->text(), QString::number(before));
            controls.cancel->click();
        });
    }
    EXPECT_EQ(drive(window).modified(), 0);
    EXPECT_EQ(track(2).eventCount(), 8u);
    EXPECT_EQ(track(2).events().elements().front().firstByte(), 0x90);
    EXPECT_TRUE(drive(window).scrapBuffer().isEmpty());
    for (const std::size_t position : {4u, 5u, 33u})
        EXPECT_EQ(track(position).eventCount(), 0u) << "track at " << position;
}

// The data filter tells a refused number only of a field that Ok stores: a field whose kind was
// deselected after the number was refused is not stored, and its number does not come back to
// stop the second pass, which shows the secondary filter's own values.
TEST_F(TrackToolsWindowTest, TheDataFilterTellsARefusedNumberOnlyOfAFieldItStores)
{
    chooseAndAct<IDataFilter>(dataFilterItem, [&](IDataFilter& dialog) {
        QSpinBox* low = dialog.field(IDataFilter::controllerLowOffset);
        low->selectAll();
        QTest::keyClicks(low, QStringLiteral("200"));
        low->interpretText();
        dialog.kindBox(1)->setChecked(false); // Ctrl
        dialog.useSecondaryBox()->setChecked(true);
        boxes.clear();
        dialog.okButton()->click();
        EXPECT_EQ(boxes.count(), 0u);
        ASSERT_EQ(dialog.secondaryPass(), 1);
        EXPECT_TRUE(low->isEnabled());
        EXPECT_EQ(low->value(), 0);
        dialog.okButton()->click();
        EXPECT_EQ(boxes.count(), 0u);
        EXPECT_FALSE(dialog.isVisible());
    });
}

} // namespace
