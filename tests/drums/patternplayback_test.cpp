// The pattern played through the real engine on the virtual MIDI service, the song in the real
// document: the pattern is lent to the engine and plays alone, the song's tracks and their mutes
// untouched, and Stop or the end of the data takes the lent pattern back with no note left
// sounding, nothing marked and no view told. The rhythm editor plays a pattern whole inside a real
// song.
#include "drums/PatternPlayback.h"

#include "drums/DrumFakes.h"
#include "drums/IDrumGridEditor.h"
#include "engine/engine_test_support.h"
#include "model/DrumPattern.h"
#include "model/ReadBack.h"
#include "platform/ui/ICellEditField.h"
#include "platform/ui/ICellGrid.h"
#include "platform/ui/IMessageBox.h"
#include "services/EngineFrontControl.h"
#include "services/IDrumWindows.h"
#include "services/SongDocument.h"
#include "support/ServiceFakes.h"

#include <QApplication>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace
{

using enginetest::note;

// A track on the channel (-1 for the conductor) with the events at their absolute ticks.
std::unique_ptr<IMidiTrack> trackOf(int number, int channel, const std::vector<enginetest::At>& events,
                                    int division = 480)
{
    auto track = std::make_unique<IMidiTrack>(number, division);
    track->setChannel(channel);
    std::uint32_t previous = 0;
    for (const enginetest::At& at : events) {
        track->addEvent(
            CEvent(static_cast<int>(at.tick - previous), at.kind, at.bytes.data(), at.bytes.size()));
        previous = at.tick;
    }
    return track;
}

void replaceSong(SongDocument& document, Sequence&& song)
{
    document.edit([&](SongWriter& writer) {
        writer.replaceSong(std::move(song));
        return true;
    });
}

// The engine wired as the main window wires it: the front plays the song's tracks, at rest at
// bar 1; the rhythm editor's pattern is lent to it.
void playTheSongOn(enginetest::Rig& rig, SongDocument& document, int division)
{
    rig.front = std::make_unique<IMidiTimerServices>(document.tracks(), *rig.connection, rig.owner,
                                                     rig.window, IMidiTimerEngine::Threads::manual);
    document.setPlayLists(nullptr);
    rig.front->setDivision(division);
    rig.front->reset();
    rig.front->followSong();
}

const std::filesystem::path kRealSongs = "/usr/share/games/openttd/baseset/openmsx";

// A real song of another program read as the application reads it, its header's division set to
// `division` unless that is 0.
::testing::AssertionResult readRealSong(const std::filesystem::path& path, int division, Sequence& song)
{
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in), {}};
    if (bytes.size() <= 14)
        return ::testing::AssertionFailure() << path << " is too short";
    if (division != 0) {
        bytes[12] = static_cast<std::uint8_t>(division >> 8);
        bytes[13] = static_cast<std::uint8_t>(division & 0xFF);
    }
    ReadBack read = readBack(bytes);
    if (!read.status.ok())
        return ::testing::AssertionFailure() << path << " cannot be read";
    song = std::move(read.sequence);
    return ::testing::AssertionSuccess();
}

// Types a kick (key 36, row 3) into the editor's grid on every beat of the two bars it shows, as
// the user does; the beats typed.
int typeKickOnEveryBeat(IDrumGridEditor& editor, int numerator)
{
    ICellGrid& grid = *editor.grid();
    int beats = 0;
    for (std::size_t bar = 0; bar < 2; ++bar) {
        for (std::size_t beat = 0; beat < static_cast<std::size_t>(numerator); ++beat) {
            const int column = drumgrid::stepColumns[16 * bar + 4 * beat];
            const IRectangle& box = grid.cellAt(3, column)->box();
            QTest::mouseDClick(&grid, Qt::LeftButton, Qt::NoModifier,
                               QPoint((box.left + box.right) / 2, grid.toQtY((box.bottom + box.top) / 2)));
            QApplication::processEvents();
            if (!grid.isEditorVisible()) {
                ADD_FAILURE() << "beat " << beat + 1 << " of bar " << bar + 1 << " does not open";
                return beats;
            }
            grid.editField()->setText(QStringLiteral("100"));
            grid.endEdit();
            QApplication::processEvents();
            ++beats;
        }
    }
    return beats;
}

class PatternPlaybackTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Sequence song;
        song.addTrack(trackOf(1, -1, {}));
        // A song track with a long note on channel 1, and a muted one on channel 2.
        song.addTrack(trackOf(2, 0, {note(0, 0x90, 60, 100), note(7680, 0x80, 60, 0)}));
        song.addTrack(trackOf(3, 1, {note(0, 0x91, 62, 100), note(7680, 0x81, 62, 0)}));
        song.track(3).setMute(1);
        replaceSong(document, std::move(song));
        playTheSongOn(rig, document, 480);
        control = std::make_unique<EngineFrontControl>(*rig.front);
        control->addListener(&editor);
        pattern = std::make_unique<IMidiTrack>(4, 480);
        pattern->makeAbsolute();
        // Two bars of a rock beat: kick on 1 and 3, snare on 2 and 4, closed hi-hat on eighths.
        for (int bar : {1, 2}) {
            const int first = bar == 1 ? 0 : 16;
            for (int step : {1, 9})
                drumpattern::enterNote(
                    *pattern, 1, 3, drumgrid::stepColumns[static_cast<std::size_t>(first + step - 1)], 110);
            for (int step : {5, 13})
                drumpattern::enterNote(
                    *pattern, 1, 5, drumgrid::stepColumns[static_cast<std::size_t>(first + step - 1)], 100);
            for (int step = 1; step <= 16; step += 2)
                drumpattern::enterNote(*pattern, 1, 9,
                                       drumgrid::stepColumns[static_cast<std::size_t>(first + step - 1)], 80);
        }
        subscription.attach(&document.changes(), views);
        playback = std::make_unique<PatternPlayback>(control.get(), &document, *pattern);
    }
    void TearDown() override
    {
        playback->stop();
        ASSERT_EQ(document.tracks().numberOfElements(), 3u);
    }

    const IMidiTrack& track(std::size_t position) const
    {
        return *document.tracks().elementAtPosition(position);
    }
    std::vector<enginetest::Out> notesOn(int status) const
    {
        std::vector<enginetest::Out> out;
        for (const auto& m : rig.sentWith({status}))
            if (m.bytes.size() >= 3 && m.bytes[2] > 0)
                out.push_back(m);
        return out;
    }
    void expectSongAsBefore()
    {
        EXPECT_EQ(document.tracks().numberOfElements(), 3u);
        EXPECT_EQ(track(1).isMuted(), 0);
        EXPECT_EQ(track(2).isMuted(), 0);
        EXPECT_EQ(track(3).isMuted(), 1);
        EXPECT_EQ(document.isModified(), 0);
        EXPECT_TRUE(views.lines.empty());
        EXPECT_FALSE(playback->isPlaying());
        EXPECT_FALSE(rig.front->status().playing);
        EXPECT_TRUE(rig.noNoteSounds());
    }

    // The song outlives the engine that plays it; the editor's place on the engine's listener list
    // is made before the engine and gone after it.
    SongDocument document;
    fakes::NoticeLog views;
    SongSubscription subscription;
    enginetest::RecordingWindow editor;
    enginetest::Rig rig;
    std::unique_ptr<EngineFrontControl> control;
    std::unique_ptr<IMidiTrack> pattern;
    std::unique_ptr<PatternPlayback> playback;
};

TEST_F(PatternPlaybackTest, PlaysThePatternAloneUntilStop)
{
    ASSERT_TRUE(playback->play());
    EXPECT_FALSE(playback->play());
    // The engine plays the lent pattern alone; the song keeps its tracks and their mutes.
    ASSERT_EQ(document.tracks().numberOfElements(), 3u);
    ASSERT_NE(playback->lentTrack(), nullptr);
    EXPECT_EQ(track(2).isMuted(), 0);
    rig.cycles(200); // one second: the first half of bar 1 at 120 beats per minute
    EXPECT_EQ(notesOn(0x99).size(), 6u);
    EXPECT_TRUE(notesOn(0x90).empty());
    EXPECT_TRUE(notesOn(0x91).empty());
    playback->stop();
    expectSongAsBefore();
}

TEST_F(PatternPlaybackTest, TheEndOfTheDataStopsTheEngineAndLeavesTheSongAsItWas)
{
    ASSERT_TRUE(playback->play());
    for (int i = 0; i < 4000 && editor.count(EngineCommand::endOfData) == 0; ++i)
        rig.cycle();
    ASSERT_GT(editor.count(EngineCommand::endOfData), 0);
    EXPECT_EQ(notesOn(0x99).size(), 24u); // the whole pattern
    // The editor's answer to the end of data, before the front has noticed it: the engine must
    // stop before the lent pattern is taken back (it reads the pattern while it plays), or it goes
    // on posting the end every cycle.
    ASSERT_TRUE(rig.front->status().playing);
    playback->endOfData();
    expectSongAsBefore();
    const int ends = editor.count(EngineCommand::endOfData);
    rig.cycles(20);
    EXPECT_EQ(editor.count(EngineCommand::endOfData), ends);
}

// The song's division and meter are not the pattern's (480, and the bars the grid shows): the
// pattern is heard whole, a beat every half second at 120 beats per minute, and the end of the
// data comes after its last note.
TEST(PatternPlaybackInASong, PlaysEveryStepAtTheSongsDivisionAndMeter)
{
    struct Case {
        int division;
        int numerator;
    };
    for (const Case c :
         {Case{96, 4}, Case{192, 4}, Case{480, 4}, Case{960, 4}, Case{96, 3}, Case{480, 3}, Case{960, 3}}) {
        SCOPED_TRACE(std::to_string(c.division) + " ticks, " + std::to_string(c.numerator) + "/4");
        SongDocument document;
        enginetest::RecordingWindow editor;
        enginetest::Rig rig;
        const auto n = static_cast<unsigned char>(c.numerator);
        const auto songEnd = static_cast<std::uint32_t>(2 * c.numerator * c.division);
        Sequence song;
        song.division = static_cast<unsigned>(c.division);
        song.addTrack(trackOf(1, -1, {enginetest::meta(0, {0x58, 0x04, n, 2, 24, 8})}, c.division));
        song.addTrack(trackOf(2, 0, {note(0, 0x90, 60, 100), note(songEnd, 0x80, 60, 0)}, c.division));
        replaceSong(document, std::move(song));
        playTheSongOn(rig, document, c.division);
        EngineFrontControl control(*rig.front);
        control.addListener(&editor);

        // A kick on every beat of the two bars, typed into the grid as the editor does.
        IMidiTrack pattern(3, 480);
        // The editor's pattern is in the song.
        pattern.setSong(document.sequence().songState());
        pattern.makeAbsolute();
        int beats = 0;
        for (int step = 1; step <= drumgrid::kSteps; step += 4)
            if (drumpattern::enterNote(pattern, 1, 3,
                                       drumgrid::stepColumns[static_cast<std::size_t>(step - 1)], 100))
                ++beats;
        ASSERT_EQ(beats, 2 * c.numerator);

        PatternPlayback playback(&control, &document, pattern);
        ASSERT_TRUE(playback.play());
        for (int i = 0; i < 4000 && editor.count(EngineCommand::endOfData) == 0; ++i)
            rig.cycle();
        ASSERT_GT(editor.count(EngineCommand::endOfData), 0);
        std::vector<enginetest::Out> kicks;
        for (const auto& m : rig.sentWith({0x99}))
            if (m.bytes.size() >= 3 && m.bytes[2] > 0)
                kicks.push_back(m);
        ASSERT_EQ(kicks.size(), static_cast<std::size_t>(beats));
        for (std::size_t k = 1; k < kicks.size(); ++k)
            EXPECT_NEAR(static_cast<double>(kicks[k].time - kicks[0].time), 500.0 * static_cast<double>(k),
                        5.0)
                << "beat " << k + 1;
        playback.endOfData();
        EXPECT_EQ(document.tracks().numberOfElements(), 2u);
        EXPECT_EQ(pattern.division(), 480);
        EXPECT_EQ(pattern.eventCount(), static_cast<std::size_t>(2 * beats));
        EXPECT_TRUE(rig.noNoteSounds());
        // Each kick ends a sixteenth after it starts, before the next one (the last one's end is
        // on its way when the end of the data is told).
        const std::vector<enginetest::Out> ends = rig.sentWith({0x89});
        ASSERT_EQ(ends.size(), kicks.size());
        for (std::size_t k = 0; k < kicks.size(); ++k) {
            EXPECT_GT(ends[k].time, kicks[k].time + 100) << "beat " << k + 1;
            EXPECT_LT(ends[k].time, kicks[k].time + 130) << "beat " << k + 1;
        }
    }
}

// Real songs of other programs, read as the application reads them and played by the real engine
// front on the virtual clock. The rhythm editor's Play plays its pattern alone in their place: the
// pattern, a kick on every beat of two bars typed into the grid, plays whole: every kick
// goes out, and the pattern ends at the bar line after its last note, however dense the song, at
// any division and meter. The song's tracks keep their mutes and the song stands where it stood.
TEST(PatternPlaybackInARealSong, EveryKickGoesOutAndThePatternEndsAtItsEnd)
{
    struct Case {
        const char* file;
        int division; // the song's own when 0; else its header says this one
        int numerator;
    };
    const Case cases[] = {
        {"busy_schedule.mid", 0, 4},        // 96 ticks, 17 tracks
        {"flying_scotsman.mid", 0, 4},      // 192
        {"keep_on_rolling.mid", 0, 4},      // 480, 12 tracks
        {"keep_on_rolling.mid", 960, 4},    // the same notes at 960
        {"boogi_marabi_redfarn.mid", 0, 3}, // 256, 3/4
    };
    drumtest::ScratchFolder scratch;
    for (const Case& c : cases) {
        const std::filesystem::path path = kRealSongs / c.file;
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << "no " << path << " (Debian package openttd-openmsx)";
        Sequence song;
        ASSERT_TRUE(readRealSong(path, c.division, song));
        const int division = static_cast<int>(song.division);
        SCOPED_TRACE(std::string(c.file) + " at " + std::to_string(division));
        SongDocument document;
        replaceSong(document, std::move(song));
        ASSERT_EQ(meterAt(document.sequence().song().meterMap, 1).numerator, c.numerator);
        std::vector<int> mutes;
        std::size_t songEvents = 0;
        for (const IMidiTrack* track : document.tracks()) {
            mutes.push_back(track->isMuted());
            songEvents += track->eventCount();
        }
        ASSERT_GT(songEvents, 2000u);
        fakes::NoticeLog views;
        SongSubscription subscription(&document.changes(), views);

        enginetest::Rig rig;
        playTheSongOn(rig, document, division);
        EngineFrontControl control(*rig.front);
        {
            IDrumGridEditor editor(IDrumGridEditor::defaultId, nullptr, nullptr, &control, &document, nullptr,
                                   1024);
            editor.initializePart();
            editor.show();
            const int beats = typeKickOnEveryBeat(editor, c.numerator);
            ASSERT_EQ(beats, 2 * c.numerator);
            ASSERT_EQ(editor.pattern().eventCount(), static_cast<std::size_t>(2 * beats));

            editor.button(IDrumGridEditor::playOffset)->click();
            QApplication::processEvents();
            ASSERT_EQ(editor.isPlaying(), 1);
            ASSERT_TRUE(rig.front->status().playing);
            // The song position at which the editor ended the pattern.
            std::uint64_t stoppedAt = 0;
            for (int i = 0; i < 40000 && editor.isPlaying() == 1; ++i) {
                rig.cycle();
                stoppedAt = rig.front->engine().songTick();
                QApplication::processEvents();
            }
            EXPECT_EQ(editor.isPlaying(), 0);
            EXPECT_FALSE(rig.front->status().playing);

            std::size_t kicks = 0;
            for (const enginetest::Out& m : rig.sentWith({0x99}))
                if (m.bytes.size() >= 3 && m.bytes[1] == 36 && m.bytes[2] > 0)
                    ++kicks;
            EXPECT_EQ(kicks, static_cast<std::size_t>(beats));
            // Only the pattern sounded.
            std::size_t others = 0;
            for (const enginetest::Out& m : rig.sent())
                if (m.bytes.size() >= 3 && (m.bytes[0] & 0xF0) == 0x90 && m.bytes[2] > 0 &&
                    m.bytes[0] != 0x99)
                    ++others;
            EXPECT_EQ(others, 0u);
            EXPECT_TRUE(rig.noNoteSounds());

            // It ended at the end of bar 2, within the sixteenth that crossed the bar line; taken
            // back, the song stands where it stood, at its start.
            const std::uint64_t end = 2u * static_cast<std::uint64_t>(ticksPerBar(c.numerator, 4, division));
            EXPECT_GE(stoppedAt, end);
            EXPECT_LT(stoppedAt, end + static_cast<std::uint64_t>(division / 4));
            EXPECT_EQ(rig.front->engine().songTick(), 0u);
            EXPECT_EQ(rig.front->status().bar, 1);
            EXPECT_EQ(rig.front->status().beat, 1);
            EXPECT_EQ(rig.front->status().tick, 0);

            // The song is as it was.
            ASSERT_EQ(document.tracks().numberOfElements(), mutes.size());
            for (std::size_t n = 1; n <= mutes.size(); ++n)
                EXPECT_EQ(document.tracks().elementAtPosition(n)->isMuted(), mutes[n - 1]) << "track " << n;
            EXPECT_EQ(document.isModified(), 0);
            EXPECT_TRUE(views.lines.empty());
            EXPECT_TRUE(editor.button(IDrumGridEditor::playOffset)->isEnabled());
            IMessageBoxScript boxes{IMessageBoxReply::no};
            editor.close();
        }
        rig.front.reset();
    }
}

// Where the front stands and what its fields show.
struct Standing {
    std::uint64_t songTick = 0;
    int bar = 0;
    int beat = 0;
    int tick = 0;
    int bpm = 0;
    int numerator = 0;
    int denominator = 0;
    bool operator==(const Standing&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Standing& s)
{
    return out << "tick " << s.songTick << " (" << s.bar << ":" << s.beat << ":" << s.tick << ") " << s.bpm
               << " BPM " << s.numerator << "/" << s.denominator;
}

Standing standingOf(const IMidiTimerServices& front)
{
    const IMidiTimerServices::Status status = front.status();
    Standing s{front.engine().songTick(), status.bar, status.beat, status.tick, front.beatsPerMinute()};
    front.meter(s.numerator, s.denominator);
    return s;
}

// The messages stamped from `from` on, their times counted from it.
std::vector<enginetest::Out> sentFrom(const enginetest::Rig& rig, std::uint32_t from)
{
    std::vector<enginetest::Out> out;
    for (enginetest::Out m : rig.sent()) {
        if (m.time < from)
            continue;
        m.time -= from;
        out.push_back(m);
    }
    return out;
}

void runFor(enginetest::Rig& rig, std::uint32_t ms)
{
    const std::uint32_t until = rig.service->now() + ms;
    while (rig.service->now() < until &&
           (rig.front->engine().isRunOpen() || rig.front->engine().isFillRequested()))
        rig.cycle();
}

} // namespace

// The main window's Play after the rhythm editor's, on real songs of other programs: the song goes
// on from where it stood before the pattern played (at its start, moved on, or stopped in the
// middle), in the tempo and meter it had there, each message at the very time it would have had
// with no pattern in between, whether the pattern played to its end, was stopped or the editor was
// closed while it played, and whatever tempo the pattern set. Nothing is rebuilt or rewound behind
// the song's document: no view hears of anything, and nothing is marked.
TEST(PatternPlaybackInARealSong, PlayAfterThePatternGoesOnWhereTheSongStood)
{
    enum class Stands { atTheStart, threeBarsOn, stoppedAfterThreeSeconds };
    enum class Ends { atItsEnd, byStop, byClosingTheEditor };
    struct Case {
        const char* file;
        Stands stands;
        Ends ends;
        bool tempoInPattern; // the pattern, opened from a file, begins with 200 BPM
    };
    const Case cases[] = {
        {"keep_on_rolling.mid", Stands::atTheStart, Ends::atItsEnd, false},
        {"keep_on_rolling.mid", Stands::stoppedAfterThreeSeconds, Ends::byStop, false},
        {"keep_on_rolling.mid", Stands::threeBarsOn, Ends::atItsEnd, true},
        {"busy_schedule.mid", Stands::threeBarsOn, Ends::byClosingTheEditor, false},
        {"busy_schedule.mid", Stands::stoppedAfterThreeSeconds, Ends::atItsEnd, true},
        {"boogi_marabi_redfarn.mid", Stands::atTheStart, Ends::byStop, true},
    };
    constexpr std::uint32_t kListenMs = 6000;
    drumtest::ScratchFolder scratch;
    // Two bars of kicks on the beats of 4/4 after a tempo of 200 BPM.
    const std::string withTempo = scratch.file("tempo.dpf");
    {
        IMidiTrack pattern(1, 480);
        pattern.makeAbsolute();
        const unsigned char tempo[] = {0x51, 0x03, 0x04, 0x93, 0xE0};
        pattern.insertEvent(CEvent(0, CEvent::Meta, tempo, sizeof tempo), 0);
        for (int step = 1; step <= drumgrid::kSteps; step += 4)
            ASSERT_TRUE(drumpattern::enterNote(
                pattern, 1, 3, drumgrid::stepColumns[static_cast<std::size_t>(step - 1)], 100));
        std::string reason;
        ASSERT_TRUE(writeDrumPatternFile(withTempo, pattern, 1, reason)) << reason;
    }
    for (const Case& c : cases) {
        const std::filesystem::path path = kRealSongs / c.file;
        if (!std::filesystem::exists(path))
            GTEST_SKIP() << "no " << path << " (Debian package openttd-openmsx)";
        SCOPED_TRACE(std::string(c.file) +
                     (c.stands == Stands::atTheStart    ? " at its start"
                      : c.stands == Stands::threeBarsOn ? " three bars on"
                                                        : " stopped after three seconds") +
                     (c.ends == Ends::atItsEnd ? ", the pattern to its end"
                      : c.ends == Ends::byStop ? ", the pattern stopped"
                                               : ", the editor closed while it plays") +
                     (c.tempoInPattern ? ", with a tempo" : ""));
        // The song on the front as the main window has it, standing where the case puts it.
        const auto songStanding = [&](SongDocument& document, enginetest::Rig& rig) {
            Sequence song;
            ASSERT_TRUE(readRealSong(path, 0, song));
            const int division = static_cast<int>(song.division);
            replaceSong(document, std::move(song));
            playTheSongOn(rig, document, division);
            switch (c.stands) {
            case Stands::atTheStart:
                break;
            case Stands::threeBarsOn:
                for (int i = 0; i < 3; ++i)
                    ASSERT_EQ(rig.front->moveBars(1), 0);
                break;
            case Stands::stoppedAfterThreeSeconds:
                rig.front->play();
                runFor(rig, 3000);
                rig.front->stop();
                break;
            }
            // What the service still holds of the song goes out.
            rig.service->advanceClock(100);
        };

        // Play with no pattern played before it.
        Standing before;
        std::vector<enginetest::Out> expected;
        {
            SongDocument document;
            enginetest::Rig rig;
            ASSERT_NO_FATAL_FAILURE(songStanding(document, rig));
            before = standingOf(*rig.front);
            const std::uint32_t start = rig.service->now();
            rig.front->play();
            runFor(rig, kListenMs);
            expected = sentFrom(rig, start);
        }
        ASSERT_GT(expected.size(), 50u);

        SongDocument document;
        enginetest::Rig rig;
        ASSERT_NO_FATAL_FAILURE(songStanding(document, rig));
        ASSERT_EQ(standingOf(*rig.front), before);
        fakes::NoticeLog views;
        SongSubscription subscription(&document.changes(), views);
        EngineFrontControl control(*rig.front);
        std::size_t kicks = 0;
        {
            IDrumGridEditor editor(IDrumGridEditor::defaultId, nullptr, nullptr, &control, &document, nullptr,
                                   1024);
            editor.initializePart();
            editor.show();
            if (c.tempoInPattern) {
                editor.setFileChooser([&](const QString&) { return std::string(withTempo); });
                editor.button(IDrumGridEditor::openOffset)->click();
                QApplication::processEvents();
            } else {
                typeKickOnEveryBeat(editor, 4);
            }
            ASSERT_EQ(editor.pattern().eventCount(), c.tempoInPattern ? 17u : 16u);
            const std::size_t sentBefore = rig.sent().size();
            editor.button(IDrumGridEditor::playOffset)->click();
            QApplication::processEvents();
            ASSERT_EQ(editor.isPlaying(), 1);
            const std::uint32_t playedFor = c.ends == Ends::atItsEnd ? 20000 : 1000;
            const std::uint32_t until = rig.service->now() + playedFor;
            while (editor.isPlaying() == 1 && rig.service->now() < until) {
                rig.cycle();
                QApplication::processEvents();
            }
            IMessageBoxScript boxes{IMessageBoxReply::no};
            switch (c.ends) {
            case Ends::atItsEnd:
                EXPECT_EQ(editor.isPlaying(), 0);
                break;
            case Ends::byStop:
                ASSERT_EQ(editor.isPlaying(), 1);
                editor.button(IDrumGridEditor::stopOffset)->click();
                QApplication::processEvents();
                EXPECT_EQ(editor.isPlaying(), 0);
                break;
            case Ends::byClosingTheEditor:
                ASSERT_EQ(editor.isPlaying(), 1);
                break;
            }
            editor.close();
            // Only the pattern sounded while it played.
            const std::vector<enginetest::Out> sent = rig.sent();
            for (std::size_t i = sentBefore; i < sent.size(); ++i) {
                EXPECT_EQ(sent[i].bytes[0] & 0xEF, 0x89) << "message " << i - sentBefore + 1;
                if (sent[i].bytes[0] == 0x99 && sent[i].bytes[2] > 0)
                    ++kicks;
            }
        }
        if (c.ends == Ends::atItsEnd)
            EXPECT_EQ(kicks, 8u);
        else
            EXPECT_GT(kicks, 0u);
        EXPECT_FALSE(rig.front->status().playing);
        EXPECT_TRUE(rig.noNoteSounds());

        // The song stands where it stood, in its tempo and meter, as the fields show them.
        EXPECT_EQ(standingOf(*rig.front), before);

        // The main window's Play.
        rig.service->advanceClock(100);
        const std::uint32_t start = rig.service->now();
        rig.front->play();
        runFor(rig, kListenMs);
        const std::vector<enginetest::Out> heard = sentFrom(rig, start);
        EXPECT_EQ(heard.size(), expected.size());
        for (std::size_t i = 0; i < std::min(heard.size(), expected.size()); ++i) {
            if (heard[i].time == expected[i].time && heard[i].bytes == expected[i].bytes)
                continue;
            ADD_FAILURE() << "message " << i + 1 << " went out at " << heard[i].time << " ms after Play; "
                          << expected[i].time << " ms without the pattern";
            break;
        }
        rig.front->stop();
        EXPECT_TRUE(views.lines.empty());
        EXPECT_EQ(document.isModified(), 0);
    }
}
