// The main window as its profile code sees it.
#include "mainwindow/IArveloSequencerProfileHost.h"

#include "engine/IMidiTimerServices.h"
#include "midi/IRealTimeMidi.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/IMessageBox.h"
#include "services/IEngineControl.h"

int IArveloSequencer::ProfileHost::desktopHeight() const
{
    return desktop::height();
}

std::vector<IRectangle> IArveloSequencer::ProfileHost::screens() const
{
    return desktop::screens();
}

void IArveloSequencer::ProfileHost::moveFrameTo(int x, int y)
{
    IRectangle& frame = m_Window.m_FrameRect;
    // Only the origin changes: width and height come from the stored frame, and m_FrameRect is
    // updated before the frame is placed, so later reads see the new place.
    frame = IRectangle::fromSize(x, y, frame.width(), frame.height());
    desktop::placeFrame(&m_Window, frame);
}

void IArveloSequencer::ProfileHost::sizeFrameTo(int width, int height)
{
    // The lower-left corner stays where it is.
    IRectangle& frame = m_Window.m_FrameRect;
    // For a 400 by 300 frame with left 100 and bottom 50, sizeFrameTo(600, 200) gives left 100,
    // bottom 50, 600 by 200.
    frame = IRectangle::fromSize(frame.left, frame.bottom, width, height);
    desktop::placeFrame(&m_Window, frame);
}

bool IArveloSequencer::ProfileHost::mixerWindowRect(IRectangle& rect) const
{
    // Until the mixer is first opened there is no window to measure, and rect is left as the
    // caller passed it.
    if (m_Window.m_Mixer == nullptr)
        return false;
    rect = desktop::frameRectangle(m_Window.m_Mixer.get());
    return true;
}

int IArveloSequencer::ProfileHost::instanceNames(char* buffer, int size)
{
    // The buffer, its size and the returned count pass straight through to the real-time MIDI
    // service.
    return m_Window.m_RealTimeMidi->portNames(buffer, size);
}

std::string IArveloSequencer::ProfileHost::firstPortName(bool input)
{
    return m_Window.m_RealTimeMidi->firstPortName(input);
}

void IArveloSequencer::ProfileHost::setPortNameFields(const std::string& inputPort,
                                                      const std::string& outputPort)
{
    m_Window.m_Ports->setSavedNames(inputPort, outputPort);
}

void IArveloSequencer::ProfileHost::setPortFullNames(const std::string& inputPort,
                                                     const std::string& outputPort)
{
    m_Window.m_Ports->setSavedFullNames(inputPort, outputPort);
}

void IArveloSequencer::ProfileHost::setCountoff(int quarters)
{
    // This and the other engine setters forward to the transport's engine front, which has to
    // exist when the profile applies them.
    m_Window.m_Transport.engine()->setCountoff(quarters);
}

void IArveloSequencer::ProfileHost::setMetronomeModes(int duringPlayback, int duringRecording)
{
    m_Window.m_Transport.engine()->setMetronomeModes(duringPlayback, duringRecording);
}

void IArveloSequencer::ProfileHost::setMetronomeNote(int channel, int note, int velocity)
{
    m_Window.m_Transport.engine()->metronome().setNote(channel, note, velocity);
}

void IArveloSequencer::ProfileHost::setMetronomeWave(const std::string& waveFile)
{
    IMidiTimerServices* front = m_Window.m_Transport.engine();
    // The problem is read only after setWave, so it describes this wave file; an empty text shows
    // no message.
    front->metronome().setWave(waveFile);
    // The start-up says once why the metronome clicks as a MIDI note instead.
    const std::string problem = front->metronome().waveProblem();
    if (!problem.empty())
        showMessageBox(&m_Window, QString(), QString::fromStdString(metronomeFallbackText(waveFile, problem)),
                       IMessageBoxKind::error);
}

void IArveloSequencer::ProfileHost::setTimerSensitivity(int milliseconds)
{
    m_Window.m_Transport.engine()->setTimerSensitivity(milliseconds);
}

void IArveloSequencer::ProfileHost::setThruFilter(int channel, int velocity)
{
    m_Window.m_Transport.engine()->setThruFilter(channel, velocity);
}

void IArveloSequencer::ProfileHost::openAutostartWindow(ToolWindow window, bool atSavedPlace)
{
    IArveloSequencer& w = m_Window;
    // The librarian opens with its own window.
    if (window == ToolWindow::Mixer) {
        // The mixer opens at m_MixerRect; the musician's saved place is kept as it is.
        w.openMixer();
        // With atSavedPlace false the mixer is moved beside the main window; otherwise it stays at
        // m_MixerRect.
        if (!atSavedPlace)
            w.showBesideMainWindow(w.m_Mixer.get());
    } else if (window == ToolWindow::BarsWindow) {
        w.showBarsWindow();
        // The bars window and the controllers go beside the main window whatever atSavedPlace
        // says.
        w.showBesideMainWindow(dynamic_cast<QWidget*>(w.m_BarsWindow.get()));
    } else if (window == ToolWindow::Controllers) {
        w.openControllers();
        w.showBesideMainWindow(w.m_Controllers.get());
    } else if (window == ToolWindow::SysExWindow) {
        w.openSysExLibraryBeside();
    }
}

void IArveloSequencer::ProfileHost::setPatchNumbering(int rangeType, const std::string& listTitle)
{
    // applySettings reads these two fields after the profile's applyPatchNames, passes them to the
    // track editor and the grid, and refills an open dialog when the range differs from the one it
    // held before.
    m_Window.m_PatchRangeType = rangeType;
    m_Window.m_PatchListTitle = listTitle;
}
