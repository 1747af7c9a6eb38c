// The tempo and meter maps and their change dialogs, on a song of one conductor track in its real
// document.
#include "SongOfTracks.h"
#include "maps/IMeterChange.h"
#include "maps/IMeterMap.h"
#include "maps/ITempoChange.h"
#include "maps/ITempoMap.h"
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "services/ITransportState.h"
#include "services/SongDocument.h"
#include "support/EventBuilders.h"
#include "support/ServiceFakes.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace
{

class MapWindowsTest : public ::testing::Test
{
  protected:
    void SetUp() override { song.changes().subscribe(notices); }
    void TearDown() override { song.changes().unsubscribe(notices); }
    // The conductor holds the events (absolute ticks, in track order); the song is as read.
    void fill(const std::vector<CEvent>& absolute)
    {
        std::vector<std::unique_ptr<IMidiTrack>> tracks;
        tracks.push_back(songs::track(1, -1, absolute));
        arrangeSong(song, std::move(tracks));
        conductor = song.tracks().firstElement();
        notices.lines.clear();
    }
    std::vector<CEvent> events() const { return {conductor->events().begin(), conductor->events().end()}; }
    // The views heard of Apply's change of the conductor once, and of the new maps (the maps may
    // be told more than once).
    ::testing::AssertionResult toldOnce() const
    {
        const auto count = [this](const char* line) {
            return std::count(notices.lines.begin(), notices.lines.end(), line);
        };
        if (notices.lines.empty() || notices.lines.front() != "changed 1" || count("changed 1") != 1 ||
            count("maps") == 0 ||
            count("changed 1") + count("maps") != static_cast<long>(notices.lines.size()))
            return ::testing::AssertionFailure() << ::testing::PrintToString(notices.lines);
        return ::testing::AssertionSuccess();
    }
    static QStringList texts(QTreeWidget* list)
    {
        QStringList result;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            result << list->topLevelItem(i)->text(0) + "|" + list->topLevelItem(i)->text(1);
        return result;
    }
    // Runs the window modally and clicks the button once the loop runs; the loop's result.
    template <class Window> int clickModal(Window& window, QPushButton* button)
    {
        QTimer::singleShot(0, button, [button] { button->click(); });
        return window.exec();
    }

    SongDocument song;
    fakes::NoticeLog notices;
    const IMidiTrack* conductor = nullptr;
};

TEST_F(MapWindowsTest, TempoMapListsEditsAndAppliesRows)
{
    fill({timeSignature(0, 6, 3), tempo(0, 500001), tempo(2880, 400000)});
    ITempoMap window(15000, nullptr, nullptr, song, 480);
    window.initializePart();
    EXPECT_EQ(window.windowTitle(), "Tempo Map");
    EXPECT_EQ(window.container()->headerItem()->text(1), "Tempo ");
    EXPECT_EQ(texts(window.container()), (QStringList{"   1|119", "   3|150"}));

    // Edit and Delete without a selected row do nothing; no editor is opened.
    int opened = 0;
    BarStruct seen;
    int answer = 1;
    int newBar = 0;
    int newTempo = 0;
    window.setRowEditor([&](BarStruct& record) {
        ++opened;
        seen = record;
        if (answer == 1) {
            record.bar = newBar;
            record.tempo = newTempo;
        }
        return answer;
    });
    window.container()->clearSelection();
    window.editButton()->click();
    window.deleteButton()->click();
    EXPECT_EQ(opened, 0);
    EXPECT_EQ(window.container()->topLevelItemCount(), 2);

    // The second row goes to bar 5 at 90: the first meter is handed on, the tick follows the map.
    window.container()->topLevelItem(1)->setSelected(true);
    newBar = 5;
    newTempo = 90;
    window.editButton()->click();
    EXPECT_EQ(seen.bar, 3);
    EXPECT_EQ(seen.tempo, 150);
    EXPECT_EQ(seen.ticksPerQuarter, 480);
    EXPECT_EQ(seen.numerator, 6);
    EXPECT_EQ(seen.denominator, 8);
    EXPECT_EQ(window.rows()[1], (TempoRow{5, 90, 666666, 5760}));
    // A cancelled editor leaves the row as it was.
    answer = 0;
    window.editButton()->click();
    EXPECT_EQ(window.rows()[1], (TempoRow{5, 90, 666666, 5760}));

    window.addButton()->click();
    EXPECT_EQ(texts(window.container()), (QStringList{"   1|119", "   5|90", "   1|120"}));
    window.container()->clearSelection();
    window.container()->topLevelItem(2)->setSelected(true);
    window.deleteButton()->click();

    EXPECT_TRUE(notices.lines.empty()) << "the rows change, the song does not";
    EXPECT_EQ(clickModal(window, window.applyButton()), 1);
    const std::vector<TempoRow> written = readTempoRows(*conductor, conductor->song().meterMap, 480);
    EXPECT_EQ(written, (std::vector<TempoRow>{TempoRow{1, 119, 500001, 0}, TempoRow{5, 90, 666666, 5760}}));
    EXPECT_EQ(conductor->isAbsolute(), 0);
    // Apply is one edit of the song: the conductor's length and the tempo map follow, and every
    // view is told once.
    EXPECT_EQ(song.isModified(), 1);
    EXPECT_TRUE(toldOnce());
    ASSERT_EQ(conductor->song().tempoMap.numberOfElements(), 2u);
    EXPECT_EQ(conductor->song().tempoMap.elementAtPosition(2).bar, 5);
    IMidiTrack recounted(*conductor);
    recounted.computeLength();
    EXPECT_EQ(conductor->trackLength(), recounted.trackLength());
}

TEST_F(MapWindowsTest, CancelLeavesTheConductorAsItWas)
{
    fill({timeSignature(0, 4, 2), tempo(0, 500000)});
    const std::vector<CEvent> before = events();
    {
        ITempoMap window(15000, nullptr, nullptr, song, 480);
        window.initializePart();
        window.addButton()->click();
        window.container()->topLevelItem(0)->setSelected(true);
        window.deleteButton()->click();
        EXPECT_EQ(clickModal(window, window.cancelButton()), 0);
    }
    {
        IMeterMap window(15000, nullptr, nullptr, song, 480);
        window.initializePart();
        window.addButton()->click();
        window.container()->topLevelItem(0)->setSelected(true);
        window.deleteButton()->click();
        EXPECT_EQ(clickModal(window, window.cancelButton()), 0);
    }
    EXPECT_EQ(events(), before);
    EXPECT_EQ(song.isModified(), 0);
    EXPECT_TRUE(notices.lines.empty());
}

// The song takes no edit while the transport runs: Apply then answers as Cancel does.
TEST_F(MapWindowsTest, ApplyWhileTheTransportRunsChangesNothing)
{
    fill({timeSignature(0, 4, 2), tempo(0, 500000)});
    const std::vector<CEvent> before = events();
    fakes::FakeTransport running;
    running.running = true;
    song.setTransport(&running);
    IMeterMap window(15000, nullptr, nullptr, song, 480);
    window.initializePart();
    window.addButton()->click();
    EXPECT_EQ(clickModal(window, window.applyButton()), 0);
    song.setTransport(nullptr);
    EXPECT_EQ(events(), before);
    EXPECT_EQ(song.isModified(), 0);
    EXPECT_TRUE(notices.lines.empty());
}

TEST_F(MapWindowsTest, MeterMapAddsAThreeFourBarAndRebuildsTheTempoMapToo)
{
    // A tempo change at bar 9 of 4/4 (tick 15360).
    fill({timeSignature(0, 4, 2), tempo(0, 500000), tempo(15360, 400000)});
    IMeterMap window(15000, nullptr, nullptr, song, 480);
    window.initializePart();
    EXPECT_EQ(texts(window.container()), (QStringList{"   1|4/4"}));

    MeterStruct seen;
    window.setRowEditor([&](MeterStruct& record) {
        seen = record;
        record.bar = 17;
        record.numerator = 3;
        record.denominator = 4;
        return 1;
    });
    window.addButton()->click();
    window.container()->topLevelItem(1)->setSelected(true);
    window.editButton()->click();
    EXPECT_EQ(seen.bar, 1);
    EXPECT_EQ(seen.denominator, 4);
    EXPECT_EQ(texts(window.container()), (QStringList{"   1|4/4", "  17|3/4"}));
    EXPECT_EQ(window.rows()[1].tick, 30720u);

    EXPECT_EQ(clickModal(window, window.applyButton()), 1);
    EXPECT_EQ(song.isModified(), 1);
    EXPECT_TRUE(toldOnce());
    ASSERT_EQ(conductor->song().meterMap.numberOfElements(), 2u);
    EXPECT_EQ(conductor->song().meterMap.elementAtPosition(2), (MeterMapEntry{3, 4, 17}));
    // The tempo change stays at bar 9, and the tempo map was rebuilt with the new meter map.
    ASSERT_EQ(conductor->song().tempoMap.numberOfElements(), 2u);
    EXPECT_EQ(conductor->song().tempoMap.elementAtPosition(2).bar, 9);
}

TEST_F(MapWindowsTest, TempoChangeDialogReturnsItsSpinsOnOkOnly)
{
    BarStruct record{1, 120, 480, 4, 4};
    {
        ITempoChange dialog(15000, nullptr, nullptr, &record);
        dialog.initializePart();
        EXPECT_EQ(dialog.windowTitle(), "Tempo Edit");
        EXPECT_EQ(dialog.barSpin()->value(), 1);
        EXPECT_EQ(dialog.tempoSpin()->value(), 120);
        dialog.barSpin()->setValue(9);
        dialog.tempoSpin()->setValue(140);
        QTimer::singleShot(0, dialog.cancelButton(), [&] { dialog.cancelButton()->click(); });
        EXPECT_EQ(dialog.exec(), 0);
        EXPECT_EQ(record.bar, 1);
        EXPECT_EQ(record.tempo, 120);
    }
    {
        ITempoChange dialog(15000, nullptr, nullptr, &record);
        dialog.initializePart();
        // The spins bound what can be typed: tempo 8 to 500, bar 1 to 9999.
        dialog.tempoSpin()->setValue(1000);
        dialog.barSpin()->setValue(20000);
        QTimer::singleShot(0, dialog.okButton(), [&] { dialog.okButton()->click(); });
        EXPECT_EQ(dialog.exec(), 1);
        EXPECT_EQ(record.bar, 9999);
        EXPECT_EQ(record.tempo, 500);
        EXPECT_EQ(record.ticksPerQuarter, 480);
    }
    // A tempo only a read file can hold comes back unchanged from Ok, also when the row moves.
    for (const int fileTempo : {600, 3}) {
        BarStruct odd{4, fileTempo, 480, 4, 4};
        ITempoChange dialog(15000, nullptr, nullptr, &odd);
        dialog.initializePart();
        dialog.barSpin()->setValue(5);
        QTimer::singleShot(0, dialog.okButton(), [&] { dialog.okButton()->click(); });
        EXPECT_EQ(dialog.exec(), 1);
        EXPECT_EQ(odd.tempo, fileTempo);
        EXPECT_EQ(odd.bar, 5);
    }
}

// The "Bar" label stands right above its field at the dialogs' own frame sizes.
TEST_F(MapWindowsTest, TheBarLabelSitsOnItsField)
{
    BarStruct tempo{1, 120, 480, 4, 4};
    MeterStruct meter{1, 4, 4, 480};
    ITempoChange tempoDialog(15000, nullptr, nullptr, &tempo);
    IMeterChange meterDialog(15000, nullptr, nullptr, &meter);
    const struct {
        QDialog* dialog;
        QSpinBox* spin;
        unsigned long labelId;
    } cases[] = {{&tempoDialog, tempoDialog.barSpin(), 15005}, {&meterDialog, meterDialog.barSpin(), 15004}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.dialog->windowTitle().toStdString());
        c.dialog->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(c.dialog));
        const auto* label = c.dialog->findChild<QLabel*>(QString::number(c.labelId));
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(label->text(), "Bar");
        const int labelTextBottom = label->geometry().center().y() + label->fontMetrics().height() / 2;
        const int gap = c.spin->geometry().top() - labelTextBottom;
        EXPECT_GE(gap, 0);
        EXPECT_LE(gap, label->fontMetrics().height())
            << "label at " << label->geometry().top() << ", field at " << c.spin->geometry().top();
        c.dialog->hide();
    }
}

TEST_F(MapWindowsTest, MeterChangeDialogReturnsItsSpinsOnOkOnly)
{
    MeterStruct record{1, 4, 4, 480};
    {
        IMeterChange dialog(15000, nullptr, nullptr, &record);
        dialog.initializePart();
        EXPECT_EQ(dialog.windowTitle(), "Meter Change");
        EXPECT_EQ(dialog.denominatorSpin()->currentText(), "4");
        dialog.numeratorSpin()->setValue(7);
        dialog.denominatorSpin()->setCurrentText("16");
        QTimer::singleShot(0, dialog.okButton(), [&] { dialog.okButton()->click(); });
        EXPECT_EQ(dialog.exec(), 1);
        EXPECT_EQ(record.numerator, 7);
        EXPECT_EQ(record.denominator, 16);
        EXPECT_EQ(record.bar, 1);
    }
    {
        // A meter only a read file can hold comes back unchanged from Ok.
        MeterStruct odd{3, 30, 32, 480};
        IMeterChange dialog(15000, nullptr, nullptr, &odd);
        dialog.initializePart();
        QTimer::singleShot(0, dialog.okButton(), [&] { dialog.okButton()->click(); });
        EXPECT_EQ(dialog.exec(), 1);
        EXPECT_EQ(odd.numerator, 30);
        EXPECT_EQ(odd.denominator, 32);
        EXPECT_EQ(odd.bar, 3);
    }
    {
        IMeterChange dialog(15000, nullptr, nullptr, &record);
        dialog.initializePart();
        dialog.barSpin()->setValue(5);
        QTimer::singleShot(0, dialog.cancelButton(), [&] { dialog.cancelButton()->click(); });
        EXPECT_EQ(dialog.exec(), 0);
        EXPECT_EQ(record.bar, 1);
    }
}

} // namespace
