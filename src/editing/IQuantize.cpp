/*
 * Builds the Quantize dialog on QDialog with its own client widget and a progress bar beneath it,
 * and runs the quantize on a std::thread. initializePart must run first; it connects Ok to
 * startQuantize and Cancel to cancelClicked, and queues the worker's signals onto the dialog's
 * thread. startQuantize takes a snapshot of the options, filters and events, disables the inputs,
 * sets a busy cursor and starts quantizeThread. The worker reports only through workProgressed and
 * workEnded, which workFinished handles by joining the thread and then committing or rejecting.
 * Cancel, the close box and the destructor all go through stopWorker, which raises m_Stop and
 * joins.
 */
#include "editing/IQuantize.h"

#include "editing/DialogParts.h"
#include "model/CEvent.h"
#include "model/IMidiTrack.h"
#include "model/Quantize.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IListSpinButton.h"
#include "platform/ui/IMessageBox.h"
#include "services/ISongEditor.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <exception>

IRectangle IQuantize::defaultFramingSpec()
{
    return IRectangle::fromSize(141, desktop::height() - 320, 285, 260);
}

Qt::WindowFlags IQuantize::defaultStyle()
{
    return closableDialogStyle();
}

QString IQuantize::defaultTitle()
{
    return QStringLiteral("Quantize");
}

IQuantize::IQuantize(const IMidiTrack* track, const IMidiTrack* conductorTrack, int division,
                     const EditServices& services, int screenWidth, unsigned long id, QWidget* parent,
                     QWidget* owner, const IRectangle& rect, Qt::WindowFlags style, const QString& title)
    : QDialog(owner != nullptr ? owner : parent, style), m_Id(id), m_Track(track),
      m_ConductorTrack(conductorTrack), m_Division(division), m_Services(services), m_ScreenWidth(screenWidth)
{
    setModal(true);
    setWindowTitle(title);
    setObjectId(this, id);
    const QFont font = windowFont(QStringLiteral("WarpSans"), 9);

    auto* frameLayout = new QVBoxLayout(this);
    m_Client = new QWidget(this);
    setObjectId(m_Client, clientId);
    m_Client->setFont(font);
    frameLayout->addWidget(m_Client);
    auto* grid = new QGridLayout(m_Client);

    const QString labelStyle = QStringLiteral("background-color: rgb(128, 128, 0);");
    m_PercentageLabel = new QLabel(QStringLiteral("Percentage"), m_Client);
    setObjectId(m_PercentageLabel, id + percentageLabelOffset);
    m_PercentageSpin = new QSpinBox(m_Client);
    setObjectId(m_PercentageSpin, id + percentageSpinOffset);
    m_PercentageSpin->setRange(0, 100);
    m_PercentageSpin->setValue(100);
    m_PercentageSpin->findChild<QLineEdit*>()->setReadOnly(true); // spins, no typing
    grid->addWidget(m_PercentageLabel, 0, 0);
    grid->addWidget(m_PercentageSpin, 0, 1);

    m_StartTimes = new QCheckBox(QStringLiteral("Start Times"), m_Client);
    setObjectId(m_StartTimes, id + startTimesOffset);
    m_StartTimes->setChecked(true);
    m_Duration = new QCheckBox(QStringLiteral("Duration"), m_Client);
    setObjectId(m_Duration, id + durationOffset);
    grid->addWidget(m_StartTimes, 1, 0);
    grid->addWidget(m_Duration, 1, 1);

    m_ResolutionLabel = new QLabel(QStringLiteral("Resolution"), m_Client);
    setObjectId(m_ResolutionLabel, id + resolutionLabelOffset);
    m_ResolutionSpin = new IListSpinButton(m_Client);
    setObjectId(m_ResolutionSpin, id + resolutionSpinOffset);
    QStringList resolutions;
    for (const char* text : kQuantizeResolutionTexts)
        resolutions.push_back(QString::fromLatin1(text));
    m_ResolutionSpin->setItems(resolutions);
    // The spin's values are indices into kQuantizeResolutionTexts. startQuantize casts the chosen
    // index back to QuantizeResolution.
    m_ResolutionSpin->setValue(static_cast<int>(QuantizeResolution::Sixteenth));
    m_ResolutionSpin->findChild<QLineEdit*>()->setReadOnly(true);
    grid->addWidget(m_ResolutionLabel, 2, 0);
    grid->addWidget(m_ResolutionSpin, 2, 1);
    for (QLabel* label : {m_PercentageLabel, m_ResolutionLabel}) {
        label->setMinimumSize(55, 16);
        label->setStyleSheet(labelStyle);
    }

    m_UseFilter = new QCheckBox(mnemonicText(QStringLiteral("~Use Filter")), m_Client);
    setObjectId(m_UseFilter, id + useFilterOffset);
    grid->addWidget(m_UseFilter, 3, 0);

    m_ButtonCanvas = new QWidget(m_Client);
    setObjectId(m_ButtonCanvas, id + buttonCanvasOffset);
    m_ButtonCanvas->setMinimumSize(159, 35);
    auto* buttons = new QHBoxLayout(m_ButtonCanvas);
    const QFont buttonFont = windowFont(QStringLiteral("WarpSans Bold"), 9);
    m_Ok = new QPushButton(mnemonicText(QStringLiteral("~Ok")), m_ButtonCanvas);
    setObjectId(m_Ok, id + okOffset);
    m_Cancel = new QPushButton(mnemonicText(QStringLiteral("~Cancel")), m_ButtonCanvas);
    setObjectId(m_Cancel, id + cancelOffset);
    for (QPushButton* button : {m_Ok, m_Cancel}) {
        button->setFont(buttonFont);
        button->setMinimumSize(63, 30);
        buttons->addWidget(button);
    }
    m_Ok->setDefault(true);
    grid->addWidget(m_ButtonCanvas, 4, 0, 1, 2);

    m_Progress = new QProgressBar(this);
    setObjectId(m_Progress, id + progressOffset);
    // The progress range is 0..49 for the 50 ticks; quantizeThread's last tick, progressTicks - 1,
    // fills the bar.
    m_Progress->setRange(0, progressTicks - 1);
    m_Progress->setValue(0);
    m_Progress->setTextVisible(false);
    m_Progress->setFixedHeight(20);
    frameLayout->addWidget(m_Progress);

    desktop::placeFrame(this, fittedFrame(rect, sizeHint()));
}

IQuantize::~IQuantize()
{
    // Destroying a std::thread that is still joinable calls std::terminate, so the worker is
    // stopped and joined here first.
    stopWorker();
}

void IQuantize::initializePart()
{
    makeConnections();
    // ready is emitted only after the buttons are wired, so a listener can rely on them working.
    emit ready();
}

void IQuantize::makeConnections()
{
    // The connection objects are owned by m_Connections and live as long as the dialog.
    m_Connections.push_back(
        std::make_unique<IQuantizeConnection>(m_Ok, &QPushButton::clicked, this, &IQuantize::startQuantize));
    m_Connections.push_back(std::make_unique<IQuantizeConnection>(m_Cancel, &QPushButton::clicked, this,
                                                                  &IQuantize::cancelClicked));
    // Emitted on the worker, delivered on the dialog's thread; a dialog that is gone drops them.
    connect(this, &IQuantize::workProgressed, m_Progress, &QProgressBar::setValue, Qt::QueuedConnection);
    connect(this, &IQuantize::workEnded, this, &IQuantize::workFinished, Qt::QueuedConnection);
}

void IQuantize::cancelClicked()
{
    reject();
}

void IQuantize::reject()
{
    // The worker is joined before QDialog::reject closes the dialog, so no run outlives the close.
    stopWorker();
    QDialog::reject();
}

void IQuantize::stopWorker()
{
    // Without a started worker this does nothing, so calling it from reject and then from the
    // destructor is harmless.
    if (!m_Worker.joinable())
        return;
    // m_Stop is the flag handed to quantizeEvents; join then waits until the worker has returned.
    m_Stop.store(true);
    m_Worker.join();
    // The partial copy is dropped. m_Worker is no longer joinable, so a queued workEnded that
    // still arrives later returns early in workFinished and nothing from a stopped run is
    // committed.
    m_Work.clear();
    // This pairs with setOverrideCursor in startQuantize, which is only reached when a worker is
    // started.
    QApplication::restoreOverrideCursor();
}

void IQuantize::startQuantize()
{
    // A joinable worker means a run is in progress, so a second press cannot start another thread.
    if (m_Worker.joinable() || m_Track == nullptr || m_Services.song == nullptr)
        return;
    // At least one of Start Times and Duration must be checked, or there is nothing to quantize.
    if (!m_StartTimes->isChecked() && !m_Duration->isChecked()) {
        showMessageBox(this, boxTitle(), QStringLiteral("You must select an event(s) to quantize"),
                       IMessageBoxKind::error);
        return;
    }
    if (refuseWhileRunning(m_Services, this))
        return;
    // The filter dialog runs before currentFilters is read below, so its outcome is in the
    // snapshot. activateWindow brings this dialog back to the front afterwards.
    if (m_UseFilter->isChecked()) {
        runDataFilter(m_Services);
        activateWindow();
    }
    // Everything the worker reads is taken here: the choices, the filters and the events.
    QuantizeOptions options;
    options.percentage = m_PercentageSpin->value();
    options.startTimes = m_StartTimes->isChecked();
    options.durations = m_Duration->isChecked();
    options.resolution = static_cast<QuantizeResolution>(m_ResolutionSpin->value());
    options.division = m_Division;
    options.useFilter = m_UseFilter->isChecked();
    options.filters = currentFilters(m_Services);
    // The worker quantizes this copy rather than the track itself; the track changes only in
    // workFinished's edit.
    m_Work = absoluteEventsOf(*m_Track);

    // Cancel stays enabled so the run can be stopped. The inputs are not re-enabled, because every
    // path in workFinished that follows a join closes the dialog.
    m_Ok->setEnabled(false);
    m_PercentageSpin->setEnabled(false);
    m_StartTimes->setEnabled(false);
    m_Duration->setEnabled(false);
    m_ResolutionSpin->setEnabled(false);
    m_UseFilter->setEnabled(false);
    m_Progress->setValue(0);
    QApplication::setOverrideCursor(Qt::BusyCursor);
    // The flag is cleared before the thread starts, so the new run never sees a stop left over
    // from before.
    m_Stop.store(false);
    // options are captured by value, so the worker uses its own copy and no dialog widget.
    m_Worker = std::thread([this, options] { quantizeThread(options); });
}

void IQuantize::quantizeThread(const QuantizeOptions& options)
{
    // Starting at -1 makes the first progress call always emit.
    int lastTick = -1;
    const auto progress = [this, &lastTick](std::size_t done, std::size_t total) {
        // For example, done 100 of total 200 gives 100 * 49 / 200 = 24. An empty input (total 0)
        // goes straight to the last tick, 49.
        const int tick =
            total == 0 ? progressTicks - 1 : static_cast<int>(done * (progressTicks - 1) / total);
        // A signal is emitted only when the tick changes, so at most 50 progress signals are
        // queued whatever the event count.
        if (tick != lastTick) {
            lastTick = tick;
            emit workProgressed(tick);
        }
    };
    try {
        const QuantizeStatus status = quantizeEvents(m_Work, options, &m_Stop, progress);
        // Any status other than Completed reports false with empty text; workFinished treats that
        // as a stop and shows no box.
        emit workEnded(status == QuantizeStatus::Completed, QString());
    } catch (const std::exception& failure) {
        // The exception becomes failure text so that nothing escapes the thread function, which
        // would call std::terminate.
        emit workEnded(false, QString::fromLocal8Bit(failure.what()));
    }
}

void IQuantize::workFinished(bool completed, const QString& failure)
{
    if (!m_Worker.joinable())
        return; // stopped by Cancel or the close box, which already ended the dialog
    // workEnded is the worker's last act, so this join returns almost at once.
    m_Worker.join();
    QApplication::restoreOverrideCursor();
    // The text is empty after a stop, so only a real failure shows a box. Either way the dialog
    // closes with 0 and the track is left as it was.
    if (!completed) {
        m_Work.clear();
        if (!failure.isEmpty())
            showMessageBox(this, boxTitle(), failure, IMessageBoxKind::error);
        QDialog::reject();
        return;
    }
    // The transport cannot start while this modal dialog holds the application, but a track the
    // engine plays must never change under it.
    if (refuseWhileRunning(m_Services, this)) {
        m_Work.clear();
        QDialog::reject();
        return;
    }
    // The result is moved into the track in one edit. committed is whatever edit returns.
    const bool committed = m_Services.song->edit([this](SongWriter& song) {
        commitEvents(song.events(*m_Track), std::move(m_Work));
        return true;
    });
    // Clearing after the move leaves m_Work in a known empty state.
    m_Work.clear();
    if (!committed) {
        QDialog::reject();
        return;
    }
    // The bar is set to its last tick before the message, in case the last queued progress tick
    // fell short.
    m_Progress->setValue(progressTicks - 1);
    showMessageBox(this, boxTitle(), QStringLiteral("Quantization complete"), IMessageBoxKind::information);
    done(1);
}
