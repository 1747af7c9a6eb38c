// The main window's side of the drum windows: the command that opens the rhythm editor.
#include "mainwindow/IArveloSequencer.h"

#include "drums/IDrumWindowsOpener.h"

IDrumWindows& IArveloSequencer::drumWindows()
{
    // Made afresh each time: the engine and the ports it hands on are the ones of now (none when
    // MIDI failed to start; the editor then does without playback). The editor changes the song
    // through the document; its pattern plays by a loan on the list the engine plays.
    m_DrumOpener = std::make_unique<IDrumWindowsOpener>(
        m_Document, std::make_unique<EngineTrackListLoan>(m_Document.engineTracks()), this, engineControl(),
        midiPorts(), m_ScreenWidth);
    m_WindowServices.drums = m_DrumOpener.get();
    return *m_DrumOpener;
}

void IArveloSequencer::openRhythmEditor()
{
    // The editor lends its pattern to the engine and may fill a track: not while the transport
    // holds the tracks.
    if (transportRunning())
        return;
    drumWindows().openRhythmEditor();
}
