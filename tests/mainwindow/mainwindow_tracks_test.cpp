// The track commands of the main window: Track > Add, Delete and Append, Edit > Erase and Erase
// Data Only, with their questions and refusals, reached through their menu items.
#include "SequenceFiles.h"
#include "ShownWindowFixture.h"

#include "engine/IMidiTimerEngine.h"
#include "engine/IMidiTimerServices.h"
#include "model/CEvent.h"
#include "support/SettleEvents.h"

#include "editing/ITrackEdit.h"

#include <QAction>
#include <QMenu>
#include <QToolButton>

#include <cstdlib>
#include <functional>
#include <map>
#include <utility>
#include <vector>

namespace
{

using M = CommandIds::MenuId;

const IColor darkGray(131, 131, 131);

IColor settingsColor(IArveloSequencer& window, SequencerSettings::Color which)
{
    return IColor(static_cast<unsigned long>(drive(window).settings().color(which)));
}

// A note on `channel` on every eighth for 32 bars from `offset` ticks on, its key one higher each
// time (24 to 119, then again), as a recording leaves a track.
void addEighths(IMidiTrack& track, int channel, std::uint32_t offset)
{
    std::uint32_t previous = 0;
    for (std::uint32_t eighth = 0; eighth < 256; ++eighth) {
        const auto key = static_cast<unsigned char>(24 + eighth % 96);
        const std::uint32_t on = offset + 240 * eighth;
        track.addEvent(CEvent(static_cast<int>(on - previous), CEvent::Channel,
                              {static_cast<unsigned char>(0x90 | channel), key, 100}));
        track.addEvent(CEvent(120, CEvent::Channel, {static_cast<unsigned char>(0x80 | channel), key, 0}));
        previous = on + 120;
    }
}

// The note-ons the service sent from the message at `from` on: their times and keys, by channel.
std::map<int, std::vector<std::pair<std::uint32_t, int>>>
noteOnsFrom(const midiservice::VirtualMidiService& service, std::size_t from)
{
    std::map<int, std::vector<std::pair<std::uint32_t, int>>> notes;
    const std::vector<midiservice::EmittedMessage> sent = service.emitted();
    for (std::size_t i = from; i < sent.size(); ++i)
        if (sent[i].bytes.size() >= 3 && (sent[i].bytes[0] & 0xF0) == 0x90 && sent[i].bytes[2] > 0)
            notes[sent[i].bytes[0] & 0x0F].emplace_back(sent[i].time, sent[i].bytes[1]);
    return notes;
}

class TracksTest : public ShownWindowTest
{
  protected:
    std::string cell(int row, int column) const { return drive(window).trackGrid()->cellText(row, column); }
    void addNotes(std::size_t position, int count)
    {
        arrangeTrack(position, [count](IMidiTrack& track) {
            for (int i = 0; i < count; ++i) {
                track.addEvent(CEvent(0, 0, {0x90, 60, 100}));
                track.addEvent(CEvent(480, 0, {0x80, 60, 0}));
            }
        });
    }
    int rows() const { return drive(window).trackGrid()->numberOfRows(); }
};

TEST_F(TracksTest, AddAppendsTrack34InRow34WithTheDefaultTextsAndColours)
{
    ASSERT_EQ(drive(window).tracks().numberOfElements(), 33u);
    choose(CommandIds::addTrackItem);

    ASSERT_EQ(drive(window).tracks().numberOfElements(), 34u);
    ASSERT_EQ(rows(), 34);
    EXPECT_EQ(track(34).number(), 34);
    EXPECT_EQ(track(34).channel(), 0); // what the row shows as "1"
    const std::vector<std::pair<int, std::string>> texts = {{1, "33"}, {2, ""},   {3, ""},    {4, "1"},
                                                            {5, "-"},  {6, "-"},  {7, "0"},   {8, ""},
                                                            {9, "0"},  {10, "-"}, {12, "100"}};
    for (const auto& [column, text] : texts)
        EXPECT_EQ(cell(34, column), text) << "column " << column;
    using S = SequencerSettings;
    EXPECT_EQ(drive(window).trackGrid()->cellBackgroundColor(34, 1), settingsColor(*window, S::TitleBack));
    EXPECT_EQ(drive(window).trackGrid()->cellForegroundColor(34, 1), settingsColor(*window, S::TitleFore));
    EXPECT_EQ(drive(window).trackGrid()->cellBackgroundColor(34, 8), settingsColor(*window, S::MuteBack));
    EXPECT_EQ(drive(window).trackGrid()->cellForegroundColor(34, 12), settingsColor(*window, S::VolFore));
    EXPECT_FALSE(drive(window).trackGrid()->cellAt(34, 11)->hasBorder());
    // Laid out like the others: the new row lies below row 33, in the same columns.
    const IRectangle above = drive(window).trackGrid()->cellAt(33, 3)->box();
    const IRectangle added = drive(window).trackGrid()->cellAt(34, 3)->box();
    EXPECT_EQ(added.left, above.left);
    EXPECT_EQ(added.width(), above.width());
    EXPECT_LT(added.top, above.top);
    EXPECT_EQ(drive(window).modified(), 0);
    EXPECT_EQ(boxes.count(), 0u);

    // The new row takes clicks like the others.
    clickCell(34, 3);
    EXPECT_EQ(drive(window).selectedRow(), 34);
    doubleClickCell(34, 8);
    EXPECT_EQ(track(34).isMuted(), 1);
}

TEST_F(TracksTest, AddInAType0SequenceIsRefused)
{
    drive(window).setFileType(0);
    choose(CommandIds::addTrackItem);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Arvelo Sequencer"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("Cannot add track to Type 0 MIDI file"));
    EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 33u);
    EXPECT_EQ(rows(), 33);
}

TEST_F(TracksTest, CommandsOnTheSelectedTrackRefuseWithoutASelection)
{
    struct Case {
        unsigned long id;
        const char* text;
    };
    const Case cases[] = {
        {CommandIds::deleteTrackItem, "You must select a track to delete"},
        {CommandIds::eraseItem, "You must select a track to empty"},
        {CommandIds::eraseDataOnlyItem, "You must select a track to erase data from"},
        {CommandIds::appendItem, "You must select a track to append"},
    };
    addNotes(3, 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        boxes.clear();
        choose(c.id);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().title, QStringLiteral("Arvelo Sequencer"));
        EXPECT_EQ(boxes.last().text, QString::fromLatin1(c.text));
        EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
    }
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 33u);
    EXPECT_EQ(track(3).eventCount(), 2u);
    EXPECT_EQ(drive(window).modified(), 0);
}

TEST_F(TracksTest, DeleteNamesTheTrackByItsNumberAndName)
{
    drive(window).trackGrid()->setCellText(8, 3, "Strings  ");
    clickCell(8, 3);
    boxes.then(IMessageBoxReply::no);
    choose(CommandIds::deleteTrackItem);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(
        boxes.last().text,
        QStringLiteral("Are you sure you want to delete track 7 \"Strings\"?\nDeletion is permanent!!"));
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 33u);
}

TEST_F(TracksTest, DeleteRemovesTheRowAndRenumbersTheRowsBelow)
{
    const IMidiTrack* sixth = &track(6);
    const std::string sixthChannel = cell(6, 4);
    clickCell(5, 3);
    boxes.then(IMessageBoxReply::yes);
    choose(CommandIds::deleteTrackItem);

    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Track Delete"));
    // One sentence naming the track by its number (a track without a name by its number alone).
    EXPECT_EQ(boxes.last().text,
              QStringLiteral("Are you sure you want to delete track 4?\nDeletion is permanent!!"));
    EXPECT_EQ(boxes.last().kind, IMessageBoxKind::question);

    ASSERT_EQ(drive(window).tracks().numberOfElements(), 32u);
    EXPECT_EQ(rows(), 32);
    EXPECT_EQ(&track(5), sixth);
    EXPECT_EQ(cell(5, 4), sixthChannel);
    for (int row = 2; row <= 32; ++row) {
        EXPECT_EQ(track(static_cast<std::size_t>(row)).number(), row);
        EXPECT_EQ(cell(row, 1), std::to_string(row - 1)) << "row " << row;
    }
    EXPECT_EQ(drive(window).selectedRow(), -1);
    EXPECT_EQ(drive(window).modified(), 1);
    // The rows that moved up take clicks where they now are.
    clickCell(5, 3);
    EXPECT_EQ(drive(window).selectedRow(), 5);
    EXPECT_EQ(drive(window).trackGrid()->cellBackgroundColor(5, 4), darkGray);
}

TEST_F(TracksTest, DeleteAnsweredNoChangesNothing)
{
    clickCell(5, 3);
    boxes.then(IMessageBoxReply::no);
    choose(CommandIds::deleteTrackItem);
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 33u);
    EXPECT_EQ(rows(), 33);
    EXPECT_EQ(drive(window).selectedRow(), 5);
    EXPECT_EQ(drive(window).modified(), 0);
}

TEST_F(TracksTest, DeletingTheArmedTrackDisarmsAndTheArmingFollowsATrackThatMoves)
{
    IMidiTimerEngine& engine = drive(window).engineFront()->engine();
    // Armed below the deleted row: the arming moves up with its track.
    doubleClickCell(8, 2);
    const IMidiTrack* armed = &track(8);
    clickCell(4, 3);
    boxes.then(IMessageBoxReply::yes);
    choose(CommandIds::deleteTrackItem);
    EXPECT_EQ(drive(window).armedRow(), 7);
    EXPECT_EQ(&track(7), armed);
    EXPECT_EQ(cell(7, 2), " X  ");
    EXPECT_EQ(engine.status().recordTrack, armed);
    // Disarming by a double click reaches the moved track.
    doubleClickCell(7, 2);
    EXPECT_EQ(drive(window).recordsInto(*armed), 0);
    EXPECT_EQ(engine.status().recordTrack, nullptr);

    // The armed track itself deleted: nothing stays armed, the engine has no record track.
    doubleClickCell(6, 2);
    ASSERT_EQ(drive(window).armedRow(), 6);
    boxes.then(IMessageBoxReply::yes);
    choose(CommandIds::deleteTrackItem);
    EXPECT_EQ(drive(window).armedRow(), -1);
    EXPECT_EQ(engine.status().recordTrack, nullptr);
    for (const IMidiTrack* remaining : drive(window).tracks())
        EXPECT_EQ(drive(window).recordsInto(*remaining), 0) << remaining->number();
}

TEST_F(TracksTest, DeleteInAType0SequenceIsRefused)
{
    drive(window).setFileType(0);
    clickCell(2, 3);
    choose(CommandIds::deleteTrackItem);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Cannot delete track from Type 0 MIDI file"));
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 33u);
}

TEST_F(TracksTest, EraseEmptiesTheTrackAndBlanksItsNameAndArmCell)
{
    addNotes(4, 3);
    arrangeTrack(4, [](IMidiTrack& track) {
        track.setName("Piano");
        track.setProgram(5);
        track.setVolume(70);
    });
    doubleClickCell(4, 8); // muted
    doubleClickCell(4, 2); // armed
    ASSERT_EQ(drive(window).armedRow(), 4);
    const std::string channel = cell(4, 4);

    boxes.then(IMessageBoxReply::yes);
    choose(CommandIds::eraseItem);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Arvelo Sequencer"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("Are you sure you want to erase and undefine this track?\n"
                                                "             Erasure is permanent!"));
    EXPECT_EQ(track(4).eventCount(), 0u);
    EXPECT_EQ(cell(4, 2), "  ");
    EXPECT_EQ(cell(4, 3), "");
    EXPECT_EQ(cell(4, 4), channel);
    // The row shows what the erased track now has.
    EXPECT_EQ(cell(4, 5), "-");
    EXPECT_EQ(cell(4, 8), "        ");
    EXPECT_EQ(cell(4, 12), "100");
    EXPECT_EQ(track(4).isMuted(), 0);
    // The engine does not record into a track the grid no longer shows armed.
    EXPECT_EQ(drive(window).armedRow(), -1);
    EXPECT_EQ(drive(window).engineFront()->engine().status().recordTrack, nullptr);
    EXPECT_EQ(drive(window).selectedRow(), 4);
    EXPECT_EQ(drive(window).modified(), 1);
}

TEST_F(TracksTest, EraseDataOnlyKeepsTheTracksSettingsAndItsRow)
{
    addNotes(6, 2);
    doubleClickCell(6, 8);
    // The program and bank are events of the track; the row shows them as the dialog sets them.
    arrangeTrack(6, [](IMidiTrack& track) {
        track.setName("Bass");
        track.setVolume(55);
        track.setLoopCount(3);
        track.setPort(1);
        track.setProgram(33);
        track.setBank(1);
    });
    ASSERT_EQ(cell(6, 3), "Bass");
    ASSERT_EQ(cell(6, 5), std::to_string(33 + drive(window).patchNumbering()));
    doubleClickCell(6, 2);
    std::vector<std::string> before;
    for (int column = 1; column <= 12; ++column)
        before.push_back(cell(6, column));

    boxes.then(IMessageBoxReply::yes);
    choose(CommandIds::eraseDataOnlyItem);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Are you sure you want to erase the data from this track?"));
    // Only the bank select and the program change are left, at the start, and they play.
    ASSERT_EQ(track(6).eventCount(), 2u);
    EXPECT_EQ(track(6).events().elementAtPosition(1), CEvent(0, CEvent::Channel, {0xB4, 0, 1}));
    EXPECT_EQ(track(6).events().elementAtPosition(2), CEvent(0, CEvent::Channel, {0xC4, 33}));
    EXPECT_EQ(track(6).program(), 33);
    EXPECT_EQ(track(6).bank(), 1);
    EXPECT_EQ(drive(window).playListOf(6).numberOfElements(), 2u);
    EXPECT_EQ(track(6).isMuted(), 1);
    EXPECT_EQ(track(6).volume(), 55);
    EXPECT_EQ(track(6).loopCount(), 3);
    EXPECT_EQ(track(6).port(), 1);
    EXPECT_EQ(drive(window).recordsInto(track(6)), 1);
    EXPECT_EQ(drive(window).armedRow(), 6);
    EXPECT_EQ(drive(window).engineFront()->engine().status().recordTrack, &track(6));
    for (int column = 1; column <= 12; ++column)
        EXPECT_EQ(cell(6, column), before[static_cast<std::size_t>(column - 1)]) << "column " << column;
    EXPECT_EQ(drive(window).modified(), 1);
}

TEST_F(TracksTest, EraseAndEraseDataOnlyAnsweredNoChangeNothing)
{
    addNotes(3, 1);
    clickCell(3, 3);
    for (unsigned long id : {CommandIds::eraseItem, CommandIds::eraseDataOnlyItem}) {
        boxes.then(IMessageBoxReply::no);
        choose(id);
    }
    EXPECT_EQ(boxes.count(), 2u);
    EXPECT_EQ(track(3).eventCount(), 2u);
    EXPECT_EQ(drive(window).modified(), 0);
}

TEST_F(TracksTest, EraseDataOnlyInAType0SequenceEmptiesTheSingleTrack)
{
    drive(window).setFileType(0);
    addNotes(1, 2);
    addNotes(2, 2);
    clickCell(2, 3);
    boxes.then(IMessageBoxReply::yes);
    choose(CommandIds::eraseDataOnlyItem);
    EXPECT_EQ(track(1).eventCount(), 0u);
    EXPECT_EQ(track(2).eventCount(), 4u);
}

TEST_F(TracksTest, AppendRepeatsTheTrackAndMarksTheSequenceModifiedOnlyWhenItChanged)
{
    clickCell(3, 3);
    // An empty track appended to itself stays empty and unchanged.
    boxes.then(IMessageBoxReply::yes);
    choose(CommandIds::appendItem);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Do you want to append this track to itself?"));
    EXPECT_EQ(drive(window).modified(), 0);

    addNotes(3, 1);
    boxes.then(IMessageBoxReply::no);
    choose(CommandIds::appendItem);
    EXPECT_EQ(track(3).eventCount(), 2u);
    EXPECT_EQ(drive(window).modified(), 0);

    boxes.then(IMessageBoxReply::yes);
    choose(CommandIds::appendItem);
    EXPECT_EQ(track(3).eventCount(), 4u);
    EXPECT_EQ(drive(window).playListOf(3).numberOfElements(), 4u);
    EXPECT_EQ(drive(window).modified(), 1);
}

TEST_F(TracksTest, AValidSequenceHasAnEventInSomeTrack)
{
    EXPECT_FALSE(drive(window).checkForValidSequence());
    addNotes(20, 1);
    EXPECT_TRUE(drive(window).checkForValidSequence());
}

TEST_F(TracksTest, ThePopUpMenuTakesTheSamePath)
{
    QAction* add = nullptr;
    for (QAction* submenu : drive(window).gridPopUp()->actions()) {
        if (submenu->menu() == nullptr)
            continue;
        for (QAction* item : submenu->menu()->actions()) {
            if (item->data().toULongLong() == CommandIds::addTrackItem)
                add = item;
        }
    }
    ASSERT_NE(add, nullptr);
    ASSERT_TRUE(add->isEnabled());
    add->trigger();
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 34u);
}

TEST_F(TracksTest, TrackCommandsWorkOnTheTracksOfAnOpenedFile)
{
    const QString three = QDir::current().filePath(QStringLiteral("three.mid"));
    const QString zero = QDir::current().filePath(QStringLiteral("zero.mid"));
    seqfile::write(three, seqfile::threeTracks());
    seqfile::write(zero, seqfile::typeZero());

    drive(window).openSequencerFile(three.toStdString());
    ASSERT_EQ(drive(window).tracks().numberOfElements(), 3u);
    ASSERT_EQ(rows(), 3);
    const IMidiTrack* drums = &track(3);
    choose(CommandIds::addTrackItem);
    EXPECT_EQ(rows(), 4);
    EXPECT_EQ(track(4).number(), 4);
    EXPECT_EQ(cell(4, 1), "3");

    clickCell(2, 3);
    boxes.then(IMessageBoxReply::yes);
    choose(CommandIds::deleteTrackItem);
    ASSERT_EQ(drive(window).tracks().numberOfElements(), 3u);
    EXPECT_EQ(&track(2), drums);
    EXPECT_EQ(cell(2, 1), "1");
    EXPECT_EQ(cell(2, 4), " 10"); // the channel, as the track writes it

    // The dialog opened on a track of this file lets go of it when another file replaces them.
    doubleClickCell(2, 3);
    ASSERT_EQ(drive(window).trackEdit()->track(), drums);
    boxes.then(IMessageBoxReply::no); // the changes are not saved
    drive(window).openSequencerFile(zero.toStdString());
    ASSERT_EQ(drive(window).fileType(), 0);
    EXPECT_FALSE(drive(window).trackEdit()->isVisible());
    EXPECT_EQ(drive(window).trackEdit()->track(), nullptr);

    // The single track of a type 0 file: no track is added, its data can be erased.
    boxes.clear();
    choose(CommandIds::addTrackItem);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Cannot add track to Type 0 MIDI file"));
    clickCell(2, 3);
    ASSERT_GT(track(1).eventCount(), 0u);
    boxes.then(IMessageBoxReply::yes);
    choose(CommandIds::eraseDataOnlyItem);
    EXPECT_EQ(track(1).eventCount(), 0u);
    EXPECT_FALSE(drive(window).checkForValidSequence());
}

// A track command while the song stands where a playback stopped it (Auto Rewind off): Play goes
// on from there, each note at its own time, with the tracks as the command left them: a track
// added and then given notes plays from the song's place, not its earlier notes all at once; a
// deleted track or one whose data was erased is heard no more.
TEST_F(TracksTest, PlayAfterATrackCommandInTheStoppedSongGoesOnFromThere)
{
    struct Case {
        const char* name;
        std::function<void()> command;
        // The channel that must not be heard after the command (-1: every channel plays on).
        int silenced;
    };
    const Case cases[] = {
        {"Track > Add, then notes put into the new track",
         [this] {
             choose(CommandIds::addTrackItem);
             ASSERT_EQ(drive(window).tracks().numberOfElements(), 34u);
             arrangeTrack(34, [](IMidiTrack& track) { addEighths(track, 2, 120); });
         },
         -1},
        {"Track > Delete of a playing track",
         [this] {
             clickCell(3, 3);
             boxes.then(IMessageBoxReply::yes);
             choose(CommandIds::deleteTrackItem);
             ASSERT_EQ(drive(window).tracks().numberOfElements(), 32u);
         },
         1},
        {"Edit > Erase Data Only of a playing track",
         [this] {
             clickCell(3, 3);
             boxes.then(IMessageBoxReply::yes);
             choose(CommandIds::eraseDataOnlyItem);
             ASSERT_EQ(track(3).eventCount(), 0u);
         },
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (drive(window).modified() != 0)
            boxes.then(IMessageBoxReply::no); // the last case's song is not saved
        choose(CommandIds::newItem);
        if (drive(window).menuItem(CommandIds::autoRewindItem)->isChecked())
            choose(CommandIds::autoRewindItem);
        // No count-in: there is less to wait for.
        drive(window).engineFront()->setCountoff(0);
        arrangeTrack(2, [](IMidiTrack& track) { addEighths(track, 0, 0); });
        arrangeTrack(3, [](IMidiTrack& track) { addEighths(track, 1, 60); });

        // Played a while, then stopped in the song.
        std::size_t from = service->emitted().size();
        drive(window).button(CommandIds::playButton)->click();
        ASSERT_TRUE(settle([&] { return noteOnsFrom(*service, from)[0].size() >= 12; }));
        drive(window).button(CommandIds::stopButton)->click();
        QTest::qWait(100); // what the service still holds goes out
        const int lastKey = noteOnsFrom(*service, from)[0].back().second;
        ASSERT_NE(drive(window).positionDisplay()->text(), QStringLiteral("001:01:000"));

        c.command();
        from = service->emitted().size();
        drive(window).button(CommandIds::playButton)->click();
        ASSERT_TRUE(settle([&] { return noteOnsFrom(*service, from)[0].size() >= 8; }));
        drive(window).button(CommandIds::stopButton)->click();
        QTest::qWait(100);
        const auto heard = noteOnsFrom(*service, from);

        // The song goes on after the last note it played, one note after the other.
        ASSERT_FALSE(heard.at(0).empty());
        EXPECT_EQ(heard.at(0).front().second, 24 + (lastKey - 24 + 1) % 96);
        for (const auto& [channel, notes] : heard) {
            if (channel == c.silenced) {
                ADD_FAILURE() << notes.size() << " notes of channel " << channel + 1 << " went out";
                continue;
            }
            for (std::size_t i = 1; i < notes.size(); ++i) {
                EXPECT_GT(notes[i].first, notes[i - 1].first)
                    << "channel " << channel + 1 << ": note-on " << i + 1 << " went out with the one before";
                EXPECT_EQ(notes[i].second, 24 + (notes[i - 1].second - 24 + 1) % 96)
                    << "channel " << channel + 1 << ": note-on " << i + 1;
            }
            // None of the earlier notes: a track goes on where the song stands.
            ASSERT_FALSE(notes.empty());
            EXPECT_LE(std::abs(notes.front().second - heard.at(0).front().second), 1)
                << "channel " << channel + 1 << " began at key " << notes.front().second;
        }
        if (c.silenced == -1) {
            EXPECT_EQ(heard.count(2), 1u) << "the new track was not heard";
        }
    }
}

} // namespace
