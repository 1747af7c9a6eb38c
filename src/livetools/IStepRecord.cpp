/*
 * Builds the step-record dialog's controls and keeps a step position and a take under one mutex,
 * shared with a record thread that receives MIDI messages on the dialog's own service instance.
 * The constructor makes the position and the take, builds the controls, shows the position and
 * starts recording; initializePart must be called afterwards to wire the buttons and radios. Each
 * position operation changes the position under the lock, then refreshes the field with the lock
 * released. Ok copies the take and inserts it into the track in one song edit. The destructor
 * stops and joins the thread before anything the thread uses goes away.
 */
#include "livetools/IStepRecord.h"

#include "livetools/IGoTo.h"
#include "midi/IRealTimeMidi.h"
#include "model/IMidiTrack.h"
#include "model/StepRecord.h"
#include "platform/IException.h"
#include "platform/midiservice/MidiServiceStatus.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IPartConnection.h"
#include "services/ISongEditor.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>

namespace
{

// The index is the step kind, 0 to 9, matching the ids firstStepRadioOffset + kind.
constexpr const char* stepTexts[] = {"~Whole",         "~Half",
                                     "~Quarter",       "~4: Quarter Triplet",
                                     "~Eighth",        "~8: Eighth Triplet",
                                     "~Sixteenth",     "~6: Sixteenth Triplet",
                                     "~Thirty-second", "~3: Thirty-second Triplet"};
// Duration kinds 0 to 9 in this order; unlike the step texts, these are used as given, without
// mnemonicText.
constexpr const char* durationTexts[] = {
    "Whole",          "Half",      "Quarter",           "Quarter Triplet", "Eighth",
    "Eighth Triplet", "Sixteenth", "Sixteenth Triplet", "Thirty second",   "Thirty-second Triplet"};
// Bytes asked for per receive; the record thread's buffer holds as many whole messages as fit in
// this.
constexpr std::size_t receiveBytes = 1024;

} // namespace

// What one button does when clicked, inside a handler that drops the library's exceptions.
class IStepRecord::IStepRecordConnection : public IActionConnection
{
  public:
    using IActionConnection::IActionConnection;
};

IRectangle IStepRecord::defaultFramingSpec()
{
    // The second value is the desktop height less 60 and less the dialog's 458 height; with a
    // 768-high desktop it is 250.
    return IRectangle::fromSize(99, desktop::height() - 60 - 458, 465, 458);
}

Qt::WindowFlags IStepRecord::defaultStyle()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
}

QString IStepRecord::defaultTitle()
{
    return QStringLiteral("Step Record");
}

IStepRecord::IStepRecord(unsigned long id, QWidget* parent, QWidget* owner, IRealTimeMidi* midi,
                         ISongEditor* song, const IMidiTrack* track, int screenWidth, const IRectangle& rect,
                         Qt::WindowFlags style, const QString& title)
    : QDialog(owner != nullptr ? owner : parent, style), m_Midi(midi), m_Song(song), m_Track(track),
      m_ScreenWidth(screenWidth)
{
    // Checked before any control exists, so a refused dialog builds nothing and starts no thread.
    if (m_Song == nullptr || m_Track == nullptr)
        throw IInvalidParameter("IStepRecord: no track");
    setUpFrame(this, id, title, QStringLiteral("WarpSans"));
    // The take is made from the position, so the position comes first; both exist before the
    // controls and the thread that read them.
    m_Position = std::make_unique<StepPosition>(*m_Track);
    m_Take = std::make_unique<StepTake>(*m_Position, m_Track->channel());
    buildControls(id);
    // Queued, so a signal emitted on the record thread runs showPosition on the dialog's thread,
    // where the field may be touched.
    connect(this, &IStepRecord::positionMoved, this, &IStepRecord::showPosition, Qt::QueuedConnection);
    showPosition();
    desktop::placeFrame(this, rect);
    // Last, so the record thread starts only once the position, the take and the field are in
    // place.
    startRecording();
}

IStepRecord::~IStepRecord()
{
    // The button handlers and radio links go first, so no click reaches the dialog while it is
    // torn down. stopRecording then joins the thread before the position and the take it uses are
    // destroyed with the members.
    m_Connections.clear();
    for (const QMetaObject::Connection& link : m_RadioLinks)
        disconnect(link);
    stopRecording();
}

void IStepRecord::buildControls(unsigned long id)
{
    auto named = [id](QWidget* widget, unsigned long offset) {
        setObjectId(widget, id + offset);
        return widget;
    };
    // Screens up to 800 wide get larger vertical margins and spacing in the group boxes, and a
    // 19-high position field instead of 20.
    const bool narrow = m_ScreenWidth <= 800;
    auto deck = [&](const char* text, unsigned long offset, int width, int height) {
        auto* box = new QGroupBox(QString::fromUtf8(text), this);
        named(box, offset);
        box->setMinimumSize(width, height);
        auto* column = new QVBoxLayout(box);
        column->setContentsMargins(8, narrow ? 6 : 4, 8, narrow ? 6 : 4);
        column->setSpacing(narrow ? 4 : 2);
        return std::pair{box, column};
    };

    auto [stepBox, stepColumn] = deck("Step Size", stepCanvasOffset, 176, 280);
    for (std::size_t kind = 0; kind < m_StepRadios.size(); ++kind) {
        auto* radio = new QRadioButton(mnemonicText(QString::fromUtf8(stepTexts[kind])), stepBox);
        named(radio, firstStepRadioOffset + kind);
        stepColumn->addWidget(radio);
        m_StepRadios[kind] = radio;
    }
    // Checked before makeConnections runs, so this reaches no stepChosen and leaves the position
    // as StepPosition made it.
    m_StepRadios[wholeStep]->setChecked(true);

    auto [durationBox, durationColumn] = deck("Duration", durationCanvasOffset, 183, 304);
    auto* lessOne = new QRadioButton(mnemonicText(QStringLiteral("Step ~Size - 1")), durationBox);
    named(lessOne, firstDurationRadioOffset);
    durationColumn->addWidget(lessOne);
    // "Step Size - 1" is first on screen and has id offset 13, but it is stored in the slot for
    // kind 10, after kinds 0..9.
    m_DurationRadios[stepLessOne] = lessOne;
    for (std::size_t kind = 0; kind < 10; ++kind) {
        auto* radio = new QRadioButton(QString::fromUtf8(durationTexts[kind]), durationBox);
        named(radio, firstDurationRadioOffset + 1 + kind);
        durationColumn->addWidget(radio);
        m_DurationRadios[kind] = radio;
    }
    lessOne->setChecked(true);

    auto pushButton = [&](const char* text, unsigned long offset, int width, int height, QWidget* in) {
        auto* button = new QPushButton(mnemonicText(QString::fromUtf8(text)), in);
        named(button, offset);
        button->setFont(windowFont(QStringLiteral("WarpSans Bold"), 9));
        button->setMinimumSize(width, height);
        button->setAutoDefault(false);
        return button;
    };
    auto* moves = named(new QWidget(this), moveCanvasOffset);
    moves->setMinimumSize(438, 52);
    auto* moveRow = new QHBoxLayout(moves);
    m_GoTo = pushButton("~Go to", goToOffset, 91, 29, moves);
    m_BackUp = pushButton("<< ~Back up", backUpOffset, 91, 29, moves);
    m_Advance = pushButton("~Advance >>", advanceOffset, 91, 29, moves);
    m_AutoAdvanceBox = new QCheckBox(QStringLiteral("Auto Advance"), moves);
    named(m_AutoAdvanceBox, autoAdvanceOffset);
    m_AutoAdvanceBox->setChecked(true);
    m_GoTo->setToolTip(QStringLiteral("Go to position"));
    m_BackUp->setToolTip(QStringLiteral("Back up by step size"));
    m_Advance->setToolTip(QStringLiteral("Advance by step size"));
    for (QWidget* widget : {static_cast<QWidget*>(m_GoTo), static_cast<QWidget*>(m_BackUp),
                            static_cast<QWidget*>(m_Advance), static_cast<QWidget*>(m_AutoAdvanceBox)})
        moveRow->addWidget(widget);

    auto* bottom = named(new QWidget(this), buttonCanvasOffset);
    bottom->setMinimumSize(258, 40);
    auto* bottomRow = new QHBoxLayout(bottom);
    m_Ok = pushButton("~Ok", okOffset, 88, 28, bottom);
    m_Cancel = pushButton("~Cancel", cancelOffset, 88, 28, bottom);
    m_PositionField = new QLineEdit(bottom);
    named(m_PositionField, positionOffset);
    m_PositionField->setReadOnly(true);
    m_PositionField->setAlignment(Qt::AlignRight);
    m_PositionField->setMaxLength(20);
    m_PositionField->setMinimumSize(96, narrow ? 19 : 20);
    bottomRow->addWidget(m_Ok);
    bottomRow->addWidget(m_Cancel);
    bottomRow->addWidget(m_PositionField);

    auto* grid = new QGridLayout(this);
    grid->addWidget(stepBox, 0, 0, Qt::AlignTop);
    grid->addWidget(durationBox, 0, 1, Qt::AlignTop);
    grid->addWidget(moves, 1, 0, 1, 2);
    grid->addWidget(bottom, 2, 0, 1, 2);
}

QRadioButton* IStepRecord::durationRadio(int kind) const
{
    // at() throws std::out_of_range for a kind outside 0..10.
    return m_DurationRadios.at(static_cast<std::size_t>(kind));
}

// Until this runs, no button or radio acts, though recording has been live since the constructor.
void IStepRecord::initializePart()
{
    makeConnections();
    emit ready();
}

void IStepRecord::makeConnections()
{
    m_Connections.push_back(std::make_unique<IStepRecordConnection>(m_Ok, [this] { commit(); }));
    m_Connections.push_back(std::make_unique<IStepRecordConnection>(m_Cancel, [this] { done(0); }));
    m_Connections.push_back(std::make_unique<IStepRecordConnection>(m_GoTo, [this] { goTo(); }));
    m_Connections.push_back(std::make_unique<IStepRecordConnection>(m_Advance, [this] { advancePressed(); }));
    m_Connections.push_back(std::make_unique<IStepRecordConnection>(m_BackUp, [this] { backUpPressed(); }));
    // A radio button acts when it becomes checked, by mouse or keyboard.
    for (std::size_t kind = 0; kind < m_StepRadios.size(); ++kind) {
        // toggled also fires for the button being unchecked; only the newly checked one passes on
        // its kind.
        m_RadioLinks.push_back(
            connect(m_StepRadios[kind], &QRadioButton::toggled, this, [this, kind](bool on) {
                if (on)
                    stepChosen(static_cast<int>(kind));
            }));
    }
    for (std::size_t kind = 0; kind < m_DurationRadios.size(); ++kind) {
        m_RadioLinks.push_back(
            connect(m_DurationRadios[kind], &QRadioButton::toggled, this, [this, kind](bool on) {
                if (on)
                    durationChosen(static_cast<int>(kind));
            }));
    }
    // The record thread reads the check box's state from this flag, never from the control.
    m_RadioLinks.push_back(
        connect(m_AutoAdvanceBox, &QCheckBox::toggled, this, [this](bool on) { m_AutoAdvance.store(on); }));
    // toggled reports only changes, so the flag is set once here from the box's current state.
    m_AutoAdvance.store(m_AutoAdvanceBox->isChecked());
}

void IStepRecord::stepChosen(int kind)
{
    // The record thread works on the position through the take under the same lock.
    std::lock_guard lock(m_Lock);
    m_Position->chooseStep(kind);
}

void IStepRecord::durationChosen(int kind)
{
    std::lock_guard lock(m_Lock);
    m_Position->chooseDuration(kind);
}

void IStepRecord::reset()
{
    {
        // The lock is released before showPosition, which takes it again through positionText;
        // std::mutex is not recursive, so holding it there would deadlock.
        std::lock_guard lock(m_Lock);
        m_Position->reset();
    }
    showPosition();
}

void IStepRecord::advance()
{
    {
        std::lock_guard lock(m_Lock);
        m_Position->advance();
    }
    showPosition();
}

void IStepRecord::backUp()
{
    {
        std::lock_guard lock(m_Lock);
        m_Position->backUp();
    }
    showPosition();
}

void IStepRecord::updateTime()
{
    {
        std::lock_guard lock(m_Lock);
        m_Position->updateTime();
    }
    showPosition();
}

void IStepRecord::goTo()
{
    int bar = 0;
    int beat = 1;
    {
        std::lock_guard lock(m_Lock);
        // Read under the lock, then handed with beat to the go-to dialog by address.
        bar = m_Position->beatsPerBar();
    }
    int result = 0;
    {
        // exec runs with the lock free, so the record thread can go on recording while the modal
        // dialog is open; the dialog is destroyed before the position moves.
        IGoTo dialog(goToDialogId, nullptr, this, &bar, &beat);
        dialog.initializePart();
        result = dialog.exec();
    }
    // Any answer but 1 leaves the position as it was.
    if (result != 1)
        return;
    {
        std::lock_guard lock(m_Lock);
        m_Position->goTo(bar, beat);
    }
    showPosition();
}

void IStepRecord::commit()
{
    // The notes recorded until now; the record thread may still add to the take meanwhile.
    ILinkedSequence<CEvent> notes;
    {
        std::lock_guard lock(m_Lock);
        // A copy taken under the lock, so the song edit below runs without holding it.
        notes = m_Take->events();
    }
    // An Ok without notes still counts as a change of the track: the song is then modified.
    const bool kept = m_Song->tracks().contains(*m_Track) && m_Song->edit([&](SongWriter& song) {
        IMidiTrack& track = song.events(*m_Track);
        track.makeAbsolute();
        StepTake::insertInto(track, notes);
        return true;
    });
    done(kept ? 1 : 0);
}

std::string IStepRecord::positionText() const
{
    std::lock_guard lock(m_Lock);
    return m_Position->text();
}

std::vector<CEvent> IStepRecord::recordedEvents() const
{
    std::lock_guard lock(m_Lock);
    const ILinkedSequence<CEvent>& events = m_Take->events();
    // A copy, so the caller can read it after the lock is released while the thread keeps
    // recording.
    return std::vector<CEvent>(events.begin(), events.end());
}

bool IStepRecord::isRecording() const
{
    return m_Thread.isRunning();
}

void IStepRecord::showPosition()
{
    const QString text = QString::fromStdString(positionText());
    // Runs on thread 1 only; the record thread reaches this through the queued positionMoved.
    m_PositionField->setText(text);
    emit positionShown(text);
}

void IStepRecord::startRecording()
{
    // Without a connection, or when the instance can't be made, no thread starts and m_Instance
    // stays 0, which makes stopRecording do nothing.
    if (m_Midi == nullptr)
        return;
    // The instance and its links exist before the thread starts, so that stopping it never waits
    // for a thread that has not yet made them.
    if (m_Midi->createInstance(&m_Instance) != 0 || m_Instance == 0) {
        m_Instance = 0;
        return;
    }
    const int port = m_Track->port();
    // Port -1 takes the service's input instance, and any other port the application instance for
    // that port; the hardware instance behind either is the source.
    m_Source =
        m_Midi->hardwareInstanceFor(port == -1 ? m_Midi->inputInstance() : m_Midi->applicationInstance(port));
    // A negative source gets no link; the thread still starts and can be woken through the stop
    // link.
    if (m_Source >= 0)
        m_SourceLinked = m_Midi->addLink(static_cast<std::uint32_t>(m_Source), m_Instance) == 0;
    const std::uint32_t stop = m_Midi->stopInstance();
    if (stop != 0)
        m_StopLinked = m_Midi->addLink(stop, m_Instance) == 0;
    m_Thread.start([this] { recordThread(); });
}

void IStepRecord::stopRecording()
{
    if (m_Instance == 0)
        return;
    // Set before the wake-up, so the thread sees it when its receive returns and leaves without
    // recording the wake message.
    m_Stop.store(true);
    midiservice::MidiService& service = m_Midi->service();
    if (m_StopLinked) {
        // One empty message from the Stop Instance ends the receive the thread waits in.
        MidiMessage wake;
        wake.instance = m_Midi->stopInstance();
        service.sendMessages(&wake, 1);
    } else {
        // Without the link, deleting the instance ends the receive.
        service.deleteInstance(m_Instance);
    }
    m_Thread.join();
    // The links are removed only after the join, so the thread never receives on an instance that
    // is being taken apart.
    if (m_SourceLinked)
        m_Midi->removeLink(static_cast<std::uint32_t>(m_Source), m_Instance);
    if (m_StopLinked) {
        m_Midi->removeLink(m_Midi->stopInstance(), m_Instance);
        // On the stop-link path the instance is deleted here; on the other path it was already
        // deleted above to end the receive.
        service.deleteInstance(m_Instance);
    }
    // Back to 0, so a second call returns at once.
    m_Instance = 0;
}

void IStepRecord::recordThread()
{
    // Holds receiveBytes / sizeof(MidiMessage) whole messages. The byte count is reset before each
    // receive because receive replaces it with the bytes delivered.
    std::array<MidiMessage, receiveBytes / sizeof(MidiMessage)> buffer{};
    midiservice::MidiService& service = m_Midi->service();
    while (!m_Stop.load()) {
        std::uint32_t size = receiveBytes;
        const int status = service.receive(m_Instance, buffer.data(), &size);
        if (m_Stop.load())
            break;
        // An error that still delivered bytes is recorded; only an error with nothing delivered
        // ends the loop.
        if (status != midiservice::kOk && size == 0)
            break; // the instance is gone: nothing more can arrive
        // Counts whole messages only, never more than the buffer holds: 3.5 messages' worth of
        // bytes gives 3.
        const std::size_t count = std::min<std::size_t>(size / sizeof(MidiMessage), buffer.size());
        if (count == 0)
            continue;
        int recorded = 0;
        {
            std::lock_guard lock(m_Lock);
            // Only a positive result asks for the field to be refreshed; the lock keeps thread 1
            // from moving the position in the middle of a take.
            recorded = m_Take->take(buffer.data(), count, m_AutoAdvance.load());
        }
        // The field is written on the window's thread; the queued signal never waits for it.
        if (recorded > 0)
            emit positionMoved();
    }
}
