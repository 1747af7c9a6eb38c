#include "drums/PatternPlayback.h"

#include "model/IMidiTrack.h"
#include "services/IEngineControl.h"

PatternPlayback::PatternPlayback(IEngineControl* engine, ISequence<IMidiTrack*>* tracks, IMidiTrack& pattern)
    : m_Engine(engine), m_Tracks(tracks), m_Pattern(pattern)
{
}

bool PatternPlayback::play()
{
    if (m_Playing || !canPlay())
        return false;
    for (IMidiTrack* track : *m_Tracks) {
        if (track == nullptr)
            continue;
        track->saveMute();
        track->setMute(1);
    }
    m_Pattern.setMute(0);
    m_Pattern.saveMute();
    m_Tracks->add(&m_Pattern);
    m_Engine->reset();
    m_Engine->play();
    m_Playing = true;
    return true;
}

void PatternPlayback::stop()
{
    if (!m_Playing)
        return;
    // The engine first: it plays the track list until it has stopped.
    m_Engine->stop();
    for (std::size_t position = m_Tracks->numberOfElements(); position >= 1; --position) {
        if (m_Tracks->elementAtPosition(position) == &m_Pattern) {
            m_Tracks->removeAtPosition(position);
            break;
        }
    }
    for (IMidiTrack* track : *m_Tracks)
        if (track != nullptr)
            track->restoreMute();
    m_Playing = false;
}
