#pragma once
// The engine front as the tool windows use it: the transport, the echo and its parameters, the
// metronome and the timer, and the listener list through which the engine posts its command ids
// (4296 on every sixteenth note, 4302 at the end of the data). The main window hands it out
// through EngineFrontControl only when MIDI started; a window given none works without an engine.
#include <cstdint>
#include <string>

class IEngineListener;
class IMidiTrack;

class IEngineControl
{
  public:
    // What the engine's cycle thread reads when it echoes notes.
    struct EchoParameters {
        int delayMs = 300;
        int highDamperPercent = 50;
        int decayPercent = 20;
    };

    virtual ~IEngineControl() = default;

    virtual void play() = 0;
    virtual void stop() = 0;
    // A track that is no track of the song (the rhythm editor's pattern) plays alone from its
    // start, in place of the song, until it is taken back (while the transport is stopped). The
    // song then stands where it stood when the track was lent: its position, tempo and meter, and
    // Play goes on from there. What the engine plays of the song is built by the song's
    // document alone: no window asks the engine to rebuild or rewind it.
    virtual void lend(const IMidiTrack& track) = 0;
    // Stops the lent track if it plays, and gives the engine the song back.
    virtual void takeBack() = 0;
    // Whether the transport runs: false once Stop or the end of the song stopped it.
    virtual bool isPlaying() const = 0;
    // The song tick the playback has reached since bar 1 (the count-in not counted).
    virtual std::uint64_t songTick() const = 0;
    virtual void setEcho(int on) = 0;
    virtual EchoParameters echoParameters() const = 0;
    virtual void setEchoParameters(const EchoParameters& parameters) = 0;
    virtual void setCountoff(int quarterNotes) = 0;
    virtual void setMetronomeModes(int duringPlayback, int duringRecording) = 0;
    virtual void setMetronomeNote(int channel, int note, int velocity) = 0;
    virtual void setMetronomeWave(const std::string& waveFile) = 0;
    // Why the last setMetronomeWave left the metronome clicking as a MIDI note (the wave cannot
    // sound), for the user; empty when the wave clicks.
    virtual std::string metronomeWaveProblem() const { return {}; }
    virtual void setTimerSensitivity(int milliseconds) = 0;
    // A window joins the listener list before it expects the engine's posts and leaves it before
    // it goes away.
    virtual void addListener(IEngineListener* listener) = 0;
    virtual void removeListener(IEngineListener* listener) = 0;
};

// What the user is told, once, when the metronome clicks as a MIDI note because the wave chosen
// for it cannot sound (IEngineControl::metronomeWaveProblem says why).
inline std::string metronomeFallbackText(const std::string& waveFile, const std::string& problem)
{
    return "The metronome clicks as a MIDI note: its wave file \"" + waveFile + "\" cannot be played.\n\n" +
           problem;
}
