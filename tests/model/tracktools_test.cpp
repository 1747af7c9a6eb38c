/*
 * Tests the track tools that copy one track into another, move a track's channel events to a new
 * channel, and plan and then perform a merge of two tracks into an empty third. The helpers build
 * tracks from absolute ticks stored as delta times, and read any track back as (absolute tick,
 * key) pairs, so tracks in either time mode compare alike. The merge fixture asks planMerge for a
 * plan over the song's track list. It calls mergeInto only when the plan says Merged; otherwise it
 * checks that the plan names no target.
 */
#include "model/TrackTools.h"
#include "support/EventBuilders.h"

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace
{

// A track (delta times) with events at the given absolute ticks; the event's key is its index,
// so that the order of equal ticks shows.
std::unique_ptr<IMidiTrack> trackAt(int number, const std::vector<int>& ticks, unsigned char firstKey = 0,
                                    unsigned char channel = 0)
{
    auto track = std::make_unique<IMidiTrack>(number, 480);
    int previous = 0;
    unsigned char key = firstKey;
    for (int t : ticks) {
        // Each delta is this tick minus the previous one, so ticks must not decrease; for example,
        // {0, 480, 480, 960} gives deltas 0, 480, 0, 480. Keys rise by one per event, starting
        // from firstKey.
        track->addEvent(noteOn(t - previous, key++, 100, channel));
        previous = t;
    }
    return track;
}

// (absolute tick, key) of every event, whatever the track's mode.
std::vector<std::pair<int, int>> content(const IMidiTrack& track)
{
    std::vector<std::pair<int, int>> result;
    int sum = 0;
    for (const CEvent& e : track.events()) {
        // In absolute mode each event time is already the tick; in delta mode the running sum is.
        // The second byte is the key of the note events built here, and an event shorter than two
        // bytes reports -1.
        sum = track.isAbsolute() ? e.time() : sum + e.time();
        result.emplace_back(sum, e.size() >= 2 ? e.data()[1] : -1);
    }
    return result;
}

TEST(CopyTrack, DestinationTakesADeepCopyAndTheCopiedSettings)
{
    auto source = trackAt(2, {0, 480, 960});
    source->setChannel(9);
    source->setLoopCount(3);
    source->setPort(2);
    source->setVolume(50);
    source->setMute(1);
    auto destination = trackAt(5, {10, 20}, 70);
    destination->setVolume(80);

    copyTrack(*source, *destination);

    EXPECT_EQ(content(*destination), content(*source));
    // The expected length is recomputed on a copy of the source, so the source itself is not
    // changed by the check.
    IMidiTrack recount(*source);
    recount.computeLength();
    EXPECT_EQ(destination->trackLength(), recount.trackLength());
    EXPECT_FALSE(destination->isAbsolute());
    EXPECT_EQ(destination->channel(), 9);
    EXPECT_EQ(destination->loopCount(), 3);
    EXPECT_EQ(destination->isLooping(), 1);
    EXPECT_EQ(destination->port(), 2);
    // Mute and volume are cells the copy leaves alone.
    EXPECT_EQ(destination->volume(), 80);
    EXPECT_EQ(destination->isMuted(), 0);
    // The destination keeps its own track number, 5, rather than taking the source's 2.
    EXPECT_EQ(destination->number(), 5);

    // Two tracks, not one: an edit of the copy leaves the source alone.
    destination->events().removeAll();
    EXPECT_EQ(source->eventCount(), 3u);
}

// An absolute source is copied into delta form while the source itself stays absolute. Copying a
// track onto itself must leave its events as they were.
TEST(CopyTrack, AbsoluteSourceAndSelfCopy)
{
    auto source = trackAt(2, {100, 200});
    source->makeAbsolute();
    IMidiTrack destination(3, 480);
    copyTrack(*source, destination);
    EXPECT_FALSE(destination.isAbsolute());
    EXPECT_EQ(content(destination), (std::vector<std::pair<int, int>>{{100, 0}, {200, 1}}));
    EXPECT_TRUE(source->isAbsolute());

    copyTrack(destination, destination);
    EXPECT_EQ(content(destination), (std::vector<std::pair<int, int>>{{100, 0}, {200, 1}}));
}

// The grid row shows the new channel through the song's notice (the main window's TrackGrid).
TEST(RechannelTrack, MovesChannelEventsAndTheTracksChannel)
{
    IMidiTrack track(4, 480);
    track.addEvent(noteOn(0, 60, 100, 9));
    track.addEvent(metaEvent(10, 0x01));
    track.addEvent(CEvent(10, CEvent::Channel, {0xB9, 7, 100}));
    // Only the low nibble of each channel event's status changes: the note on 0x99 becomes 0x92
    // and the controller 0xB9 becomes 0xB2. The meta event's first byte, 0x01, is untouched, and
    // positions count from 1 here.
    EXPECT_TRUE(rechannelTrack(track, 2));
    EXPECT_EQ(track.channel(), 2);
    EXPECT_EQ(track.events().elementAtPosition(1).firstByte(), 0x92);
    EXPECT_EQ(track.events().elementAtPosition(2).firstByte(), 0x01);
    EXPECT_EQ(track.events().elementAtPosition(3).firstByte(), 0xB2);

    // Channels outside 0..15 are refused and leave the track's channel at 2.
    EXPECT_FALSE(rechannelTrack(track, 16));
    EXPECT_FALSE(rechannelTrack(track, -1));
    EXPECT_EQ(track.channel(), 2);
}

class MergeTracks : public ::testing::Test
{
  protected:
    // Conductor, then tracks 1..4 as the grid numbers them.
    void SetUp() override
    {
        owned.push_back(trackAt(1, {}));
        // Track 2 has two events at tick 480, keys 11 and 12, and track 3 (channel 3, keys 20..22)
        // has two more at the same tick, so the order at equal ticks shows. Track 4 stays empty as
        // the target, and track 5 holds one event so it counts as not empty.
        owned.push_back(trackAt(2, {0, 480, 480, 960}, 10));
        owned.push_back(trackAt(3, {480, 480, 1000}, 20, 3));
        owned.push_back(trackAt(4, {}));
        owned.push_back(trackAt(5, {5}, 40));
        for (auto& t : owned)
            tracks.add(t.get());
    }
    // The plan, and the merge it allows into the target (list position target + 1).
    MergeOutcome merge(int a, int b, int t)
    {
        // a, b and t are grid numbers, and t is also the index in owned of the track that receives
        // the merge.
        const MergePlan plan = planMerge(SongTracks(tracks), a, b, t);
        if (plan.outcome == MergeOutcome::Merged) {
            EXPECT_EQ(plan.target, owned[static_cast<std::size_t>(t)].get());
            mergeInto(*plan.first, *plan.second, *owned[static_cast<std::size_t>(t)]);
        } else {
            EXPECT_EQ(plan.target, nullptr);
        }
        return plan.outcome;
    }
    std::vector<std::unique_ptr<IMidiTrack>> owned;
    ISequence<IMidiTrack*> tracks;
};

// The checks run in a fixed order. Equal sources are reported first, even when the target equals
// them too; next a target equal to a source; then a target that is not empty. A number with no
// track, such as 5 or the conductor's 0, gives NoSuchTrack with no text.
TEST_F(MergeTracks, RefusalsInOrderChangeNothing)
{
    const auto before = content(*owned[4]);
    const struct {
        int a, b, t;
        MergeOutcome outcome;
        const char* text;
    } cases[] = {
        {1, 1, 2, MergeOutcome::SameSources, "Merge tracks must be different"},
        {1, 1, 1, MergeOutcome::SameSources, "Merge tracks must be different"},
        {1, 2, 2, MergeOutcome::TargetIsSource, "Merged track cannot be same number as other tracks"},
        {1, 2, 1, MergeOutcome::TargetIsSource, "Merged track cannot be same number as other tracks"},
        {1, 2, 4, MergeOutcome::TargetNotEmpty, "Merged track is not empty"},
        {1, 2, 5, MergeOutcome::NoSuchTrack, ""},
        {0, 2, 3, MergeOutcome::NoSuchTrack, ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(merge(c.a, c.b, c.t), c.outcome) << c.a << c.b << c.t;
        EXPECT_EQ(mergeRefusalText(c.outcome), c.text);
    }
    EXPECT_EQ(owned[3]->eventCount(), 0u);
    EXPECT_EQ(content(*owned[4]), before);
}

TEST_F(MergeTracks, StableMergeKeepsEachSourcesOrderFirstTrackFirst)
{
    // Only the first source's events come first at equal ticks, and each source keeps its own
    // order: at tick 480, keys 11 and 12 precede 20 and 21.
    const auto first = content(*owned[1]);
    const auto second = content(*owned[2]);
    owned[1]->makeAbsolute(); // a source in absolute mode is read as it is and stays so
    owned[3]->setChannel(7);
    owned[3]->setVolume(60);

    ASSERT_EQ(merge(1, 2, 3), MergeOutcome::Merged);

    const IMidiTrack& target = *owned[3];
    EXPECT_FALSE(target.isAbsolute());
    EXPECT_EQ(content(target),
              (std::vector<std::pair<int, int>>{
                  {0, 10}, {480, 11}, {480, 12}, {480, 20}, {480, 21}, {960, 13}, {1000, 22}}));
    // Merged events keep their channels; the target keeps its settings.
    EXPECT_EQ(target.events().elementAtPosition(4).firstByte(), 0x93);
    EXPECT_EQ(target.channel(), 7);
    EXPECT_EQ(target.volume(), 60);
    IMidiTrack recount(target);
    recount.computeLength();
    EXPECT_EQ(target.trackLength(), recount.trackLength());
    EXPECT_GT(target.trackLength(), 0u);

    EXPECT_TRUE(owned[1]->isAbsolute());
    EXPECT_EQ(content(*owned[1]), first);
    EXPECT_EQ(content(*owned[2]), second);

    // Swapping the sources swaps the order at equal ticks.
    owned[3]->clear();
    ASSERT_EQ(merge(2, 1, 3), MergeOutcome::Merged);
    EXPECT_EQ(content(*owned[3]),
              (std::vector<std::pair<int, int>>{
                  {0, 10}, {480, 20}, {480, 21}, {480, 11}, {480, 12}, {960, 13}, {1000, 22}}));
}

// Two empty sources still give Merged, and the target ends with no events and a length of zero.
TEST_F(MergeTracks, EmptySourcesGiveAnEmptyTarget)
{
    owned[1]->clear();
    owned[2]->clear();
    ASSERT_EQ(merge(1, 2, 3), MergeOutcome::Merged);
    EXPECT_EQ(owned[3]->eventCount(), 0u);
    EXPECT_EQ(owned[3]->trackLength(), 0u);
}

} // namespace
