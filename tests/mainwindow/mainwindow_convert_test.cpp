// File > Convert on the main window: the refusal of an empty sequence, the tracks, rows, paths and
// menu states each conversion leaves, the arming it clears, and what a save then writes.
#include "MainWindowFixture.h"
#include "SequenceFiles.h"
#include "services/CommandIds.h"

#include "engine/IMidiTimerServices.h"

#include <QAction>

namespace
{

using Reply = IMessageBoxReply;

constexpr unsigned long openItem = CommandIds::openItem;
constexpr unsigned long saveItem = CommandIds::saveItem;
constexpr unsigned long saveAsItem = CommandIds::saveAsItem;
constexpr unsigned long toType0 = CommandIds::convertType0Item;
constexpr unsigned long toType1 = CommandIds::convertType1Item;
constexpr unsigned long toOwn = CommandIds::convertOwnItem;

class ConvertTest : public MainWindowTest
{
  protected:
    void open(const QString& name, const std::string& bytes)
    {
        seqfile::write(pathOf(name), bytes);
        openThroughDialog(name);
        ASSERT_EQ(drive(window).currentPath(), stdPathOf(name));
    }
    // Enabled states of Type 0, Type 1 and Type Arvq (Track Merge has no action in this build).
    std::vector<bool> menuStates() const
    {
        std::vector<bool> states;
        for (unsigned long id : {toType0, toType1, toOwn})
            states.push_back(drive(window).menuItem(id)->isEnabled());
        return states;
    }
    std::vector<std::uint32_t> absoluteTimes(const IMidiTrack& track)
    {
        std::vector<std::uint32_t> times;
        std::uint32_t sum = 0;
        for (const CEvent& e : track.events())
            times.push_back(sum += e.utime());
        return times;
    }
};

TEST_F(ConvertTest, AnEmptySequenceIsNotConverted)
{
    start();
    const auto before = trackPointers();
    for (unsigned long id : {toType0, toOwn}) {
        boxes.clear();
        command(id);
        ASSERT_EQ(boxes.count(), 1u) << id;
        EXPECT_EQ(boxes.last().text, QStringLiteral("Sequence is empty - Cannot convert"));
        EXPECT_EQ(boxes.last().title, QStringLiteral("Arvelo Sequencer"));
        EXPECT_EQ(trackPointers(), before);
        EXPECT_EQ(drive(window).fileType(), 1);
        EXPECT_EQ(drive(window).fileFormatTag(), "MThd");
        EXPECT_EQ(drive(window).modified(), 0);
    }
}

TEST_F(ConvertTest, ToType0MergesTheTracksAndDisarms)
{
    start();
    showWindow();
    open("three.arv", seqfile::threeTracks("Arvq"));
    EXPECT_EQ(menuStates(), (std::vector<bool>{true, true, false}));
    doubleClickCell(3, 2);
    ASSERT_EQ(drive(window).armedRow(), 3);
    const IMidiTrack* armed = drive(window).tracks().elementAtPosition(3);
    ASSERT_NE(drive(window).recordsInto(*armed), 0); // still the record target when the conversion starts

    command(toType0);
    EXPECT_EQ(boxes.count(), 0u) << boxes.last().text.toStdString();
    EXPECT_EQ(drive(window).armedRow(), -1);
    EXPECT_EQ(drive(window).engineFront()->engine().status().recordTrack, nullptr);
    EXPECT_EQ(drive(window).selectedRow(), -1);
    ASSERT_EQ(drive(window).tracks().numberOfElements(), 1u);
    EXPECT_EQ(drive(window).fileType(), 0);
    EXPECT_EQ(drive(window).fileFormatTag(), "MThd");
    EXPECT_EQ(drive(window).currentPath(), stdPathOf("three.mid"));
    EXPECT_EQ(drive(window).trackGrid()->numberOfRows(), 2);
    EXPECT_EQ(drive(window).modified(), 1);
    EXPECT_EQ(menuStates(), (std::vector<bool>{false, true, true}));
    const IMidiTrack& merged = *drive(window).tracks().elementAtPosition(1);
    // The channel of its first channel message (the piano's), as the saved file read back gives it;
    // the grid shows it, and a take records it.
    EXPECT_EQ(merged.channel(), 0);
    EXPECT_EQ(QString::fromStdString(drive(window).trackGrid()->cellText(2, 4)).trimmed(),
              QStringLiteral("1"));
    // Tempo, time signature, the two notes at 0, the drum's end at 96 and the piano's at 480.
    EXPECT_EQ(absoluteTimes(merged), (std::vector<std::uint32_t>{0, 0, 0, 0, 96, 480}));
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 1u);
}

TEST_F(ConvertTest, ToType1DistributesByChannelAndShowsTheChannels)
{
    start();
    open("zero.mid", seqfile::typeZero());
    ASSERT_EQ(drive(window).fileType(), 0);
    EXPECT_EQ(menuStates(), (std::vector<bool>{false, true, true}));

    command(toType1);
    ASSERT_EQ(drive(window).tracks().numberOfElements(), 3u);
    EXPECT_EQ(drive(window).fileType(), 1);
    EXPECT_EQ(drive(window).trackGrid()->numberOfRows(), 3);
    EXPECT_EQ(drive(window).tracks().elementAtPosition(1)->channel(), -1);
    EXPECT_EQ(drive(window).tracks().elementAtPosition(2)->channel(), 0);
    EXPECT_EQ(drive(window).tracks().elementAtPosition(3)->channel(), 9);
    EXPECT_EQ(drive(window).trackGrid()->cellText(3, 4), " 10");
    EXPECT_EQ(absoluteTimes(*drive(window).tracks().elementAtPosition(3)),
              (std::vector<std::uint32_t>{0, 480}));
    EXPECT_EQ(drive(window).modified(), 1);
    EXPECT_EQ(menuStates(), (std::vector<bool>{true, false, true}));

    // Saved and read again, the sequence has its three tracks.
    dialogs.choose(pathOf("split"));
    command(saveAsItem);
    EXPECT_EQ(drive(window).currentPath(), stdPathOf("split.mid"));
    dialogs.choose(pathOf("split.mid"));
    command(openItem);
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 3u);
    EXPECT_EQ(drive(window).fileType(), 1);
}

// Each new track's row shows its program and bank, as opening the converted file would.
TEST_F(ConvertTest, ToType1ShowsEachTracksProgramAndBank)
{
    start();
    // Channel 1 begins with bank 2 and program 5; channel 10 has neither.
    open("programs.mid", seqfile::file(0, {seqfile::events({0x00, 0xB0, 0x00, 2,    0x00, 0xC0, 5,   0x00,
                                                            0x90, 60,   100,  0x00, 0x99, 36,   100, 0x83,
                                                            0x60, 0x80, 60,   0,    0x00, 0x89, 36,  0})}));
    command(toType1);
    ASSERT_EQ(drive(window).tracks().numberOfElements(), 3u);
    const int fromOne = drive(window).patchNumbering() == 1 ? 1 : 0;
    EXPECT_EQ(drive(window).trackGrid()->cellText(2, 5), std::to_string(5 + fromOne));
    EXPECT_EQ(drive(window).trackGrid()->cellText(2, 6), "2");
    EXPECT_EQ(drive(window).trackGrid()->cellText(3, 5), "-");
    EXPECT_EQ(drive(window).trackGrid()->cellText(3, 6), "-");
}

TEST_F(ConvertTest, ToType1LeavesNoRowWithoutATrack)
{
    start();
    showWindow();
    open("zero.mid", seqfile::typeZero());
    command(toType1);
    ASSERT_EQ(drive(window).tracks().numberOfElements(), 3u);
    ASSERT_EQ(drive(window).trackGrid()->numberOfRows(), 3);

    // An added track gets the next row, and a click on that row selects it.
    command(CommandIds::addTrackItem);
    ASSERT_EQ(drive(window).tracks().numberOfElements(), 4u);
    ASSERT_EQ(drive(window).trackGrid()->numberOfRows(), 4);
    EXPECT_EQ(drive(window).trackGrid()->cellText(4, 1), "3");
    EXPECT_EQ(drive(window).tracks().elementAtPosition(4)->number(), 4);
    clickCell(4, 3);
    EXPECT_EQ(drive(window).selectedRow(), 4);

    // Delete then takes that track and its row, and nothing else.
    boxes.then(Reply::yes);
    command(CommandIds::deleteTrackItem);
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 3u);
    EXPECT_EQ(drive(window).trackGrid()->numberOfRows(), 3);
}

TEST_F(ConvertTest, ToTheOwnFormatChangesTagPathAndMenus)
{
    start();
    open("three.mid", seqfile::threeTracks());
    const auto before = trackPointers();

    command(toOwn);
    EXPECT_EQ(trackPointers(), before); // a type 1 sequence keeps its tracks
    EXPECT_EQ(drive(window).fileFormatTag(), "Arvq");
    EXPECT_EQ(drive(window).currentPath(), stdPathOf("three.arv"));
    EXPECT_EQ(drive(window).modified(), 1);
    EXPECT_EQ(menuStates(), (std::vector<bool>{true, true, false}));

    command(saveItem);
    EXPECT_EQ(seqfile::read(pathOf("three.arv")).substr(0, 4), "Arvq");
    EXPECT_EQ(drive(window).modified(), 0);

    // Back to a Standard MIDI File: the tracks stay; the sequence is modified, the menus and the
    // path follow the new tag, so a save writes a Standard MIDI File under a .mid name.
    command(toType1);
    EXPECT_EQ(trackPointers(), before);
    EXPECT_EQ(drive(window).fileFormatTag(), "MThd");
    EXPECT_EQ(drive(window).modified(), 1);
    EXPECT_EQ(drive(window).currentPath(), stdPathOf("three.mid"));
    EXPECT_EQ(menuStates(), (std::vector<bool>{true, false, true}));
    seqfile::write(pathOf("three.mid"), "");
    command(saveItem);
    EXPECT_EQ(seqfile::read(pathOf("three.mid")).substr(0, 4), "MThd");
    EXPECT_EQ(seqfile::read(pathOf("three.arv")).substr(0, 4), "Arvq");
}

TEST_F(ConvertTest, OnlyTheFileNamesExtensionIsSwapped)
{
    start();
    open("song.midnight.mid", seqfile::threeTracks());
    command(toOwn);
    EXPECT_EQ(drive(window).currentPath(), stdPathOf("song.midnight.arv"));
}

TEST_F(ConvertTest, ATypeZeroSequenceBecomesOwnFormatThroughType1)
{
    start();
    open("zero.mid", seqfile::typeZero());
    command(toOwn);
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 3u);
    EXPECT_EQ(drive(window).fileType(), 1);
    EXPECT_EQ(drive(window).fileFormatTag(), "Arvq");
    EXPECT_EQ(drive(window).currentPath(), stdPathOf("zero.arv"));
    EXPECT_EQ(menuStates(), (std::vector<bool>{true, true, false}));
}

} // namespace
