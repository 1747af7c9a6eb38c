// The track properties dialog on a real song document and a real track grid that follows it as the
// main window's does, with the virtual MIDI service recording what the previews send. Each test
// runs in a folder of its own: PATCHES.INI and SEQUENCE.INI are opened by their bare names.

// The service's headers come before Qt's, whose "emit" macro would spoil their driver interface.
#include "model/TrackEvents.h"
#include "services/CommandIds.h"
#include "support/VirtualMidiRig.h"

#include "EditingSong.h"
#include "editing/ITrackEdit.h"
#include "engine/ConnectionPorts.h"
#include "mainwindow/TrackGrid.h"
#include "mainwindow/TransportController.h"
#include "model/IMidiTrack.h"
#include "model/PatchFile.h"
#include "model/PlayList.h"
#include "model/TrackProperties.h"
#include "platform/IProfile.h"
#include "platform/ui/ICellGrid.h"
#include "platform/ui/IHelpWindow.h"
#include "platform/ui/IListSpinButton.h"
#include "platform/ui/IMessageBox.h"
#include "services/ITransportState.h"
#include "services/RealTimeMidiPorts.h"
#include "services/RecordedPlayLists.h"
#include "services/SequencerSettings.h"
#include "support/ServiceFakes.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

using Bytes = std::vector<std::uint8_t>;

// One track as its grid row shows it.
struct Row {
    std::string name = "Bass";
    std::string channel = "2";
    std::string program = "34";
    std::string bank = "-";
    std::string transpose = "0";
    std::string mute = "     ";
    std::string loop = "0";
    std::string port = "-";
};

class TrackEditTest : public ::testing::Test, protected VirtualMidiRig, public ITransportState
{
  protected:
    static constexpr int trackCount = 4; // the conductor and tracks 2 to 4 (grid rows 2 to 4)

    void SetUp() override
    {
        m_Previous = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "arvelo-trackedit-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        fs::current_path(m_Folder);
        buildPatchFile();

        ASSERT_NO_FATAL_FAILURE(startMidi());

        view = std::make_unique<TrackGrid>(nullptr, song, settings, transport);
        view->setProgramNumbering(1);
        grid = &view->cells();
        std::vector<std::unique_ptr<IMidiTrack>> tracks;
        for (int number = 1; number <= trackCount; ++number) {
            tracks.push_back(std::make_unique<IMidiTrack>(number, 480));
            tracks.back()->setChannel(number == 1 ? -1 : 1);
        }
        arrangeSong(song, std::move(tracks));
        song.setTransport(this);
        song.setPlayLists(&playLists);
        ports = std::make_unique<RealTimeMidiPorts>(*connection);
        song.changes().subscribe(other);
        for (int row = 2; row <= trackCount; ++row)
            writeRow(row, Row{});
        makeDialog(ports.get());
        // The rows as a song just read shows them.
        song.setModified(0);
        other.lines.clear();
    }

    void TearDown() override
    {
        dialog.reset();
        view.reset();
        song.changes().unsubscribe(other);
        stopMidi();
        fs::current_path(m_Previous);
        std::error_code ignored;
        fs::remove_all(m_Folder, ignored);
    }

    // The main window's side: its transport.
    bool isTransportRunning() const override { return running; }

    void makeDialog(IMidiPorts* midi)
    {
        dialog = std::make_unique<ITrackEdit>(grid, midi, song, 1024, CommandIds::trackEditWindowId, nullptr,
                                              nullptr);
        dialog->initializePart();
        dialog->setTransportState(this);
        dialog->setRangeType(1, "General MIDI");
    }

    // Gives the track of the row the settings and shows them in the row, in the row's spelling
    // (programs numbered from 1).
    void writeRow(int row, const Row& r)
    {
        auto number = [](const std::string& text) { return trackproperties::leadingNumber(text); };
        auto isNone = [](const std::string& text) { return text.find('-') != std::string::npos; };
        editTrack(song, track(row), [&](IMidiTrack& t) {
            t.setName(r.name);
            if (number(r.channel) >= 1)
                t.setChannel(number(r.channel) - 1);
            t.setStartProgram(isNone(r.program) ? -1 : number(r.program) - 1);
            t.setStartBank(isNone(r.bank) ? -1 : number(r.bank));
            t.setTransposition(number(r.transpose));
            t.setMute(r.mute.size() > 2 && r.mute[2] == 'X' ? 1 : 0);
            t.setLoopCount(number(r.loop));
            t.setPort(isNone(r.port) ? -1 : number(r.port) - 1);
        });
        grid->setCellText(row, 1, std::to_string(row - 1));
        grid->setCellText(row, 3, r.name);
        grid->setCellText(row, 4, r.channel);
        grid->setCellText(row, 5, r.program);
        grid->setCellText(row, 6, r.bank);
        grid->setCellText(row, 7, r.transpose);
        grid->setCellText(row, 8, r.mute);
        grid->setCellText(row, 9, r.loop);
        grid->setCellText(row, 10, r.port);
        // The grid writes what of that differs from the track, as for any change of the track.
        change(row, [](IMidiTrack&) {});
        // As if the song had just been read with the row so.
        song.setModified(0);
        other.lines.clear();
    }
    std::string cell(int row, int column) const { return grid->cellText(row, column); }

    // Fills the dialog from the row and shows it, as a double click does.
    void open(int row)
    {
        dialog->setParams(row, 3);
        dialog->show();
        service->clearEmitted();
    }

    // What the service emitted: (port index in the service's port order, bytes).
    std::vector<std::pair<int, Bytes>> sent() const
    {
        std::vector<std::pair<int, Bytes>> out;
        for (const auto& message : service->emitted()) {
            const int port = message.instance == service->loopbackInstance() ? 0
                             : message.instance == service->sinkInstance()   ? 1
                                                                             : -1;
            out.emplace_back(port, message.bytes);
        }
        return out;
    }

    const IMidiTrack& track(int number) const { return songTrack(song, static_cast<std::size_t>(number)); }
    // Changes a track's events and settings as another window does.
    void change(int number, const std::function<void(IMidiTrack&)>& what)
    {
        editTrack(song, track(number), what);
    }
    QString spinText(const IListSpinButton* spin) const { return spin->currentItem(); }
    // Chooses the program list entry with this text, as the user does.
    void chooseEntry(const QString& text)
    {
        const int index = dialog->programList()->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        dialog->programList()->setCurrentIndex(index);
    }

    std::unique_ptr<RealTimeMidiPorts> ports;
    bool running = false;
    // What the song's document asks the engine to rebuild; it outlives the document.
    fakes::RecordedPlayLists playLists;
    // What the dialog and the grid follow; it goes after them.
    SongDocument song;
    // Another window that shows the song: what it hears.
    fakes::NoticeLog other;
    // The main window's grid (programs numbered from 1), over its colours and without an engine.
    SequencerSettings settings;
    TransportController transport;
    std::unique_ptr<TrackGrid> view;
    ICellGrid* grid = nullptr;
    std::unique_ptr<ITrackEdit> dialog;

  private:
    fs::path m_Previous;
    fs::path m_Folder;
};

TEST_F(TrackEditTest, FillingReadsTheTrackAndSendsNothing)
{
    writeRow(3, Row{"Strings", "11", "49", "5", "-3", "     ", "2", "2"});
    // The row's cells are only how the grid shows the track.
    for (int column = 3; column <= 10; ++column)
        grid->setCellText(3, column, "?");
    dialog->setParams(3, 5);

    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Track: 2"));
    EXPECT_EQ(dialog->track(), &track(3));
    EXPECT_EQ(dialog->row(), 3);
    EXPECT_EQ(dialog->column(), 5);
    EXPECT_EQ(dialog->nameField()->text(), QStringLiteral("Strings"));
    EXPECT_EQ(dialog->channelSpin()->value(), 11);
    EXPECT_EQ(spinText(dialog->programSpin()), QStringLiteral("49"));
    EXPECT_EQ(spinText(dialog->bankSpin()), QStringLiteral("5"));
    EXPECT_EQ(dialog->transposeSpin()->value(), -3);
    EXPECT_FALSE(dialog->muteBox()->isChecked());
    EXPECT_EQ(dialog->loopSpin()->value(), 2);
    EXPECT_EQ(spinText(dialog->portSpin()), QStringLiteral("2"));
    EXPECT_EQ(dialog->portName()->text(), QStringLiteral("MPU Virtual Sink"));
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(track(3).channel(), 10);
    EXPECT_EQ(track(3).port(), 1);
}

TEST_F(TrackEditTest, TheProgramListSelectsTheProgramTheSpinShows)
{
    struct Case {
        const char* cell;
        const char* entryStart;
    };
    // Numbered 1 to 128 (the fixture's range type): entry "1 - ..." is the first program.
    const Case cases[] = {{"1", "1 - "}, {"49", "49 - "}, {"128", "128 - "}, {"-", "(none)"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        Row row;
        row.program = c.cell;
        writeRow(3, row);
        dialog->setParams(3, 5);
        EXPECT_TRUE(dialog->programList()->currentText().startsWith(QString::fromLatin1(c.entryStart)))
            << dialog->programList()->currentText().toStdString();
    }
    // Spinning moves the list along, and sends only the one preview of the spin's program.
    dialog->show();
    service->clearEmitted();
    dialog->programSpin()->stepBy(-1);
    EXPECT_TRUE(dialog->programList()->currentText().startsWith(QStringLiteral("128 - ")));
    EXPECT_EQ(spinText(dialog->programSpin()), QStringLiteral("128"));
    EXPECT_EQ(sent().size(), 1u);
}

TEST_F(TrackEditTest, ATrackWithoutProgramOrBankOrOnAPortBeyondThePortsShowsNone)
{
    writeRow(2, Row{"", "1", "-", "-", "0", "", "0", "9"});
    dialog->setParams(2, 3);
    EXPECT_EQ(dialog->channelSpin()->value(), 1);
    EXPECT_EQ(spinText(dialog->programSpin()), QStringLiteral("-"));
    EXPECT_EQ(spinText(dialog->bankSpin()), QStringLiteral("-"));
    EXPECT_EQ(dialog->transposeSpin()->value(), 0);
    EXPECT_EQ(dialog->loopSpin()->value(), 0);
    EXPECT_EQ(spinText(dialog->portSpin()), QStringLiteral("-"));
    EXPECT_EQ(dialog->portName()->text(), QString());
}

// "-" stands for the track's own port while the spin cannot show it: spun away and back, the
// track plays there again, and Apply keeps it; a port chosen replaces it.
TEST_F(TrackEditTest, APortBeyondThePortsStaysUntilAnotherIsChosen)
{
    writeRow(2, Row{"", "1", "-", "-", "0", "", "0", "9"});
    open(2);
    ASSERT_EQ(spinText(dialog->portSpin()), QStringLiteral("-"));
    dialog->portSpin()->spinTo(QStringLiteral("1"));
    EXPECT_EQ(track(2).port(), 0);
    dialog->portSpin()->spinTo(QStringLiteral("-"));
    EXPECT_EQ(track(2).port(), 8);
    dialog->applyButton()->click();
    EXPECT_EQ(track(2).port(), 8);
    EXPECT_EQ(cell(2, 10), "9");

    open(2);
    dialog->portSpin()->spinTo(QStringLiteral("2"));
    dialog->applyButton()->click();
    EXPECT_EQ(track(2).port(), 1);
    EXPECT_EQ(cell(2, 10), "2");
}

TEST_F(TrackEditTest, TheMuteBoxShowsTheTracksFlagWhateverTheCellSays)
{
    struct Case {
        const char* cell;
        int trackMute;
        bool checked;
    };
    const Case cases[] = {
        {"  X  ", 1, true},
        {"     ", 1, true}, // a cell written otherwise does not unmute the track
        {"  X  ", 0, false},
        {"     X  ", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.cell);
        Row r;
        r.mute = c.cell;
        writeRow(2, r);
        change(2, [&c](IMidiTrack& t) { t.setMute(c.trackMute); });
        dialog->setParams(2, 3);
        EXPECT_EQ(dialog->muteBox()->isChecked(), c.checked);
    }
}

TEST_F(TrackEditTest, ApplyWritesTheRowAndTheTrackAndRebuildsThePlayList)
{
    open(2);
    dialog->nameField()->setText(QStringLiteral("Lead"));
    dialog->channelSpin()->setValue(5);
    dialog->programSpin()->spinTo(QStringLiteral("5"));
    dialog->bankSpin()->spinTo(QStringLiteral("3"));
    dialog->transposeSpin()->setValue(7);
    dialog->muteBox()->setChecked(true);
    dialog->loopSpin()->setValue(4);
    dialog->portSpin()->spinTo(QStringLiteral("1"));
    playLists.rebuilt.clear(); // the channel and port previews had it rebuilt as they went
    dialog->applyButton()->click();

    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(song.isModified(), 1);
    EXPECT_EQ(playLists.rebuilt, (std::vector<const IMidiTrack*>{&track(2)}));
    const std::vector<std::pair<int, std::string>> cells = {
        {3, "Lead"}, {4, "  5"}, {5, "5"}, {6, "3"}, {7, "7"}, {8, ITrackEdit::muteOnText},
        {9, "4"},    {10, "1"}};
    for (const auto& [column, text] : cells)
        EXPECT_EQ(cell(2, column), text) << "column " << column;

    const IMidiTrack& edited = track(2);
    EXPECT_EQ(edited.channel(), 4);
    EXPECT_EQ(edited.program(), 4); // shown 5 in the 1..128 numbering
    EXPECT_EQ(edited.bank(), 3);
    EXPECT_EQ(edited.isMuted(), 1);
    EXPECT_EQ(edited.loopCount(), 4);
    EXPECT_EQ(edited.port(), 0);
    // The bank select and program change are on the new channel and play on the new port: the
    // play list the engine builds for the track names the port's instance.
    PlayList played(edited);
    played.build(connectionports::playListInstance(*connection, edited.port()));
    ASSERT_GE(played.messages().numberOfElements(), 2u);
    for (const MidiMessage& message : played.messages()) {
        EXPECT_EQ(message.instance, connection->applicationInstance(0));
        EXPECT_EQ(message.status & 0x0F, 4);
    }
    // The transposition is only the cell's text.
    EXPECT_EQ(edited.eventCount(), 2u);
}

TEST_F(TrackEditTest, ApplyWithNoneRemovesProgramAndBank)
{
    change(2, [](IMidiTrack& t) {
        t.setProgram(10);
        t.setBank(2);
    });
    writeRow(2, Row{"Bass", "2", "11", "2", "0", "     ", "0", "-"});
    open(2);
    dialog->programSpin()->spinTo(QStringLiteral("-"));
    dialog->bankSpin()->spinTo(QStringLiteral("-"));
    dialog->applyButton()->click();
    EXPECT_EQ(track(2).program(), -1);
    EXPECT_EQ(track(2).bank(), -1);
    EXPECT_EQ(cell(2, 5), "-");
    EXPECT_EQ(cell(2, 6), "-");
    EXPECT_EQ(track(2).eventCount(), 0u);
}

TEST_F(TrackEditTest, ApplyIsRefusedWhileTheTransportRuns)
{
    IMessageBoxScript boxes;
    open(2);
    dialog->nameField()->setText(QStringLiteral("Changed"));
    dialog->programSpin()->spinTo(QStringLiteral("9"));
    running = true;
    dialog->applyButton()->click();

    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Arvelo Sequencer"));
    EXPECT_EQ(boxes.last().text,
              QStringLiteral("You must stop recording/playing before applying track changes"));
    EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(song.isModified(), 0);
    EXPECT_TRUE(other.lines.empty());
    EXPECT_EQ(cell(2, 3), "Bass");
    EXPECT_EQ(track(2).program(), 33);

    running = false;
    dialog->applyButton()->click();
    EXPECT_EQ(cell(2, 3), "Changed");
    EXPECT_EQ(track(2).program(), 8);
}

// A channel and port tried while stopped cannot go back while the transport runs (the song takes
// no edit then): every way of cancelling, and opening another row, says so and keeps the dialog
// on its track, which goes back once the transport stops.
TEST_F(TrackEditTest, WhatWasTriedGoesBackOnlyOnceTheTransportStops)
{
    enum class How { cancel, closeBox, escape, otherRow };
    for (How how : {How::cancel, How::closeBox, How::escape, How::otherRow}) {
        SCOPED_TRACE(static_cast<int>(how));
        IMessageBoxScript boxes;
        writeRow(2, Row{});
        open(2);
        dialog->channelSpin()->setValue(8);
        dialog->portSpin()->spinTo(QStringLiteral("2"));
        running = true;
        switch (how) {
        case How::cancel:
            dialog->cancelButton()->click();
            break;
        case How::closeBox:
            dialog->close();
            break;
        case How::escape:
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
            break;
        case How::otherRow:
            open(4);
            break;
        }
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().text,
                  QStringLiteral("You must stop recording/playing before cancelling track changes: the "
                                 "channel or port tried stays on the track until then"));
        EXPECT_TRUE(dialog->isVisible());
        EXPECT_EQ(dialog->track(), &track(2));
        EXPECT_EQ(track(2).channel(), 7);

        running = false;
        dialog->cancelButton()->click();
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(track(2).channel(), 1);
        EXPECT_EQ(track(2).port(), -1);
        EXPECT_EQ(song.isModified(), 0);
    }
}

// The channel and the port change live only while the transport is stopped: while it runs the
// dialog says why, and its spin shows the track's own again.
TEST_F(TrackEditTest, TheChannelAndPortChangeLiveOnlyWhileTheTransportIsStopped)
{
    open(2);
    dialog->channelSpin()->setValue(9);
    dialog->portSpin()->spinTo(QStringLiteral("1"));
    EXPECT_EQ(track(2).channel(), 8);
    EXPECT_EQ(track(2).port(), 0);

    IMessageBoxScript boxes;
    running = true;
    other.lines.clear();
    dialog->channelSpin()->setValue(12);
    dialog->portSpin()->spinTo(QStringLiteral("2"));
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Arvelo Sequencer"));
    EXPECT_EQ(boxes.boxes()[0].text,
              QStringLiteral("You must stop recording/playing before changing the track's channel"));
    EXPECT_EQ(boxes.boxes()[1].text,
              QStringLiteral("You must stop recording/playing before changing the track's port"));
    EXPECT_EQ(track(2).channel(), 8);
    EXPECT_EQ(track(2).port(), 0);
    EXPECT_EQ(dialog->channelSpin()->value(), 9);
    EXPECT_EQ(spinText(dialog->portSpin()), QStringLiteral("1"));
    EXPECT_EQ(dialog->portName()->text(), QStringLiteral("MPU Virtual Loopback"));
    EXPECT_TRUE(other.lines.empty());
    EXPECT_EQ(song.isModified(), 0);
}

TEST_F(TrackEditTest, ChoosingTheFirstEntrySendsProgramZeroInBothNumberings)
{
    struct Case {
        int oneBased;
        const char* entry;
        const char* item;
    };
    const Case cases[] = {{1, "1 - Acoustic Piano", "1"}, {0, "0 - Acoustic Piano", "0"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        dialog->setRangeType(c.oneBased, "General MIDI");
        writeRow(2, Row{"Bass", "3", "-", "-", "0", "     ", "0", "-"});
        open(2);
        chooseEntry(QString::fromLatin1(c.entry));
        EXPECT_EQ(spinText(dialog->programSpin()), QString::fromLatin1(c.item));
        EXPECT_EQ(sent(), (std::vector<std::pair<int, Bytes>>{{1, {0xC2, 0}}}));
    }
}

TEST_F(TrackEditTest, PreviewsGoToTheChosenPortAndNoneSendsNothing)
{
    open(2); // channel 2, port "-"
    dialog->bankSpin()->spinTo(QStringLiteral("7"));
    dialog->portSpin()->spinTo(QStringLiteral("1"));
    EXPECT_EQ(dialog->portName()->text(), QStringLiteral("MPU Virtual Loopback"));
    EXPECT_EQ(track(2).port(), 0);
    dialog->programSpin()->spinTo(QStringLiteral("20"));
    dialog->programSpin()->spinTo(QStringLiteral("-"));
    dialog->bankSpin()->spinTo(QStringLiteral("-"));
    chooseEntry(QStringLiteral("(none)"));
    dialog->portSpin()->spinTo(QStringLiteral("-"));
    EXPECT_EQ(dialog->portName()->text(), QString());
    EXPECT_EQ(track(2).port(), -1);
    dialog->programSpin()->spinTo(QStringLiteral("128"));

    const std::vector<std::pair<int, Bytes>> expected = {
        {1, {0xB1, 0, 7}}, // default output (the sink)
        {0, {0xC1, 19}},   // port 1, program shown 20
        {1, {0xC1, 127}},  // back on the default output
    };
    EXPECT_EQ(sent(), expected);
}

TEST_F(TrackEditTest, CancelPutsRowAndTrackBackAndSendsTheCapturedBankAndProgram)
{
    writeRow(2, Row{"Bass", "2", "34", "5", "0", "     ", "3", "2"});
    ASSERT_EQ(track(2).port(), 1);
    ASSERT_EQ(track(2).loopCount(), 3);
    open(2);
    dialog->nameField()->setText(QStringLiteral("Other"));
    dialog->channelSpin()->setValue(6);
    dialog->portSpin()->spinTo(QStringLiteral("1"));
    dialog->programSpin()->spinTo(QStringLiteral("50"));
    dialog->loopSpin()->setValue(9);
    dialog->muteBox()->setChecked(true);
    EXPECT_EQ(track(2).channel(), 5);
    EXPECT_EQ(track(2).port(), 0);
    service->clearEmitted();
    other.lines.clear();
    dialog->cancelButton()->click();

    EXPECT_FALSE(dialog->isVisible());
    // The channel and port go back in one edit of the song, as they went, one edit each; what was
    // only heard and given back leaves the song unmodified.
    EXPECT_EQ(other.lines, (std::vector<std::string>{"settings 2"}));
    EXPECT_EQ(song.isModified(), 0);
    EXPECT_EQ(cell(2, 3), "Bass");
    EXPECT_EQ(cell(2, 4), "  2");
    EXPECT_EQ(cell(2, 5), "34");
    EXPECT_EQ(cell(2, 6), "5");
    EXPECT_EQ(cell(2, 9), "3");
    EXPECT_EQ(cell(2, 10), "2");
    EXPECT_EQ(track(2).channel(), 1);
    EXPECT_EQ(track(2).port(), 1);
    EXPECT_EQ(track(2).loopCount(), 3);
    EXPECT_EQ(track(2).isMuted(), 0);
    // Bank first, then the program (stored 33 for the shown 34), on the captured port 2.
    EXPECT_EQ(sent(), (std::vector<std::pair<int, Bytes>>{{1, {0xB1, 0, 5}}, {1, {0xC1, 33}}}));
}

TEST_F(TrackEditTest, TheCloseBoxAndEscapeCancelToo)
{
    enum class How { closeBox, escape, systemCommand };
    for (How how : {How::closeBox, How::escape, How::systemCommand}) {
        SCOPED_TRACE(static_cast<int>(how));
        writeRow(2, Row{});
        open(2);
        dialog->channelSpin()->setValue(8);
        dialog->portSpin()->spinTo(QStringLiteral("2"));
        dialog->nameField()->setText(QStringLiteral("typed"));
        other.lines.clear();
        switch (how) {
        case How::closeBox:
            dialog->close();
            break;
        case How::escape:
            QTest::keyClick(dialog.get(), Qt::Key_Escape);
            break;
        case How::systemCommand:
            EXPECT_TRUE(dialog->systemCommand(ITrackEdit::closeCommand));
            break;
        }
        EXPECT_FALSE(dialog->isVisible());
        EXPECT_EQ(track(2).channel(), 1);
        EXPECT_EQ(track(2).port(), -1);
        EXPECT_EQ(cell(2, 3), "Bass");
        EXPECT_EQ(other.lines, (std::vector<std::string>{"settings 2"}));
        EXPECT_EQ(song.isModified(), 0);
    }
    EXPECT_FALSE(dialog->systemCommand(0x8001));
}

TEST_F(TrackEditTest, ADeletedTrackLeavesNothingPointingAtIt)
{
    open(3);
    dialog->channelSpin()->setValue(14);
    dialog->portSpin()->spinTo(QStringLiteral("2"));

    // The track goes (Track Delete) with what was tried on it; the dialog hides and lets go, and
    // whatever reaches it now touches nothing.
    song.edit([this](SongWriter& writer) {
        writer.deleteTrack(track(3));
        return true;
    });
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->track(), nullptr);
    EXPECT_EQ(dialog->row(), -1);
    other.lines.clear();
    dialog->show();
    dialog->channelSpin()->setValue(3);
    dialog->portSpin()->spinTo(QStringLiteral("1"));
    dialog->applyButton()->click();
    dialog->cancelButton()->click();
    dialog->close();
    EXPECT_TRUE(other.lines.empty());

    // Filled again from the renumbered row, it works on the track now in that row.
    writeRow(3, Row{});
    open(3);
    EXPECT_EQ(dialog->track(), &track(3));
    dialog->applyButton()->click();
    EXPECT_EQ(song.isModified(), 1);
}

TEST_F(TrackEditTest, OpeningAnotherRowGivesTheFirstTrackItsSettingsBack)
{
    open(2);
    dialog->channelSpin()->setValue(16);
    dialog->portSpin()->spinTo(QStringLiteral("1"));
    open(4);
    EXPECT_EQ(track(2).channel(), 1);
    EXPECT_EQ(track(2).port(), -1);
    EXPECT_EQ(dialog->track(), &track(4));
}

TEST_F(TrackEditTest, AppliedProgramReadsBackInTheSameNumbering)
{
    open(2);
    dialog->programSpin()->spinTo(QStringLiteral("5"));
    dialog->applyButton()->click();
    ASSERT_EQ(track(2).program(), 4);
    EXPECT_EQ(cell(2, 5), "5");
    dialog->setParams(2, 3);
    EXPECT_EQ(spinText(dialog->programSpin()), QStringLiteral("5"));
}

TEST_F(TrackEditTest, TheRangeTypeAndListFillTheProgramChoices)
{
    IProfile patches(patchFileName);
    patches.addOrReplaceElementWithKey("1", "Organ of mine", "Numeric");
    struct Case {
        int oneBased;
        const char* list;
        const char* firstEntry;
        const char* lastEntry;
        const char* lastItem;
    };
    const Case cases[] = {
        {1, "General MIDI", "1 - Acoustic Piano", "128 - Gunshot", "128"},
        {0, "MT-32", "0 - Acoustic Piano 1", "127 - Jungle Tune", "127"},
        {0, "Numeric", "0 - ", "127 - ", "127"},
        {1, "Not In The File", "1 - Acoustic Piano", "128 - Gunshot", "128"},
        {5, "Roland GS", "1 - Acoustic Grand Piano", "128 - Gunshot", "128"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        dialog->setRangeType(c.oneBased, c.list);
        EXPECT_EQ(dialog->rangeType(), c.oneBased != 0 ? 1 : 0);
        EXPECT_EQ(dialog->patchListName(), c.list); // a missing list keeps its name
        QComboBox* list = dialog->programList();
        ASSERT_EQ(list->count(), 129);
        EXPECT_EQ(list->itemText(0), QStringLiteral("(none)"));
        EXPECT_EQ(list->itemText(1), QString::fromLatin1(c.firstEntry));
        EXPECT_EQ(list->itemText(128), QString::fromLatin1(c.lastEntry));
        const QStringList& items = dialog->programSpin()->items();
        ASSERT_EQ(items.size(), 129);
        EXPECT_EQ(items.front(), QStringLiteral("-"));
        EXPECT_EQ(items.back(), QString::fromLatin1(c.lastItem));
    }
    EXPECT_TRUE(sent().empty());
}

TEST_F(TrackEditTest, PortsAreSizedByThePortCountAndNamedFromTheProfile)
{
    IProfile sequencer("SEQUENCE.INI");
    sequencer.addOrReplaceElementWithKey(trackproperties::paddedInstanceName("MPU Virtual Sink"),
                                         "Sound module", "Ports");
    EXPECT_EQ(dialog->portSpin()->items(), (QStringList{"-", "1", "2"}));
    writeRow(2, Row{"Bass", "2", "-", "-", "0", "     ", "0", "2"});
    open(2);
    EXPECT_EQ(dialog->portNames(), (std::vector<std::string>{"MPU Virtual Loopback", "Sound module"}));
    EXPECT_EQ(dialog->portName()->text(), QStringLiteral("Sound module"));
}

TEST_F(TrackEditTest, WithoutMidiOnlyTheDefaultPortAndNothingIsSent)
{
    makeDialog(nullptr);
    EXPECT_EQ(dialog->portSpin()->items(), (QStringList{"-"}));
    writeRow(2, Row{"Bass", "2", "3", "4", "0", "     ", "0", "1"});
    open(2);
    dialog->programSpin()->spinTo(QStringLiteral("9"));
    dialog->bankSpin()->spinTo(QStringLiteral("1"));
    dialog->cancelButton()->click();
    EXPECT_TRUE(sent().empty());
    // The spin cannot show port 1 without MIDI; Apply keeps the track's port, which it plays
    // again once the port is back.
    open(2);
    EXPECT_EQ(dialog->portSpin()->currentItem(), QStringLiteral("-"));
    dialog->applyButton()->click();
    EXPECT_EQ(track(2).port(), 0);
    EXPECT_EQ(cell(2, 10), "1");
}

TEST_F(TrackEditTest, ConstructionLabelsHelpAndColours)
{
    ITrackEdit fresh(grid, ports.get(), song, 640, CommandIds::trackEditWindowId, nullptr, nullptr);
    QSignalSpy freshReady(&fresh, &ITrackEdit::ready);
    EXPECT_EQ(fresh.windowTitle(), QStringLiteral("Track Edit"));
    EXPECT_EQ(fresh.rangeType(), -1);
    EXPECT_EQ(fresh.programSpin()->items(), (QStringList{"-"}));
    EXPECT_EQ(fresh.bankSpin()->items().size(), 129);
    EXPECT_EQ(fresh.nameField()->maxLength(), 50);
    fresh.initializePart();
    EXPECT_EQ(freshReady.count(), 1);

    QStringList texts;
    for (const QLabel* label : dialog->labels())
        texts.push_back(label->text());
    EXPECT_EQ(texts,
              (QStringList{"Track Name", "Channel", "Program", "Bank", "Transpose", "Mute", "Loop", "Port"}));

    dialog->setColors(IColor(0x102030), IColor(0xF0E0D0));
    for (const QLabel* label : dialog->labels()) {
        EXPECT_EQ(label->palette().color(QPalette::Window), QColor(0x10, 0x20, 0x30));
        EXPECT_EQ(label->palette().color(QPalette::WindowText), QColor(0xF0, 0xE0, 0xD0));
    }
    EXPECT_EQ(dialog->portName()->palette().color(QPalette::WindowText), QColor(Qt::black));

    // The Help button shows panel 122 of the dialog's help library.
    fs::create_directories("help/ARVELOHP");
    std::ofstream("help/ARVELOHP/122.txt") << "Track Edit\nThe track properties.\n";
    const QString root = IHelpWindow::libraryRoot();
    IHelpWindow::setLibraryRoot(QString::fromStdString((fs::current_path() / "help").string()));
    dialog->helpButton()->click();
    EXPECT_EQ(dialog->helpWindow()->currentPanel(), ITrackEdit::helpPanel);
    EXPECT_TRUE(dialog->helpWindow()->isVisible());
    IHelpWindow::setLibraryRoot(root);
}

// The dialog follows the song: its track deleted or the song replaced, it hides and lets go; the
// track muted elsewhere, its box follows, so that Apply does not unmute it. An Apply is one edit of
// the song: of the track's settings, or of its events when a program or bank was chosen.
TEST_F(TrackEditTest, TheDialogFollowsTheSongAndItsApplyIsOneEdit)
{
    auto mute = [this](int number) {
        song.editWhilePlaying([this, number](SongWriter& writer) {
            writer.playSettings(track(number)).setMute(1);
            return true;
        });
    };
    open(3);
    ASSERT_EQ(dialog->track(), &track(3));

    // Muted from the grid's column.
    mute(3);
    EXPECT_TRUE(dialog->muteBox()->isChecked());
    // Another track's change, or its deletion, is not this dialog's.
    mute(2);
    const IMidiTrack* shown = &track(3);
    song.edit([this](SongWriter& writer) {
        writer.deleteTrack(track(4));
        return true;
    });
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->track(), shown);

    other.lines.clear();
    dialog->applyButton()->click();
    EXPECT_EQ(track(3).isMuted(), 1);
    EXPECT_EQ(other.lines, (std::vector<std::string>{"settings 3"}));
    open(3);
    ASSERT_TRUE(dialog->programSpin()->spinTo(QStringLiteral("7")));
    other.lines.clear();
    dialog->applyButton()->click();
    EXPECT_EQ(other.lines, (std::vector<std::string>{"changed 3"}));
    EXPECT_EQ(track(3).startProgram(), 6);

    open(3);
    song.edit([this](SongWriter& writer) {
        writer.deleteTrack(track(3));
        return true;
    });
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->track(), nullptr);
    open(2);
    ASSERT_EQ(dialog->track(), &track(2));
    std::vector<std::unique_ptr<IMidiTrack>> next;
    next.push_back(std::make_unique<IMidiTrack>(1, 480));
    arrangeSong(song, std::move(next));
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->track(), nullptr);
}

// Another window changes the track's events while the dialog shows it: the dialog shows the
// program and bank the track now starts with, unless the user already chose one, and Apply then
// writes only the choice.
TEST_F(TrackEditTest, TheProgramAndBankFollowTheTracksEventsButKeepAChoice)
{
    struct Case {
        const char* name;
        const char* chosenProgram; // nullptr: the user leaves the spin alone
        const char* shownProgram;  // after the change
        int appliedProgram;        // stored, after Apply
    };
    const Case cases[] = {
        {"untouched", nullptr, "61", 60},
        {"chosen", "12", "12", 11},
        {"chosen none", "-", "-", -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        writeRow(2, Row{"Bass", "2", "34", "-", "0", "     ", "0", "-"});
        open(2);
        if (c.chosenProgram != nullptr) {
            ASSERT_TRUE(dialog->programSpin()->spinTo(QString::fromLatin1(c.chosenProgram)));
        }
        service->clearEmitted();
        // A paste puts a bank select and a program change at the start, and a note after them.
        change(2, [](IMidiTrack& t) {
            t.setStartProgram(60);
            t.setStartBank(2);
            t.addEvent(CEvent(0, CEvent::Channel, {0x91, 60, 100}));
        });
        EXPECT_EQ(spinText(dialog->programSpin()), QString::fromLatin1(c.shownProgram));
        EXPECT_EQ(spinText(dialog->bankSpin()), QStringLiteral("2"));
        EXPECT_TRUE(sent().empty()) << "following the track plays nothing";
        dialog->applyButton()->click();
        EXPECT_EQ(track(2).startProgram(), c.appliedProgram);
        EXPECT_EQ(track(2).startBank(), 2);
        EXPECT_EQ(track(2).eventCount(), c.appliedProgram == -1 ? 2u : 3u);
        change(2, [](IMidiTrack& t) { t.clear(); });
    }
}

} // namespace
