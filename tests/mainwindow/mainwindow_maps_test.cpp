// The main window's tempo and meter map commands and the tempo field's part in the tempo map.
#include "MainWindowFixture.h"

#include "engine/IMidiTimerServices.h"
#include "mainwindow/IMeterField.h"
#include "maps/IMeterMap.h"
#include "maps/ITempoMap.h"
#include "model/IMidiTrack.h"
#include "model/MapRows.h"
#include "model/MusicalTime.h"
#include "platform/ui/ICommandPort.h"

#include <QSpinBox>
#include <QTreeWidget>

namespace
{

std::vector<TempoRow> conductorTempos(IArveloSequencer& window)
{
    const IMidiTrack& conductor = *drive(window).tracks().elementAtPosition(1);
    std::vector<TempoRow> rows;
    for (const CEvent& event : conductor.events())
        if (event.kind() == CEvent::Meta && event.firstByte() == 0x51)
            rows = readTempoRows(conductor, conductor.song().meterMap, conductor.division());
    return rows;
}

// Presses a button of the modal window of type W once its loop runs.
template <class W> void pressInModal(QPushButton* (W::*button)() const, std::function<void(W&)> before = {})
{
    QTimer::singleShot(0, [=] {
        auto* modal = qobject_cast<W*>(QApplication::activeModalWidget());
        if (modal == nullptr)
            return;
        if (before)
            before(*modal);
        (modal->*button)()->click();
    });
}

// A tempo typed while stopped is the engine's: the song gets no tempo event from it, nothing asks
// to be saved, and the song saved and read again opens at its own tempo.
TEST_F(MainWindowTest, TempoTypedWhileStoppedPlaysWithoutEnteringTheSong)
{
    start();
    EXPECT_TRUE(conductorTempos(*window).empty());
    drive(window).tempoSpin()->setValue(100);
    EXPECT_EQ(drive(window).engineFront()->beatsPerMinute(), 100);
    EXPECT_TRUE(conductorTempos(*window).empty());
    EXPECT_EQ(drive(window).modified(), 0);

    ASSERT_TRUE(drive(window).writeSequencerFile("tempo.mid"));
    drive(window).tempoSpin()->setValue(130);
    ASSERT_EQ(drive(window).readSequencerFile("tempo.mid"), 0);
    EXPECT_EQ(drive(window).tempoSpin()->value(), 120);
    EXPECT_TRUE(conductorTempos(*window).empty());
}

TEST_F(MainWindowTest, MapCommandsOpenTheMapsAndApplyMarksTheSequence)
{
    start();
    EXPECT_TRUE(drive(window).menuItem(CommandIds::tempoMapItem)->isEnabled());
    EXPECT_TRUE(drive(window).menuItem(CommandIds::meterMapItem)->isEnabled());

    // Cancel changes nothing.
    pressInModal<ITempoMap>(&ITempoMap::cancelButton);
    sendCommand(window.get(), ICommand::plain(CommandIds::tempoMapItem));
    EXPECT_EQ(drive(window).modified(), 0);
    EXPECT_NE(drive(window).windowServices().maps, nullptr);

    // A 3/4 row at bar 1 applied: the sequence is modified and the field shows 3/4.
    pressInModal<IMeterMap>(&IMeterMap::applyButton, [](IMeterMap& map) {
        map.setRowEditor([](MeterStruct& record) {
            record.numerator = 3;
            return 1;
        });
        map.container()->topLevelItem(0)->setSelected(true);
        map.editSelected();
    });
    sendCommand(window.get(), ICommand::plain(CommandIds::meterMapItem));
    EXPECT_EQ(drive(window).modified(), 1);
    EXPECT_EQ(drive(window).meterField()->text(), QStringLiteral("3/4"));
    const SongState& song = drive(window).tracks().elementAtPosition(1)->song();
    ASSERT_EQ(song.meterMap.numberOfElements(), 1u);
    EXPECT_EQ(song.meterMap.elementAtPosition(1), (MeterMapEntry{3, 4, 1}));
}

} // namespace

namespace
{

TEST_F(MainWindowTest, EventListCommandNeedsASelectedTrackWithEvents)
{
    start();
    sendCommand(window.get(), ICommand::plain(CommandIds::eventListItem));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("You must select a track to view"));

    clickCell(3, 1);
    sendCommand(window.get(), ICommand::plain(CommandIds::eventListItem));
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Track is empty"));
    EXPECT_EQ(drive(window).windowServices().maps, nullptr);
}

} // namespace
