#include "drums/PatternPlayback.h"

#include "model/DrumPattern.h"
#include "model/IMidiTrack.h"
#include "services/IEngineControl.h"

PatternPlayback::PatternPlayback(IEngineControl* engine, ISequence<IMidiTrack*>* tracks, IMidiTrack& pattern)
    : m_Engine(engine), m_Tracks(tracks), m_Pattern(pattern)
{
}

PatternPlayback::~PatternPlayback()
{
    // The copy must not stay in the track list once it is gone.
    stop();
}

bool PatternPlayback::play()
{
    if (m_Playing || !canPlay())
        return false;
    int division = m_Pattern.division();
    const IMidiTrack* first = nullptr;
    for (const IMidiTrack* track : *m_Tracks) {
        if (track != nullptr) {
            first = track;
            division = track->division();
            break;
        }
    }
    m_Lent = std::make_unique<IMidiTrack>(m_Pattern.number(), division);
    // It plays among the song's tracks, under the song's meter.
    if (first != nullptr)
        m_Lent->setSong(first->songState());
    m_Lent->setChannel(m_Pattern.channel());
    m_Lent->setPort(m_Pattern.port(), m_Pattern.portInstance());
    copyPatternScaled(m_Pattern, *m_Lent);
    for (IMidiTrack* track : *m_Tracks) {
        if (track == nullptr)
            continue;
        track->saveMute();
        track->setMute(1);
    }
    m_Lent->setMute(0);
    m_Lent->saveMute();
    m_Tracks->add(m_Lent.get());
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
        if (m_Tracks->elementAtPosition(position) == m_Lent.get()) {
            m_Tracks->removeAtPosition(position);
            break;
        }
    }
    for (IMidiTrack* track : *m_Tracks)
        if (track != nullptr)
            track->restoreMute();
    m_Playing = false;
    m_Lent.reset();
}
