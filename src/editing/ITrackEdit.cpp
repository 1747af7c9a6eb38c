/*
 * Runs the modeless Track Edit window for one grid row. setParams finds the row's track in the
 * song, or falls back to the grid's cell text, and fills the controls. Each setting keeps two
 * values: the captured one, as the track has it, and the filled one, as the control showed it. A
 * control left unchanged therefore returns the track's own value, even one the control cannot
 * show. Apply writes all settings in one song edit. Cancel, Escape and the close box give back the
 * channel, port or loop count tried on the track and resend the captured bank and program. The
 * song's change notifications refresh the controls or make the dialog let go of its track. While
 * the transport runs, edits are refused with a message.
 */
#include "editing/ITrackEdit.h"

#include "editing/DialogParts.h"
#include "model/IMidiTrack.h"
#include "model/TrackProperties.h"
#include "platform/IException.h"
#include "platform/IProfile.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ICellGrid.h"
#include "platform/ui/IHelpWindow.h"
#include "platform/ui/IListSpinButton.h"
#include "platform/ui/IMessageBox.h"
#include "services/IMidiPorts.h"
#include "services/ISongEditor.h"
#include "services/ITransportState.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include <utility>

namespace tp = trackproperties;

namespace
{

// Read only for named patch lists; setRangeType skips it for the numeric list.
constexpr const char* patchProfileName = "PATCHES.INI";
// Read for the ports' display names when the port fields are filled.
constexpr const char* sequencerProfileName = "SEQUENCE.INI";
constexpr const char* productTitle = "Arvelo Sequencer";
constexpr const char* busyText = "You must stop recording/playing before applying track changes";
// Shown by mayGiveBack when a tried channel or port could not be given back.
constexpr const char* giveBackBusyText =
    "You must stop recording/playing before cancelling track changes: the channel or port tried "
    "stays on the track until then";

// Grid columns of a track row.
enum Column {
    // Grid columns read by cellText when the row has no track object. The number column's leading
    // number plus 1 is the track's position in the song.
    numberColumn = 1,
    nameColumn = 3,
    channelColumn = 4,
    programColumn = 5,
    bankColumn = 6,
    transposeColumn = 7,
    muteColumn = 8,
    loopColumn = 9,
    portColumn = 10
};

QString qt(const std::string& text)
{
    return QString::fromStdString(text);
}

// The "no value" item of the list spins; shownNumber maps it to -1.
QString none()
{
    return QString::fromLatin1(tp::noneItem);
}

// A profile that cannot be read counts as one without the entries asked for.
std::unique_ptr<IProfile> openProfile(const char* name)
{
    // Only IException is turned into a null profile; any other exception leaves the function.
    try {
        return std::make_unique<IProfile>(name);
    } catch (const IException&) {
        return nullptr;
    }
}

} // namespace

// -1 stands for "no value" throughout the dialog, the same -1 that fillProgramAndBank treats as a
// track start without a program.
int ITrackEdit::shownNumber(const IListSpinButton& spin)
{
    const QString item = spin.currentItem();
    return item.isEmpty() || item == none() ? -1 : tp::leadingNumber(item.toStdString());
}

// A QObject that owns one link from a widget's signal to a member action of the dialog.
// m_Connections holds these links, so clearing it drops every link.
class ITrackEdit::ITrackEditConnection : public QObject
{
  public:
    using Action = void (ITrackEdit::*)();

    template <class Source, class Notification>
    ITrackEditConnection(Source* source, Notification notification, ITrackEdit* target, Action action)
        : m_Target(target), m_Action(action)
    {
        // The signal's arguments are dropped, so every action takes none; handlers read the
        // controls themselves.
        m_Link = connect(source, notification, this, [this] { dispatch(); });
    }
    ~ITrackEditConnection() override { disconnect(m_Link); }

  private:
    void dispatch()
    {
        // An IException from the action stops there instead of escaping into Qt's signal dispatch.
        try {
            (m_Target->*m_Action)();
        } catch (const IException&) {
            // The action ends where it failed; the dialog reports nothing.
        }
    }

    ITrackEdit* m_Target;
    Action m_Action;
    QMetaObject::Connection m_Link;
};

// A 306 by 323 frame, its bottom desktop height minus 364. The constructor widens it to 401 by 358
// on screens wider than 800.
IRectangle ITrackEdit::defaultFramingSpec()
{
    return IRectangle::fromSize(173, desktop::height() - 364, 306, 323);
}

Qt::WindowFlags ITrackEdit::defaultStyle()
{
    return Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

QString ITrackEdit::defaultTitle()
{
    return QStringLiteral("Track Edit");
}

ITrackEdit::ITrackEdit(ICellGrid* grid, IMidiPorts* ports, ISongEditor& song, int screenWidth,
                       unsigned long id, QWidget* parent, QWidget* owner, const IRectangle& rect,
                       Qt::WindowFlags style, const QString& title)
    : QDialog(owner != nullptr ? owner : parent, style | Qt::Window), m_Id(id), m_Grid(grid), m_Song(song),
      m_Ports(ports)
{
    // The client canvas carries every control and the grid layout.
    m_Client = makeDialogClient(this, id, title, clientId, {.flush = true});
    // The track editor stays open beside the main window.
    setModal(false);
    const QFont buttonFont = windowFont(QStringLiteral("WarpSans Bold"), 9);

    // Each call appends to m_Labels, so m_Labels[0] to [7] below are Name, Channel, Program, Bank,
    // Transpose, Mute, Loop and Port in this order. Reordering these calls moves labels in the
    // layout.
    addLabel(nameLabelOffset, "Track Name", m_Client);
    addLabel(channelLabelOffset, "Channel", m_Client);
    addLabel(programLabelOffset, "Program", m_Client);
    addLabel(bankLabelOffset, "Bank", m_Client);
    addLabel(transposeLabelOffset, "Transpose", m_Client);
    addLabel(muteLabelOffset, "Mute", m_Client);
    addLabel(loopLabelOffset, "Loop", m_Client);
    addLabel(portLabelOffset, "Port", m_Client);

    m_NameField = new QLineEdit(m_Client);
    setObjectId(m_NameField, id + nameFieldOffset);
    m_NameField->setMaxLength(50);

    m_ChannelSpin = new INumericSpinButton(m_Client);
    setObjectId(m_ChannelSpin, id + channelSpinOffset);
    // The spin shows channels 1 to 16, one more than the zero-based channel on the track:
    // showChannel adds 1 and chosenChannel subtracts it.
    m_ChannelSpin->setRange(1, 16);
    m_ChannelSpin->setValue(1);

    m_ProgramSpin = new IListSpinButton(m_Client);
    setObjectId(m_ProgramSpin, id + programSpinOffset);
    // Only the "none" item until setRangeType replaces the items with the patch choices.
    m_ProgramSpin->setItems({none()});
    m_ProgramSpin->refuseOtherNumbers();

    m_ProgramList = new QComboBox(m_Client);
    setObjectId(m_ProgramList, id + programListOffset);
    m_ProgramList->setMaxVisibleItems(10);
    m_ProgramList->setMinimumContentsLength(20);
    m_ProgramList->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);

    m_BankSpin = new IListSpinButton(m_Client);
    setObjectId(m_BankSpin, id + bankSpinOffset);
    // "none" followed by "0" to "127", 129 items in all.
    QStringList banks{none()};
    for (int bank = 0; bank < 128; ++bank)
        banks.push_back(QString::number(bank));
    m_BankSpin->setItems(banks);
    m_BankSpin->refuseOtherNumbers();

    m_TransposeSpin = new INumericSpinButton(m_Client);
    setObjectId(m_TransposeSpin, id + transposeSpinOffset);
    // A track transposition outside -12 to 12 is clamped in the spin but kept in
    // m_CapturedTransposition, and chosenTransposition returns it while the spin is untouched.
    m_TransposeSpin->setRange(-12, 12);

    m_MuteBox = new QCheckBox(m_Client);
    setObjectId(m_MuteBox, id + muteBoxOffset);
    m_MuteBox->setMinimumSize(22, 18);

    m_LoopSpin = new INumericSpinButton(m_Client);
    setObjectId(m_LoopSpin, id + loopSpinOffset);
    m_LoopSpin->setRange(0, 999);

    m_PortSpin = new IListSpinButton(m_Client);
    setObjectId(m_PortSpin, id + portSpinOffset);
    offerPorts();

    m_PortName = new QLabel(m_Client);
    setObjectId(m_PortName, id + portNameOffset);
    QPalette portPalette = m_PortName->palette();
    portPalette.setColor(QPalette::WindowText, Qt::black);
    m_PortName->setPalette(portPalette);

    m_ButtonCanvas = new QWidget(m_Client);
    setObjectId(m_ButtonCanvas, id + buttonCanvasOffset);
    m_ButtonCanvas->setMinimumSize(278, 46);
    // None of the three buttons becomes the default, so Enter in a field presses none of them.
    auto makeButton = [&](ChildOffset offset, const char* text) {
        auto* button = new QPushButton(mnemonicText(QString::fromLatin1(text)), m_ButtonCanvas);
        setObjectId(button, id + static_cast<unsigned long>(offset));
        button->setFont(buttonFont);
        button->setMinimumSize(75, 29);
        button->setAutoDefault(false);
        return button;
    };
    m_Apply = makeButton(applyOffset, "~Apply");
    m_Cancel = makeButton(cancelOffset, "~Cancel");
    m_Help = makeButton(helpOffset, "~Help");

    // The client's cells (the numbers of the layout are one less than the canvas's columns and
    // rows, which count from 1): labels in column 2, controls from column 4, gaps between them.
    auto* cells = new QGridLayout(m_Client);
    // Takes canvas column and row, both counted from 1, and turns them into the layout's row and
    // column counted from 0. For example, place(m_NameField, 4, 2, 17) puts the field at layout
    // row 1, column 3, spanning 17 columns.
    auto place = [&](QWidget* widget, int column, int row, int columnSpan = 1, int rowSpan = 1) {
        cells->addWidget(widget, row - 1, column - 1, rowSpan, columnSpan, Qt::AlignLeft | Qt::AlignVCenter);
    };
    place(m_Labels[0], 2, 2);
    place(m_NameField, 4, 2, 17);
    place(m_Labels[1], 2, 4);
    place(m_ChannelSpin, 4, 4);
    place(m_Labels[2], 2, 6);
    place(m_ProgramSpin, 4, 6);
    place(m_ProgramList, 6, 6, 15);
    place(m_Labels[3], 2, 8);
    place(m_BankSpin, 4, 8);
    place(m_Labels[4], 2, 10);
    place(m_TransposeSpin, 4, 10);
    place(m_Labels[5], 2, 12);
    place(m_MuteBox, 4, 12);
    place(m_Labels[6], 2, 14);
    place(m_LoopSpin, 4, 14);
    place(m_Labels[7], 2, 16);
    place(m_PortSpin, 4, 16);
    place(m_PortName, 6, 16, 15);
    // Given directly in layout indices: canvas row 18, column 2, across 19 columns.
    cells->addWidget(m_ButtonCanvas, 17, 1, 1, 19);
    m_NameField->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    cells->setAlignment(m_NameField, Qt::AlignVCenter);
    // Canvas columns 3 and 5 are the gaps between labels and controls and between spins and the
    // list or name.
    for (int column : {3, 5})
        cells->setColumnStretch(column - 1, 1);
    // The odd canvas rows are the gaps between control rows, the last one above the buttons.
    for (int row : {3, 5, 7, 9, 11, 13, 15, 17})
        cells->setRowStretch(row - 1, 1);

    auto* buttons = new QGridLayout(m_ButtonCanvas);
    buttons->addWidget(m_Apply, 1, 1);
    buttons->addWidget(m_Cancel, 1, 3);
    buttons->addWidget(m_Help, 1, 5);
    buttons->setColumnStretch(2, 1);
    buttons->setColumnStretch(4, 1);

    m_HelpWindow = std::make_unique<IHelpWindow>(helpTableId);
    m_HelpWindow->addLibraries(QStringLiteral("ARVELOHP.HLP"));
    m_HelpWindow->setTitle(QString::fromLatin1(productTitle));

    IRectangle frame = rect;
    // The wider frame keeps the given rectangle's left and bottom and only replaces its size.
    if (screenWidth > 800)
        frame = IRectangle::fromSize(rect.left, rect.bottom, 401, 358);
    desktop::placeFrame(this, frame);
    // Registers the dialog for the song's change notifications (tracksReplaced, trackDeleting,
    // trackChanged, trackSettingsChanged, editDone).
    m_Subscription.attach(&song.changes(), *this);
}

ITrackEdit::~ITrackEdit()
{
    // Drops every link in the destructor body, before the members and widgets are destroyed.
    m_Connections.clear();
}

QLabel* ITrackEdit::addLabel(ChildOffset offset, const char* text, QWidget* canvas)
{
    auto* label = new QLabel(QString::fromLatin1(text), canvas);
    setObjectId(label, m_Id + static_cast<unsigned long>(offset));
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_Labels.push_back(label);
    return label;
}

// Must be called once after construction; until then no control runs any action.
void ITrackEdit::initializePart()
{
    makeConnections();
    emit ready();
}

void ITrackEdit::makeConnections()
{
    // A second call adds no duplicate links.
    if (!m_Connections.empty())
        return;
    auto link = [this](auto* source, auto notification, ITrackEditConnection::Action action) {
        m_Connections.push_back(std::make_unique<ITrackEditConnection>(source, notification, this, action));
    };
    link(m_Apply, &QPushButton::clicked, &ITrackEdit::apply);
    link(m_Cancel, &QPushButton::clicked, &ITrackEdit::revert);
    link(m_Help, &QPushButton::clicked, &ITrackEdit::showHelp);
    link(m_ProgramList, &QComboBox::currentTextChanged, &ITrackEdit::programListSelected);
    // Both links use the same signal and run in connection order: the preview is sent first, then
    // the list follows the spin.
    link(m_ProgramSpin, &QSpinBox::valueChanged, &ITrackEdit::sendProgramPreview);
    link(m_ProgramSpin, &QSpinBox::valueChanged, &ITrackEdit::showProgramInList);
    link(m_BankSpin, &QSpinBox::valueChanged, &ITrackEdit::sendBankPreview);
    link(m_ChannelSpin, &QSpinBox::valueChanged, &ITrackEdit::channelChanged);
    link(m_PortSpin, &QSpinBox::valueChanged, &ITrackEdit::portChanged);
}

// Only the labels change. autoFillBackground makes the Window colour actually painted behind them.
void ITrackEdit::setColors(const IColor& background, const IColor& foreground)
{
    for (QLabel* label : m_Labels) {
        QPalette palette = label->palette();
        palette.setColor(QPalette::Window, background.toQColor());
        palette.setColor(QPalette::WindowText, foreground.toQColor());
        label->setPalette(palette);
        label->setAutoFillBackground(true);
    }
}

void ITrackEdit::setTransportState(const ITransportState* transport)
{
    // Null is allowed; transportRunning then counts the transport as stopped, so no edit is
    // refused.
    m_Transport = transport;
}

bool ITrackEdit::transportRunning() const
{
    return m_Transport != nullptr && m_Transport->isTransportRunning();
}

void ITrackEdit::showDialog()
{
    // Raise and activate bring the window forward even when it is already open.
    show();
    raise();
    activateWindow();
}

bool ITrackEdit::isDialogShown() const
{
    return isVisible();
}

void ITrackEdit::setLabelColors(unsigned long background, unsigned long foreground)
{
    setColors(IColor(background), IColor(foreground));
}

// ---- filling -----------------------------------------------------------------------------------

void ITrackEdit::setRangeType(int oneBased, const std::string& listName)
{
    // m_RangeType drives the conversion between stored and shown program numbers (shownProgram,
    // storedProgram).
    m_RangeType = tp::normalRangeType(oneBased);
    m_PatchListName = listName;
    // The numeric list needs no patch names, so the profile is not opened for it.
    const std::unique_ptr<IProfile> patches =
        listName == tp::numericList ? nullptr : openProfile(patchProfileName);
    const tp::PatchChoices choices = tp::patchChoices(patches.get(), m_RangeType, listName);

    QStringList items;
    for (const std::string& item : choices.spinItems)
        items.push_back(qt(item));
    QStringList entries;
    for (const std::string& entry : choices.listEntries)
        entries.push_back(qt(entry));

    // m_Filling is raised while the code itself replaces the program items and list entries.
    m_Filling = true;
    m_ProgramSpin->setItems(items);
    m_ProgramList->clear();
    m_ProgramList->addItems(entries);
    m_Filling = false;
}

void ITrackEdit::setParams(int row, int column)
{
    if (m_Grid == nullptr)
        return;
    // Before another row is shown, what the open dialog tried on its track is given back, loop
    // count excepted. When that is refused (transport running), the dialog stays on the old row.
    if (isVisible()) {
        if (!mayGiveBack(false))
            return;
        restoreLiveSettings(false);
    }
    m_Row = row;
    m_Column = column;
    findTrackOfRow(row);
    // Kept for movedOrRewritten; 0 when the row has no track.
    m_FilledPosition = m_Track != nullptr ? m_Song.tracks().positionOf(*m_Track) : 0;

    // A number refused for the row shown before is not told for this one.
    for (INumericSpinButton* spin : {m_ChannelSpin, m_TransposeSpin, m_LoopSpin})
        spin->forgetRefusedEntry();
    for (IListSpinButton* spin : {m_ProgramSpin, m_BankSpin})
        spin->forgetRefusedEntry();
    // Sound, playback and port fields are filled with m_Filling raised throughout.
    m_Filling = true;
    fillSoundFields(row);
    fillPlaybackFields(row);
    fillPortFields(row);
    m_Filling = false;
}

void ITrackEdit::findTrackOfRow(int row)
{
    // Cleared first, so a row whose number matches no track leaves it null and the fills fall back
    // to the cell text.
    m_Track = nullptr;
    const std::string number = m_Grid->cellText(row, numberColumn);
    setWindowTitle(QStringLiteral("Track: %1").arg(qt(number)));
    // A number cell of "3" gives position 4. Positions outside 1 to the track count leave no
    // track.
    const long position = static_cast<long>(tp::leadingNumber(number)) + 1;
    const SongTracks& tracks = m_Song.tracks();
    if (position >= 1 && static_cast<std::size_t>(position) <= tracks.numberOfElements())
        m_Track = tracks.elementAtPosition(static_cast<std::size_t>(position));
}

// Name, channel, program, bank and transposition, each remembered as the track has it.
void ITrackEdit::fillSoundFields(int row)
{
    showName(m_Track != nullptr ? m_Track->name() : m_Grid->cellText(row, nameColumn));
    // The cell shows the channel counted from 1: "10" becomes 9, which the spin shows as 10 again.
    showChannel(m_Track != nullptr ? m_Track->channel()
                                   : tp::leadingNumber(m_Grid->cellText(row, channelColumn)) - 1);

    // The program and bank the track starts with, as its events hold them: another window may
    // have changed them since the row was last written.
    if (m_Track != nullptr) {
        fillProgramAndBank();
        showTransposition(m_Track->transposition());
    } else {
        // A cell value the spin does not offer shows "none". The captured value is what the spin
        // shows, not the cell, so an untouched spin never counts as a choice on Apply.
        auto fillNumberSpin = [&](IListSpinButton* spin, int cellColumn) {
            const QString cell = qt(m_Grid->cellText(row, cellColumn)).trimmed();
            if (cell == none() || !spin->spinTo(cell))
                spin->spinTo(none());
            return shownNumber(*spin);
        };
        m_CapturedProgram = fillNumberSpin(m_ProgramSpin, programColumn);
        showProgramInList();
        m_CapturedBank = fillNumberSpin(m_BankSpin, bankColumn);
        showTransposition(tp::leadingNumber(m_Grid->cellText(row, transposeColumn)));
    }
}

void ITrackEdit::showName(const std::string& name)
{
    m_CapturedName = name;
    m_NameField->setText(qt(name));
    // The filled text can differ from the name: a 60-character name shows only 50 characters, and
    // chosenName still returns all 60 while the field is untouched.
    m_FilledName = m_NameField->text();
}

void ITrackEdit::showChannel(int channel)
{
    m_CapturedChannel = channel;
    // A track without a channel (-1) makes setValue clamp to 1, so the filled item is 1. An
    // untouched spin then gives back -1 through chosenChannel.
    m_ChannelSpin->setValue(channel + 1);
    m_FilledChannelItem = m_ChannelSpin->value();
}

void ITrackEdit::showTransposition(int semitones)
{
    m_CapturedTransposition = semitones;
    // A transposition of 20 shows as 12; 12 becomes the filled value and 20 stays captured.
    m_TransposeSpin->setValue(semitones);
    m_FilledTransposition = m_TransposeSpin->value();
}

void ITrackEdit::showLoopCount(int count)
{
    m_CapturedLoopCount = count;
    // A loop count of 1500 shows as 999 and stays 1500 in the capture.
    m_LoopSpin->setValue(count);
    m_FilledLoopCount = m_LoopSpin->value();
}

void ITrackEdit::showPort(int port)
{
    m_CapturedPort = port;
    // A port of -1, or one not offered (not a playing port), shows "none", and the filled item is
    // -1.
    if (port < 0 || !m_PortSpin->spinTo(QString::number(port + 1)))
        m_PortSpin->spinTo(none());
    m_FilledPortItem = shownNumber(*m_PortSpin);
    showPortName();
}

std::string ITrackEdit::chosenName() const
{
    return m_NameField->text() == m_FilledName ? m_CapturedName : m_NameField->text().toStdString();
}

int ITrackEdit::chosenChannel() const
{
    // With the spin moved from the filled 1 to 10, the result is 9.
    return m_ChannelSpin->value() == m_FilledChannelItem ? m_CapturedChannel : m_ChannelSpin->value() - 1;
}

int ITrackEdit::chosenTransposition() const
{
    return m_TransposeSpin->value() == m_FilledTransposition ? m_CapturedTransposition
                                                             : m_TransposeSpin->value();
}

int ITrackEdit::chosenLoopCount() const
{
    return m_LoopSpin->value() == m_FilledLoopCount ? m_CapturedLoopCount : m_LoopSpin->value();
}

void ITrackEdit::fillProgramAndBank()
{
    auto spinTo = [](IListSpinButton* spin, int number) {
        if (number == -1 || !spin->spinTo(QString::number(number)))
            spin->spinTo(none());
        return shownNumber(*spin);
    };
    const int program = m_Track->startProgram();
    // The captured program is the shown number; updateTrack and revert turn it back with
    // storedProgram.
    m_CapturedProgram = spinTo(m_ProgramSpin, program == -1 ? -1 : tp::shownProgram(program, m_RangeType));
    showProgramInList();
    m_CapturedBank = spinTo(m_BankSpin, m_Track->startBank());
}

void ITrackEdit::fillPlaybackFields(int row)
{
    // The track's own flag: the cell's text is only how the grid shows it.
    if (m_Track != nullptr) {
        m_MuteBox->setChecked(m_Track->isMuted() != 0);
    } else {
        const std::string mute = m_Grid->cellText(row, muteColumn);
        // The box is checked only when the cell's third character is 'X'.
        m_MuteBox->setChecked(mute.size() > 2 && mute[2] == 'X');
    }

    showLoopCount(m_Track != nullptr ? m_Track->loopCount()
                                     : tp::leadingNumber(m_Grid->cellText(row, loopColumn)));
}

void ITrackEdit::offerPorts()
{
    // Only ports that can play: a track sent to a port that only records would be silent.
    QStringList items{none()};
    // Without a ports object the spin offers only "none".
    const int count = m_Ports != nullptr ? m_Ports->portCount() : 0;
    for (int port = 0; port < count; ++port)
        if (m_Ports->portCanPlay(port))
            items.push_back(QString::number(port + 1));
    m_PortSpin->setItems(items);
}

// The port spin, and the name beside it from the ports' display names.
void ITrackEdit::fillPortFields(int row)
{
    // Rebuilt on every fill, so ports added or removed since the last fill are offered.
    offerPorts();
    m_PortNames.clear();
    if (m_Ports != nullptr) {
        // A null profile is passed on as is when the sequencer profile cannot be opened.
        const std::unique_ptr<IProfile> profile = openProfile(sequencerProfileName);
        m_PortNames =
            tp::portDisplayNames(m_Ports->portInstanceNames(), profile.get(), m_Ports->portFullNames());
    }
    if (m_Track != nullptr) {
        showPort(m_Track->port());
    } else {
        const std::string port = m_Grid->cellText(row, portColumn);
        // A cell starting with '-' means no port; otherwise the cell's number minus 1.
        showPort(!port.empty() && port.front() == '-' ? -1 : tp::leadingNumber(port) - 1);
    }
}

// ---- live changes and previews -----------------------------------------------------------------

// ---- buttons -----------------------------------------------------------------------------------

void ITrackEdit::apply()
{
    // The spins in the order the dialog shows them.
    if (m_Track == nullptr || m_ChannelSpin->tellRefusedEntry(this) ||
        m_ProgramSpin->tellRefusedEntry(this) || m_BankSpin->tellRefusedEntry(this) ||
        m_TransposeSpin->tellRefusedEntry(this) || m_LoopSpin->tellRefusedEntry(this))
        return;
    // Apply edits the track, whose play list the engine reads while it runs: the song takes no
    // edit then, and the user is told why.
    if (transportRunning()) {
        showMessageBox(this, QString::fromLatin1(productTitle), QString::fromLatin1(busyText),
                       IMessageBoxKind::error);
        return;
    }
    // Reached only when no spin holds a refused number. The chain above stops at the first spin
    // that tells one, so one press shows at most one message.
    updateTrack();
    hide();
}

void ITrackEdit::updateTrack()
{
    if (m_Track == nullptr)
        return;
    // A setting whose control shows what it showed when filled keeps the track's own value, also
    // one that the control cannot show (a loop count past the spin's range, a track without a
    // channel, a port not offered).
    const std::string name = chosenName();
    const int channel = chosenChannel();
    // Bank and program are read raw because they are compared with the captured shown numbers
    // below.
    const int bank = shownNumber(*m_BankSpin);
    const int program = shownNumber(*m_ProgramSpin);
    const int transposition = chosenTransposition();
    const int mute = m_MuteBox->isChecked() ? 1 : 0;
    const int loopCount = chosenLoopCount();
    const int port = chosenPort();

    // Only a program or bank the user chose is written, and only at the track's start: the changes
    // later in the song stay, and so does a start that the dialog shows as it is.
    const bool bankChosen = bank != m_CapturedBank;
    // With a captured program of 5 and the spin still on 5, the start program is left alone. With
    // the spin on 7, storedProgram(7) is written.
    const bool programChosen = program != m_CapturedProgram;
    const IMidiTrack& edited = *m_Track;
    // When the song refuses the edit, the function returns early and the captured and filled
    // values stay as they were.
    const bool applied = m_Song.edit(
        [&](SongWriter& song) {
            TrackSettingsWriter track = song.settings(edited);
            track.setName(name);
            track.setChannel(channel);
            if (bankChosen)
                track.setStartBank(bank);
            if (programChosen)
                track.setStartProgram(program == -1 ? -1 : tp::storedProgram(program, m_RangeType));
            track.setTransposition(transposition);
            track.setMute(mute);
            track.setLoopCount(loopCount);
            track.setPort(port);
            return true;
        },
        this);
    if (!applied)
        return;

    // Captured values now are the applied ones, so that a later close of the dialog keeps them.
    m_CapturedName = name;
    // The filled values are refreshed with the captured ones, so each control counts as untouched
    // again.
    m_FilledName = m_NameField->text();
    m_CapturedChannel = channel;
    m_FilledChannelItem = m_ChannelSpin->value();
    m_CapturedProgram = program;
    m_CapturedBank = bank;
    m_CapturedTransposition = transposition;
    m_FilledTransposition = m_TransposeSpin->value();
    m_CapturedLoopCount = loopCount;
    m_FilledLoopCount = m_LoopSpin->value();
    m_CapturedPort = port;
    m_FilledPortItem = shownNumber(*m_PortSpin);
}

bool ITrackEdit::changeSettings(const std::function<void(TrackPreviewWriter)>& change)
{
    // Callers reach this only with a track shown; restoreLiveSettings first checks previewStands,
    // which is false without one.
    const IMidiTrack& track = *m_Track;
    return m_Song.edit(
        [&](SongWriter& song) {
            change(song.preview(track));
            return true;
        },
        this);
}

bool ITrackEdit::previewStands(bool loopCount) const
{
    if (m_Track == nullptr)
        return false;
    // The loop fields belong to the engine while it plays; only Apply changes them, so they
    // normally hold the captured count already.
    return m_Track->channel() != m_CapturedChannel || m_Track->port() != m_CapturedPort ||
           (loopCount && m_Track->loopCount() != m_CapturedLoopCount);
}

bool ITrackEdit::mayGiveBack(bool loopCount)
{
    // The give-back is an edit of the song, which waits while the transport runs: the dialog
    // stays on its track rather than leave a setting the user cancelled behind unsaid.
    if (!transportRunning() || !previewStands(loopCount))
        return true;
    showMessageBox(this, QString::fromLatin1(productTitle), QString::fromLatin1(giveBackBusyText),
                   IMessageBoxKind::error);
    return false;
}

bool ITrackEdit::refusedLive(const char* setting)
{
    if (!transportRunning())
        return false;
    // The message names the setting passed in; true tells the caller to drop the change.
    showMessageBox(this, QString::fromLatin1(productTitle),
                   QStringLiteral("You must stop recording/playing before changing the track's %1")
                       .arg(QString::fromLatin1(setting)),
                   IMessageBoxKind::error);
    return true;
}

void ITrackEdit::restoreLiveSettings(bool loopCount)
{
    if (!previewStands(loopCount))
        return;
    const IMidiTrack& track = *m_Track;
    // The captured values are copied before the edit, and only the settings that differ are
    // written back.
    const int channel = m_CapturedChannel;
    const int port = m_CapturedPort;
    const int loops = m_CapturedLoopCount;
    const bool channelBack = track.channel() != channel;
    const bool portBack = track.port() != port;
    const bool loopsBack = loopCount && track.loopCount() != loops;
    changeSettings([&](TrackPreviewWriter restored) {
        if (channelBack)
            restored.setChannel(channel);
        if (portBack)
            restored.setPort(port);
        if (loopsBack)
            restored.setLoopCount(loops);
    });
}

int ITrackEdit::chosenPort() const
{
    const int shown = shownNumber(*m_PortSpin);
    // With the port spin moved from filled item 2 to 3, the result is port 2. While untouched, the
    // captured port is returned, even one the spin does not offer.
    if (shown == m_FilledPortItem)
        return m_CapturedPort;
    return shown == -1 ? -1 : shown - 1;
}

void ITrackEdit::revert()
{
    // Checked before hiding, so a refusal keeps the dialog open on its track.
    if (!mayGiveBack(true))
        return;
    hide();
    if (m_Track == nullptr)
        return;
    // The loop count is given back too, unlike in setParams.
    restoreLiveSettings(true);

    // What the previews played is undone by sending the track's bank and program again, on the
    // track's channel (a track without one: where the previews played while the spin was left).
    if (m_Ports == nullptr)
        return;
    const std::uint32_t instance = m_Ports->instanceForPort(m_CapturedPort);
    // A track channel outside 0 to 15 uses the spin's filled channel item minus 1. For a track
    // without a channel filled at 5, channel 4 is used.
    const int channel =
        m_Track->channel() >= 0 && m_Track->channel() <= 15 ? m_Track->channel() : m_FilledChannelItem - 1;
    // The bank goes before the program; a captured "none" sends nothing.
    if (m_CapturedBank != -1)
        send(instance, true, m_CapturedBank, channel);
    if (m_CapturedProgram != -1)
        send(instance, false, tp::storedProgram(m_CapturedProgram, m_RangeType), channel);
}

void ITrackEdit::showHelp()
{
    m_HelpWindow->showPanel(helpPanel);
}

bool ITrackEdit::systemCommand(unsigned long command)
{
    // Any other command returns false, so the caller handles it.
    if (command != closeCommand)
        return false;
    try {
        revert();
    } catch (const IException&) {
        hide();
    }
    return true;
}

void ITrackEdit::reject()
{
    // Escape and the close box therefore give back like Cancel.
    systemCommand(closeCommand);
}

void ITrackEdit::tracksReplaced()
{
    // A pending give-back is dropped, because its track is no longer in the list.
    m_GiveBack.reset();
    letGo();
}

void ITrackEdit::trackDeleting(const IMidiTrack& track)
{
    // A give-back for the deleted track is dropped before editDone could write to it.
    if (m_GiveBack && m_GiveBack->track == &track)
        m_GiveBack.reset();
    if (&track == m_Track)
        letGo();
}

void ITrackEdit::trackChanged(const IMidiTrack& track)
{
    if (&track != m_Track)
        return;
    // Emptied (Erase), the track is no longer what the dialog shows.
    if (track.eventCount() == 0 || movedOrRewritten(track)) {
        letGoOfChangedTrack();
        return;
    }
    // The track's events changed under the open dialog (a merge, a paste, an event list): it shows
    // the program and bank the track now starts with, but keeps a choice the user already made.
    const int program = shownNumber(*m_ProgramSpin);
    const int bank = shownNumber(*m_BankSpin);
    const bool programChosen = program != m_CapturedProgram;
    const bool bankChosen = bank != m_CapturedBank;
    m_Filling = true;
    fillProgramAndBank();
    // After the refill, captured holds the track's new start, so a choice spun back here still
    // counts as chosen on Apply. If the user chose 7 and the track now starts with 9, Apply writes
    // 7. A choice the spin no longer offers leaves the refilled value.
    if (programChosen && m_ProgramSpin->spinTo(program == -1 ? none() : QString::number(program)))
        showProgramInList();
    if (bankChosen)
        m_BankSpin->spinTo(bank == -1 ? none() : QString::number(bank));
    m_Filling = false;
}

void ITrackEdit::trackSettingsChanged(const IMidiTrack& track)
{
    if (&track != m_Track)
        return;
    if (movedOrRewritten(track)) {
        letGoOfChangedTrack();
        return;
    }
    // The mute flag, which the grid's mute column changes while the dialog shows the track: Apply
    // would otherwise write back what the box showed before.
    m_Filling = true;
    // Only the mute box is refreshed; a change to any other setting counts as a rewrite above.
    m_MuteBox->setChecked(track.isMuted() != 0);
    m_Filling = false;
}

bool ITrackEdit::movedOrRewritten(const IMidiTrack& track) const
{
    // The channel and port hold what the dialog tried on the track, if anything.
    return m_Song.tracks().positionOf(track) != m_FilledPosition || track.name() != m_CapturedName ||
           track.channel() != chosenChannel() || track.port() != chosenPort() ||
           track.transposition() != m_CapturedTransposition || track.loopCount() != m_CapturedLoopCount;
}

void ITrackEdit::letGoOfChangedTrack()
{
    const IMidiTrack& track = *m_Track;
    GiveBack giveBack{&track, std::nullopt, std::nullopt};
    // A tried channel or port is given back only while the track still holds exactly the tried
    // value.
    if (const int tried = chosenChannel(); tried != m_CapturedChannel && track.channel() == tried)
        giveBack.channel = m_CapturedChannel;
    if (const int tried = chosenPort(); tried != m_CapturedPort && track.port() == tried)
        giveBack.port = m_CapturedPort;
    // When nothing is to be given back, any pending give-back is left as it was.
    if (giveBack.channel || giveBack.port)
        m_GiveBack = giveBack;
    letGo();
}

void ITrackEdit::editDone()
{
    if (!m_GiveBack)
        return;
    const GiveBack giveBack = *m_GiveBack;
    // Cleared before the edit, so a call back into editDone during it finds nothing pending.
    m_GiveBack.reset();
    // The track may have gone since the give-back was recorded; the pointer is used only after
    // this check.
    if (!m_Song.tracks().contains(*giveBack.track))
        return;
    m_Song.edit(
        [&giveBack](SongWriter& song) {
            TrackPreviewWriter restored = song.preview(*giveBack.track);
            if (giveBack.channel)
                restored.setChannel(*giveBack.channel);
            if (giveBack.port)
                restored.setPort(*giveBack.port);
            return true;
        },
        this);
}

void ITrackEdit::letGo()
{
    // Nothing is given back here. With no track, apply and updateTrack do nothing until setParams
    // runs again.
    hide();
    m_Track = nullptr;
    m_Row = -1;
    m_Column = -1;
}
