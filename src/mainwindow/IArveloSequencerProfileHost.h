#pragma once
// The main window as its profile code sees it: the frame's geometry, the MIDI start-up and the ports
// it chooses, and the engine front's settings that SEQUENCE.INI holds. Made for each use of
// the profile (the start-up, an applied settings change, the close); it keeps nothing of its own.
#include "mainwindow/IArveloSequencer.h"
#include "mainwindow/SequencerProfile.h"

class IArveloSequencer::ProfileHost final : public SequencerProfileHost
{
  public:
    explicit ProfileHost(IArveloSequencer& window) : m_Window(window) {}

    int desktopHeight() const override;
    std::vector<IRectangle> screens() const override;
    void moveFrameTo(int x, int y) override;
    void sizeFrameTo(int width, int height) override;
    IRectangle frameRect() const override { return m_Window.frameRect(); }
    bool mixerWindowRect(IRectangle& rect) const override;
    int instanceNames(char* buffer, int size) override;
    std::string firstPortName(bool input) override;
    void setPortNameFields(const std::string& inputPort, const std::string& outputPort) override;
    void setPortFullNames(const std::string& inputPort, const std::string& outputPort) override;
    void initializeMidiSystem() override { m_Window.initializeMIDISystem(); }
    bool hasEngine() const override { return m_Window.m_Transport.engine() != nullptr; }
    void setCountoff(int quarters) override;
    void setMetronomeModes(int duringPlayback, int duringRecording) override;
    void setMetronomeNote(int channel, int note, int velocity) override;
    void setMetronomeWave(const std::string& waveFile) override;
    void setTimerSensitivity(int milliseconds) override;
    void setThruFilter(int channel, int velocity) override;
    void openAutostartWindow(ToolWindow window, bool atSavedPlace) override;
    void setPatchNumbering(int rangeType, const std::string& listTitle) override;

  private:
    IArveloSequencer& m_Window;
};
