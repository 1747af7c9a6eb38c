#pragma once
// The mixer: one strip per sequence track after the conductor track (volume knob, pan knob, echo
// box), a row of 32 level bars that follow the volume knobs, and a panel with the engine's note
// echo settings. The volume knob and the echo box change the track's play settings through the
// song, also while the transport runs: a new volume marks the song modified, since a save keeps it,
// while the echo is how the song is heard and marks nothing; the pan knob sends a pan control
// change to the track's output at once and keeps it nowhere; the echo panel writes the engine's
// echo settings, and says so when a number typed into it lies outside a field's range (the engine
// then keeps the value from before the typing).
//
// The main window makes the mixer once and only hides it on close. Without MIDI there is no engine
// and no MIDI ports: the echo panel is then disabled and the pan knobs send nothing, while the
// volume knobs and echo boxes still set the tracks.
//
// The mixer follows the song: its strips follow the track list as it grows, shrinks or is
// replaced, and a knob follows its track's volume when another window changes it. The song tells
// the other windows of a change made at a knob or an echo box, as a change of the track's settings.
//
// A song may have thousands of tracks: the strips' canvas has the room of all of them, but a strip
// is made only when it comes into sight (or is asked for), and takes its track's settings then.
#include "platform/ui/IPartConnection.h"
#include "platform/ui/IRectangle.h"
#include "services/IEngineControl.h"
#include "services/IVolumeList.h"
#include "services/SongChanges.h"

#include <QMainWindow>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class IEngineControl;
class IMidiPorts;
class IMidiTrack;
class IMixerStrip;
class ISongEditor;
class IVolumeBar;
class QCheckBox;
class QCloseEvent;
class QGridLayout;
class QLabel;
class QScrollArea;
class QSpinBox;
class QSplitter;

class ITrackMixer : public QMainWindow, public IVolumeList, private ISongObserver
{
    Q_OBJECT

  public:
    static constexpr int barCount = 32;

    // Desktop coordinates (origin at the desktop's lower left).
    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // midi and engine may be null (no MIDI): see above; song may be null (no strips). The mixer
    // follows the song from the start. The song, the ports and the engine outlive the mixer.
    ITrackMixer(IMidiPorts* midi, unsigned long id, QWidget* parent, QWidget* owner, ISongEditor* song,
                IEngineControl* engine, const IRectangle& rect = defaultFramingSpec(),
                Qt::WindowFlags style = defaultStyle(), const QString& title = defaultTitle());
    ~ITrackMixer() override;

    // Wires the connections and announces the part (ready()).
    ITrackMixer& initializePart();
    bool makeConnections();

    // One strip per track after the conductor track (one strip for a list of one track), each
    // volume knob at its track's volume and each echo box at its track's echo.
    void updateVolumeList() override;
    // The track grid whose rows show the volumes the knobs set (null: none); before the strips are
    // made.
    // The default output instance (0 without MIDI), kept in the mixer.
    std::uint32_t setDefaultPort();
    // The echo panel shows the values the engine uses.
    void showEngineEchoSettings();

    unsigned long id() const { return m_Id; }
    int numberOfStrips() const { return static_cast<int>(m_Strips.size()); }
    // Strip n from 1, made now if it was not yet; null outside.
    IMixerStrip* strip(int n);
    // The strips made so far.
    int madeStrips() const;
    // Bar n from 1 to 32; null outside.
    IVolumeBar* bar(int n) const;
    QSpinBox* delaySpin() const { return m_Delay; }
    QSpinBox* highDamperSpin() const { return m_HighDamper; }
    QSpinBox* decaySpin() const { return m_Decay; }
    QCheckBox* enableBox() const { return m_Enable; }
    QWidget* echoPanel() const { return m_EchoPanel; }
    // Strips per row of the strips' canvas.
    int decks() const { return m_Decks; }

    // Actions of the echo panel.
    void delayChanged();
    void highDamperChanged();
    void decayChanged();
    void enableClicked();

  signals:
    void ready();

  protected:
    void closeEvent(QCloseEvent* event) override;
    // The strips' view port: scrolled or resized, the strips that came into sight are made.
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void tracksReplaced() override;
    void trackAdded(const IMidiTrack& track) override;
    void trackDeleting(const IMidiTrack& track) override;
    void trackChanged(const IMidiTrack& track) override;
    void trackSettingsChanged(const IMidiTrack& track) override;
    // The strips follow the track list once the event loop runs again: the list is still
    // changing when the notice comes.
    void updateSoon();
    // The knob and the echo box of the track's strip show its volume and echo.
    void showVolume(const IMidiTrack& track);
    // A strip shows its track's volume and echo (a knob that shows its track's volume changes
    // nothing).
    static void showTrack(IMixerStrip& strip, const IMidiTrack& track);

    void buildEchoPanel();
    void buildBars();
    // Makes the strip at `index` (from 0) in its cell, showing its track's volume and echo.
    IMixerStrip* makeStrip(std::size_t index);
    // The room of one strip, measured once.
    QSize cellSize();
    // Where the strip at `index` goes on the canvas.
    QRect cellOf(std::size_t index);
    // The canvas takes the room of every strip.
    void sizeCanvas();
    // Makes the strips in sight that are not made yet.
    void makeVisibleStrips();
    // Deletes the strips after the first `wanted`.
    void dropStrips(std::size_t wanted);
    // Shows a track's volume on the level bar of its strip, whether the strip is made or not.
    void showLevel(std::size_t index, int volume);
    void writeEcho(int IEngineControl::EchoParameters::*field, int value);

    unsigned long m_Id;
    ISongEditor* m_SongEditor;
    IMidiPorts* m_Midi;
    IEngineControl* m_Engine;
    std::uint32_t m_DefaultPort = 0;
    int m_Decks = 6;
    bool m_HandlesClose = false;
    QSplitter* m_Client = nullptr;
    QWidget* m_EchoPanel = nullptr;
    QSpinBox* m_Delay = nullptr;
    QSpinBox* m_HighDamper = nullptr;
    QSpinBox* m_Decay = nullptr;
    QCheckBox* m_Enable = nullptr;
    QSplitter* m_Inner = nullptr;
    QWidget* m_BarCanvas = nullptr;
    QScrollArea* m_ViewPort = nullptr;
    QWidget* m_SetCanvas = nullptr;
    // The room of one strip (empty until measured).
    QSize m_Cell;
    std::array<IVolumeBar*, barCount> m_Bars{};
    std::array<QLabel*, barCount> m_BarNumbers{};
    // One per strip, null while the strip is not made; owned.
    std::vector<IMixerStrip*> m_Strips;
    std::vector<std::unique_ptr<IPartConnection<ITrackMixer>>> m_Connections;
    SongSubscription m_Song;
    bool m_UpdatePosted = false;
};
