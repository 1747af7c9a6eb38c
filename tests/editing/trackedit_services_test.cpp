// The track properties dialog on its own: fake MIDI ports, a fake main window (its transport), a
// real song document and a real cell grid, without the main window or a MIDI service. The fakes
// record what the dialog asks of them.
#include "EditingSong.h"

#include "editing/ITrackEdit.h"
#include "model/IMidiTrack.h"
#include "platform/IProfile.h"
#include "platform/ui/ICellGrid.h"
#include "platform/ui/IListSpinButton.h"
#include "platform/ui/IMessageBox.h"
#include "services/CommandIds.h"
#include "services/IMidiPorts.h"
#include "services/ITrackPropertiesWindow.h"
#include "services/ITransportState.h"
#include "support/ServiceFakes.h"
#include "support/TempFolder.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace
{

// Two ports: port 0 is instance 101, port 1 instance 102; the default output is instance 7.
struct FakeMidiPorts : fakes::FakePorts {
    FakeMidiPorts()
    {
        output = 7;
        input = 0;
        firstApplication = 101;
        names = {"Synth Port                      ", "Drum Machine"};
    }
};

class FakeMainWindow : public ITransportState
{
  public:
    bool isTransportRunning() const override { return running; }

    bool running = false;
};

// SEQUENCE.INI is opened by its bare name: each test has a folder of its own.
class TrackEditServicesTest : public InTempFolder
{
  protected:
    TrackEditServicesTest() : InTempFolder("arvelo-trackedit-fakes") {}

    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(InTempFolder::SetUp());

        grid = std::make_unique<ICellGrid>(CommandIds::trackGridId, nullptr, nullptr, 3, 12, IPair{5, 0},
                                           IPair{0, 0});
        // Track 2 (grid row 2) on channel 3, program 5, bank 1, port 2.
        std::vector<std::unique_ptr<IMidiTrack>> tracks;
        for (int number = 1; number <= 2; ++number) {
            tracks.push_back(std::make_unique<IMidiTrack>(number, 480));
            tracks.back()->setChannel(number == 1 ? -1 : 2);
        }
        IMidiTrack& lead = *tracks.back();
        lead.setName("Lead");
        lead.setStartProgram(4);
        lead.setStartBank(1);
        lead.setPort(1);
        arrangeSong(song, std::move(tracks));
        song.setTransport(&window);
        song.changes().subscribe(notices);
        const std::vector<std::string> row{"1", "", "Lead", "3", "5", "1", "0", "        ", "0", "2"};
        for (int column = 1; column <= static_cast<int>(row.size()); ++column)
            grid->setCellText(2, column, row[static_cast<std::size_t>(column - 1)]);

        dialog = std::make_unique<ITrackEdit>(grid.get(), &ports, song, 1024, CommandIds::trackEditWindowId,
                                              nullptr, nullptr);
        dialog->initializePart();
        dialog->setTransportState(&window);
        dialog->setRangeType(1, "Numeric");
    }

    void TearDown() override
    {
        dialog.reset();
        song.changes().unsubscribe(notices);
        grid.reset();
        InTempFolder::TearDown();
    }

    const IMidiTrack& track() const { return songTrack(song, 2); }
    // The dialog as the main window holds it.
    ITrackPropertiesWindow& view() { return *dialog; }
    void openRow()
    {
        view().setParams(2, 3);
        view().showDialog();
        ports.sent.clear();
    }

    FakeMidiPorts ports;
    FakeMainWindow window;
    std::unique_ptr<ICellGrid> grid;
    SongDocument song;
    // What another window hears of the song.
    fakes::NoticeLog notices;
    std::unique_ptr<ITrackEdit> dialog;
};

TEST_F(TrackEditServicesTest, PreviewsGoToTheInstanceOfTheShownPort)
{
    openRow();
    EXPECT_TRUE(view().isDialogShown());
    EXPECT_EQ(dialog->portSpin()->items(), (QStringList{"-", "1", "2"}));

    dialog->programSpin()->spinTo(QStringLiteral("9"));
    ASSERT_EQ(ports.sent.size(), 1u);
    EXPECT_EQ(ports.sent[0].instance, 102u); // port 2 is the second port's instance
    EXPECT_EQ(ports.sent[0].status, 0xC2);   // channel 3
    EXPECT_EQ(ports.sent[0].data1, 8);       // shown 9 is stored 8

    // The default port ("-") sends on the default output; the track follows the port at once.
    dialog->portSpin()->spinTo(QStringLiteral("-"));
    EXPECT_EQ(track().port(), -1);
    dialog->bankSpin()->spinTo(QStringLiteral("4"));
    ASSERT_EQ(ports.sent.size(), 2u);
    EXPECT_EQ(ports.sent[1].instance, 7u);
    EXPECT_EQ(ports.sent[1].status, 0xB2);
    EXPECT_EQ(ports.sent[1].data2, 4);
}

TEST_F(TrackEditServicesTest, PortNamesAreTheServicesInstanceNamesUnlessTheProfileRenamesThem)
{
    openRow();
    EXPECT_EQ(dialog->portNames(), (std::vector<std::string>{"Synth Port", "Drum Machine"}));
    EXPECT_EQ(dialog->portName()->text(), QStringLiteral("Drum Machine"));

    {
        IProfile profile("SEQUENCE.INI");
        profile.addOrReplaceElementWithKey(ports.names[0], "Strings", "Ports");
    }
    openRow();
    EXPECT_EQ(dialog->portNames(), (std::vector<std::string>{"Strings", "Drum Machine"}));
}

TEST_F(TrackEditServicesTest, CancelSendsTheRowsBankAndProgramBackToTheCapturedPort)
{
    openRow();
    dialog->portSpin()->spinTo(QStringLiteral("1"));
    dialog->programSpin()->spinTo(QStringLiteral("20"));
    ports.sent.clear();
    notices.lines.clear();
    dialog->cancelButton()->click();

    ASSERT_EQ(ports.sent.size(), 2u);
    for (const MidiMessage& message : ports.sent)
        EXPECT_EQ(message.instance, 102u);
    EXPECT_EQ(ports.sent[0].status, 0xB2);
    EXPECT_EQ(ports.sent[0].data2, 1);
    EXPECT_EQ(ports.sent[1].status, 0xC2);
    EXPECT_EQ(ports.sent[1].data1, 4);
    EXPECT_EQ(track().port(), 1);
    // The port goes back in one edit; the program the spin showed was never the track's. Nothing
    // is marked: the song holds what it held.
    EXPECT_EQ(notices.lines, (std::vector<std::string>{"settings 2"}));
    EXPECT_EQ(song.isModified(), 0);
}

// A Cancel or close that finds the track as it was filled changes nothing: no edit, no mark.
TEST_F(TrackEditServicesTest, CancelWithoutALiveChangeLeavesTheSongUnmodified)
{
    openRow();
    dialog->nameField()->setText(QStringLiteral("Typed"));
    dialog->loopSpin()->setValue(5);
    dialog->cancelButton()->click();
    openRow();
    dialog->close();
    EXPECT_EQ(song.isModified(), 0);
    EXPECT_TRUE(notices.lines.empty());
    EXPECT_EQ(track().name(), "Lead");
    EXPECT_EQ(track().loopCount(), 0);
}

TEST_F(TrackEditServicesTest, TheChannelChangesAndApplyMarksTheSongOnlyWhenTheTransportIsStopped)
{
    openRow();
    window.running = true;
    {
        IMessageBoxScript boxes;
        dialog->channelSpin()->setValue(9);
        EXPECT_EQ(boxes.count(), 1u) << "the spin says why it goes back";
    }
    EXPECT_EQ(track().channel(), 2); // the engine reads the channel while it runs
    EXPECT_EQ(song.isModified(), 0);
    window.running = false;
    dialog->channelSpin()->setValue(10);
    EXPECT_EQ(track().channel(), 9);
    EXPECT_EQ(notices.lines, (std::vector<std::string>{"settings 2"}));
    EXPECT_EQ(song.isModified(), 0); // heard, not yet applied

    dialog->applyButton()->click();
    EXPECT_EQ(song.isModified(), 1);
    EXPECT_FALSE(view().isDialogShown());
    EXPECT_EQ(track().channel(), 9);
}

TEST_F(TrackEditServicesTest, TheMainWindowsViewShowsTheRowAndItsTrackAndLetsGoWhenTheSongGoes)
{
    openRow();
    EXPECT_EQ(view().row(), 2);
    EXPECT_EQ(view().column(), 3);
    EXPECT_EQ(view().track(), &track());
    dialog->channelSpin()->setValue(12);
    dialog->portSpin()->spinTo(QStringLiteral("1"));

    // A song read from a file replaces this one: the dialog follows the notice by itself.
    std::vector<std::unique_ptr<IMidiTrack>> next;
    next.push_back(std::make_unique<IMidiTrack>(1, 480));
    next.push_back(std::make_unique<IMidiTrack>(2, 480));
    arrangeSong(song, std::move(next));
    EXPECT_FALSE(view().isDialogShown());
    EXPECT_EQ(view().track(), nullptr);
    EXPECT_EQ(view().row(), -1);
    // A late Cancel touches nothing of the new song.
    ports.sent.clear();
    notices.lines.clear();
    dialog->cancelButton()->click();
    EXPECT_TRUE(notices.lines.empty());
    EXPECT_TRUE(ports.sent.empty());
}

TEST_F(TrackEditServicesTest, WithoutPortsNothingIsSentAndOnlyTheDefaultPortIsOffered)
{
    ITrackEdit alone(grid.get(), nullptr, song, 1024, CommandIds::trackEditWindowId, nullptr, nullptr);
    alone.initializePart();
    alone.setRangeType(1, "Numeric");
    alone.setParams(2, 3);
    alone.show();
    EXPECT_EQ(alone.portSpin()->items(), (QStringList{"-"}));
    alone.programSpin()->spinTo(QStringLiteral("9"));
    alone.cancelButton()->click();
    EXPECT_TRUE(ports.sent.empty());
    EXPECT_TRUE(alone.portNames().empty());
}

TEST_F(TrackEditServicesTest, LabelColoursGivenAsNumbers)
{
    view().setLabelColors(0x102030, 0xF0E0D0);
    for (QLabel* label : dialog->labels()) {
        EXPECT_EQ(label->palette().color(QPalette::Window), QColor(0x10, 0x20, 0x30));
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xF0, 0xE0, 0xD0));
    }
}

} // namespace
