// Track copy, rechannel, merge and the data filter dialog on their own: a real cell grid and song
// document, a fake main window (its transport), the message boxes answered by a script and each
// modal dialog answered by the test in place of its event loop.
#include "EditingSong.h"

#include "editing/IDataFilter.h"
#include "editing/IMergeTracks.h"
#include "editing/IRechannel.h"
#include "editing/ITrackCopy.h"
#include "editing/TrackToolCommands.h"
#include "model/FilterSettings.h"
#include "model/IMidiTrack.h"
#include "model/TrackEvents.h"
#include "platform/ui/ICellGrid.h"
#include "platform/ui/IMessageBox.h"
#include "services/ITransportState.h"
#include "support/EventBuilders.h"
#include "support/ServiceFakes.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Reply = IMessageBoxReply;

// Answers the commands' transport query from a plain public flag. The test that sets running to
// true expects every track command to return false without opening a dialog or a message box.
class FakeMainWindow : public ITransportState
{
  public:
    bool isTransportRunning() const override { return running; }

    bool running = false;
};

// A conductor and four tracks (numbers 1..4 in grid rows 2..5). Track 1 plays two notes on
// channel 10, track 2 one note on channel 2; tracks 3 and 4 are empty.
class TrackToolsTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        grid = std::make_unique<ICellGrid>(15018, nullptr, nullptr, 5, 12, IPair{5, 0}, IPair{0, 0});
        std::vector<std::unique_ptr<IMidiTrack>> tracks;
        // Five tracks are built. Index 0, left on channel -1, is the conductor. Indexes 1 to 4
        // become the tracks shown as 1 to 4, each on channel 0 until set below.
        for (int number = 1; number <= 5; ++number) {
            tracks.push_back(std::make_unique<IMidiTrack>(number, 480));
            tracks.back()->setChannel(number == 1 ? -1 : 0);
        }
        // Times given to channelEvent and CEvent are deltas from the previous event. So 0, 0, 480,
        // 0, 480 put the notes on at ticks 0 and 480 and off at 480 and 960, the absolute times
        // the copy and merge tests expect. 0xC9 is a program change and 0x99/0x89 are note on/off,
        // all on channel index 9, shown as 10.
        IMidiTrack& drums = *tracks[1];
        drums.setChannel(9);
        drums.addEvent(CEvent(0, 0, {0xC9, 5}));
        drums.addEvent(channelEvent(0, 0x99, 36, 100));
        drums.addEvent(channelEvent(480, 0x89, 36, 0));
        drums.addEvent(channelEvent(0, 0x99, 38, 100));
        drums.addEvent(channelEvent(480, 0x89, 38, 0));
        // Loop count, port, name and transposition get distinct values so the copy tests can tell
        // which settings travel with the events.
        drums.setLoopCount(4);
        drums.setPort(1);
        drums.setName("Drums");
        drums.setTransposition(3);
        // Channel index 1, shown as 2. The note starts 480 ticks in and ends 480 later, at tick
        // 960.
        tracks[2]->setChannel(1);
        tracks[2]->addEvent(channelEvent(480, 0x91, 60, 90));
        tracks[2]->addEvent(channelEvent(480, 0x81, 60, 0));
        // Track 3 is muted, named and given volume 60 but has no events. Copying onto it needs no
        // question, and it shows which of its own settings survive a copy.
        tracks[3]->setMute(1);
        tracks[3]->setName("Old");
        tracks[3]->setVolume(60);
        arrangeSong(song, std::move(tracks));
        // The song and every context built below get the fake window as their transport, which is
        // why window.running can stop the commands.
        song.setTransport(&window);
        // Each change the song announces is recorded as a line in notices, for instance "changed
        // 4" after a copy onto track 3.
        song.changes().subscribe(notices);
        // Row 2 (track 1) and row 4 (track 3) as the grid shows them.
        const std::vector<std::string> row2{"1", "  ",       "Drums", " 10", "6", "2",
                                            "3", "        ", "4",     "2",   "",  "100"};
        const std::vector<std::string> row4{"3", "  ",       "Old", "  1", "-", "-",
                                            "0", "     X  ", "0",   "-",   "",  "60"};
        // Columns count from 1 while the vectors count from 0, hence column - 1. The grid text is
        // set apart from the tracks, so a test can see that a command leaves the rows to the
        // song's notice.
        for (int column = 1; column <= 12; ++column) {
            grid->setCellText(2, column, row2[static_cast<std::size_t>(column - 1)]);
            grid->setCellText(4, column, row4[static_cast<std::size_t>(column - 1)]);
        }
    }
    void TearDown() override
    {
        // notices is declared after song and so is destroyed before it. Unsubscribing here ends
        // the subscription while both objects still exist.
        song.changes().unsubscribe(notices);
        grid.reset();
    }

    // The track shown as number n.
    const IMidiTrack& track(int n) const { return songTrack(song, static_cast<std::size_t>(n) + 1); }
    std::string cell(int row, int column) const { return grid->cellText(row, column); }

    // Builds the context every command takes. Row -1 stands for no selection, as the refusal tests
    // use it. runDialog takes the place of the modal event loop: it counts the call in dialogs and
    // returns whatever the test's answer returns as the dialog's result.
    TrackToolContext context(int row, const std::function<int(QDialog&)>& answer)
    {
        TrackToolContext c;
        c.song = &song;
        c.transport = &window;
        c.selectedRow = row;
        c.screenWidth = 1024;
        // answer is captured by value because the returned context outlives the argument, which is
        // usually a temporary lambda converted to std::function.
        c.runDialog = [this, answer](QDialog& dialog) {
            ++dialogs;
            return answer(dialog);
        };
        return c;
    }
    // The song's type as its file gave it (the commands read it from the song).
    void setFileType(unsigned short type)
    {
        song.edit([type](SongWriter& writer) {
            writer.setFileType(type);
            return true;
        });
        // Clears the flag, so tests that expect isModified() == 0 measure only the command and not
        // this setup edit.
        song.setModified(0);
    }

    std::unique_ptr<ICellGrid> grid;
    FakeMainWindow window;
    SongDocument song;
    // Another window that shows the song.
    fakes::NoticeLog notices;
    // Incremented by each context's runDialog. A count of 0 shows that a command refused before
    // building its dialog.
    int dialogs = 0;
};

} // namespace

// ---- Track copy ----------------------------------------------------------------------------------

TEST_F(TrackToolsTest, CopyRefusesWithoutARowAndInAType0Sequence)
{
    // Two refusals: row -1 (nothing selected) in a type 1 song, and a selected row in a type 0
    // song. Each must show exactly one box and return false.
    for (const auto& [row, type, text] : {std::tuple{-1, 1, "You must select a track to copy"},
                                          std::tuple{2, 0, "Cannot copy track in Type 0 MIDI file"}}) {
        // A new script per case, so a count() of 1 refers to that case's box alone.
        IMessageBoxScript boxes;
        setFileType(static_cast<unsigned short>(type));
        TrackToolContext c = context(row, [](QDialog&) { return 1; });
        EXPECT_FALSE(copySelectedTrack(c));
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().title, QStringLiteral("Arvelo Sequencer"));
        EXPECT_EQ(boxes.last().text, QString::fromLatin1(text));
    }
    // Neither case ran a dialog, so both checks come before the command builds it.
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(song.isModified(), 0);
}

// Merge needs no selected row (the fill test passes -1), so the box here comes from the file type
// alone.
TEST_F(TrackToolsTest, MergeInAType0SequenceIsRefused)
{
    IMessageBoxScript boxes;
    setFileType(0);
    TrackToolContext c = context(2, [](QDialog&) { return 1; });
    EXPECT_FALSE(mergeSelectedTracks(c));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Cannot merge tracks in Type 0 MIDI file"));
    EXPECT_EQ(dialogs, 0);
}

TEST_F(TrackToolsTest, CopyToAnEmptyTrackCopiesEventsAndTheSettingsOfTheCopiedCells)
{
    IMessageBoxScript boxes;
    // The source's file ended it after its last event.
    editTrack(song, track(1), [](IMidiTrack& t) { t.setEndTime(1500); });
    // Cleared after the source edit, so the flag and the notice log below reflect the copy alone.
    song.setModified(0);
    notices.lines.clear();
    // The answer plays the user. The spin allows tracks 1 to 4, the user picks 3 and presses OK,
    // and result() is what the event loop would have returned.
    const bool copied = copySelectedTrack(context(2, [](QDialog& dialog) {
        auto& copy = static_cast<ITrackCopy&>(dialog);
        EXPECT_EQ(copy.windowTitle(), QStringLiteral("Track Copy"));
        EXPECT_EQ(copy.trackSpin()->minimum(), 1);
        EXPECT_EQ(copy.trackSpin()->maximum(), 4);
        copy.trackSpin()->setValue(3);
        copy.okButton()->click();
        return copy.result();
    }));
    EXPECT_TRUE(copied);
    EXPECT_EQ(boxes.count(), 0u); // an empty destination is overwritten without a question
    EXPECT_EQ(track(3).events().elements(), track(1).events().elements());
    EXPECT_NE(&track(3), &track(1));
    // Channel index 9 follows the source. SetUp calls setMute on track 3 only, and after the copy
    // isMuted is still 1.
    EXPECT_EQ(track(3).channel(), 9);
    EXPECT_EQ(track(3).loopCount(), 4);
    EXPECT_EQ(track(3).port(), 1);
    EXPECT_EQ(track(3).isMuted(), 1);
    // The source's end time of 1500 comes across, not the 960 of its last event.
    EXPECT_EQ(track(3).endTime(), 1500u);
    // The copy plays: the document rebuilt what the engine plays of it and told the windows.
    EXPECT_EQ(playTimes(track(3)), (std::vector<std::uint32_t>{0, 0, 480, 480, 960}));
    EXPECT_EQ(notices.lines, (std::vector<std::string>{"changed 4"}));
    // Name and transposition come with channel, program, loop and port; volume stays. The rows
    // follow the song's notice of the copy, not the command.
    EXPECT_EQ(track(3).name(), "Drums");
    EXPECT_EQ(track(3).transposition(), 3);
    EXPECT_EQ(track(3).program(), 5);
    EXPECT_EQ(track(3).volume(), 60);
    // The model name is now "Drums", yet the cell written in SetUp still reads "Old".
    EXPECT_EQ(cell(4, 3), "Old");
    EXPECT_EQ(song.isModified(), 1);
    // Later edits of one track do not reach the other: the copy is deep.
    editTrack(song, track(1), [](IMidiTrack& t) { t.events().removeAll(); });
    // Five events: the source's program change and its four note messages, untouched by emptying
    // track 1.
    EXPECT_EQ(track(3).eventCount(), 5u);
}

TEST_F(TrackToolsTest, CopyOverEventsAsksAndCancelChangesNothing)
{
    // Returns an answer that picks track 2, which holds a note. It presses OK when result is 1 and
    // Cancel otherwise.
    auto chooseTrack2 = [](int result) {
        return [result](QDialog& dialog) {
            auto& copy = static_cast<ITrackCopy&>(dialog);
            copy.trackSpin()->setValue(2);
            result == 1 ? copy.okButton()->click() : copy.cancelButton()->click();
            return copy.result();
        };
    };
    const auto before = track(2).events().elements();
    {
        // The script answers the overwrite question with no, so after the dialog's OK the command
        // returns false without copying.
        IMessageBoxScript boxes{Reply::no};
        EXPECT_FALSE(copySelectedTrack(context(2, chooseTrack2(1))));
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().kind, IMessageBoxKind::question);
        EXPECT_EQ(boxes.last().text,
                  QStringLiteral("     This track has events!!\nAre you sure you want to copy over them?"));
    }
    {
        // No reply is scripted. Cancelling the dialog ends the command before the question, so no
        // box appears.
        IMessageBoxScript boxes;
        EXPECT_FALSE(copySelectedTrack(context(2, chooseTrack2(0))));
        EXPECT_EQ(boxes.count(), 0u);
    }
    EXPECT_EQ(track(2).events().elements(), before);
    EXPECT_EQ(song.isModified(), 0);
    {
        // A yes lets the copy overwrite track 2's events and settings with track 1's.
        IMessageBoxScript boxes{Reply::yes};
        EXPECT_TRUE(copySelectedTrack(context(2, chooseTrack2(1))));
    }
    EXPECT_EQ(track(2).events().elements(), track(1).events().elements());
    EXPECT_EQ(track(2).name(), "Drums");
    EXPECT_EQ(song.isModified(), 1);
}

// ---- Rechannel -----------------------------------------------------------------------------------

TEST_F(TrackToolsTest, RechannelMovesEveryChannelMessageAndMarksTheSequence)
{
    IMessageBoxScript boxes;
    EXPECT_TRUE(rechannelSelectedTrack(context(2, [](QDialog& dialog) {
        auto& rechannel = static_cast<IRechannel&>(dialog);
        // The current channel is shown 1-based, so index 9 reads 10. The spin starts at 1 whatever
        // the channel.
        EXPECT_EQ(rechannel.prompt()->text(), QStringLiteral("Current channel is: 10 Change to:"));
        EXPECT_EQ(rechannel.channelSpin()->value(), 1);
        // 3 on screen is channel index 2, which the loop below finds in the low nibble of every
        // status byte.
        rechannel.channelSpin()->setValue(3);
        rechannel.okButton()->click();
        return rechannel.result();
    })));
    EXPECT_EQ(boxes.count(), 0u);
    for (const CEvent& event : track(1).events())
        EXPECT_EQ(event.firstByte() & 0x0F, 2);
    EXPECT_EQ(track(1).channel(), 2);
    // The play list holds the rechanneled program change too: 0xC9 becomes 0xC2. So what the
    // engine plays is rebuilt, not only the stored events.
    EXPECT_EQ(playListOf(track(1)).elementAtPosition(1).status, 0xC2);
    EXPECT_EQ(notices.lines, (std::vector<std::string>{"changed 2"}));
    EXPECT_EQ(cell(2, 4), " 10") << "the row follows the song's notice, not the command";
    EXPECT_EQ(song.isModified(), 1);
}

TEST_F(TrackToolsTest, RechannelRefusesWithoutARowAndCancelChangesNothing)
{
    {
        IMessageBoxScript boxes;
        // With row -1 the command refuses with a box before any dialog.
        EXPECT_FALSE(rechannelSelectedTrack(context(-1, [](QDialog&) { return 1; })));
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().text, QStringLiteral("You must select a track to re-channel"));
        EXPECT_EQ(dialogs, 0);
    }
    const auto before = track(1).events().elements();
    // The spin is changed and then the dialog is cancelled. Events, channel 9 and the modified
    // flag stay as they were.
    EXPECT_FALSE(rechannelSelectedTrack(context(2, [](QDialog& dialog) {
        auto& rechannel = static_cast<IRechannel&>(dialog);
        rechannel.channelSpin()->setValue(3);
        rechannel.cancelButton()->click();
        return rechannel.result();
    })));
    EXPECT_EQ(track(1).events().elements(), before);
    EXPECT_EQ(track(1).channel(), 9);
    EXPECT_EQ(song.isModified(), 0);
}

TEST_F(TrackToolsTest, RechannelOfAType0SequenceWarnsAndTakesTrack1WhateverTheRow)
{
    // Picks 5 on screen, channel index 4.
    auto ok5 = [](QDialog& dialog) {
        auto& rechannel = static_cast<IRechannel&>(dialog);
        rechannel.channelSpin()->setValue(5);
        rechannel.okButton()->click();
        return rechannel.result();
    };
    // Selects row 4 (track 3) and is built before the file type changes. The command reads the
    // type from the song only when it runs.
    TrackToolContext c = context(4, ok5);
    setFileType(0);
    // In a type 0 sequence the only track sits at list position 1.
    editTrack(song, songTrack(song, 1), [](IMidiTrack& t) { t.addEvent(channelEvent(0, 0x90, 60, 90)); });
    {
        // Answering no to the type 0 warning stops everything, the dialog included.
        IMessageBoxScript boxes{Reply::no};
        EXPECT_FALSE(rechannelSelectedTrack(c));
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().title, QStringLiteral("Rechannel"));
        EXPECT_EQ(boxes.last().text,
                  QStringLiteral("File is Type 0 - Rechannel will modify ALL events \n     "
                                 "Are you sure you want to continue?"));
        EXPECT_EQ(dialogs, 0);
    }
    IMessageBoxScript boxes{Reply::yes};
    // With yes, the dialog runs and the note on at list position 1 goes from 0x90 to 0x94, channel
    // index 4. Track 3 keeps channel 0 although its row was selected.
    EXPECT_TRUE(rechannelSelectedTrack(c));
    EXPECT_EQ(songTrack(song, 1).events().elements().front().firstByte(), 0x94);
    EXPECT_EQ(track(3).channel(), 0);
}

// ---- Merge ---------------------------------------------------------------------------------------

TEST_F(TrackToolsTest, MergeRefusesInOrderAndStaysOpen)
{
    // Gives track 4 an event so target 4 trips the non-empty check, while track 3 stays empty.
    editTrack(song, track(4), [](IMidiTrack& t) { t.addEvent(channelEvent(0, 0x90, 60, 90)); });
    struct Case {
        int first, second, target;
        const char* text;
    };
    // Three kinds of refusal: equal source tracks, a target equal to a source, and a target that
    // already holds events.
    const Case cases[] = {{1, 1, 2, "Merge tracks must be different"},
                          {1, 2, 2, "Merged track cannot be same number as other tracks"},
                          {2, 1, 1, "Merged track cannot be same number as other tracks"},
                          {1, 2, 4, "Merged track is not empty"}};
    // Built directly instead of through a command, so the test clicks OK itself and reads the
    // dialog's result.
    IMergeTracks dialog(15700, nullptr, nullptr, &song, 1024);
    // initializePart fills the spins: sources 1 and 1, target 2, at most 4.
    dialog.initializePart();
    EXPECT_EQ(dialog.firstTrack()->value(), 1);
    EXPECT_EQ(dialog.secondTrack()->value(), 1);
    EXPECT_EQ(dialog.targetTrack()->value(), 2);
    EXPECT_EQ(dialog.targetTrack()->maximum(), 4);
    for (const Case& c : cases) {
        IMessageBoxScript boxes;
        dialog.firstTrack()->setValue(c.first);
        dialog.secondTrack()->setValue(c.second);
        dialog.targetTrack()->setValue(c.target);
        // A click that closed the dialog would replace this -1, so -1 afterwards means the refusal
        // kept it open for another try.
        dialog.setResult(-1);
        dialog.okButton()->click();
        EXPECT_EQ(dialog.result(), -1) << c.text; // still open
        ASSERT_EQ(boxes.count(), 1u) << c.text;
        EXPECT_EQ(boxes.last().text, QString::fromLatin1(c.text));
        // Unlike the command refusals, these boxes carry no title.
        EXPECT_TRUE(boxes.last().title.isEmpty());
    }
    // After all four refusals, track 3 is still empty and track 4 holds only its one event.
    EXPECT_EQ(track(3).eventCount(), 0u);
    EXPECT_EQ(track(4).eventCount(), 1u);
}

TEST_F(TrackToolsTest, MergeFillsTheTargetInTimeOrderAndMarksTheSequence)
{
    IMessageBoxScript boxes;
    const auto first = track(1).events().elements();
    const auto second = track(2).events().elements();
    // End times 1000 and 1920 both lie past each source's last event at 960. The merged end can
    // then be seen to come from the later end time, not from the events.
    editTrack(song, track(1), [](IMidiTrack& t) { t.setEndTime(1000); });
    editTrack(song, track(2), [](IMidiTrack& t) { t.setEndTime(1920); });
    song.setModified(0);
    notices.lines.clear();
    // Merge takes its tracks from the dialog, so no row is selected.
    EXPECT_TRUE(mergeSelectedTracks(context(-1, [](QDialog& dialog) {
        auto& merge = static_cast<IMergeTracks&>(dialog);
        merge.firstTrack()->setValue(1);
        merge.secondTrack()->setValue(2);
        merge.targetTrack()->setValue(3);
        merge.okButton()->click();
        return merge.result();
    })));
    EXPECT_EQ(boxes.count(), 0u);
    // Absolute ticks: track 1 at 0, 0, 480, 480, 960; track 2 at 480 and 960. At equal ticks
    // the first track's events come first, each track's in its own order.
    std::vector<std::pair<std::uint32_t, int>> got;
    // utime() is a delta, so the running sum gives each event's absolute tick.
    std::uint32_t tick = 0;
    for (const CEvent& event : track(3).events()) {
        tick += event.utime();
        got.emplace_back(tick, event.firstByte());
    }
    const std::vector<std::pair<std::uint32_t, int>> expected{
        {0, 0xC9}, {0, 0x99}, {480, 0x89}, {480, 0x99}, {480, 0x91}, {960, 0x89}, {960, 0x81}};
    // For example, at tick 480 track 1's note off 0x89 and note on 0x99 precede track 2's 0x91.
    EXPECT_EQ(got, expected);
    // The sources keep their events; merge only writes the target.
    EXPECT_EQ(track(1).events().elements(), first);
    EXPECT_EQ(track(2).events().elements(), second);
    EXPECT_EQ(track(3).endTime(), 1920u); // where the later source ends
    // The play list shows the same absolute ticks, so the merged track was rebuilt for playback.
    EXPECT_EQ(playTimes(track(3)), (std::vector<std::uint32_t>{0, 0, 480, 480, 480, 960, 960}));
    EXPECT_EQ(notices.lines, (std::vector<std::string>{"changed 4"}));
    EXPECT_EQ(song.isModified(), 1);

    // Cancel changes nothing.
    song.setModified(0);
    // Cancelling the dialog makes the command return false and leaves the song unmodified.
    EXPECT_FALSE(mergeSelectedTracks(context(-1, [](QDialog& dialog) {
        static_cast<IMergeTracks&>(dialog).cancelButton()->click();
        return dialog.result();
    })));
    EXPECT_EQ(song.isModified(), 0);
}

TEST_F(TrackToolsTest, CommandsDoNothingWhileTheTransportRuns)
{
    // With the transport running, each command returns false before showing anything.
    window.running = true;
    IMessageBoxScript boxes;
    // Accepting would let any opened dialog succeed, yet dialogs stays 0: the transport check
    // comes first.
    auto ok = [](QDialog& dialog) {
        dialog.accept();
        return dialog.result();
    };
    EXPECT_FALSE(copySelectedTrack(context(2, ok)));
    EXPECT_FALSE(rechannelSelectedTrack(context(2, ok)));
    EXPECT_FALSE(mergeSelectedTracks(context(2, ok)));
    EXPECT_EQ(dialogs, 0);
    EXPECT_EQ(boxes.count(), 0u);
}

// ---- Data filter dialog --------------------------------------------------------------------------

class DataFilterTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // The dialog reads and writes filters. setResult(-1) lets each test tell whether a click
        // closed it, since closing replaces the -1.
        dialog = std::make_unique<IDataFilter>(15350, nullptr, nullptr, filters, 1024);
        dialog->initializePart();
        dialog->setResult(-1);
    }
    void TearDown() override { dialog.reset(); }
    QSpinBox* field(IDataFilter::ChildOffset offset) const { return dialog->field(offset); }
    // Writes the editor text as a user would type it, so the spin box's own parsing of note names
    // sets the value, unlike setValue.
    static void type(QSpinBox* spin, const QString& text) { spin->findChild<QLineEdit*>()->setText(text); }

    EditFilters filters;
    std::unique_ptr<IDataFilter> dialog;
};

TEST_F(DataFilterTest, OpensOnThePrimaryFilterWithEveryKindAndFullRanges)
{
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Data Filter"));
    // Six kinds, numbered 0 to 5 as the disabling test below maps them to fields.
    for (int kind = 0; kind < 6; ++kind)
        EXPECT_TRUE(dialog->kindBox(kind)->isChecked()) << kind;
    // Notes are shown by name with C0 as note 0, so 127 = 10 × 12 + 7 reads G10.
    EXPECT_EQ(field(IDataFilter::noteLowOffset)->text(), QStringLiteral("C0"));
    EXPECT_EQ(field(IDataFilter::noteHighOffset)->text(), QStringLiteral("G10"));
    // Bend starts at the bottom of its 14-bit range, durations reach 65535 and channels are shown
    // 1 to 16.
    EXPECT_EQ(field(IDataFilter::bendLowOffset)->value(), -8192);
    EXPECT_EQ(field(IDataFilter::durationHighOffset)->value(), 65535);
    EXPECT_EQ(field(IDataFilter::channelLowOffset)->value(), 1);
    EXPECT_EQ(field(IDataFilter::channelHighOffset)->value(), 16);
    EXPECT_FALSE(dialog->useSecondaryBox()->isChecked());
    EXPECT_EQ(dialog->infoArea()->text(), QString::fromLatin1(IDataFilter::infoText));
    EXPECT_EQ(field(IDataFilter::noteLowOffset)->toolTip(), QStringLiteral("Note Range Low"));
}

TEST_F(DataFilterTest, OkStoresOnlySelectedKindsAndSwitchesTheSecondaryFilterOff)
{
    // Kind 0 (notes, velocities, durations) is unchecked, so the typed C5 and velocity 10 below
    // are not stored.
    dialog->kindBox(0)->setChecked(false);
    type(field(IDataFilter::noteLowOffset), QStringLiteral("C5"));
    field(IDataFilter::velocityLowOffset)->setValue(10);
    field(IDataFilter::controllerLowOffset)->setValue(7);
    field(IDataFilter::controllerHighOffset)->setValue(3); // stored as given
    // C#5 is 5 × 12 + 1 = 61, the keyNoteLow checked below.
    type(field(IDataFilter::keyLowOffset), QStringLiteral("C#5"));
    type(field(IDataFilter::keyHighOffset), QStringLiteral("B10")); // not in the list: 131, kept to 127
    // Channels 3 to 5 on screen are stored as 2 to 4.
    field(IDataFilter::channelLowOffset)->setValue(3);
    field(IDataFilter::channelHighOffset)->setValue(5);
    dialog->okButton()->click();

    EXPECT_EQ(dialog->result(), 1);
    EXPECT_EQ(filters.primary.noteEnabled, 0);
    EXPECT_EQ(filters.primary.noteLow, 0);
    EXPECT_EQ(filters.primary.velocityLow, 0);
    EXPECT_EQ(filters.primary.controllerLow, 7);
    EXPECT_EQ(filters.primary.controllerHigh, 3);
    EXPECT_EQ(filters.primary.keyNoteLow, 61);
    EXPECT_EQ(filters.primary.keyNoteHigh, 127);
    EXPECT_EQ(filters.primary.channelLow, 2);
    EXPECT_EQ(filters.primary.channelHigh, 4);
    // With the secondary box left unchecked, OK replaces the secondary filter with
    // selectingNothing().
    FilterSettings off = FilterSettings::selectingNothing();
    EXPECT_EQ(filters.secondary, off);
}

// Ok reads the fields of a selected kind only, so the fields of a kind left unselected take no
// input, from the box's click and from a filter loaded with the kind off.
TEST_F(DataFilterTest, AnUnselectedKindsFieldsAreDisabled)
{
    using D = IDataFilter;
    const struct {
        int kind;
        std::vector<D::ChildOffset> fields;
    } cases[] = {
        {0,
         {D::noteLowOffset, D::noteHighOffset, D::velocityLowOffset, D::velocityHighOffset,
          D::durationLowOffset, D::durationHighOffset}},
        {1,
         {D::controllerLowOffset, D::controllerHighOffset, D::controllerValueLowOffset,
          D::controllerValueHighOffset}},
        {2, {D::keyLowOffset, D::keyHighOffset, D::keyPressureLowOffset, D::keyPressureHighOffset}},
        {3, {D::programLowOffset, D::programHighOffset}},
        {4, {D::bendLowOffset, D::bendHighOffset}},
        {5, {D::channelPressureLowOffset, D::channelPressureHighOffset}},
    };
    // Counts the existing, enabled fields whose offsets run from noteLowOffset to
    // durationHighOffset. A toggle that touched a field outside its kind would change the total.
    const auto enabledFields = [&] {
        int count = 0;
        for (int offset = D::noteLowOffset; offset <= D::durationHighOffset; ++offset)
            count += field(static_cast<D::ChildOffset>(offset)) != nullptr &&
                             field(static_cast<D::ChildOffset>(offset))->isEnabled()
                         ? 1
                         : 0;
        return count;
    };
    const int all = enabledFields();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        // Unchecking a kind disables exactly its fields while the channel fields stay on.
        // Rechecking restores the full count.
        dialog->kindBox(c.kind)->setChecked(false);
        for (D::ChildOffset offset : c.fields)
            EXPECT_FALSE(field(offset)->isEnabled()) << offset;
        EXPECT_EQ(enabledFields(), all - static_cast<int>(c.fields.size()));
        EXPECT_TRUE(field(D::channelLowOffset)->isEnabled());
        dialog->kindBox(c.kind)->setChecked(true);
        EXPECT_EQ(enabledFields(), all);
    }

    // The second pass loads a secondary filter whose bend kind is off.
    filters.secondary.bendEnabled = 0;
    dialog->useSecondaryBox()->setChecked(true);
    dialog->okButton()->click();
    ASSERT_EQ(dialog->secondaryPass(), 1);
    EXPECT_FALSE(dialog->kindBox(4)->isChecked());
    EXPECT_FALSE(field(D::bendLowOffset)->isEnabled());
    EXPECT_TRUE(field(D::programLowOffset)->isEnabled());
}

TEST_F(DataFilterTest, TheSecondPassEditsTheSecondaryFilterInTheSameWindow)
{
    filters.secondary.programLow = 20;
    // Typed in the primary pass. The first OK stores it in primary and reloads the field from
    // secondary.
    field(IDataFilter::noteLowOffset)->setValue(60);
    dialog->useSecondaryBox()->setChecked(true);
    dialog->okButton()->click();

    EXPECT_EQ(dialog->result(), -1); // still open
    EXPECT_EQ(dialog->secondaryPass(), 1);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Secondary Filter"));
    EXPECT_FALSE(dialog->useSecondaryBox()->isChecked());
    EXPECT_FALSE(dialog->useSecondaryBox()->isEnabled());
    EXPECT_TRUE(dialog->useSecondaryBox()->isHidden());
    EXPECT_EQ(filters.primary.noteLow, 60);
    // The note low field now shows the secondary filter's own 0, not the 60 typed for primary.
    EXPECT_EQ(field(IDataFilter::noteLowOffset)->value(), 0);
    EXPECT_EQ(field(IDataFilter::programLowOffset)->value(), 20);

    field(IDataFilter::programHighOffset)->setValue(40);
    dialog->okButton()->click();
    // The second OK stores the secondary filter and closes the dialog.
    EXPECT_EQ(dialog->result(), 1);
    EXPECT_EQ(filters.secondary.programLow, 20);
    EXPECT_EQ(filters.secondary.programHigh, 40);
    EXPECT_EQ(filters.secondary.noteEnabled, 1);
    EXPECT_EQ(filters.primary.noteLow, 60);
    // The second pass leaves primary as the first OK stored it.
    EXPECT_EQ(filters.primary.programHigh, 127);
}

TEST_F(DataFilterTest, EachRangeFieldShowsAndStoresItsOwnSetting)
{
    using D = IDataFilter;
    using F = FilterSettings;
    // Offsets paired with pointers to members, so one loop can load, check and store every range.
    const std::pair<D::ChildOffset, std::int32_t F::*> fields[] = {
        {D::noteLowOffset, &F::noteLow},
        {D::noteHighOffset, &F::noteHigh},
        {D::velocityLowOffset, &F::velocityLow},
        {D::velocityHighOffset, &F::velocityHigh},
        {D::durationLowOffset, &F::durationLow},
        {D::durationHighOffset, &F::durationHigh},
        {D::controllerLowOffset, &F::controllerLow},
        {D::controllerHighOffset, &F::controllerHigh},
        {D::controllerValueLowOffset, &F::controllerValueLow},
        {D::controllerValueHighOffset, &F::controllerValueHigh},
        {D::keyLowOffset, &F::keyNoteLow},
        {D::keyHighOffset, &F::keyNoteHigh},
        {D::keyPressureLowOffset, &F::keyPressureLow},
        {D::keyPressureHighOffset, &F::keyPressureHigh},
        {D::programLowOffset, &F::programLow},
        {D::programHighOffset, &F::programHigh},
        {D::bendLowOffset, &F::bendLow},
        {D::bendHighOffset, &F::bendHigh},
        {D::channelPressureLowOffset, &F::channelPressureLow},
        {D::channelPressureHighOffset, &F::channelPressureHigh},
    };
    // A value of its own per field, so that a field showing or storing another's setting shows.
    std::int32_t value = 10;
    // Secondary settings get 10, 11, … 29 in table order.
    for (const auto& [offset, setting] : fields)
        filters.secondary.*setting = value++;
    dialog->useSecondaryBox()->setChecked(true);
    dialog->okButton()->click(); // on to the secondary filter
    ASSERT_EQ(dialog->secondaryPass(), 1);

    value = 10;
    for (const auto& [offset, setting] : fields) {
        // Each field shows its own number, then gets that number plus 50.
        EXPECT_EQ(field(offset)->value(), value) << offset;
        field(offset)->setValue(value + 50);
        ++value;
    }
    dialog->okButton()->click();
    ASSERT_EQ(dialog->result(), 1);
    value = 10;
    for (const auto& [offset, setting] : fields)
        EXPECT_EQ(filters.secondary.*setting, value++ + 50) << offset;
}

TEST_F(DataFilterTest, CancelKeepsWhatWasStored)
{
    filters.secondary.bendEnabled = 0;
    dialog->cancelButton()->click();
    EXPECT_EQ(dialog->result(), 0);
    // Cancel in the first pass stores nothing, so primary still equals a default FilterSettings.
    EXPECT_EQ(filters.primary, FilterSettings{});
    EXPECT_EQ(filters.secondary.bendEnabled, 0);

    // Cancel in the second pass keeps the new primary filter and the old secondary one.
    IDataFilter again(15350, nullptr, nullptr, filters, 640);
    again.initializePart();
    again.field(IDataFilter::programLowOffset)->setValue(9);
    again.useSecondaryBox()->setChecked(true);
    // The first OK stores programLow 9 in primary and moves to the secondary pass.
    again.okButton()->click();
    again.field(IDataFilter::programLowOffset)->setValue(50);
    // Cancelling here drops the 50 typed in the second pass but keeps the primary filter stored
    // before it.
    again.cancelButton()->click();
    EXPECT_EQ(again.result(), 0);
    EXPECT_EQ(filters.primary.programLow, 9);
    EXPECT_EQ(filters.secondary.programLow, 0);
    EXPECT_EQ(filters.secondary.bendEnabled, 0);
}

TEST_F(DataFilterTest, TheMenuCommandOpensTheDialog)
{
    // Only runDialog is set, since this test needs nothing else from the context.
    TrackToolContext c;
    int shown = 0;
    c.runDialog = [&shown](QDialog& opened) {
        ++shown;
        // The object name is the same id that DataFilterTest's SetUp passes to IDataFilter.
        EXPECT_EQ(opened.objectName(), QStringLiteral("15350"));
        // Rejecting closes the dialog with result 0, as Cancel would.
        opened.reject();
        return opened.result();
    };
    editDataFilter(c);
    EXPECT_EQ(shown, 1);
}
