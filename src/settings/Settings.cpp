#include "settings/Settings.h"

#include "model/MidiUtil.h"
#include "model/PatchFile.h"
#include "platform/IException.h"
#include "platform/IProfile.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IHelpWindow.h"
#include "platform/ui/IListSpinButton.h"
#include "platform/ui/IMessageBox.h"
#include "services/CommandIds.h"
#include "services/IEngineControl.h"
#include "services/IMidiPorts.h"
#include "services/SequencerSettings.h"
#include "settings/IColorWheel.h"
#include "settings/IPatchList.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <cstring>
#include <utility>

namespace
{

constexpr const char* sequenceProfile = "SEQUENCE.INI";
constexpr const char* patchProfile = "PATCHES.INI";
constexpr const char* numericList = "Numeric";
constexpr int portNameBufferSize = 350;

Settings::PatchListEditor& patchListEditorSlot()
{
    static Settings::PatchListEditor editor = &IPatchList::edit;
    return editor;
}

QString title()
{
    return QStringLiteral("Settings");
}

// The item's place in the settings block: each item's background and foreground.
struct BlockSlot {
    SequencerSettings::Color back;
    SequencerSettings::Color fore;
};
using S = SequencerSettings;
constexpr BlockSlot blockSlots[settingsColorItemCount] = {
    {S::TitleBack, S::TitleFore},     {S::PunchBack, S::PunchFore}, {S::TNameBack, S::TNameFore},
    {S::ChannelBack, S::ChannelFore}, {S::NoBack, S::NoFore},       {S::BankBack, S::BankFore},
    {S::TransBack, S::TransFore},     {S::MuteBack, S::MuteFore},   {S::LoopBack, S::LoopFore},
    {S::PortBack, S::PortFore},       {S::VolBack, S::VolFore},
};

void selectItemContaining(QListWidget* list, const std::vector<std::string>& items,
                          const std::vector<std::string>& fullNames, const std::optional<std::string>& text,
                          const std::optional<std::string>& fullName)
{
    list->clearSelection();
    list->setCurrentRow(-1);
    const int row = text ? findPortItem(items, fullNames, *text, fullName) : -1;
    if (row >= 0)
        list->setCurrentRow(row);
}

// The full name of the selected item's port; none without a selection.
std::optional<std::string> selectedFullName(const QListWidget* list,
                                            const std::vector<std::string>& fullNames)
{
    const int row = list->selectedItems().isEmpty() ? -1 : list->row(list->selectedItems().front());
    if (row < 0 || static_cast<std::size_t>(row) >= fullNames.size())
        return std::nullopt;
    return fullNames[static_cast<std::size_t>(row)];
}

std::optional<std::string> selectedText(const QListWidget* list)
{
    const QList<QListWidgetItem*> selected = list->selectedItems();
    if (selected.isEmpty())
        return std::nullopt;
    return selected.front()->text().toStdString();
}

} // namespace

// One control's notification and what the notebook does on it, inside a handler that drops the
// library's exceptions.
class Settings::SettingsConnection : public QObject
{
  public:
    template <class Source, class Notification, class Action>
    SettingsConnection(Source* source, Notification notification, Action action)
    {
        m_Link = QObject::connect(source, notification, this, [action](auto&&...) {
            try {
                action();
            } catch (const IException&) {
            }
        });
    }
    ~SettingsConnection() override { QObject::disconnect(m_Link); }

  private:
    QMetaObject::Connection m_Link;
};

void Settings::setPatchListEditor(PatchListEditor editor)
{
    patchListEditorSlot() = std::move(editor);
}

bool Settings::hasPatchListEditor()
{
    return static_cast<bool>(patchListEditorSlot());
}

IRectangle Settings::defaultFramingSpec()
{
    return IRectangle::fromSize(50, desktop::height() - 504, 426, 449);
}

Qt::WindowFlags Settings::defaultStyle()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowCloseButtonHint;
}

QString Settings::defaultTitle()
{
    return title();
}

Settings::Settings(IMidiPorts* midi, IEngineControl* engine, SequencerSettings* block, unsigned long id,
                   QWidget* parent, QWidget* owner, const IRectangle& rect, Qt::WindowFlags style,
                   const QString& windowTitle)
    : QDialog(owner != nullptr ? owner : parent, style), m_Id(id), m_Midi(midi), m_Engine(engine),
      m_Block(block)
{
    setWindowTitle(windowTitle);
    setObjectId(this, id);
    m_ScreenWidth = desktop::width();
    setFont(windowFont(QStringLiteral("WarpSans"), 9));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, QColor(204, 204, 204));
    setPalette(palette);

    auto* client = new QGridLayout(this);
    m_Notebook = new QTabWidget(this);
    setObjectId(m_Notebook, id + notebookOffset);
    m_Notebook->setMinimumSize(400, 367);
    // All six tabs in view: the frame grows to hold them rather than hiding some behind arrows.
    m_Notebook->setUsesScrollButtons(false);
    m_Notebook->addTab(createMetronomePage(), mnemonicText(QStringLiteral("~Metronome")));
    m_Notebook->addTab(createConnectionsPage(), mnemonicText(QStringLiteral("~Connections")));
    m_Notebook->addTab(createMidiPage(), mnemonicText(QStringLiteral("M~IDI")));
    m_Notebook->addTab(createColorsPage(), mnemonicText(QStringLiteral("C~olors")));
    m_Notebook->addTab(createAutostartPage(), mnemonicText(QStringLiteral("Auto~start")));
    m_Notebook->addTab(createAdvancedPage(), mnemonicText(QStringLiteral("~Advanced")));
    QWidget* buttonRow = createButtonRow();
    buttonRow->setParent(this);
    client->addWidget(m_Notebook, 0, 0);
    client->addWidget(buttonRow, 1, 0);

    readProfile();
    enableMetronomeOutput();
    enablePatchButtons();
    if (!m_PatchProblem.empty())
        showMessageBox(this, title(),
                       QString::fromStdString(m_PatchProblem) +
                           QStringLiteral("\n\nThe MIDI page offers the built-in patch lists; patch lists "
                                          "cannot be added, edited or deleted until the file can be read."),
                       IMessageBoxKind::error);

    m_HelpWindow = new IHelpWindow(CommandIds::helpTableId, this);
    m_HelpWindow->addLibraries(QStringLiteral("ARVELOHP.HLP"));
    m_HelpWindow->setTitle(QStringLiteral("Arvelo Sequencer"));
    // The desktop's fonts are wider than those the frame's size was chosen for: the frame grows to
    // the width its pages need, so that no tab hides behind scroll arrows.
    IRectangle frame = rect;
    const QMargins margins = client->contentsMargins();
    const int tabsWidth = m_Notebook->tabBar()->sizeHint().width() + margins.left() + margins.right() + 8;
    frame.right = std::max({frame.right, frame.left + minimumSizeHint().width(), frame.left + tabsWidth});
    desktop::placeFrame(this, frame);
}

Settings::~Settings()
{
    // The connections go before the controls they watch.
    m_Connections.clear();
}

Settings& Settings::initializePart()
{
    makeConnections();
    emit ready();
    m_Notebook->show();
    return *this;
}

void Settings::makeConnections()
{
    auto add = [this](auto* source, auto notification, auto action) {
        m_Connections.push_back(std::make_unique<SettingsConnection>(source, notification, action));
    };
    add(m_Apply, &QPushButton::clicked, [this] { apply(); });
    add(m_Cancel, &QPushButton::clicked, [this] { cancel(); });
    add(m_Help, &QPushButton::clicked, [this] { showHelp(); });
    add(m_Red, &QSpinBox::valueChanged, [this] { spinChanged(16, m_Red->value()); });
    add(m_Blue, &QSpinBox::valueChanged, [this] { spinChanged(0, m_Blue->value()); });
    add(m_Green, &QSpinBox::valueChanged, [this] { spinChanged(8, m_Green->value()); });
    add(m_Add, &QPushButton::clicked, [this] { addPatchList(); });
    add(m_Edit, &QPushButton::clicked, [this] { editPatchList(); });
    add(m_Delete, &QPushButton::clicked, [this] { deletePatchList(); });

    // The notebook's own handler: the wheel's messages reach the Colors page canvas; the radio
    // buttons act when they become the selected one of their group, by mouse or keyboard.
    m_ColorsPage->installEventFilter(this);
    for (std::size_t i = 0; i < m_ColorItems.size(); ++i) {
        connect(m_ColorItems[i].button, &QRadioButton::toggled, this, [this, i](bool on) {
            if (on)
                colorItemSelected(i);
        });
    }
    for (QRadioButton* side : {m_Background, m_Foreground}) {
        connect(side, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                colorSideSelected();
        });
    }
    for (QRadioButton* output : {m_Speakers, m_MidiOut})
        connect(output, &QRadioButton::toggled, this, [this] { enableMetronomeOutput(); });
    connect(m_PatchLists, &QListWidget::itemSelectionChanged, this, [this] { enablePatchButtons(); });
    connect(m_Notebook, &QTabWidget::currentChanged, this, [this](int index) {
        if (m_Notebook->widget(index) == m_InputList->parentWidget())
            m_ConnectionsShown = true;
    });
}

bool Settings::eventFilter(QObject* watched, QEvent* event)
{
    dispatchHandlerEvent(watched, event);
    // The event always goes on to its default processing.
    return false;
}

bool Settings::dispatchHandlerEvent(QObject* watched, QEvent* event)
{
    if (watched != m_ColorsPage || event->type() != IWindowMessage::eventType())
        return false;
    const auto* message = static_cast<IWindowMessage*>(event);
    if (message->message() != IColorWheel::colorPickedMessage)
        return false;
    // Each spin that changes runs its connection: that is how the pick reaches the item.
    const IColor picked(message->first());
    m_Red->setValue(picked.redMix());
    m_Green->setValue(picked.greenMix());
    m_Blue->setValue(picked.blueMix());
    return true;
}

// --- Reading the profiles ---

void Settings::readProfile()
{
    m_Profile = std::make_unique<IProfile>(sequenceProfile);
    const NotebookValues stored = readNotebookValues(*m_Profile);

    // The port lists: the connection's ports, with the names the port map gave them.
    // Each list offers only the ports that can do its direction: a sink is no input.
    std::vector<std::string> items;
    std::vector<std::string> fullNames;
    if (m_Midi != nullptr) {
        char names[portNameBufferSize];
        std::memset(names, 0, sizeof names);
        const int count = m_Midi->portNames(names, static_cast<int>(sizeof names));
        fullNames.reserve(static_cast<std::size_t>(std::max(count, 0)));
        for (int i = 0; i < count; ++i)
            fullNames.push_back(m_Midi->portFullName(i));
        items = settingsPortItems(names, count, *m_Profile, fullNames);
    }
    std::vector<std::string> inputs;
    std::vector<std::string> outputs;
    m_InputFullNames.clear();
    m_OutputFullNames.clear();
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (m_Midi->portCanDo(static_cast<int>(i), true)) {
            inputs.push_back(items[i]);
            m_InputFullNames.push_back(fullNames[i]);
        }
        if (m_Midi->portCanDo(static_cast<int>(i), false)) {
            outputs.push_back(items[i]);
            m_OutputFullNames.push_back(fullNames[i]);
        }
    }
    // Names cut to 32 characters may read alike: each item tells its port's full name.
    const auto addItems = [](QListWidget* list, const std::vector<std::string>& texts,
                             const std::vector<std::string>& full) {
        for (std::size_t i = 0; i < texts.size(); ++i) {
            auto* item = new QListWidgetItem(QString::fromStdString(texts[i]), list);
            if (i < full.size() && !full[i].empty())
                item->setToolTip(QString::fromStdString(full[i]));
        }
    };
    addItems(m_InputList, inputs, m_InputFullNames);
    addItems(m_OutputList, outputs, m_OutputFullNames);
    // A port kept with its full name is found by it: its shown name may be another port's now.
    selectItemContaining(m_InputList, inputs, m_InputFullNames, stored.inputPort, stored.inputPortFullName);
    selectItemContaining(m_OutputList, outputs, m_OutputFullNames, stored.outputPort,
                         stored.outputPortFullName);

    fillPatchLists();
    showValues(stored);
    m_Shown = values();
}

void Settings::showValues(const NotebookValues& v)
{
    // A stored name longer than the field takes when typed is shown whole: cut, Apply would write
    // it back cut.
    const QString waveFile = QString::fromStdString(v.waveFile);
    m_WaveFile->setMaxLength(std::max(m_WaveFile->maxLength(), static_cast<int>(waveFile.size())));
    m_WaveFile->setText(waveFile);
    m_Channel->setValue(v.midiChannel);
    m_Volume->setValue(v.volume);
    // Both outputs may be cleared (a profile with "0" in both keys), which an exclusive pair
    // allows only while it is not exclusive.
    for (QRadioButton* output : {m_Speakers, m_MidiOut})
        output->setAutoExclusive(false);
    m_Speakers->setChecked(v.speakers);
    m_MidiOut->setChecked(v.midiOut && !v.speakers);
    for (QRadioButton* output : {m_Speakers, m_MidiOut})
        output->setAutoExclusive(true);
    m_NoteName->spinTo(QString::fromStdString(v.noteName));
    m_Countoff->setValue(v.countoff);
    m_Playback->setChecked(v.playback);
    m_Recording->setChecked(v.record);

    bool anyColor = false;
    for (std::size_t i = 0; i < m_ColorItems.size(); ++i) {
        if (v.back[i]) {
            m_ColorItems[i].back = IColor(static_cast<unsigned long>(*v.back[i]));
            anyColor = true;
        }
        if (v.fore[i]) {
            m_ColorItems[i].fore = IColor(static_cast<unsigned long>(*v.fore[i]));
            anyColor = true;
        }
        paintItem(m_ColorItems[i]);
    }
    // The spins and the wheel start on the Title item's background.
    if (anyColor)
        showColor(m_ColorItems[0].back);

    m_Timer->setValue(v.timerSensitivity);
    m_Format->spinTo(QString::fromStdString(v.fileFormat));
    if (!m_Division->spinTo(QString::number(v.division))) {
        // A division of the profile that is no multiple of 24 still shows and is written back.
        QStringList items = m_Division->items();
        items << QString::number(v.division);
        m_Division->setItems(items);
        m_Division->spinTo(QString::number(v.division));
    }
    for (std::size_t i = 0; i < m_Autostart.size(); ++i)
        m_Autostart[i]->setChecked(v.autostart[i]);

    m_ThruChannel->setValue(v.thruChannel);
    m_ThruVelocity->setValue(v.thruVelocity);
    m_PatchLists->clearSelection();
    if (v.patchList) {
        for (int row = 0; row < m_PatchLists->count(); ++row) {
            if (m_PatchLists->item(row)->text().toStdString() == *v.patchList) {
                m_PatchLists->setCurrentRow(row);
                break;
            }
        }
    }
    if (v.patchRange)
        (*v.patchRange == 0 ? m_Range0 : m_Range1)->setChecked(true);
}

NotebookValues Settings::values() const
{
    NotebookValues v;
    v.inputPort = selectedText(m_InputList);
    v.outputPort = selectedText(m_OutputList);
    v.inputPortFullName = selectedFullName(m_InputList, m_InputFullNames);
    v.outputPortFullName = selectedFullName(m_OutputList, m_OutputFullNames);
    // A port left unselected is worth a word only when the user saw the list and it had ports.
    v.inputPortAsked = m_ConnectionsShown && m_InputList->count() > 0;
    v.outputPortAsked = m_ConnectionsShown && m_OutputList->count() > 0;
    v.speakers = m_Speakers->isChecked();
    v.midiOut = m_MidiOut->isChecked();
    v.waveFile = m_WaveFile->text().toStdString();
    v.midiChannel = m_Channel->value();
    v.volume = m_Volume->value();
    v.countoff = m_Countoff->value();
    v.noteName = m_NoteName->currentItem().toStdString();
    v.playback = m_Playback->isChecked();
    v.record = m_Recording->isChecked();
    for (std::size_t i = 0; i < m_ColorItems.size(); ++i) {
        v.fore[i] = static_cast<int>(m_ColorItems[i].fore.asRGBLong());
        v.back[i] = static_cast<int>(m_ColorItems[i].back.asRGBLong());
    }
    for (std::size_t i = 0; i < m_Autostart.size(); ++i)
        v.autostart[i] = m_Autostart[i]->isChecked();
    v.timerSensitivity = m_Timer->value();
    v.fileFormat = m_Format->currentItem().toStdString();
    v.division = m_Division->currentItem().toInt();
    v.thruChannel = m_ThruChannel->value();
    v.thruVelocity = m_ThruVelocity->value();
    v.patchList = selectedText(m_PatchLists);
    v.patchRange = m_Range0->isChecked() ? std::optional<int>(0)
                                         : (m_Range1->isChecked() ? std::optional<int>(1) : std::nullopt);
    return v;
}

// --- The buttons ---

bool Settings::tellRefusedEntry()
{
    // A field that takes no input (a MIDI Out field while the metronome clicks a wave) keeps the
    // value it held before the typing, which Apply writes.
    for (INumericSpinButton* spin :
         {m_Channel, m_Volume, m_Countoff, m_ThruChannel, m_ThruVelocity, m_Red, m_Green, m_Blue, m_Timer}) {
        if (!spin->isEnabled() || spin->refusedEntry().isEmpty())
            continue;
        for (int page = 0; page < m_Notebook->count(); ++page)
            if (m_Notebook->widget(page)->isAncestorOf(spin))
                m_Notebook->setCurrentIndex(page);
        return spin->tellRefusedEntry(this);
    }
    return false;
}

void Settings::apply()
{
    if (tellRefusedEntry())
        return;
    const NotebookValues v = values();
    const NotebookWrites writes = notebookWrites(v, m_Shown, *m_Profile);
    // Every key in one change of the file: either all of them are kept or, when the profile
    // cannot be written, none is, and nothing else is applied either.
    try {
        m_Profile->addOrReplaceElements(writes.elements);
    } catch (const IException& error) {
        showMessageBox(this, title(),
                       QStringLiteral("The settings could not be saved, so none of them was applied.\n\n%1")
                           .arg(QString::fromStdString(error.text())),
                       IMessageBoxKind::error);
        return;
    }

    if (m_Block != nullptr) {
        for (std::size_t i = 0; i < m_ColorItems.size(); ++i) {
            m_Block->setColor(blockSlots[i].back, static_cast<int>(m_ColorItems[i].back.asRGBLong()));
            m_Block->setColor(blockSlots[i].fore, static_cast<int>(m_ColorItems[i].fore.asRGBLong()));
        }
        m_Block->fileFormat = storedFileFormat(v.fileFormat);
        m_Block->division = v.division;
    }

    std::string metronomeProblem;
    if (m_Engine != nullptr) {
        m_Engine->setTimerSensitivity(v.timerSensitivity);
        if (v.speakers) {
            m_Engine->setMetronomeWave(v.waveFile);
            metronomeProblem = m_Engine->metronomeWaveProblem();
        }
        if (v.midiOut)
            m_Engine->setMetronomeNote(v.midiChannel - 1, parseNoteName(v.noteName), v.volume);
        m_Engine->setCountoff(v.countoff);
        m_Engine->setMetronomeModes(v.playback ? 1 : 0, v.record ? 1 : 0);
        // The connection matches a port whose name occurs in the text, map name and all.
        if (m_Midi != nullptr && v.inputPort)
            m_Midi->selectInputPort(*v.inputPort);
        if (m_Midi != nullptr && v.outputPort)
            m_Midi->selectOutputPort(*v.outputPort);
    }

    if (!metronomeProblem.empty())
        showMessageBox(this, title(),
                       QString::fromStdString(metronomeFallbackText(v.waveFile, metronomeProblem)),
                       IMessageBoxKind::error);
    if (!writes.notApplied.empty()) {
        QString text = QStringLiteral("Everything else was applied; these settings were not:\n");
        for (const std::string& line : writes.notApplied)
            text += QStringLiteral("\n") + QString::fromStdString(line);
        showMessageBox(this, title(), text, IMessageBoxKind::information);
    }
    done(1);
}

void Settings::cancel()
{
    if (m_Block != nullptr)
        m_Block->colorsChanged = 0;
    done(0);
}

void Settings::showHelp()
{
    m_HelpWindow->showPanel(helpPanel);
}

// --- The Metronome page ---

void Settings::enableMetronomeOutput()
{
    // With neither output chosen the page acts as for MIDI Out.
    const bool speakers = m_Speakers->isChecked();
    m_Channel->setEnabled(!speakers);
    m_NoteName->setEnabled(!speakers);
    m_Volume->setEnabled(!speakers);
    m_WaveFile->setEnabled(speakers);
}

// --- The MIDI page ---

void Settings::fillPatchLists()
{
    // A patch file that cannot be read locks no other page: the lists are then the built-in ones,
    // which the track properties know without the file, and the file is left as it is.
    std::vector<std::string> names;
    m_PatchProblem.clear();
    try {
        const IProfile patches(patchProfile);
        names = patches.applicationNames();
    } catch (const IException& error) {
        m_PatchProblem = error.text();
        names.clear();
        for (const BuiltInPatchList& list : builtInPatchLists())
            names.emplace_back(list.title);
    }
    m_PatchLists->clear();
    m_PatchLists->addItem(QString::fromLatin1(numericList));
    for (const std::string& name : names)
        m_PatchLists->addItem(QString::fromStdString(name));
    m_PatchLists->clearSelection();
    m_PatchLists->setCurrentRow(-1);
    enablePatchButtons();
}

void Settings::enablePatchButtons()
{
    const auto selected = selectedText(m_PatchLists);
    // Lists are changed in the file: none while it cannot be read.
    const bool readable = m_PatchProblem.empty();
    m_Add->setEnabled(readable && hasPatchListEditor());
    // "Numeric" is no list of PATCHES.INI but the plain program numbers: nothing to edit.
    m_Edit->setEnabled(readable && hasPatchListEditor() && selected && *selected != numericList);
    m_Delete->setEnabled(readable && selected.has_value());
}

void Settings::runPatchListEditor(const std::string& listName)
{
    const PatchListEditor& editor = patchListEditorSlot();
    if (!editor)
        return;
    if (editor(this, listName, m_ScreenWidth) == 1)
        fillPatchLists();
}

void Settings::addPatchList()
{
    runPatchListEditor({});
}

void Settings::editPatchList()
{
    const auto selected = selectedText(m_PatchLists);
    if (!selected || *selected == numericList)
        return;
    runPatchListEditor(*selected);
}

void Settings::deletePatchList()
{
    const auto selected = selectedText(m_PatchLists);
    if (!selected)
        return;
    if (*selected == "General MIDI" || *selected == numericList || *selected == "MT-32") {
        showMessageBox(this, title(), QStringLiteral("Cannot delete default patch lists"),
                       IMessageBoxKind::error);
        return;
    }
    if (showMessageBox(this, title(), QStringLiteral("Are you sure you want to delete this patch list?"),
                       IMessageBoxKind::question) != IMessageBoxReply::yes)
        return;
    try {
        IProfile patches(patchProfile);
        patches.deleteElementWithApplication(*selected);
    } catch (const IException& error) {
        showMessageBox(
            this, title(),
            QStringLiteral("The patch list was not deleted.\n\n%1").arg(QString::fromStdString(error.text())),
            IMessageBoxKind::error);
        return;
    }
    delete m_PatchLists->selectedItems().front();
    m_PatchLists->setCurrentRow(0);
}

// --- The Colors page ---

void Settings::paintItem(ColorItem& item)
{
    QPalette palette = item.button->palette();
    palette.setColor(QPalette::WindowText, item.fore.toQColor());
    palette.setColor(QPalette::ButtonText, item.fore.toQColor());
    palette.setColor(QPalette::Window, item.back.toQColor());
    palette.setColor(QPalette::Button, item.back.toQColor());
    item.button->setPalette(palette);
}

int Settings::selectedColorItem() const
{
    // The order in which the page looks for the selected item.
    constexpr std::size_t searchOrder[] = {0, 4, 1, 2, 3, 5, 6, 7, 8, 9, 10};
    for (std::size_t index : searchOrder) {
        if (m_ColorItems[index].button->isChecked())
            return static_cast<int>(index);
    }
    return -1;
}

void Settings::applyColor(bool foreground)
{
    const IColor color(m_Red->value(), m_Green->value(), m_Blue->value());
    if (m_Block != nullptr)
        m_Block->colorsChanged = 1;
    const int selected = selectedColorItem();
    if (selected < 0)
        return;
    ColorItem& item = m_ColorItems[static_cast<std::size_t>(selected)];
    (foreground ? item.fore : item.back) = color;
    paintItem(item);
}

void Settings::spinChanged(int shift, int value)
{
    applyColor(!m_Background->isChecked());
    m_WheelColor = (m_WheelColor & ~(0xFFUL << shift)) | (static_cast<unsigned long>(value & 0xFF) << shift);
    sendToWheel(m_WheelColor);
}

void Settings::sendToWheel(unsigned long rgb)
{
    IWindowMessage message(IColorWheel::showColorMessage, rgb, 0);
    QCoreApplication::sendEvent(m_Wheel, &message);
}

void Settings::showColor(IColor color)
{
    m_Red->setValue(color.redMix());
    m_Green->setValue(color.greenMix());
    m_Blue->setValue(color.blueMix());
    m_WheelColor = color.asRGBLong();
    sendToWheel(m_WheelColor);
}

void Settings::colorItemSelected(std::size_t index)
{
    m_CurrentColorItem = index;
    const ColorItem& item = m_ColorItems[index];
    showColor(m_Background->isChecked() ? item.back : item.fore);
}

void Settings::colorSideSelected()
{
    const ColorItem& item = m_ColorItems[m_CurrentColorItem];
    showColor(m_Background->isChecked() ? item.back : item.fore);
}
