/*
 * Builds and runs the data filter dialog, which edits an EditFilters in place through the
 * reference it holds. One pass edits the primary filter; when Use Secondary Filter is checked at
 * Ok, the same window reloads itself to edit the secondary one. The kindFields table ties each
 * kind box to its enabled flag and the fields of its ranges, and loadFilter, enableKindFields and
 * writeControls walk it in the same order to fill, enable and store those fields. m_SecondaryPass
 * picks which filter currentFilter returns, so loading and storing both follow it. Enter and Leave
 * events on the helped controls swap the text of the info area.
 */
#include "editing/IDataFilter.h"

#include "editing/DialogParts.h"
#include "model/MidiUtil.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IListSpinButton.h"
#include "platform/ui/INumericSpinButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>
#include <array>
#include <utility>
#include <vector>

namespace
{

// A key field: the 128 note names "C0" .. "G10", index = note number. Any typed text is taken
// and converted by the note-name rule, kept within 0..127.
class NoteNameSpin : public IListSpinButton
{
  public:
    // The list index is the note number, so setValue(n) shows noteName(n) for every n in 0..127.
    explicit NoteNameSpin(QWidget* parent) : IListSpinButton(parent)
    {
        QStringList names;
        for (int note = 0; note < 128; ++note)
            names.push_back(QString::fromStdString(noteName(note)));
        setItems(names);
    }

  protected:
    int valueFromText(const QString& text) const override
    {
        const QString trimmed = text.trimmed();
        // An exact name in the list wins. Otherwise parseNoteName reads the text and its result is
        // clamped, so a name past either end lands on 0 or 127.
        const qsizetype index = items().indexOf(trimmed);
        if (index >= 0)
            return static_cast<int>(index);
        return std::clamp(parseNoteName(trimmed.toStdString()), 0, 127);
    }
    // Blank text stays Intermediate so the user can erase and retype; any other text is accepted
    // and left to valueFromText.
    QValidator::State validate(QString& input, int& /*position*/) const override
    {
        return input.trimmed().isEmpty() ? QValidator::Intermediate : QValidator::Acceptable;
    }
};

// Each kind's flag and the fields of its ranges, with the setting each field shows: the kinds in
// the order of the kind boxes, the fields in the order they are loaded and stored.
using Setting = std::int32_t FilterSettings::*;
// Pointers to members let one table drive loading, enabling and storing: enabled names the kind's
// flag, and each ranges entry pairs a field's offset with the setting it shows.
struct KindFields {
    Setting enabled;
    std::vector<std::pair<IDataFilter::ChildOffset, Setting>> ranges;
};

// Built on the first call. Its order matches kindTexts and m_KindBoxes, so entry k belongs to box
// k. The channel fields belong to no kind: they are never disabled and are loaded and stored apart
// from the table.
const std::array<KindFields, 6>& kindFields()
{
    using F = FilterSettings;
    using D = IDataFilter;
    static const std::array<KindFields, 6> table{{
        {&F::noteEnabled,
         {{D::noteLowOffset, &F::noteLow},
          {D::noteHighOffset, &F::noteHigh},
          {D::velocityLowOffset, &F::velocityLow},
          {D::velocityHighOffset, &F::velocityHigh},
          {D::durationLowOffset, &F::durationLow},
          {D::durationHighOffset, &F::durationHigh}}},
        {&F::controllerEnabled,
         {{D::controllerLowOffset, &F::controllerLow},
          {D::controllerHighOffset, &F::controllerHigh},
          {D::controllerValueLowOffset, &F::controllerValueLow},
          {D::controllerValueHighOffset, &F::controllerValueHigh}}},
        {&F::keyPressureEnabled,
         {{D::keyLowOffset, &F::keyNoteLow},
          {D::keyHighOffset, &F::keyNoteHigh},
          {D::keyPressureLowOffset, &F::keyPressureLow},
          {D::keyPressureHighOffset, &F::keyPressureHigh}}},
        {&F::programEnabled,
         {{D::programLowOffset, &F::programLow}, {D::programHighOffset, &F::programHigh}}},
        {&F::bendEnabled, {{D::bendLowOffset, &F::bendLow}, {D::bendHighOffset, &F::bendHigh}}},
        {&F::channelPressureEnabled,
         {{D::channelPressureLowOffset, &F::channelPressureLow},
          {D::channelPressureHighOffset, &F::channelPressureHigh}}},
    }};
    return table;
}

// Fly-over texts (short, in the tip) and info-area texts (long) of the fields, by id offset.
struct HelpText {
    IDataFilter::ChildOffset offset;
    const char* shortText;
    const char* longText;
};

// The constructor passes each entry through field(offset) to addHelp, which uses the control
// directly, so every offset here must name a field that exists.
constexpr HelpText helpTexts[] = {
    {IDataFilter::noteLowOffset, "Note Range Low", "Note Range Low Value"},
    {IDataFilter::noteHighOffset, "Note Range High", "Note Range High Value"},
    {IDataFilter::controllerLowOffset, "Controller Number Low Range", "Controller Number Low Range Value"},
    {IDataFilter::controllerHighOffset, "Controller Number High Range", "Controller Number High Range Value"},
    {IDataFilter::keyLowOffset, "Aftertouch Key Low Range", "Aftertouch Key Low Range Value"},
    {IDataFilter::keyHighOffset, "Aftertouch Key High Range", "Aftertouch Key High Range Value"},
    {IDataFilter::programLowOffset, "Program Number Low Range", "Program Number Low Range Value"},
    {IDataFilter::programHighOffset, "Program Number High Range", "Program Number High Range Value"},
    {IDataFilter::bendLowOffset, "Bend Low Range", "Bend Low Range Value"},
    {IDataFilter::channelPressureLowOffset, "Aftertouch Low Range", "Aftertouch Low Range Value"},
    {IDataFilter::channelPressureHighOffset, "Aftertouch High Range", "Aftertouch High Range Value"},
    {IDataFilter::channelLowOffset, "MIDI Channel Low Range", "MIDI Channel Low Range Value"},
    {IDataFilter::channelHighOffset, "MIDI Channel High Range", "MIDI Channel High Range Value"},
    {IDataFilter::velocityLowOffset, "Note Velocity Low Range", "Note Velocity Low Range Value"},
    {IDataFilter::velocityHighOffset, "Note Velocity High Range", "Note Velocity High Range Value"},
    {IDataFilter::controllerValueLowOffset, "Controller Range Low", "Controller Range Low Value"},
    {IDataFilter::controllerValueHighOffset, "Controller Range High ", "Controller Range High Value"},
    {IDataFilter::keyPressureLowOffset, "Aftertouch Pressure Low Range",
     "Aftertouch Pressure Low Range Value"},
    {IDataFilter::keyPressureHighOffset, "Aftertouch Pressure High Range",
     "Aftertouch Pressure High Range Value"},
    {IDataFilter::durationLowOffset, "Note Duration Low Range", "Note Duration Low Range Value"},
    {IDataFilter::durationHighOffset, "Note Duration High Range", "Note Duration High Range Value"},
};

// Every field row has this height, so that the fields of one kind stand on the row of its box
// across the three groups.
constexpr int rowHeight = 26;

// Labels of the six kind boxes, in kindFields order.
const char* const kindTexts[] = {"Note", "Ctrl", "Key Aft", "Prog", "Bend", "Chan Aft"};

} // namespace

IRectangle IDataFilter::defaultFramingSpec()
{
    return IRectangle::fromSize(60, desktop::height() - 381, 522, 331);
}

Qt::WindowFlags IDataFilter::defaultStyle()
{
    return closableDialogStyle();
}

QString IDataFilter::defaultTitle()
{
    return QStringLiteral("Data Filter");
}

IDataFilter::IDataFilter(unsigned long id, QWidget* parent, QWidget* owner, EditFilters& filters,
                         int screenWidth, const IRectangle& rect, Qt::WindowFlags style, const QString& title)
    : QDialog(owner != nullptr ? owner : parent, style), m_Id(id), m_Filters(filters),
      m_ScreenWidth(screenWidth)
{
    // Above 800 pixels the groups, the buttons and the frame get larger sizes and the Range group
    // a tighter column spacing.
    const bool wide = screenWidth > 800;
    const QFont font = windowFont(QStringLiteral("WarpSans"), 9);
    // The static cast below takes the frame's layout to be the QGridLayout made here; the info
    // area later goes into its row 1.
    m_Client = makeDialogClient(this, id, title, clientId, {.flush = true});
    auto* frameLayout = static_cast<QGridLayout*>(layout());

    for (int kind = 0; kind < 6; ++kind) {
        auto* box = new QCheckBox(QString::fromLatin1(kindTexts[kind]), m_Client);
        // The kind boxes take consecutive ids from noteBoxOffset, in kindTexts order.
        setObjectId(box, id + noteBoxOffset + static_cast<unsigned long>(kind));
        box->setFixedHeight(rowHeight);
        m_KindBoxes[static_cast<std::size_t>(kind)] = box;
    }
    m_ChannelLabel = new QLabel(QStringLiteral("MIDI Channel"), m_Client);
    setObjectId(m_ChannelLabel, id + channelLabelOffset);
    m_ChannelLabel->setFixedHeight(rowHeight);
    QPalette black = m_ChannelLabel->palette();
    black.setColor(QPalette::WindowText, Qt::black);
    m_ChannelLabel->setPalette(black);

    auto group = [&](ChildOffset offset, const char* text) {
        auto* box = new QGroupBox(QString::fromLatin1(text), m_Client);
        setObjectId(box, id + static_cast<unsigned long>(offset));
        return box;
    };
    m_RangeGroup = group(rangeGroupOffset, "Range");
    m_ValueGroup = group(valueGroupOffset, "Value");
    m_DurationGroup = group(durationGroupOffset, "Duration");

    // Each field is kept in m_Fields at its offset minus noteLowOffset, the same index field()
    // computes; slots no lambda fills are skipped by the loops that follow.
    auto numeric = [&](QGroupBox* holder, ChildOffset offset, int low, int high) {
        auto* spin = new INumericSpinButton(holder);
        spin->setRange(low, high);
        m_Fields[static_cast<std::size_t>(offset - noteLowOffset)] = spin;
        return spin;
    };
    auto names = [&](QGroupBox* holder, ChildOffset offset) {
        QSpinBox* spin = new NoteNameSpin(holder);
        m_Fields[static_cast<std::size_t>(offset - noteLowOffset)] = spin;
        return spin;
    };
    // Range: one row per kind and the channel row.
    QSpinBox* rangeRows[7][2] = {
        {names(m_RangeGroup, noteLowOffset), names(m_RangeGroup, noteHighOffset)},
        {numeric(m_RangeGroup, controllerLowOffset, 0, 127),
         numeric(m_RangeGroup, controllerHighOffset, 0, 127)},
        {names(m_RangeGroup, keyLowOffset), names(m_RangeGroup, keyHighOffset)},
        {numeric(m_RangeGroup, programLowOffset, 0, 127), numeric(m_RangeGroup, programHighOffset, 0, 127)},
        {numeric(m_RangeGroup, bendLowOffset, -8192, 8191),
         numeric(m_RangeGroup, bendHighOffset, -8192, 8191)},
        {numeric(m_RangeGroup, channelPressureLowOffset, 0, 127),
         numeric(m_RangeGroup, channelPressureHighOffset, 0, 127)},
        {numeric(m_RangeGroup, channelLowOffset, 1, 16), numeric(m_RangeGroup, channelHighOffset, 1, 16)},
    };
    // The Value group holds velocity, controller value and key pressure, one row each, lined up
    // with the first three kind boxes.
    QSpinBox* valueRows[3][2] = {
        {numeric(m_ValueGroup, velocityLowOffset, 0, 127), numeric(m_ValueGroup, velocityHighOffset, 0, 127)},
        {numeric(m_ValueGroup, controllerValueLowOffset, 0, 127),
         numeric(m_ValueGroup, controllerValueHighOffset, 0, 127)},
        {numeric(m_ValueGroup, keyPressureLowOffset, 0, 127),
         numeric(m_ValueGroup, keyPressureHighOffset, 0, 127)},
    };
    // Duration is the note kind's only other pair and sits in a group of its own, on the first row
    // like the note box.
    QSpinBox* durationRow[2] = {numeric(m_DurationGroup, durationLowOffset, 0, 65535),
                                numeric(m_DurationGroup, durationHighOffset, 0, 65535)};
    // One pass over m_Fields gives the field at index i the id id + noteLowOffset + i, so the id
    // agrees with its offset.
    for (std::size_t offset = 0; offset < m_Fields.size(); ++offset) {
        if (m_Fields[offset] != nullptr) {
            setObjectId(m_Fields[offset], id + noteLowOffset + offset);
            m_Fields[offset]->setFixedHeight(rowHeight - 2);
        }
    }
    // Two columns, low and high. Each row is at least rowHeight with no vertical spacing, so row k
    // of every group lines up with kind box k; the stretch row after the last takes up any extra
    // height.
    auto fillGroup = [&](QGroupBox* box, QSpinBox* const(*rows)[2], int count, int spacing) {
        auto* cells = new QGridLayout(box);
        cells->setContentsMargins(4, 2, 4, 2);
        cells->setHorizontalSpacing(spacing);
        cells->setVerticalSpacing(0);
        for (int row = 0; row < count; ++row) {
            cells->setRowMinimumHeight(row, rowHeight);
            cells->addWidget(rows[row][0], row, 0);
            cells->addWidget(rows[row][1], row, 1);
        }
        cells->setRowStretch(count, 1);
    };
    fillGroup(m_RangeGroup, rangeRows, 7, wide ? 8 : 10);
    fillGroup(m_ValueGroup, valueRows, 3, 10);
    // &durationRow points to an array of two, the same type as one row of the other tables, so
    // fillGroup sees a one-row table.
    fillGroup(m_DurationGroup, &durationRow, 1, 10);

    m_UseSecondary = new QCheckBox(QStringLiteral("Use Secondary Filter"), m_Client);
    setObjectId(m_UseSecondary, id + useSecondaryOffset);

    m_ButtonSet = new QWidget(m_Client);
    setObjectId(m_ButtonSet, id + buttonSetOffset);
    auto* buttons = new QHBoxLayout(m_ButtonSet);
    const QFont buttonFont = windowFont(QStringLiteral("WarpSans Bold"), 9);
    m_Ok = new QPushButton(mnemonicText(QStringLiteral("~Ok")), m_ButtonSet);
    setObjectId(m_Ok, id + okOffset);
    m_Ok->setDefault(true);
    m_Cancel = new QPushButton(mnemonicText(QStringLiteral("~Cancel")), m_ButtonSet);
    setObjectId(m_Cancel, id + cancelOffset);
    // Ok is the default and Cancel never becomes default when it takes focus, so Enter means Ok
    // wherever the focus is.
    m_Cancel->setAutoDefault(false);
    for (QPushButton* button : {m_Ok, m_Cancel}) {
        button->setFont(buttonFont);
        button->setMinimumSize(wide ? 60 : 49, wide ? 30 : 28);
        buttons->addWidget(button);
    }

    // infoText is also what the area falls back to whenever the pointer leaves a helped control.
    m_InfoArea = new QLabel(QString::fromLatin1(infoText), this);
    setObjectId(m_InfoArea, id + infoAreaOffset);
    m_InfoArea->setFont(font);
    m_InfoArea->setFrameShape(QFrame::StyledPanel);
    m_InfoArea->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    frameLayout->addWidget(m_InfoArea, 1, 0);

    m_RangeGroup->setMinimumSize(wide ? 175 : 141, 235);
    m_ValueGroup->setMinimumSize(wide ? 150 : 121, 134);
    m_DurationGroup->setMinimumSize(wide ? 180 : 144, 73);

    // The canvas's cells count from 1; the layout's from 0. The kind boxes stand on the rows of
    // their fields: below the groups' titles, one field row each.
    auto* cells = new QGridLayout(m_Client);
    auto* kinds = new QWidget(m_Client);
    auto* kindRows = new QGridLayout(kinds);
    // The kinds column's top margin is the group title's font height plus 4, so the first kind box
    // stands level with the first field row inside the groups.
    const int titleRoom = m_RangeGroup->fontMetrics().height() + 4;
    kindRows->setContentsMargins(0, titleRoom, 0, 2);
    kindRows->setVerticalSpacing(0);
    for (int kind = 0; kind < 6; ++kind)
        kindRows->addWidget(m_KindBoxes[static_cast<std::size_t>(kind)], kind, 0);
    kindRows->addWidget(m_ChannelLabel, 6, 0);
    // The stretch row after the channel label keeps the boxes packed at the top.
    kindRows->setRowStretch(7, 1);
    // Kinds and Range span 16 rows, Value 9 and Duration 5, all top-aligned; Use Secondary sits at
    // row 17 under Value and the buttons at rows 12 to 15 under Duration, while columns 2, 4 and 6
    // are the stretching gaps between them.
    cells->addWidget(kinds, 1, 1, 16, 1, Qt::AlignTop);
    cells->addWidget(m_RangeGroup, 1, 3, 16, 1, Qt::AlignTop);
    cells->addWidget(m_ValueGroup, 1, 5, 9, 1, Qt::AlignTop);
    cells->addWidget(m_DurationGroup, 1, 7, 5, 1, Qt::AlignTop);
    cells->addWidget(m_UseSecondary, 17, 5, 1, 2);
    cells->addWidget(m_ButtonSet, 12, 7, 4, 1);
    for (int column : {2, 4, 6})
        cells->setColumnStretch(column, 1);

    for (const HelpText& help : helpTexts)
        addHelp(field(help.offset), help.shortText, help.longText);
    addHelp(m_UseSecondary, "Secondary Filter Option", "Determines whether or not to use secondary filter");

    // The frame is placed as given, or at 645 by 360 on a wide screen; it is not fitted to the
    // size hint.
    IRectangle frame = rect;
    if (wide)
        frame = IRectangle::fromSize(rect.left, rect.bottom, 645, 360);
    desktop::placeFrame(this, frame);

    // Filling the controls needs every field and box in place, so it comes last.
    loadFilter();
}

IDataFilter::~IDataFilter()
{
    // The connections are dropped in the destructor's body, before the buttons and boxes they link
    // are deleted with the dialog's children.
    m_Connections.clear();
}

QSpinBox* IDataFilter::field(ChildOffset offset) const
{
    // Offsets outside the block of fields give null instead of indexing past m_Fields.
    const int index = static_cast<int>(offset) - noteLowOffset;
    if (index < 0 || index >= static_cast<int>(m_Fields.size()))
        return nullptr;
    return m_Fields[static_cast<std::size_t>(index)];
}

void IDataFilter::addHelp(QWidget* control, const char* shortText, const char* longText)
{
    control->setToolTip(QString::fromLatin1(shortText));
    // The long text rides on a dynamic property, which eventFilter reads back on Enter.
    control->setProperty("infoText", QString::fromLatin1(longText));
    // The dialog watches each helped control, so its eventFilter sees that control's Enter and
    // Leave events.
    control->installEventFilter(this);
}

bool IDataFilter::eventFilter(QObject* watched, QEvent* event)
{
    // Enter shows the control's long text and Leave restores infoText; the base filter's answer is
    // returned, so the event still reaches the control.
    if (event->type() == QEvent::Enter)
        m_InfoArea->setText(watched->property("infoText").toString());
    else if (event->type() == QEvent::Leave)
        m_InfoArea->setText(QString::fromLatin1(infoText));
    return QDialog::eventFilter(watched, event);
}

void IDataFilter::initializePart()
{
    makeConnections();
    emit ready();
}

void IDataFilter::makeConnections()
{
    // A second call adds nothing, so calling initializePart again does not connect the slots
    // twice.
    if (!m_Connections.empty())
        return;
    m_Connections.push_back(
        std::make_unique<IDataFilterConnection>(m_Ok, &QPushButton::clicked, this, &IDataFilter::okClicked));
    m_Connections.push_back(std::make_unique<IDataFilterConnection>(m_Cancel, &QPushButton::clicked, this,
                                                                    &IDataFilter::cancelClicked));
    // Toggling any kind box reruns enableKindFields over all six kinds, not only the one that
    // changed.
    for (QCheckBox* box : m_KindBoxes)
        m_Connections.push_back(std::make_unique<IDataFilterConnection>(box, &QCheckBox::toggled, this,
                                                                        &IDataFilter::enableKindFields));
}

FilterSettings& IDataFilter::currentFilter() const
{
    // A non-const reference from a const method is possible because m_Filters is a reference
    // member.
    return m_SecondaryPass == 0 ? m_Filters.primary : m_Filters.secondary;
}

void IDataFilter::loadFilter()
{
    const FilterSettings& f = currentFilter();
    // A number refused in a field whose kind was then deselected goes with the filter it was
    // typed for.
    for (QSpinBox* spin : m_Fields)
        if (auto* numeric = qobject_cast<INumericSpinButton*>(spin))
            numeric->forgetRefusedEntry();
    for (std::size_t kind = 0; kind < kindFields().size(); ++kind)
        m_KindBoxes[kind]->setChecked(f.*kindFields()[kind].enabled == 1);
    auto set = [&](ChildOffset offset, std::int32_t value) {
        field(offset)->setValue(static_cast<int>(value));
    };
    for (const KindFields& kind : kindFields()) {
        for (const auto& [offset, setting] : kind.ranges)
            set(offset, f.*setting);
    }
    set(channelLowOffset, f.channelLow + 1);
    set(channelHighOffset, f.channelHigh + 1);
    // toggled fires only when a box changes state, and the constructor loads before any connection
    // exists, so the fields are enabled explicitly here.
    enableKindFields();
}

void IDataFilter::enableKindFields()
{
    for (std::size_t kind = 0; kind < kindFields().size(); ++kind) {
        const bool selected = m_KindBoxes[kind]->isChecked();
        // Only the kind's range fields change state; the channel fields stay enabled whatever is
        // selected.
        for (const auto& range : kindFields()[kind].ranges)
            field(range.first)->setEnabled(selected);
    }
}

void IDataFilter::writeControls(FilterSettings& f)
{
    for (QSpinBox* spin : m_Fields) {
        // interpretText commits text still being typed in each field, so value() below reads what
        // the user sees.
        if (spin != nullptr)
            spin->interpretText();
    }
    auto get = [&](ChildOffset offset) { return static_cast<std::int32_t>(field(offset)->value()); };

    // A kind that is not selected keeps the ranges it had.
    for (std::size_t kind = 0; kind < kindFields().size(); ++kind) {
        const KindFields& fields = kindFields()[kind];
        // The flag is written for every kind, 1 or 0, even when its ranges are left as they were.
        f.*fields.enabled = m_KindBoxes[kind]->isChecked() ? 1 : 0;
        if (f.*fields.enabled != 1)
            continue;
        for (const auto& [offset, setting] : fields.ranges)
            f.*setting = get(offset);
    }
    // The channel range is stored whatever the kinds, turning the shown 1..16 back into 0..15.
    f.channelLow = get(channelLowOffset) - 1;
    f.channelHigh = get(channelHighOffset) - 1;
}

bool IDataFilter::tellRefusedEntry()
{
    // Only the fields Ok stores take input (enableKindFields).
    for (QSpinBox* spin : m_Fields) {
        auto* numeric = qobject_cast<INumericSpinButton*>(spin);
        // Disabled fields are skipped, matching writeControls, which stores no range of an
        // unselected kind; the first refused entry is told and ends the check.
        if (numeric != nullptr && numeric->isEnabled() && numeric->tellRefusedEntry(this))
            return true;
    }
    return false;
}

void IDataFilter::storeFilter()
{
    // A refused entry leaves both filters and the pass unchanged, and the dialog stays open.
    if (tellRefusedEntry())
        return;
    if (m_SecondaryPass == 0) {
        writeControls(m_Filters.primary);
        if (m_UseSecondary->isChecked()) {
            // The same window now edits the secondary filter; a flash tells that it changed.
            QApplication::alert(this);
            // The box is cleared, disabled and hidden, so the second Ok cannot start a third pass.
            m_UseSecondary->setChecked(false);
            m_UseSecondary->setEnabled(false);
            m_UseSecondary->hide();
            setWindowTitle(QStringLiteral("Secondary Filter"));
            m_SecondaryPass = 1;
            // With m_SecondaryPass at 1, loadFilter now fills the controls from the secondary
            // filter and drops any refused entries left from the first pass.
            loadFilter();
            return;
        }
        // One pass only: the secondary filter selects nothing.
        for (const KindFields& kind : kindFields())
            m_Filters.secondary.*kind.enabled = 0;
        done(1);
        return;
    }
    // Second pass: the primary filter was stored on the first Ok, so only the secondary is written
    // before the dialog closes with 1.
    writeControls(m_Filters.secondary);
    done(1);
}

void IDataFilter::reject()
{
    // Writes go straight into m_Filters, so closing with 0 in the second pass keeps what the first
    // Ok already stored in the primary filter.
    done(0);
}
