#pragma once
// The main window as the engine front, the windows of the other subsystems and its own file
// commands see it. The window implements none of their interfaces itself: each is a small adapter
// over the window's state, made with the window. The window keeps them until after its engine front
// has stopped, since the front posts its notices to the front owner from the engine's cycle thread.
#include "engine/EngineNotifier.h"
#include "mainwindow/IArveloSequencer.h"
#include "services/IAudioDevice.h"
#include "services/ISettingsHost.h"
#include "services/ITransportState.h"

class IArveloSequencer::Hosts
{
  public:
    explicit Hosts(IArveloSequencer& window)
        : m_Front(window), m_Settings(window), m_Document(window), m_Audio(window), m_Files(window)
    {
    }
    Hosts(const Hosts&) = delete;
    Hosts& operator=(const Hosts&) = delete;
    ~Hosts() = default;

    // Where the engine front posts its notices and asks whether to keep a take.
    IFrontOwner& frontOwner() { return m_Front; }
    // The block the settings notebook fills, and the window's take-over of what it applied.
    ISettingsHost& settingsHost() { return m_Settings; }
    // Whether the transport holds the song's tracks.
    ITransportState& transportState() { return m_Document; }
    // The audio device the window opened at start-up.
    IAudioDevice& audioDevice() { return m_Audio; }
    // What the file commands reach of the window: its key field, comments and librarian, which
    // hold what a save writes beside the tracks, the File menu and the Endless Loop item.
    FileCommandsHost& files() { return m_Files; }

  private:
    class FrontOwner final : public IFrontOwner
    {
      public:
        explicit FrontOwner(IArveloSequencer& window) : m_Window(window) {}
        // Any thread, never blocking: the id reaches the window as a command on its own thread.
        void postCommand(int id) noexcept override;
        bool askKeepTake(const std::string& question) override;
        void tellNothingRecorded(const std::string& text) override;

      private:
        IArveloSequencer& m_Window;
    };

    class SettingsHost final : public ISettingsHost
    {
      public:
        explicit SettingsHost(IArveloSequencer& window) : m_Window(window) {}
        SequencerSettings* settingsBlock() override { return &m_Window.m_Settings; }
        void applySettings() override { m_Window.applySettings(); }
        void buildPatchFile() override { m_Window.buildPatchFile(); }

      private:
        IArveloSequencer& m_Window;
    };

    class DocumentState final : public ITransportState
    {
      public:
        explicit DocumentState(IArveloSequencer& window) : m_Window(window) {}
        bool isTransportRunning() const override { return m_Window.transportRunning(); }

      private:
        IArveloSequencer& m_Window;
    };

    class AudioDevice final : public IAudioDevice
    {
      public:
        explicit AudioDevice(IArveloSequencer& window) : m_Window(window) {}
        bool isAudioAvailable() const override { return m_Window.m_AudioAvailable != 0; }
        int audioStatus() const override;
        std::string audioErrorText() const override;

      private:
        IArveloSequencer& m_Window;
    };

    class FileWindow final : public FileCommandsHost
    {
      public:
        explicit FileWindow(IArveloSequencer& window) : m_Window(window) {}
        std::string keyFieldText() const override;
        std::string commentsText() const override;
        ILinkedSequence<CEvent> libraryEvents(bool withDescriptions) const override;
        void forgetChosenKey() override;
        ICommentsText* comments() override { return m_Window.m_Comments; }
        ISysExLibrary* sysExLibrary(bool open) override;
        IMidiPorts* midiPorts() override { return m_Window.midiPorts(); }
        void endlessLoopOff() override;
        QAction* addFileMenuItem(unsigned long id, bool separated) override;
        void refreshCommandStates() override { m_Window.refreshCommandStates(); }

      private:
        IArveloSequencer& m_Window;
    };

    FrontOwner m_Front;
    SettingsHost m_Settings;
    DocumentState m_Document;
    AudioDevice m_Audio;
    FileWindow m_Files;
};
