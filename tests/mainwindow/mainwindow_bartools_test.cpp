// The bar-range commands, Quantize and the scrap viewer as the main window opens them: their
// refusals, and a copy and paste from one track to another through the dialogs.
#include "ShownWindowFixture.h"

#include "editing/ICopy.h"
#include "editing/ICut.h"
#include "editing/IPaste.h"
#include "editing/IQuantize.h"
#include "editing/IScrapViewer.h"
#include "model/CEvent.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>

#include <QFile>

#include <functional>

namespace
{

using M = CommandIds::MenuId;

enum Command : unsigned long {
    quantizeItem = 15048,
    copyItem = 15049,
    pasteItem = 15050,
    scrapItem = 15052,
    deleteItem = 15059,
    cutItem = 15068,
};

class BarToolsTest : public ShownWindowTest
{
  protected:
    // A note in each of the first `bars` bars (4/4 at 480).
    void addBars(std::size_t position, int bars)
    {
        arrangeTrack(position, [bars](IMidiTrack& track) {
            for (int bar = 0; bar < bars; ++bar) {
                track.addEvent(CEvent(bar == 0 ? 0 : 1440, 0, {0x90, 60, 100}));
                track.addEvent(CEvent(480, 0, {0x80, 60, 0}));
            }
        });
    }
};

TEST_F(BarToolsTest, CommandsRefuseWithoutATrackAnEmptyTrackOrAnEmptyScrap)
{
    struct Case {
        unsigned long id;
        const char* unselected;
        const char* empty;
    };
    const Case cases[] = {
        {cutItem, "You must select a track first", "Track is empty"},
        {deleteItem, "You must select a track first", "Track is empty"},
        {copyItem, "You must select a track first", "Track is empty"},
        {pasteItem, "You must select a track first", "Buffer is empty - Nothing to paste"},
        {quantizeItem, "You must select a track to quantize", "There are no events to quantize"},
        {scrapItem, "Scrap buffer is empty", "Scrap buffer is empty"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        boxes.clear();
        choose(c.id);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().title, QStringLiteral("Arvelo Sequencer"));
        EXPECT_EQ(boxes.last().text, QString::fromLatin1(c.unselected));
    }
    clickCell(5, 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id);
        boxes.clear();
        choose(c.id);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().text, QString::fromLatin1(c.empty));
    }
    EXPECT_EQ(drive(window).modified(), 0);
}

TEST_F(BarToolsTest, CopyThenPasteCarriesBarsToAnotherTrack)
{
    addBars(4, 4); // row 4 is track 4
    clickCell(4, 3);
    chooseAndAct<ICopy>(copyItem, [](ICopy& dialog) {
        dialog.fromSpin()->setValue(2);
        dialog.toSpin()->setValue(3);
        dialog.okButton()->click();
    });
    EXPECT_EQ(boxes.last().text, "Copied 4 events");
    EXPECT_EQ(drive(window).scrapBuffer().size(), 4u);
    EXPECT_EQ(drive(window).scrapBuffer().division, 480);
    EXPECT_EQ(drive(window).modified(), 0);

    clickCell(6, 3);
    chooseAndAct<IPaste>(pasteItem, [](IPaste& dialog) {
        dialog.repetitionsSpin()->setValue(3);
        dialog.okButton()->click();
    });
    EXPECT_EQ(boxes.last().text, "Pasted 12 events");
    EXPECT_EQ(track(6).eventCount(), 12u);
    EXPECT_EQ(drive(window).modified(), 1);

    // The scrap viewer lists the scrap and its Clear empties it.
    chooseAndAct<IScrapViewer>(scrapItem, [](IScrapViewer& viewer) {
        EXPECT_EQ(viewer.model()->rowCount(), 4);
        viewer.clearButton()->click();
        viewer.okButton()->click();
    });
    EXPECT_TRUE(drive(window).scrapBuffer().isEmpty());
    boxes.clear();
    choose(scrapItem);
    EXPECT_EQ(boxes.last().text, "Scrap buffer is empty");
}

// A number typed outside a Paste spin's range is not taken for another: OK says what the spin
// takes, the dialog stays open with the spin's last value, and nothing is pasted until a number in
// range is typed.
TEST_F(BarToolsTest, PasteSaysWhenATypedNumberIsOutOfRange)
{
    addBars(4, 4);
    clickCell(4, 3);
    chooseAndAct<ICopy>(copyItem, [](ICopy& dialog) {
        dialog.fromSpin()->setValue(1);
        dialog.toSpin()->setValue(1);
        dialog.okButton()->click();
    });
    struct Case {
        const char* name;
        bool bar; // the From spin, else Repititions
        const char* typed;
        const char* told;
    };
    const Case cases[] = {
        {"bar beyond the track", true, "9", "Range must be between 1 and 4"},
        {"bar 0", true, "0", "Range must be between 1 and 4"},
        {"no repetition", false, "0", "Range must be between 1 and 999"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t events = track(4).eventCount();
        chooseAndAct<IPaste>(pasteItem, [&](IPaste& dialog) {
            QSpinBox* spin = c.bar ? dialog.fromSpin() : dialog.repetitionsSpin();
            spin->selectAll();
            QTest::keyClicks(spin, QString::fromLatin1(c.typed));
            boxes.clear();
            dialog.okButton()->click();
            ASSERT_EQ(boxes.count(), 1u);
            EXPECT_EQ(boxes.last().title, QStringLiteral("Invalid number"));
            EXPECT_EQ(boxes.last().text, QString::fromLatin1(c.told));
            EXPECT_EQ(QApplication::activeModalWidget(), &dialog);
            EXPECT_EQ(spin->text(), QStringLiteral("1"));
            EXPECT_EQ(track(4).eventCount(), events);

            spin->selectAll();
            QTest::keyClicks(spin, QStringLiteral("2"));
            boxes.clear();
            dialog.okButton()->click();
        });
        EXPECT_EQ(boxes.last().text, c.bar ? "Pasted 2 events" : "Pasted 4 events");
    }
}

// A whole note: the note-off lies on the line after the track's first bar. Cut, Delete and Copy
// opened on it and confirmed as they open take the note whole.
TEST_F(BarToolsTest, OkAsTheRangeDialogsOpenTakesTheWholeTrack)
{
    const struct {
        unsigned long id;
        std::size_t left;  // events left in the track
        std::size_t taken; // events in the scrap
    } cases[] = {{cutItem, 0, 2}, {copyItem, 2, 2}, {deleteItem, 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.id);
        arrangeTrack(4, [](IMidiTrack& track) {
            track.clear();
            track.addEvent(CEvent(0, 0, {0x90, 60, 100}));
            track.addEvent(CEvent(1920, 0, {0x80, 60, 0}));
        });
        drive(window).scrapBuffer().clear();
        clickCell(4, 3);
        if (c.id == cutItem || c.id == deleteItem) {
            chooseAndAct<ICut>(c.id, [](ICut& dialog) {
                EXPECT_EQ(dialog.thruSpin()->value(), 2);
                dialog.okButton()->click();
            });
        } else {
            chooseAndAct<ICopy>(c.id, [](ICopy& dialog) {
                EXPECT_EQ(dialog.toSpin()->value(), 2);
                dialog.okButton()->click();
            });
        }
        EXPECT_EQ(track(4).eventCount(), c.left);
        EXPECT_EQ(drive(window).scrapBuffer().size(), c.taken);
    }
}

TEST_F(BarToolsTest, CutDeleteAndQuantizeChangeTheSelectedTrack)
{
    addBars(4, 4);
    clickCell(4, 3);
    chooseAndAct<ICut>(cutItem, [](ICut& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Cut");
        dialog.thruSpin()->setValue(1);
        dialog.okButton()->click();
    });
    EXPECT_EQ(boxes.last().text, "Cut 2 events");
    EXPECT_EQ(track(4).eventCount(), 6u);
    EXPECT_EQ(drive(window).scrapBuffer().size(), 2u);

    chooseAndAct<ICut>(deleteItem, [](ICut& dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Delete");
        dialog.thruSpin()->setValue(1);
        dialog.okButton()->click();
    });
    EXPECT_EQ(boxes.last().text, "Delete 2 events");
    EXPECT_EQ(track(4).eventCount(), 4u);
    EXPECT_EQ(drive(window).scrapBuffer().size(), 2u);

    chooseAndAct<IQuantize>(quantizeItem, [](IQuantize& dialog) { dialog.okButton()->click(); });
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return boxes.count() > 0 && boxes.last().text == "Quantization complete"; }));
    EXPECT_EQ(drive(window).modified(), 1);
}

// The engine plays a looping track pass after pass, each pass as long as the track's bars, which
// it reads from the track (its cached bar count). A cut or a paste changes that length at once:
// a track cut down to two bars no longer waits out four before its next pass, and one pasted
// longer no longer starts its next pass on its last note.
TEST_F(BarToolsTest, ALoopingTracksPassesTakeTheLengthOfACutOrAPaste)
{
    addBars(4, 4);
    arrangeTrack(4, [](IMidiTrack& track) { track.setLoopCount(2); });
    ASSERT_EQ(drive(window).playedBars(4), 4);
    clickCell(4, 3);
    chooseAndAct<ICut>(cutItem, [](ICut& dialog) {
        dialog.fromSpin()->setValue(3);
        dialog.thruSpin()->setValue(4);
        dialog.okButton()->click();
    });
    ASSERT_EQ(track(4).barCount(), 2);
    EXPECT_EQ(drive(window).playedBars(4), 2);

    chooseAndAct<IPaste>(pasteItem, [](IPaste& dialog) {
        dialog.repetitionsSpin()->setValue(3);
        dialog.gapButton()->setChecked(true);
        dialog.okButton()->click();
    });
    ASSERT_EQ(track(4).barCount(), 8);
    EXPECT_EQ(drive(window).playedBars(4), 8);
}

} // namespace

// "Use Data Filter" in a bar-range dialog shows the same data filter dialog as Options > Data
// Filter before the edit runs.
TEST_F(BarToolsTest, UseDataFilterShowsTheDataFilterDialogBeforeTheEdit)
{
    addBars(4, 4);
    clickCell(4, 3);
    QString shown;
    chooseAndAct<ICut>(cutItem, [&](ICut& dialog) {
        dialog.thruSpin()->setValue(1);
        dialog.useFilterButton()->setChecked(true);
        QTimer::singleShot(0, [&] {
            QWidget* filter = QApplication::activeModalWidget();
            ASSERT_NE(filter, nullptr);
            shown = filter->windowTitle();
            filter->close();
        });
        dialog.okButton()->click();
    });
    EXPECT_NE(shown, QString());
    EXPECT_NE(shown, QStringLiteral("Cut"));
    EXPECT_EQ(boxes.last().text, "Cut 2 events");
}

// A song from another program names each track's port (FF 21) at its start. A filtered Delete,
// Cut or Copy of the whole track takes the music the filter lets pass, never that port record.
TEST_F(BarToolsTest, AFilteredEditLeavesTheTracksPortRecord)
{
    const QString song = QStringLiteral("/usr/share/games/openttd/baseset/openmsx/chuggachugga.mid");
    if (!QFile::exists(song))
        GTEST_SKIP() << "openttd-openmsx is not installed";
    ASSERT_TRUE(QFile::copy(song, pathOf("chugga.mid")));
    const auto portRecords = [](const auto& events) {
        int count = 0;
        for (const CEvent& e : events)
            count += e.kind() == CEvent::Meta && e.size() >= 1 && e.firstByte() == 0x21 ? 1 : 0;
        return count;
    };
    // Closes the data filter dialog that the edit shows first: the filters stay as they are.
    const auto closeFilterDialog = [] {
        QTimer::singleShot(0, [] {
            if (QWidget* filter = QApplication::activeModalWidget())
                filter->close();
        });
    };
    for (const unsigned long id : {deleteItem, cutItem, copyItem}) {
        SCOPED_TRACE(id);
        openThroughDialog("chugga.mid");
        ASSERT_EQ(portRecords(track(2).events()), 1);
        const std::size_t before = track(2).eventCount();
        clickCell(2, 3);
        if (id == copyItem) {
            chooseAndAct<ICopy>(id, [&](ICopy& dialog) {
                dialog.filterBox()->setChecked(true);
                closeFilterDialog();
                dialog.okButton()->click();
            });
        } else {
            chooseAndAct<ICut>(id, [&](ICut& dialog) {
                dialog.useFilterButton()->setChecked(true);
                closeFilterDialog();
                dialog.okButton()->click();
            });
        }
        EXPECT_EQ(portRecords(track(2).events()), 1);
        if (id != copyItem) {
            EXPECT_LT(track(2).eventCount(), before);
        }
        if (id != deleteItem) {
            EXPECT_EQ(portRecords(drive(window).scrapBuffer().events), 0);
            EXPECT_GT(drive(window).scrapBuffer().size(), 0u);
        }
        boxes.then(IMessageBoxReply::no); // the save question of the next open
    }
}
