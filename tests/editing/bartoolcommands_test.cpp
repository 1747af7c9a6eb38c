// The bar-range, quantize and scrap commands on their own: what each refuses before a dialog
// opens, and that each says the track changed only when its dialog closed with Ok. The dialogs
// are answered by the test in place of their event loop, the message boxes by a script. The song
// is a real song document.
#include "EditingSong.h"

#include "editing/BarToolCommands.h"
#include "editing/ICut.h"
#include "model/BarRange.h"
#include "model/IMidiTrack.h"
#include "platform/ui/IMessageBox.h"

#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace
{

using TrackCommand = bool (*)(const BarToolContext&, const IMidiTrack&);

// Fixture shared by the command tests: a song holding a conductor and one track, a scrap, and
// counters of the dialogs run and the data filter requests made through the context it builds.
class BarToolCommandsTest : public ::testing::Test
{
  protected:
    // The conductor and one empty track.
    void SetUp() override
    {
        // Position 1 is the conductor and position 2 the track under test, both at 480 ticks per
        // quarter; arrangeSong replaces the song whole, so the document starts out unmodified.
        std::vector<std::unique_ptr<IMidiTrack>> tracks;
        tracks.push_back(std::make_unique<IMidiTrack>(1, 480));
        tracks.push_back(std::make_unique<IMidiTrack>(2, 480));
        arrangeSong(song, std::move(tracks));
    }

    // Looked up again on each call, so the tests always see the track as the song currently holds
    // it.
    const IMidiTrack& track() const { return songTrack(song, 2); }

    // A note in each of the first two bars (4/4 at 480).
    void fillTwoBars()
    {
        // The event times are deltas, giving absolute ticks 0, 480, 1920 and 2400: a note-on and
        // note-off in bar 1 and again in bar 2. Clearing first lets the cut/delete loop refill the
        // same four events on each pass.
        editTrack(song, track(), [](IMidiTrack& t) {
            t.clear();
            t.addEvent(CEvent(0, 0, {0x90, 60, 100}));
            t.addEvent(CEvent(480, 0, {0x80, 60, 0}));
            t.addEvent(CEvent(1440, 0, {0x90, 62, 100}));
            t.addEvent(CEvent(480, 0, {0x80, 62, 0}));
        });
    }

    // Each call builds a fresh context on the fixture's song and scrap. runDialog counts the
    // dialog and then returns whatever answer returns, which the commands take as the dialog's
    // result: 0 for Cancel, 1 for Ok in these tests.
    BarToolContext context(const std::function<int(QDialog&)>& answer)
    {
        BarToolContext c;
        c.scrap = &scrap;
        c.song = &song;
        c.openDataFilter = [this] { ++filterShown; };
        c.screenWidth = 1024;
        c.runDialog = [this, answer](QDialog& dialog) {
            ++dialogs;
            return answer(dialog);
        };
        return c;
    }

    // Closes any dialog as Cancel, so a command that got as far as its dialog would change
    // nothing.
    static int cancel(QDialog&) { return 0; }

    SongDocument song;
    Scrap scrap;
    int dialogs = 0;
    int filterShown = 0;
};

} // namespace

TEST_F(BarToolCommandsTest, EachCommandRefusesWhatItCannotActOnBeforeItsDialogOpens)
{
    // The track and the scrap are empty.
    const struct {
        const char* name;
        std::function<void(const BarToolContext&, const IMidiTrack&)> run;
        const char* refusal;
    } cases[] = {
        {"cut", cutTrackBars, "Track is empty"},
        {"delete", deleteTrackBars, "Track is empty"},
        {"copy", copyTrackBars, "Track is empty"},
        {"paste", pasteIntoTrack, "Buffer is empty - Nothing to paste"},
        {"quantize", quantizeTrackEvents, "There are no events to quantize"},
        {"scrap", [](const BarToolContext& c, const IMidiTrack&) { viewScrap(c); }, "Scrap buffer is empty"},
    };
    // Each case gets its own message box script, so the count of one belongs to that command
    // alone.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IMessageBoxScript boxes;
        c.run(context(cancel), track());
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().title, QStringLiteral("Arvelo Sequencer"));
        EXPECT_EQ(boxes.last().text, QString::fromLatin1(c.refusal));
    }
    // Summed over all six commands: every refusal came before a dialog was run.
    EXPECT_EQ(dialogs, 0);
}

TEST_F(BarToolCommandsTest, TheTrackChangedOnlyWhenTheDialogClosedWithOk)
{
    const struct {
        const char* name;
        TrackCommand run;
    } cases[] = {
        {"cut", cutTrackBars},
        {"delete", deleteTrackBars},
        {"paste", pasteIntoTrack},
        {"quantize", quantizeTrackEvents},
    };
    // The track gets four events and the scrap one, so none of the four commands refuses before
    // its dialog.
    fillTwoBars();
    scrap.events.add(CEvent(0, 0, {0x90, 64, 100}));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IMessageBoxScript boxes;
        const std::size_t events = track().eventCount();
        // A cancelled dialog must report no change and leave the event count as it was.
        EXPECT_FALSE(c.run(context(cancel), track()));
        EXPECT_EQ(track().eventCount(), events);
        // The Ok run changes the track, so later cases start from whatever the earlier ones left.
        EXPECT_TRUE(c.run(context([](QDialog&) { return 1; }), track()));
    }
    // Four commands, each run once with Cancel and once with Ok, give 8 dialogs.
    EXPECT_EQ(dialogs, 8);
}

TEST_F(BarToolCommandsTest, CutKeepsTheBarsInTheScrapAndDeleteLetsThemGo)
{
    // Runs cut first and then delete, refilling the track and emptying the scrap each time so the
    // two passes start alike.
    for (const bool deleting : {false, true}) {
        SCOPED_TRACE(deleting ? "delete" : "cut");
        IMessageBoxScript boxes;
        fillTwoBars();
        scrap.clear();
        const bool changed =
            (deleting ? deleteTrackBars : cutTrackBars)(context([&](QDialog& dialog) {
                                                            // Both commands open an ICut dialog; deleteMode
                                                            // tells them apart, 0 for cut and 1 for delete.
                                                            auto& cut = static_cast<ICut&>(dialog);
                                                            EXPECT_EQ(cut.deleteMode(), deleting ? 1 : 0);
                                                            // Bars 1 through 1 hold one note-on and its
                                                            // note-off, so 2 of the 4 events are removed. Cut
                                                            // puts those 2 into the scrap and delete leaves it
                                                            // empty.
                                                            cut.thruSpin()->setValue(1);
                                                            cut.okButton()->click();
                                                            return cut.result();
                                                        }),
                                                        track());
        EXPECT_TRUE(changed);
        EXPECT_EQ(track().eventCount(), 2u);
        EXPECT_EQ(scrap.size(), deleting ? 0u : 2u);
    }
}

// Ticking the dialog's data filter option must make the cut request the filter once, through the
// context's openDataFilter.
TEST_F(BarToolCommandsTest, TheDialogsUseDataFilterOpensTheWindowsDataFilter)
{
    IMessageBoxScript boxes;
    fillTwoBars();
    cutTrackBars(context([](QDialog& dialog) {
                     auto& cut = static_cast<ICut&>(dialog);
                     cut.thruSpin()->setValue(1);
                     cut.useFilterButton()->setChecked(true);
                     cut.okButton()->click();
                     return cut.result();
                 }),
                 track());
    EXPECT_EQ(filterShown, 1);
}
