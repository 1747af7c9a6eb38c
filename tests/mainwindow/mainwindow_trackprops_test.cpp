// Track properties on a real song, through the commands a user runs: the dialog shows the program
// and bank the track really starts with, Apply keeps whatever the user did not change (programs
// and banks pasted, merged or deleted elsewhere, and every change later in the song), and the
// port spin offers only the ports that can play.
#include "SequenceFiles.h"
#include "ShownWindowFixture.h"

#include "editing/ICopy.h"
#include "editing/IMergeTracks.h"
#include "editing/IPaste.h"
#include "editing/ITrackEdit.h"
#include "maps/IColumnListBox.h"
#include "maps/IEventList.h"
#include "maps/IMapWindowsOpener.h"
#include "model/SequenceFile.h"
#include "platform/midiservice/MidiServiceRecords.h"
#include "platform/ui/IListSpinButton.h"
#include "support/OutsideReader.h"
#include "support/SettleEvents.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace
{

using M = CommandIds::MenuId;

// A song written by another program: its bass track (position 2, channel 9) starts with bank 0
// and program 26 at tick 192 and changes program at ticks 12288 and 14016.
const char* const realSong = "/usr/share/doc/mma/examples/misc/midinote.mid";
constexpr std::size_t bass = 2;

// The program changes and bank selects of a track: absolute tick and bytes, in order.
using Marks = std::vector<std::pair<int, std::vector<unsigned char>>>;
Marks programsAndBanks(const IMidiTrack& track)
{
    Marks marks;
    IMidiTrack copy(track);
    copy.makeAbsolute();
    for (const CEvent& event : copy.events()) {
        if (event.kind() != CEvent::Channel)
            continue;
        const int kind = event.firstByte() & 0xF0;
        if (kind == 0xC0 || (kind == 0xB0 && event.size() >= 2 && event.byteAt(2) == 0))
            marks.emplace_back(event.time(), std::vector<unsigned char>(event.begin(), event.end()));
    }
    return marks;
}

class TrackPropertiesTest : public ShownWindowTest
{
  protected:
    // Opens a copy of the real song through File > Open, so that a save writes beside the test.
    void openRealSong()
    {
        if (!QFile::exists(QString::fromLatin1(realSong)))
            GTEST_SKIP() << realSong << " is missing (Debian package mma)";
        ASSERT_TRUE(QFile::copy(QString::fromLatin1(realSong), pathOf(QStringLiteral("song.mid"))));
        openThroughDialog(QStringLiteral("song.mid"));
        ASSERT_EQ(drive(window).fileType(), 1);
        ASSERT_EQ(drive(window).tracks().numberOfElements(), 9u);
    }

    // Opens the properties of the track at list position `position` (its row in a type 1 song).
    ITrackEdit& openProperties(std::size_t position)
    {
        doubleClickCell(static_cast<int>(position), 3);
        ITrackEdit& dialog = *drive(window).trackEdit();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.track(), &track(position));
        return dialog;
    }

    // Track > Add: an empty track at the end; returns its position.
    std::size_t addEmptyTrack()
    {
        choose(M::addTrackItem);
        deliverCommands();
        return drive(window).tracks().numberOfElements();
    }
};

// ---- program and bank --------------------------------------------------------------------------

TEST_F(TrackPropertiesTest, ApplyKeepsAProgramPastedIntoAnEmptyTrack)
{
    openRealSong();
    clickCell(static_cast<int>(bass), 1);
    chooseAndAct<ICopy>(M::copyItem, [](ICopy& dialog) {
        dialog.fromSpin()->setValue(1);
        dialog.toSpin()->setValue(1);
        dialog.okButton()->click();
    });
    const std::size_t empty = addEmptyTrack();
    ASSERT_EQ(track(empty).eventCount(), 0u);
    clickCell(static_cast<int>(empty), 1);
    chooseAndAct<IPaste>(M::pasteItem, [](IPaste& dialog) { dialog.okButton()->click(); });
    const Marks pasted = programsAndBanks(track(empty));
    ASSERT_FALSE(pasted.empty());
    const std::size_t events = track(empty).eventCount();

    ITrackEdit& dialog = openProperties(empty);
    EXPECT_EQ(dialog.programSpin()->currentItem(),
              QString::number(track(empty).startProgram() + drive(window).patchNumbering()));
    dialog.applyButton()->click();
    EXPECT_EQ(track(empty).eventCount(), events);
    EXPECT_EQ(programsAndBanks(track(empty)), pasted);
}

TEST_F(TrackPropertiesTest, ApplyDoesNotBringBackAProgramDeletedInTheEventList)
{
    openRealSong();
    clickCell(static_cast<int>(bass), 1);
    choose(M::eventListItem);
    deliverCommands();
    auto& opener = static_cast<IMapWindowsOpener&>(drive(window).mapWindows());
    ASSERT_FALSE(opener.eventLists().empty());
    IEventList& list = *opener.eventLists().back();
    ASSERT_TRUE(settle([&list] { return !list.isLoading(); }));
    int first = -1;
    for (int row = 0; row < list.listBox()->count() && first == -1; ++row)
        if (list.listBox()->item(row)->text().contains(QStringLiteral("Program")))
            first = row;
    ASSERT_GE(first, 0);
    list.listBox()->setCurrentRow(first);
    list.button(IEventList::deleteOffset)->click();
    ASSERT_TRUE(settle([&list] { return !list.isLoading(); }));
    const Marks left = programsAndBanks(track(bass));
    ASSERT_EQ(track(bass).startProgram(), -1);

    ITrackEdit& dialog = openProperties(bass);
    EXPECT_EQ(dialog.programSpin()->currentItem(), QStringLiteral("-"));
    dialog.applyButton()->click();
    EXPECT_EQ(programsAndBanks(track(bass)), left);
}

TEST_F(TrackPropertiesTest, TheOpenDialogFollowsAMergeIntoItsTrack)
{
    openRealSong();
    const std::size_t target = addEmptyTrack();
    ITrackEdit& dialog = openProperties(target);
    ASSERT_EQ(dialog.programSpin()->currentItem(), QStringLiteral("-"));

    clickCell(static_cast<int>(bass), 1);
    chooseAndAct<IMergeTracks>(M::mergeTrackItem, [target](IMergeTracks& merge) {
        merge.secondTrack()->setValue(static_cast<int>(bass)); // the numbers the grid shows
        merge.targetTrack()->setValue(static_cast<int>(target) - 1);
        merge.okButton()->click();
    });
    ASSERT_TRUE(dialog.isVisible());
    const Marks merged = programsAndBanks(track(target));
    ASSERT_FALSE(merged.empty());
    const std::size_t events = track(target).eventCount();
    EXPECT_EQ(dialog.programSpin()->currentItem(),
              QString::number(track(target).startProgram() + drive(window).patchNumbering()));
    EXPECT_EQ(dialog.bankSpin()->currentItem(), QString::number(track(target).startBank()));

    dialog.applyButton()->click();
    EXPECT_EQ(track(target).eventCount(), events);
    EXPECT_EQ(programsAndBanks(track(target)), merged);
}

TEST_F(TrackPropertiesTest, RenamingKeepsEveryProgramAndBankInTheSavedFile)
{
    openRealSong();
    const Marks before = programsAndBanks(track(bass));
    ASSERT_GE(before.size(), 4u) << "a bank and a program at the start and more later";

    ITrackEdit& dialog = openProperties(bass);
    dialog.nameField()->setText(QStringLiteral("Upright"));
    dialog.applyButton()->click();
    command(M::saveItem);
    ASSERT_EQ(drive(window).modified(), 0);

    SequenceReadResult saved = readSequenceFile(stdPathOf(QStringLiteral("song.mid")));
    ASSERT_TRUE(saved.status.ok());
    EXPECT_EQ(programsAndBanks(saved.sequence.track(bass)), before);
    EXPECT_EQ(saved.settings[bass - 1].name, std::optional<std::string>("Upright"));
}

// A program chosen in the dialog replaces only the one the track starts with.
TEST_F(TrackPropertiesTest, AChosenProgramAndBankReplaceOnlyTheStart)
{
    openRealSong();
    Marks expected = programsAndBanks(track(bass));
    ITrackEdit& dialog = openProperties(bass);
    const int shown = 41; // a program in the shown numbering, whichever it is
    ASSERT_TRUE(dialog.programSpin()->spinTo(QString::number(shown)));
    ASSERT_TRUE(dialog.bankSpin()->spinTo(QStringLiteral("3")));
    dialog.applyButton()->click();

    const int stored = shown - drive(window).patchNumbering();
    EXPECT_EQ(track(bass).startProgram(), stored);
    EXPECT_EQ(track(bass).startBank(), 3);
    for (auto& [tick, bytes] : expected) {
        if (tick != 192)
            continue;
        if ((bytes[0] & 0xF0) == 0xC0)
            bytes[1] = static_cast<unsigned char>(stored);
        else
            bytes[2] = 3;
    }
    EXPECT_EQ(programsAndBanks(track(bass)), expected);
    EXPECT_EQ(drive(window).trackGrid()->cellText(static_cast<int>(bass), 5), std::to_string(shown));
    EXPECT_EQ(drive(window).trackGrid()->cellText(static_cast<int>(bass), 6), "3");
}

// ---- live channel and port ---------------------------------------------------------------------

// While the song plays its tracks are the engine's: a channel or port tried in the dialog then
// says why it does not change, and the spin shows the track's own again; stopped, the same step
// changes the track.
TEST_F(TrackPropertiesTest, AChannelOrPortTriedWhilePlayingSaysWhyAndShowsTheTracksOwn)
{
    openRealSong();
    ITrackEdit& dialog = openProperties(bass);
    struct Case {
        const char* name;
        QAbstractSpinBox* spin;
        const char* told;
        std::function<int()> setting;
    };
    const Case cases[] = {
        {"channel", dialog.channelSpin(),
         "You must stop recording/playing before changing the track's channel",
         [this] { return track(bass).channel(); }},
        {"port", dialog.portSpin(), "You must stop recording/playing before changing the track's port",
         [this] { return track(bass).port(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString shown = c.spin->text();
        const int before = c.setting();
        drive(window).button(CommandIds::Id::playButton)->click();
        ASSERT_TRUE(drive(window).engineFront()->status().playing);
        boxes.clear();
        QTest::keyClick(c.spin, Qt::Key_Up);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().title, QStringLiteral("Arvelo Sequencer"));
        EXPECT_EQ(boxes.last().text, QString::fromLatin1(c.told));
        EXPECT_EQ(c.spin->text(), shown);
        EXPECT_EQ(c.setting(), before);

        drive(window).button(CommandIds::Id::stopButton)->click();
        boxes.clear();
        QTest::keyClick(c.spin, Qt::Key_Up);
        EXPECT_EQ(boxes.count(), 0u);
        EXPECT_NE(c.spin->text(), shown);
        EXPECT_NE(c.setting(), before);
    }
}

// ---- port ----------------------------------------------------------------------------------------

class TrackPortTest : public MainWindowTest
{
};

TEST_F(TrackPortTest, ThePortSpinOffersOnlyPortsThatCanPlay)
{
    useService({{"MPU Virtual Loopback", midiservice::kAttributeInput | midiservice::kAttributeOutput, true},
                {"MPU Keyboard", midiservice::kAttributeInput, false},
                {"MPU Virtual Sink", midiservice::kAttributeOutput, false}});
    start();
    showWindow();
    doubleClickCell(3, 3);
    ITrackEdit& dialog = *drive(window).trackEdit();
    ASSERT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.portSpin()->items(),
              (QStringList{QStringLiteral("-"), QStringLiteral("1"), QStringLiteral("3")}));

    // The sink, chosen and applied, is the track's third port and plays there.
    ASSERT_TRUE(dialog.portSpin()->spinTo(QStringLiteral("3")));
    EXPECT_EQ(dialog.portName()->text(), QStringLiteral("MPU Virtual Sink"));
    dialog.applyButton()->click();
    const IMidiTrack& track = *drive(window).tracks().elementAtPosition(3);
    EXPECT_EQ(track.port(), 2);
}

// A song from another program whose tracks carry port records (FF 20 01 pp) for ports 7, 11 and 12,
// which the virtual service (two ports) does not have, and for its port 2.
class TrackPortRecordTest : public ShownWindowTest
{
  protected:
    static std::string songWithPorts()
    {
        const std::string conductor = seqfile::events(
            {0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58, 0x04, 0x04, 0x02, 0x18, 0x08});
        auto track = [](int channel, int port) {
            return seqfile::events({0x00, 0xFF, 0x20, 0x01, port, 0x00, 0x90 + channel, 60, 100, 0x83, 0x60,
                                    0x80 + channel, 60, 0});
        };
        return seqfile::file(1, {conductor, track(0, 6), track(1, 10), track(2, 1), track(3, 11)});
    }
    // The port records another program reads from a file: track, tick and bytes.
    static std::vector<std::string> portRecords(const QString& name)
    {
        const OutsideRead read = readWithMido(stdPathOf(name), "channel_prefix");
        EXPECT_TRUE(read.ok) << read.error;
        return read.lines;
    }
    std::string portCell(int row) const { return drive(window).trackGrid()->cellText(row, 10); }
    ITrackEdit& openProperties(int row)
    {
        doubleClickCell(row, 3);
        ITrackEdit& dialog = *drive(window).trackEdit();
        EXPECT_TRUE(dialog.isVisible());
        EXPECT_EQ(dialog.track(), &track(static_cast<std::size_t>(row)));
        return dialog;
    }
};

// Renaming a track whose port is not here keeps its port and its record in the saved file; a port
// the user does choose replaces it, and "-" chosen for a port that is here drops the record.
TEST_F(TrackPortRecordTest, ApplyChangesThePortOnlyWhenTheUserChangesIt)
{
    seqfile::write(pathOf(QStringLiteral("ports.mid")), songWithPorts());
    if (!readWithMido(stdPathOf(QStringLiteral("ports.mid")), "channel_prefix").available)
        GTEST_SKIP() << "python3-mido is not installed";
    ASSERT_EQ(portRecords(QStringLiteral("ports.mid")),
              (std::vector<std::string>{"2 0 channel_prefix FF 20 01 06", "3 0 channel_prefix FF 20 01 0A",
                                        "4 0 channel_prefix FF 20 01 01", "5 0 channel_prefix FF 20 01 0B"}));
    openThroughDialog(QStringLiteral("ports.mid"));
    ASSERT_EQ(drive(window).tracks().numberOfElements(), 5u);
    ASSERT_EQ(portCell(2), "7");
    ASSERT_EQ(portCell(3), "11");
    ASSERT_EQ(portCell(4), "2");
    ASSERT_EQ(portCell(5), "12");

    // Only the name changes: the spin shows "-" for port 7, which is not offered.
    ITrackEdit& dialog = openProperties(2);
    ASSERT_EQ(dialog.portSpin()->currentItem(), QStringLiteral("-"));
    dialog.nameField()->setText(QStringLiteral("Strings"));
    dialog.applyButton()->click();
    EXPECT_EQ(track(2).name(), "Strings");
    EXPECT_EQ(track(2).port(), 6);
    EXPECT_EQ(portCell(2), "7");

    // Port 1 chosen for port 11.
    openProperties(3);
    ASSERT_TRUE(dialog.portSpin()->spinTo(QStringLiteral("1")));
    dialog.applyButton()->click();
    EXPECT_EQ(track(3).port(), 0);
    EXPECT_EQ(portCell(3), "1");

    // "-" chosen for port 2.
    openProperties(4);
    ASSERT_EQ(dialog.portSpin()->currentItem(), QStringLiteral("2"));
    ASSERT_TRUE(dialog.portSpin()->spinTo(QStringLiteral("-")));
    dialog.applyButton()->click();
    EXPECT_EQ(track(4).port(), -1);
    EXPECT_EQ(portCell(4), "-");

    dialogs.choose(pathOf(QStringLiteral("saved.mid")));
    command(CommandIds::saveAsItem);
    ASSERT_EQ(drive(window).currentPath(), stdPathOf(QStringLiteral("saved.mid")));
    // The records stay where they were; the chosen port is the last record of its track (the one
    // that gives the port), and the track on no port has none.
    EXPECT_EQ(
        portRecords(QStringLiteral("saved.mid")),
        (std::vector<std::string>{"2 0 channel_prefix FF 20 01 06", "3 0 channel_prefix FF 20 01 0A",
                                  "3 480 channel_prefix FF 20 01 00", "5 0 channel_prefix FF 20 01 0B"}));
    EXPECT_EQ(portCell(2), "7");
    EXPECT_EQ(portCell(5), "12");
}

} // namespace
