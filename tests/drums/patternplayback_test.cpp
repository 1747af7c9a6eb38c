// The pattern played through the real engine on the virtual MIDI service: the sequence is muted
// while it plays, and Stop or the end of the data gives the track list and the mutes back with no
// note left sounding.
#include "drums/PatternPlayback.h"

#include "engine/engine_test_support.h"
#include "model/DrumPattern.h"
#include "services/EngineFrontControl.h"

#include <gtest/gtest.h>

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
        pattern = std::make_unique<IMidiTrack>(4, nullptr, rig.connection.get(), 480);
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
        EXPECT_EQ(rig.front->isPlaying.load(), 0);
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
    ASSERT_EQ(rig.front->isPlaying.load(), 1);
    playback->endOfData();
    expectSequenceAsBefore();
    const int ends = editor.count(EngineCommand::endOfData);
    rig.cycles(20);
    EXPECT_EQ(editor.count(EngineCommand::endOfData), ends);
}

} // namespace
