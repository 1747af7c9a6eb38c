#pragma once
// How the main window opens the rhythm editor (modal; its result is not used), and how the
// editor's pattern is heard through the engine that plays the song.
#include "platform/ISequence.h"

#include <cstddef>

class IMidiTrack;

class IDrumWindows
{
  public:
    virtual ~IDrumWindows() = default;
    virtual void openRhythmEditor() = 0;
};

// The engine plays the song's track list. The rhythm editor's pattern is no track of the song, yet
// plays through the same engine: for the length of one playback the editor lends the engine a
// copy of it. A loan is no change of the song: it marks nothing, is told to nobody and is never
// saved; the song's own tracks keep their positions, the lent one comes after them. The engine must be
// stopped whenever a track is lent or taken back: it reads the list while it plays.
class IEngineTrackLoan
{
  public:
    virtual ~IEngineTrackLoan() = default;
    // The track plays after the song's tracks until it is taken back; it must outlive the loan.
    virtual void lend(IMidiTrack& track) = 0;
    // Nothing for a track that is not lent.
    virtual void takeBack(const IMidiTrack& track) = 0;
};

// The loan over the engine's own track list (the one the song's document gives the engine front):
// the lent track stands at its end while it is lent, so that whoever walks the song's tracks in
// that time sees it last, and nothing may save, replace or edit the song before it is taken back
// (the rhythm editor that lends it is modal, and the transport runs while it plays). Thread 1 only.
class EngineTrackListLoan final : public IEngineTrackLoan
{
  public:
    explicit EngineTrackListLoan(ISequence<IMidiTrack*>& played) : m_Played(played) {}
    void lend(IMidiTrack& track) override { m_Played.add(&track); }
    void takeBack(const IMidiTrack& track) override
    {
        for (std::size_t position = m_Played.numberOfElements(); position >= 1; --position) {
            if (m_Played.elementAtPosition(position) == &track) {
                m_Played.removeAtPosition(position);
                return;
            }
        }
    }

  private:
    ISequence<IMidiTrack*>& m_Played;
};
