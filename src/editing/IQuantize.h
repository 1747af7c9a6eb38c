#pragma once
// The Quantize dialog: moves a track's event times toward a grid of note values. Ok copies the
// options and the data filter and a copy of the track's events to a worker thread of the dialog,
// which runs the quantize rule over the copy while the dialog stays responsive; its progress
// reaches the progress bar through the dialog's thread. When the worker completes, the result
// replaces the track's events in one edit of the song on the dialog's thread, "Quantization
// complete" is said and the dialog closes with 1. Cancel and closing the window while it works stop the
// worker, wait for it and leave the track as it was (result 0); a failure of the worker is shown and nothing
// is committed.
#include "editing/EditServices.h"
#include "model/CEvent.h"
#include "platform/ui/IRectangle.h"

#include <QDialog>
#include <QString>

#include <atomic>
#include <memory>
#include <thread>
#include <vector>

struct QuantizeOptions;
class IMidiTrack;
class IListSpinButton;
class QCheckBox;
class QLabel;
class QProgressBar;
class QPushButton;
class QSpinBox;

class IQuantize : public QDialog
{
    Q_OBJECT
  public:
    // Offsets of the children's ids from the dialog's id (the main window passes 15000).
    enum ChildOffset {
        percentageLabelOffset = 1,
        percentageSpinOffset = 2,
        startTimesOffset = 3,
        durationOffset = 4,
        resolutionLabelOffset = 5,
        resolutionSpinOffset = 6,
        buttonCanvasOffset = 7,
        okOffset = 8,
        cancelOffset = 9,
        progressOffset = 10,
        useFilterOffset = 11
    };
    static constexpr unsigned long clientId = 32776;
    // The progress bar's ticks.
    static constexpr int progressTicks = 50;

    static IRectangle defaultFramingSpec();
    static Qt::WindowFlags defaultStyle();
    static QString defaultTitle();

    // conductorTrack is kept for the owner's sake; nothing is read from it. division: the
    // sequence's ticks per quarter note.
    IQuantize(const IMidiTrack* track, const IMidiTrack* conductorTrack, int division,
              const EditServices& services, int screenWidth, unsigned long id, QWidget* parent,
              QWidget* owner, const IRectangle& rect = defaultFramingSpec(),
              Qt::WindowFlags style = defaultStyle(), const QString& title = defaultTitle());
    // Stops and joins a worker that still runs; the track is then left as it was.
    ~IQuantize() override;

    void initializePart();

    // Ok: checks the choices, runs the data filter dialog when asked, and starts the worker.
    void startQuantize();
    // Whether the worker has been started and has not yet been taken back.
    bool isWorking() const { return m_Worker.joinable(); }

    QSpinBox* percentageSpin() const { return m_PercentageSpin; }
    QCheckBox* startTimesBox() const { return m_StartTimes; }
    QCheckBox* durationBox() const { return m_Duration; }
    IListSpinButton* resolutionSpin() const { return m_ResolutionSpin; }
    QCheckBox* useFilterBox() const { return m_UseFilter; }
    QProgressBar* progressBar() const { return m_Progress; }
    QPushButton* okButton() const { return m_Ok; }
    QPushButton* cancelButton() const { return m_Cancel; }

  signals:
    void ready();
    // From the worker to the dialog's thread (queued): the progress bar's tick, and the end of the
    // run (completed: the result is ready; else stopped or failed with the text).
    void workProgressed(int tick);
    void workEnded(bool completed, const QString& failure);

  protected:
    // Cancel, Escape and the close box: the worker is stopped first.
    void reject() override;

  private:
    using IQuantizeConnection = IPartConnection<IQuantize>;
    void makeConnections();
    void cancelClicked();
    // Stops the worker, if any, and waits for it.
    void stopWorker();
    void quantizeThread(const QuantizeOptions& options);
    void workFinished(bool completed, const QString& failure);

    unsigned long m_Id;
    QWidget* m_Client;
    QLabel* m_PercentageLabel;
    QSpinBox* m_PercentageSpin;
    QCheckBox* m_StartTimes;
    QCheckBox* m_Duration;
    QLabel* m_ResolutionLabel;
    IListSpinButton* m_ResolutionSpin;
    QWidget* m_ButtonCanvas;
    QPushButton* m_Ok;
    QPushButton* m_Cancel;
    QCheckBox* m_UseFilter;
    QProgressBar* m_Progress;
    std::vector<std::unique_ptr<IQuantizeConnection>> m_Connections;

    const IMidiTrack* m_Track;
    const IMidiTrack* m_ConductorTrack;
    int m_Division;
    EditServices m_Services;
    int m_ScreenWidth;

    // The worker's copy of the events: only the worker touches it while it runs, only the
    // dialog's thread after it has been joined.
    std::vector<CEvent> m_Work;
    std::atomic<bool> m_Stop{false};
    std::thread m_Worker;
};
