/*
 * Implements the Track menu's whole-track edits by working directly on IMidiTrack event vectors.
 * deltaCopy and AbsoluteReader read a track in either time mode without switching it, so the
 * source tracks are never changed. copyTrack and mergeInto first put the destination in the mode
 * its new times are in, then replace its vector wholesale, recount its length and rewind its event
 * cursor. planMerge only validates the numbers and looks up the tracks; mergeInto relies on a plan
 * that came out Merged.
 */
#include "model/TrackTools.h"

#include <utility>
#include <vector>

namespace
{

// A copy of the track's events with delta times, whatever mode the track is in.
std::vector<CEvent> deltaCopy(const IMidiTrack& track)
{
    std::vector<CEvent> events = track.events().elements();
    if (track.isAbsolute()) {
        std::uint32_t previous = 0;
        // In absolute mode each later event gets its distance from the one before it, and the
        // first keeps its tick, which is its delta from 0; ticks 10, 25, 25 become 10, 15, 0.
        for (std::size_t i = 0; i < events.size(); ++i) {
            const std::uint32_t absolute = events[i].utime();
            if (i != 0)
                events[i].setTime(static_cast<int>(absolute - previous));
            previous = absolute;
        }
    }
    return events;
}

const IMidiTrack* trackNumbered(const SongTracks& tracks, int number)
{
    // Track n lives at list position n + 1; with 5 elements the valid numbers are 1..4, because 5
    // would need position 6.
    if (number < 1 || static_cast<std::size_t>(number) + 1 > tracks.numberOfElements())
        return nullptr;
    return tracks.elementAtPosition(static_cast<std::size_t>(number) + 1);
}

// Absolute tick of every event of a track, read without changing the track's mode.
class AbsoluteReader
{
  public:
    explicit AbsoluteReader(const IMidiTrack& track)
        : m_Events(track.events().elements()), m_Absolute(track.isAbsolute() != 0)
    {
        // Loading in the constructor means time() already holds the first event's tick before any
        // next().
        load();
    }
    bool done() const { return m_Index >= m_Events.size(); }
    std::uint32_t time() const { return m_Time; }
    const CEvent& event() const { return m_Events[m_Index]; }
    void next()
    {
        ++m_Index;
        load();
    }

  private:
    void load()
    {
        if (done())
            return;
        const std::uint32_t t = m_Events[m_Index].utime();
        // In delta mode the deltas add up to a running total, so deltas 5, 0, 10 read as ticks 5,
        // 5, 15.
        m_Time = m_Absolute ? t : m_Time + t;
    }
    const std::vector<CEvent>& m_Events;
    bool m_Absolute;
    std::size_t m_Index = 0;
    std::uint32_t m_Time = 0;
};

} // namespace

void copyTrack(const IMidiTrack& source, IMidiTrack& destination)
{
    // A track copied onto itself is left as it is, time mode included.
    if (&source != &destination) {
        std::vector<CEvent> events = deltaCopy(source);
        // The copied times are deltas, so the destination switches to delta mode before it takes
        // them; otherwise they would be read as absolute ticks.
        destination.makeDelta();
        destination.events().elements() = std::move(events);
        destination.computeLength();
        destination.setChannel(source.channel());
        destination.setLoopCount(source.loopCount());
        destination.setPort(source.port());
        // Rewinds the event cursor to the first event of the new content.
        destination.setEventCursor(0);
    }
}

bool rechannelTrack(IMidiTrack& track, int channel)
{
    // An invalid channel is refused before anything is touched.
    if (channel < 0 || channel > 15)
        return false;
    track.rechannel(channel);
    return true;
}

std::string mergeRefusalText(MergeOutcome outcome)
{
    switch (outcome) {
    case MergeOutcome::SameSources:
        return "Merge tracks must be different";
    case MergeOutcome::TargetIsSource:
        return "Merged track cannot be same number as other tracks";
    case MergeOutcome::TargetNotEmpty:
        return "Merged track is not empty";
    default:
        return {};
    }
}

MergePlan planMerge(const SongTracks& tracks, int first, int second, int target)
{
    MergePlan plan;
    const IMidiTrack* a = trackNumbered(tracks, first);
    const IMidiTrack* b = trackNumbered(tracks, second);
    const IMidiTrack* t = trackNumbered(tracks, target);
    // The first check that fails decides the outcome: with three valid numbers all equal, the
    // result is SameSources, not TargetIsSource.
    if (a == nullptr || b == nullptr || t == nullptr)
        plan.outcome = MergeOutcome::NoSuchTrack;
    else if (first == second)
        plan.outcome = MergeOutcome::SameSources;
    // The target must be a track of its own, also were one list to stand at two positions.
    else if (target == first || target == second || t == a || t == b)
        plan.outcome = MergeOutcome::TargetIsSource;
    else if (t->eventCount() != 0)
        plan.outcome = MergeOutcome::TargetNotEmpty;
    else
        plan = MergePlan{MergeOutcome::Merged, a, b, t};
    return plan;
}

std::vector<CEvent> mergedEvents(const IMidiTrack& first, const IMidiTrack& second)
{
    std::vector<CEvent> merged;
    merged.reserve(first.eventCount() + second.eventCount());
    AbsoluteReader ra(first);
    AbsoluteReader rb(second);
    while (!ra.done() || !rb.done()) {
        // The first track wins equal ticks.
        const bool takeFirst = !ra.done() && (rb.done() || ra.time() <= rb.time());
        AbsoluteReader& from = takeFirst ? ra : rb;
        merged.push_back(from.event());
        // Each merged event holds its absolute tick, which is why mergeInto switches the target to
        // absolute mode before assigning the events.
        merged.back().setTime(static_cast<int>(from.time()));
        from.next();
    }
    return merged;
}

void mergeInto(const IMidiTrack& first, const IMidiTrack& second, IMidiTrack& target)
{
    std::vector<CEvent> merged = mergedEvents(first, second);
    // The planned target is empty, so this switch converts nothing; it only makes the assigned
    // ticks count as absolute, and makeDelta then turns them into deltas.
    target.makeAbsolute();
    target.events().elements() = std::move(merged);
    target.makeDelta();
    target.computeLength();
    target.setEventCursor(0);
}
