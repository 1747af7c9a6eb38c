// The pattern played through the real engine on the virtual MIDI service: the sequence is muted
// while it plays, and Stop or the end of the data gives the track list and the mutes back with no
// note left sounding.
#include "drums/PatternPlayback.h"

#include "engine/engine_test_support.h"
#include "model/DrumPattern.h"
#include "services/EngineFrontControl.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using enginetest::note;

class PatternPlaybackTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        rig.addTrack(-1, {});
        // A sequence track with a long note on channel 1, and a muted one on channel 2.
        rig.addTrack(0, {note(0, 0x90, 60, 100), note(7680, 0x80, 60, 0)});
        rig.addTrack(1, {note(0, 0x91, 62, 100), note(7680, 0x81, 62, 0)}).setMute(1);
        rig.makeFront();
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
        playback = std::make_unique<PatternPlayback>(control.get(), &rig.tracks, *pattern);
    }
    void TearDown() override
    {
        playback->stop();
        ASSERT_EQ(rig.tracks.numberOfElements(), 3u); // the rig deletes its tracks, not the pattern
    }

    std::vector<enginetest::Out> notesOn(int status) const
    {
        std::vector<enginetest::Out> out;
        for (const auto& m : rig.sentWith({status}))
            if (m.bytes.size() >= 3 && m.bytes[2] > 0)
                out.push_back(m);
        return out;
    }
    void expectSequenceAsBefore()
    {
        EXPECT_EQ(rig.tracks.numberOfElements(), 3u);
        EXPECT_EQ(rig.tracks.elementAtPosition(1)->isMuted(), 0);
        EXPECT_EQ(rig.tracks.elementAtPosition(2)->isMuted(), 0);
        EXPECT_EQ(rig.tracks.elementAtPosition(3)->isMuted(), 1);
        EXPECT_FALSE(playback->isPlaying());
        EXPECT_FALSE(rig.front->status().playing);
        EXPECT_TRUE(rig.noNoteSounds());
    }

    // The editor's place on the engine's listener list (made before the engine, gone after it).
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
    ASSERT_EQ(rig.tracks.numberOfElements(), 4u);
    EXPECT_EQ(rig.tracks.elementAtPosition(2)->isMuted(), 1);
    rig.cycles(200); // one second: the first half of bar 1 at 120 beats per minute
    EXPECT_EQ(notesOn(0x99).size(), 6u);
    EXPECT_TRUE(notesOn(0x90).empty());
    EXPECT_TRUE(notesOn(0x91).empty());
    playback->stop();
    expectSequenceAsBefore();
}

TEST_F(PatternPlaybackTest, TheEndOfTheDataStopsTheEngineAndGivesTheTracksBack)
{
    ASSERT_TRUE(playback->play());
    for (int i = 0; i < 4000 && editor.count(EngineCommand::endOfData) == 0; ++i)
        rig.cycle();
    ASSERT_GT(editor.count(EngineCommand::endOfData), 0);
    EXPECT_EQ(notesOn(0x99).size(), 24u); // the whole pattern
    // The editor's answer to the end of data, before the front has noticed it: the engine must
    // stop before the track list changes under it, or it goes on posting the end every cycle.
    ASSERT_TRUE(rig.front->status().playing);
    playback->endOfData();
    expectSequenceAsBefore();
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
        enginetest::RecordingWindow editor;
        enginetest::Rig rig;
        const auto n = static_cast<unsigned char>(c.numerator);
        rig.addTrack(-1, {enginetest::meta(0, {0x58, 0x04, n, 2, 24, 8})}, c.division).buildMeterMap();
        const auto songEnd = static_cast<std::uint32_t>(2 * c.numerator * c.division);
        rig.addTrack(0, {note(0, 0x90, 60, 100), note(songEnd, 0x80, 60, 0)}, c.division);
        rig.makeFront();
        rig.front->setDivision(c.division);
        EngineFrontControl control(*rig.front);
        control.addListener(&editor);

        // A kick on every beat of the two bars, typed into the grid as the editor does.
        IMidiTrack pattern(3, 480);
        // The editor's pattern is in the song.
        pattern.setSong(rig.song);
        pattern.makeAbsolute();
        int beats = 0;
        for (int step = 1; step <= drumgrid::kSteps; step += 4)
            if (drumpattern::enterNote(pattern, 1, 3,
                                       drumgrid::stepColumns[static_cast<std::size_t>(step - 1)], 100))
                ++beats;
        ASSERT_EQ(beats, 2 * c.numerator);

        PatternPlayback playback(&control, &rig.tracks, pattern);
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
        EXPECT_EQ(rig.tracks.numberOfElements(), 2u);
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

} // namespace
