// The main window's side of the drum windows: the command that opens the rhythm editor.
#include "mainwindow/IArveloSequencer.h"

#include "drums/IDrumWindowsOpener.h"

IDrumWindows& IArveloSequencer::drumWindows()
{
    // Made afresh each time: the engine and the ports it hands on are the ones of now (none when
    // MIDI failed to start; the editor then does without playback). The editor changes the song
    // through the document; the engine plays its pattern alone, lent.
    m_DrumOpener =
        std::make_unique<IDrumWindowsOpener>(m_Document, this, engineControl(), midiPorts(), m_ScreenWidth);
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
