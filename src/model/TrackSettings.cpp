/*
 * Saves a track's settings before it is cleared and gives them back afterwards. of reads the
 * scalar settings and copies the first program change and the first bank select found by a
 * front-to-back scan. restoreTo sets the scalars again and re-adds the held events at time 0, with
 * the bank select first.
 */
#include "model/TrackSettings.h"

#include "model/EventEdit.h"
#include "model/IMidiTrack.h"

namespace
{

// Returns a copy of the matching event, so clearing the track afterwards leaves the held event
// intact.
std::optional<CEvent> firstChannelEvent(const IMidiTrack& track, bool (*match)(const CEvent&))
{
    for (const CEvent& event : track.events()) {
        if (match(event))
            return event;
    }
    return std::nullopt;
}

} // namespace

HeldTrackSettings HeldTrackSettings::of(const IMidiTrack& track)
{
    HeldTrackSettings settings;
    settings.volume = track.volume();
    settings.mute = track.isMuted();
    settings.loopCount = track.loopCount();
    settings.echo = track.echo();
    settings.program = firstChannelEvent(track, isProgramChange);
    settings.bank = firstChannelEvent(track, isBankSelect);
    return settings;
}

void HeldTrackSettings::restoreTo(IMidiTrack& track) const
{
    track.setMute(mute);
    track.setVolume(volume);
    track.setLoopCount(loopCount);
    track.setEcho(echo);
    for (const std::optional<CEvent>& event : {bank, program}) {
        if (!event)
            continue;
        CEvent first = *event;
        first.setTime(0);
        track.addEvent(first);
    }
}
