#include "drums/IDrumMapper.h"

#include "model/DrumLists.h"
#include "model/MidiUtil.h"
#include "platform/IException.h"
#include "platform/IProfile.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IMessageBox.h"
#include "services/IMidiPorts.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <functional>
#include <set>

IRectangle IDrumMapper::defaultFramingSpec(int screenWidth)
{
    return screenWidth > 800 ? IRectangle::fromSize(110, desktop::height() - 569, 405, 575)
                             : IRectangle::fromSize(110, desktop::height() - 569, 388, 570);
}

Qt::WindowFlags IDrumMapper::defaultStyle()
{
    return Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
}

QString IDrumMapper::defaultTitle()
{
    return QStringLiteral("Drum Map");
}

IDrumMapper::IDrumMapper(unsigned long id, QWidget* parent, QWidget* owner, IMidiPorts* ports,
                         int screenWidth, const IRectangle& rect, Qt::WindowFlags style, const QString& title)
    : QDialog(owner != nullptr ? owner : parent, style), m_Id(id), m_Ports(ports)
{
    setObjectName(QString::number(id));
    setWindowTitle(title);
    setFont(windowFont(QStringLiteral("WarpSans Bold"), 9));
    desktop::placeFrame(this, rect.isEmpty() ? defaultFramingSpec(screenWidth) : rect);

    auto* label = new QLabel(QStringLiteral("Drum Map List"), this);
    label->setObjectName(QString::number(id + labelOffset));
    m_List = new QListWidget(this);
    m_List->setObjectName(QString::number(id + listOffset));
    m_List->setMinimumSize(232, 106);
    m_Name = new QLineEdit(this);
    m_Name->setObjectName(QString::number(id + nameOffset));
    m_Name->setMaxLength(50);
    m_Container = new QTreeWidget(this);
    m_Container->setObjectName(QString::number(id + containerOffset));
    m_Container->setRootIsDecorated(false);
    m_Container->setStyleSheet(QStringLiteral("QTreeWidget { background: white; }"));
    m_Container->setHeaderLabels(
        {QStringLiteral("Instrument Name"), QStringLiteral("Key"), QStringLiteral("Key Name")});
    m_Container->setColumnWidth(nameColumn, 145);
    m_Container->setColumnWidth(keyColumn, 45);
    m_Container->setColumnWidth(keyNameColumn, screenWidth > 800 ? 55 : 50);
    m_Container->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (screenWidth > 800)
        m_Container->setMinimumSize(300, 320);
    else
        m_Container->setMinimumSize(282, 336);
    for (QWidget* w : std::initializer_list<QWidget*>{label, m_List, m_Name, m_Container})
        w->setFont(windowFont(QStringLiteral("WarpSans"), 9));

    auto makeButton = [this, id](int offset, const char* text) {
        auto* b = new QPushButton(mnemonicText(QString::fromLatin1(text)), this);
        b->setObjectName(QString::number(id + static_cast<unsigned long>(offset)));
        b->setMinimumSize(44, 24);
        b->setAutoDefault(false);
        return b;
    };
    auto* upper = new QVBoxLayout;
    for (auto [offset, text] : {std::pair{addOffset, "~Add"}, std::pair{editOffset, "~Edit"},
                                std::pair{deleteOffset, "~Del"}, std::pair{defaultOffset, "De~f"}})
        upper->addWidget(makeButton(offset, text));
    upper->addStretch();
    auto* lower = new QVBoxLayout;
    for (auto [offset, text] : {std::pair{saveOffset, "Save"}, std::pair{cancelOffset, "Cancel"},
                                std::pair{rowEditOffset, "~Edit"}, std::pair{transmitOffset, "~Trans"}})
        lower->addWidget(makeButton(offset, text));
    lower->addStretch();

    auto* grid = new QGridLayout(this);
    grid->addWidget(label, 0, 0);
    grid->addWidget(m_List, 1, 0);
    grid->addLayout(upper, 1, 1);
    grid->addWidget(m_Name, 2, 0);
    grid->addWidget(m_Container, 3, 0);
    grid->addLayout(lower, 3, 1);
    grid->setRowStretch(3, 1);

    try {
        m_Drums = std::make_unique<IProfile>("DRUMS.INI");
        drumlists::ensureDefaultList(*m_Drums);
        for (const std::string& name : m_Drums->applicationNames())
            m_List->addItem(QString::fromStdString(name));
    } catch (const IException&) {
    }
    m_Name->setReadOnly(true);
    enableLowerButtons(false);
}

IDrumMapper::~IDrumMapper() = default;

QPushButton* IDrumMapper::button(int offset) const
{
    return findChild<QPushButton*>(QString::number(m_Id + static_cast<unsigned long>(offset)));
}

void IDrumMapper::makeConnections()
{
    const std::pair<int, std::function<void()>> actions[] = {
        {addOffset, [this] { addList(); }},
        {editOffset, [this] { editList(); }},
        {deleteOffset, [this] { deleteList(); }},
        {defaultOffset, [this] { setDefaultList(); }},
        {saveOffset,
         [this] {
             enableLowerButtons(false);
             saveList();
         }},
        {cancelOffset, [this] { clearList(); }},
        {rowEditOffset, [this] { editRow(); }},
        {transmitOffset, [this] { transmitKey(); }},
    };
    for (const auto& [offset, action] : actions) {
        QPushButton* source = button(offset);
        disconnect(source, &QPushButton::clicked, this, nullptr);
        connect(source, &QPushButton::clicked, this, [action = action] {
            try {
                action();
            } catch (const IException&) {
            }
        });
    }
    disconnect(m_Container, &QTreeWidget::itemChanged, this, nullptr);
    connect(m_Container, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int) {
        try {
            checkKey(row);
        } catch (const IException&) {
        }
    });
}

void IDrumMapper::initializePart()
{
    makeConnections();
    emit ready();
}

void IDrumMapper::showMessage(const QString& text)
{
    showMessageBox(this, defaultTitle(), text, IMessageBoxKind::information);
}

void IDrumMapper::enableLowerButtons(bool enabled)
{
    for (int offset : {saveOffset, cancelOffset, rowEditOffset, transmitOffset})
        button(offset)->setEnabled(enabled);
}

void IDrumMapper::addRow(const std::string& name, const std::string& key)
{
    auto* row = new QTreeWidgetItem;
    row->setText(nameColumn, QString::fromStdString(name));
    row->setText(keyColumn, QString::fromStdString(key));
    bool ok = false;
    const int value = QString::fromStdString(key).toInt(&ok);
    row->setText(keyNameColumn,
                 ok && value >= 0 && value <= 127 ? QString::fromStdString(noteName(value)) : QString());
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    m_Container->addTopLevelItem(row);
}

std::string IDrumMapper::selectedList() const
{
    const QListWidgetItem* item = m_List->currentItem();
    return item != nullptr && item->isSelected() ? item->text().toStdString() : std::string();
}

void IDrumMapper::resetRows()
{
    m_EditedList.clear();
    m_Name->clear();
    m_Name->setReadOnly(true);
    m_Container->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_Container->clear();
}

void IDrumMapper::addList()
{
    m_Container->clear();
    m_EditedList.clear();
    m_Name->setReadOnly(false);
    m_Name->clear();
    m_Name->setFocus();
    for (int key = drumlists::kFirstKey; key < drumlists::kFirstKey + drumlists::kKeyCount; ++key)
        addRow("(Empty)", std::to_string(key));
    enableLowerButtons(true);
    m_Mode = newList;
}

void IDrumMapper::editList()
{
    const std::string list = selectedList();
    if (list.empty()) {
        showMessage(QStringLiteral("Nothing selected"));
        return;
    }
    m_Container->clear();
    for (const drumlists::Row& row : drumlists::readList(*m_Drums, list))
        addRow(row.name, row.key);
    m_Name->setText(QString::fromStdString(list));
    // The rows go back under the name they came from.
    m_Name->setReadOnly(true);
    enableLowerButtons(true);
    m_EditedList = list;
    m_Mode = editing;
}

void IDrumMapper::editRow()
{
    const QList<QTreeWidgetItem*> selected = m_Container->selectedItems();
    if (selected.isEmpty())
        return;
    m_Container->editItem(selected.front(), nameColumn);
}

void IDrumMapper::checkKey(QTreeWidgetItem* row)
{
    if (row == nullptr || m_CheckingKey)
        return;
    const QString key = row->text(keyColumn);
    if (key.isEmpty())
        return;
    const bool digits = std::all_of(key.begin(), key.end(), [](QChar c) { return c.isDigit(); });
    if (!digits || key.size() > 3 || key.toInt() > 127) {
        showMessage(digits ? QStringLiteral("Key range is 0 - 127") : QStringLiteral("Key must be numeric"));
        QTimer::singleShot(0, m_Container, [this, row] { m_Container->editItem(row, keyColumn); });
        return;
    }
    m_CheckingKey = true; // the key name's own change is no edit
    row->setText(keyNameColumn, QString::fromStdString(noteName(key.toInt())));
    m_CheckingKey = false;
}

void IDrumMapper::saveList()
{
    const std::string name = m_Mode == editing ? m_EditedList : m_Name->text().toStdString();
    if (m_Mode == idle || name.empty()) {
        // A new list needs a name: the rows stay for the user to name them.
        if (m_Mode == newList) {
            enableLowerButtons(true);
            m_Name->setFocus();
            return;
        }
        resetRows();
        return;
    }
    std::vector<IProfile::TextElement> elements;
    std::set<std::string> keys;
    for (int i = 0; i < m_Container->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_Container->topLevelItem(i);
        const std::string key = row->text(keyColumn).toStdString();
        if (key.empty())
            continue;
        elements.push_back({name, key, row->text(nameColumn).toStdString()});
        keys.insert(key);
    }
    const bool known = m_Drums->containsApplication(name);
    // The new rows reach the file in one write before any old key goes, so a failed write loses
    // nothing.
    m_Drums->addOrReplaceElements(elements);
    for (const std::string& key : m_Drums->keyNames(name))
        if (keys.count(key) == 0)
            m_Drums->deleteElementWithKey(key, name);
    if (!known)
        m_List->addItem(QString::fromStdString(name));
    resetRows();
}

void IDrumMapper::clearList()
{
    enableLowerButtons(false);
    m_Container->clear();
    m_Name->clear();
    m_EditedList.clear();
    m_Mode = idle;
}

void IDrumMapper::deleteList()
{
    const std::string list = selectedList();
    if (list.empty()) {
        showMessage(QStringLiteral("Nothing selected"));
        return;
    }
    if (list == drumlists::kDefaultListName) {
        showMessage(QStringLiteral("Cannot delete default patch list"));
        return;
    }
    if (showMessageBox(this, defaultTitle(), QStringLiteral("Do you really want to delete this patch list?"),
                       IMessageBoxKind::question) != IMessageBoxReply::yes)
        return;
    m_Drums->deleteElementWithApplication(list);
    // The rhythm editor's default must name a list that exists.
    IProfile sequence("SEQUENCE.INI");
    try {
        if (sequence.containsKeyName(drumlists::kDefaultKey, drumlists::kGridApplication) &&
            sequence.elementWithKey(drumlists::kDefaultKey, drumlists::kGridApplication) == list)
            sequence.addOrReplaceElementWithKey(drumlists::kDefaultKey,
                                                std::string(drumlists::kDefaultListName),
                                                drumlists::kGridApplication);
    } catch (const IException&) {
    }
    delete m_List->takeItem(m_List->row(m_List->currentItem()));
    showMessage(QStringLiteral("Patch removed"));
    resetRows();
    m_Mode = idle;
}

void IDrumMapper::setDefaultList()
{
    const std::string list = selectedList();
    if (list.empty()) {
        showMessage(QStringLiteral("Nothing selected"));
        return;
    }
    IProfile sequence("SEQUENCE.INI");
    sequence.addOrReplaceElementWithKey(drumlists::kDefaultKey, list, drumlists::kGridApplication);
    showMessage(QString::fromStdString(list) + QStringLiteral(" is now the default drum list"));
}

void IDrumMapper::transmitKey()
{
    const QList<QTreeWidgetItem*> selected = m_Container->selectedItems();
    if (selected.isEmpty() || m_Ports == nullptr)
        return;
    bool ok = false;
    const int key = selected.front()->text(keyColumn).toInt(&ok);
    if (!ok || key < 0 || key > 127)
        return;
    MidiMessage message{};
    message.instance = m_Ports->outputInstance();
    message.status = 0x9A;
    message.data1 = static_cast<unsigned char>(key);
    message.data2 = 127;
    m_Ports->sendNow(&message, 1);
}
