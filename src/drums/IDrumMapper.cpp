/*
 * A dialog for keeping the drum lists stored in DRUMS.INI: it lists them, and lets the user add,
 * edit, rename and delete them, make one the rhythm editor's default in SEQUENCE.INI, and audition
 * a row's key through the MIDI ports. The constructor builds the widgets and reads the list names,
 * and initializePart then wires the buttons, so the dialog has to be initialized before it is
 * shown. Add and Edit fill the rows, open them for editing and set m_Mode; Save writes them and
 * Cancel drops them. When the file could not be read, m_Drums stays null and drums() throws
 * m_Problem, so every write fails with that reason. Each handler catches IException and shows it
 * in a message box.
 */
#include "drums/IDrumMapper.h"

#include "model/DrumLists.h"
#include "model/MidiUtil.h"
#include "platform/IException.h"
#include "platform/IProfile.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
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

namespace
{

// The rows: a click or key opens only the instrument name for editing; the program itself still
// opens any cell (the key again after a key that was refused).
class DrumRows : public QTreeWidget
{
  public:
    using QTreeWidget::QTreeWidget;

  protected:
    // editItem asks with AllEditTriggers, so the program can still open any column, as checkKey
    // does to reopen a refused key. A user's click or key press opens only the name column.
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override
    {
        if (trigger != AllEditTriggers && index.column() != IDrumMapper::nameColumn)
            return false;
        return QTreeWidget::edit(index, trigger, event);
    }
};

} // namespace

// The frame is chosen by screen width: wider than 800 gives the larger frame. Its top edge is
// measured from the bottom of the desktop.
IRectangle IDrumMapper::defaultFramingSpec(int screenWidth)
{
    return screenWidth > 800 ? IRectangle::fromSize(110, desktop::height() - 569, 405, 575)
                             : IRectangle::fromSize(110, desktop::height() - 569, 388, 570);
}

Qt::WindowFlags IDrumMapper::defaultStyle()
{
    return closableDialogStyle();
}

QString IDrumMapper::defaultTitle()
{
    return QStringLiteral("Drum Map");
}

IDrumMapper::IDrumMapper(unsigned long id, QWidget* parent, QWidget* owner, IMidiPorts* ports,
                         int screenWidth, const IRectangle& rect, Qt::WindowFlags style, const QString& title)
    : QDialog(owner != nullptr ? owner : parent, style), m_Id(id), m_Ports(ports)
{
    setObjectId(this, id);
    setWindowTitle(title);
    setFont(windowFont(QStringLiteral("WarpSans Bold"), 9));
    // An empty rectangle given by the caller falls back to the frame for this screen width.
    desktop::placeFrame(this, rect.isEmpty() ? defaultFramingSpec(screenWidth) : rect);

    auto* label = new QLabel(QStringLiteral("Drum Map List"), this);
    setObjectId(label, id + labelOffset);
    m_List = new QListWidget(this);
    setObjectId(m_List, id + listOffset);
    m_List->setMinimumSize(232, 106);
    m_Name = new QLineEdit(this);
    setObjectId(m_Name, id + nameOffset);
    m_Name->setMaxLength(50);
    m_Container = new DrumRows(this);
    setObjectId(m_Container, id + containerOffset);
    m_Container->setRootIsDecorated(false);
    m_Container->setStyleSheet(QStringLiteral("QTreeWidget { background: white; }"));
    m_Container->setHeaderLabels(
        {QStringLiteral("Instrument Name"), QStringLiteral("Key"), QStringLiteral("Key Name")});
    m_Container->setColumnWidth(nameColumn, 145);
    m_Container->setColumnWidth(keyColumn, 45);
    m_Container->setColumnWidth(keyNameColumn, screenWidth > 800 ? 55 : 50);
    // The rows start read-only; only Add, Edit and the row Edit button open them, through
    // makeNamesEditable.
    m_Container->setEditTriggers(QAbstractItemView::NoEditTriggers);
    if (screenWidth > 800)
        m_Container->setMinimumSize(300, 320);
    else
        m_Container->setMinimumSize(282, 336);
    for (QWidget* w : std::initializer_list<QWidget*>{label, m_List, m_Name, m_Container})
        w->setFont(windowFont(QStringLiteral("WarpSans"), 9));

    // button() finds each button again by the decimal text of id + offset, so these ids and the
    // offset enum must agree. Auto-default is off so that Enter in the name or a row presses no
    // button.
    auto makeButton = [this, id](int offset, const char* text) {
        auto* b = new QPushButton(mnemonicText(QString::fromLatin1(text)), this);
        setObjectId(b, id + static_cast<unsigned long>(offset));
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

    // openLists gives a null profile and a problem text when DRUMS.INI could not be opened.
    drumlists::OpenedLists opened = drumlists::openLists("DRUMS.INI");
    m_Drums = std::move(opened.drums);
    m_Problem = opened.problem;
    std::vector<std::string> names;
    if (m_Drums) {
        // A profile that opens but cannot list its entries counts as unreadable: dropping it makes
        // drums() throw this error's text later.
        try {
            names = m_Drums->applicationNames();
        } catch (const IException& error) {
            m_Drums.reset();
            m_Problem = error.text();
        }
    }
    // A file that could not be read, or not be given the built-in list, still offers that list.
    if (names.empty())
        names.emplace_back(drumlists::kDefaultListName);
    for (const std::string& name : names)
        m_List->addItem(QString::fromStdString(name));
    // Until Add or Edit, the name field is read-only and Save, Cancel, row Edit and Trans are
    // disabled.
    m_Name->setReadOnly(true);
    enableLowerButtons(false);
    if (!m_Drums)
        showError(
            QString::fromStdString(m_Problem) + QStringLiteral("\n\nThe built-in list \"") +
            QString::fromLatin1(drumlists::kDefaultListName) +
            QStringLiteral("\" is shown; drum lists cannot be saved or deleted until the file can be read."));
}

IDrumMapper::~IDrumMapper() = default;

QPushButton* IDrumMapper::button(int offset) const
{
    return findChild<QPushButton*>(QString::number(m_Id + static_cast<unsigned long>(offset)));
}

void IDrumMapper::makeConnections()
{
    // Save disables the lower buttons before saveList runs; each path in saveList that keeps the
    // rows on screen enables them again.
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
        // Any earlier connection is dropped first, so a second call to makeConnections does not
        // make one click run its action twice.
        disconnect(source, &QPushButton::clicked, this, nullptr);
        // Each action is copied into its slot. Its IException is shown there rather than leaving
        // the Qt slot.
        connect(source, &QPushButton::clicked, this, [this, action = action] {
            try {
                action();
            } catch (const IException& error) {
                showError(QString::fromStdString(error.text()));
            }
        });
    }
    disconnect(m_Container, &QTreeWidget::itemChanged, this, nullptr);
    // itemChanged fires for every column, including the key name that checkKey writes itself;
    // m_CheckingKey turns that second notice away.
    connect(m_Container, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* row, int) {
        try {
            checkKey(row);
        } catch (const IException& error) {
            showError(QString::fromStdString(error.text()));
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

void IDrumMapper::showError(const QString& text)
{
    showMessageBox(this, defaultTitle(), text, IMessageBoxKind::error);
}

IProfile& IDrumMapper::drums() const
{
    // Callers reach the profile only inside a try, so the reason the file could not be read ends
    // up in their error message.
    if (!m_Drums)
        throw IAccessError(m_Problem);
    return *m_Drums;
}

void IDrumMapper::enableLowerButtons(bool enabled)
{
    for (int offset : {saveOffset, cancelOffset, rowEditOffset, transmitOffset})
        button(offset)->setEnabled(enabled);
}

void IDrumMapper::makeNamesEditable()
{
    // Both triggers are asked for, but DrumRows lets them open only the name column.
    m_Container->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
}

void IDrumMapper::addRow(const std::string& name, const std::string& key)
{
    auto* row = new QTreeWidgetItem;
    row->setText(nameColumn, QString::fromStdString(name));
    row->setText(keyColumn, QString::fromStdString(key));
    bool ok = false;
    // The key name is filled only for a whole number from 0 to 127: "36" gets noteName(36), while
    // "(Empty)" or "abc" leaves it blank.
    const int value = QString::fromStdString(key).toInt(&ok);
    row->setText(keyNameColumn,
                 ok && value >= 0 && value <= 127 ? QString::fromStdString(noteName(value)) : QString());
    // Without this flag neither editItem nor the edit triggers could open the row.
    row->setFlags(row->flags() | Qt::ItemIsEditable);
    m_Container->addTopLevelItem(row);
}

std::string IDrumMapper::selectedList() const
{
    const QListWidgetItem* item = m_List->currentItem();
    // The list box can keep a current item that is no longer selected; that case and no item at
    // all both answer "", which the callers report as "Nothing selected".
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
    // A new list starts with kKeyCount rows, one per key from kFirstKey upward, each named
    // "(Empty)" until the user names it.
    for (int key = drumlists::kFirstKey; key < drumlists::kFirstKey + drumlists::kKeyCount; ++key)
        addRow("(Empty)", std::to_string(key));
    makeNamesEditable();
    enableLowerButtons(true);
    // newList makes Save ask before it overwrites a list that already has the typed name.
    m_Mode = newList;
}

void IDrumMapper::editList()
{
    const std::string list = selectedList();
    if (list.empty()) {
        showMessage(QStringLiteral("Nothing selected"));
        return;
    }
    const std::vector<drumlists::Row> rows = drumlists::rowsOf(m_Drums.get(), list);
    m_Container->clear();
    for (const drumlists::Row& row : rows)
        addRow(row.name, row.key);
    // The name opens for editing with the rows: Save writes them under the name in the field, so a
    // changed name renames the list.
    m_Name->setText(QString::fromStdString(list));
    m_Name->setReadOnly(false);
    makeNamesEditable();
    enableLowerButtons(true);
    // The original name is kept so that Save can tell a rename from a rewrite under the same name.
    m_EditedList = list;
    m_Mode = editing;
}

void IDrumMapper::editRow()
{
    const QList<QTreeWidgetItem*> selected = m_Container->selectedItems();
    if (selected.isEmpty())
        return;
    makeNamesEditable();
    // This goes through DrumRows::edit with AllEditTriggers, so the name column opens even when
    // the rows were read-only.
    m_Container->editItem(selected.front(), nameColumn);
}

void IDrumMapper::checkKey(QTreeWidgetItem* row)
{
    // A null row, or the change made by writing the key name below, is not checked again.
    if (row == nullptr || m_CheckingKey)
        return;
    const QString key = row->text(keyColumn);
    if (key.isEmpty())
        return;
    // Only a run of at most three digits up to 127 passes. For example, "12a" is not numeric,
    // while "128" and "0012" both get the range message.
    const bool digits = std::all_of(key.begin(), key.end(), [](QChar c) { return c.isDigit(); });
    if (!digits || key.size() > 3 || key.toInt() > 127) {
        showMessage(digits ? QStringLiteral("Key range is 0 - 127") : QStringLiteral("Key must be numeric"));
        // The key cell is reopened from the event loop, after the message box and the current
        // itemChanged notice have both returned.
        QTimer::singleShot(0, m_Container, [this, row] { m_Container->editItem(row, keyColumn); });
        return;
    }
    m_CheckingKey = true; // the key name's own change is no edit
    row->setText(keyNameColumn, QString::fromStdString(noteName(key.toInt())));
    m_CheckingKey = false;
}

void IDrumMapper::saveList()
{
    // The name is read before the mode test, but only the non-idle paths use it.
    const std::string name = m_Name->text().toStdString();
    // Save with no list open only empties the rows.
    if (m_Mode == idle) {
        resetRows();
        return;
    }
    // A list needs a name that shows in the list box: the rows stay for the user to name them.
    if (m_Name->text().trimmed().isEmpty()) {
        const QString why = m_Name->text().isEmpty()
                                ? QStringLiteral("its name is empty")
                                : QStringLiteral("its name \"%1\" holds only spaces").arg(m_Name->text());
        showMessage(QStringLiteral("The drum list was not saved: ") + why +
                    QStringLiteral(".\n\nType a name for the list above the rows, then press Save."));
        enableLowerButtons(true);
        m_Name->setFocus();
        return;
    }
    // Each row becomes a (key, name) pair. Rows with an empty key are skipped, so a cleared key
    // drops its row from the list written.
    std::vector<std::pair<std::string, std::string>> texts;
    for (int i = 0; i < m_Container->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_Container->topLevelItem(i);
        const std::string key = row->text(keyColumn).toStdString();
        if (!key.empty())
            texts.emplace_back(key, row->text(nameColumn).toStdString());
    }
    // Only an edited list can be renamed; an Add always counts as new.
    const bool renamed = m_Mode == editing && name != m_EditedList;
    try {
        IProfile& profile = drums();
        // A name counts as taken if it is in the list box or in the file. Rewriting an edited list
        // under its own name asks nothing.
        const bool listed = !m_List->findItems(QString::fromStdString(name), Qt::MatchExactly).isEmpty();
        if ((m_Mode == newList || renamed) && (listed || profile.containsApplication(name)) &&
            showMessageBox(this, defaultTitle(), QStringLiteral("This drum list already exists - Overwrite?"),
                           IMessageBoxKind::question) != IMessageBoxReply::yes) {
            // The rows stay for another name.
            enableLowerButtons(true);
            m_Name->setFocus();
            return;
        }
        // One write: the list is either wholly the rows or as it was.
        profile.setApplicationTexts(name, texts);
        // The list box gets an entry only for a name it does not show yet, so an overwrite does
        // not duplicate it.
        if (!listed)
            m_List->addItem(QString::fromStdString(name));
    } catch (const IException& error) {
        // Nothing was written: the rows stay on the screen to be saved again.
        enableLowerButtons(true);
        showError(QStringLiteral("The drum list was not saved: ") + QString::fromStdString(error.text()));
        return;
    }
    // The old list is removed only after the new one is written, so a failure here leaves two
    // copies rather than none.
    if (renamed) {
        try {
            removeRenamedList(m_EditedList, name);
        } catch (const IException& error) {
            // The rows are safe under the new name; the old list stays as it was.
            showError(QStringLiteral("The drum list was saved as \"") + QString::fromStdString(name) +
                      QStringLiteral("\", but \"") + QString::fromStdString(m_EditedList) +
                      QStringLiteral("\" was not removed: ") + QString::fromStdString(error.text()));
        }
    }
    resetRows();
}

void IDrumMapper::removeRenamedList(const std::string& oldName, const std::string& newName)
{
    // The built-in list cannot be deleted, and so not be renamed away either.
    if (oldName == drumlists::kDefaultListName)
        return;
    // The rhythm editor's default must name a list that exists: it moves before the old list goes.
    IProfile sequence("SEQUENCE.INI");
    // The default is read only when the key is present, and it is moved only when it names the old
    // list.
    if (sequence.containsKeyName(drumlists::kDefaultKey, drumlists::kGridApplication)) {
        bool wasDefault = false;
        try {
            wasDefault =
                sequence.elementWithKey(drumlists::kDefaultKey, drumlists::kGridApplication) == oldName;
        } catch (const IAccessError&) {
            // A number, not a list's name.
        }
        if (wasDefault)
            sequence.addOrReplaceElementWithKey(drumlists::kDefaultKey, newName, drumlists::kGridApplication);
    }
    // When DRUMS.INI is unreadable this throws IAccessError, which saveList reports as the old
    // list not removed.
    drums().deleteElementWithApplication(oldName);
    const QList<QListWidgetItem*> old = m_List->findItems(QString::fromStdString(oldName), Qt::MatchExactly);
    // Every list box entry with the old name goes; takeItem hands the item back, so it is deleted
    // here.
    for (QListWidgetItem* item : old)
        delete m_List->takeItem(m_List->row(item));
}

void IDrumMapper::clearList()
{
    // Cancel drops the rows unsaved and returns to idle, so a later Save only clears.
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
    // The built-in list is refused before any question or write.
    if (list == drumlists::kDefaultListName) {
        showMessage(QStringLiteral("Cannot delete default patch list"));
        return;
    }
    if (showMessageBox(this, defaultTitle(), QStringLiteral("Do you really want to delete this patch list?"),
                       IMessageBoxKind::question) != IMessageBoxReply::yes)
        return;
    try {
        // An unreadable DRUMS.INI throws here, before SEQUENCE.INI is touched.
        IProfile& profile = drums();
        // Both files are read before either is written, and the rhythm editor's default (which
        // must name a list that exists) moves first: a deletion that then fails puts it back.
        IProfile sequence("SEQUENCE.INI");
        bool wasDefault = false;
        if (sequence.containsKeyName(drumlists::kDefaultKey, drumlists::kGridApplication)) {
            try {
                wasDefault =
                    sequence.elementWithKey(drumlists::kDefaultKey, drumlists::kGridApplication) == list;
            } catch (const IAccessError&) {
                // A number, not a list's name.
            }
        }
        if (wasDefault)
            sequence.addOrReplaceElementWithKey(drumlists::kDefaultKey,
                                                std::string(drumlists::kDefaultListName),
                                                drumlists::kGridApplication);
        try {
            profile.deleteElementWithApplication(list);
        } catch (const IException&) {
            if (wasDefault) {
                try {
                    sequence.addOrReplaceElementWithKey(drumlists::kDefaultKey, list,
                                                        drumlists::kGridApplication);
                } catch (const IException&) {
                    // The built-in list stays the default; the deleted list's failure is what is told.
                }
            }
            // After the default is put back, the deletion's own error goes to the outer catch,
            // which reports it.
            throw;
        }
    } catch (const IException& error) {
        showError(QStringLiteral("The drum list was not deleted: ") + QString::fromStdString(error.text()));
        return;
    }
    // selectedList has already shown that the current item exists and is selected, so this removes
    // that list's entry.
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
    try {
        // This writes SEQUENCE.INI only, so it works even when DRUMS.INI could not be read.
        IProfile sequence("SEQUENCE.INI");
        sequence.addOrReplaceElementWithKey(drumlists::kDefaultKey, list, drumlists::kGridApplication);
    } catch (const IException& error) {
        showError(QStringLiteral("The default drum list was not set: ") +
                  QString::fromStdString(error.text()));
        return;
    }
    showMessage(QString::fromStdString(list) + QStringLiteral(" is now the default drum list"));
}

void IDrumMapper::transmitKey()
{
    const QList<QTreeWidgetItem*> selected = m_Container->selectedItems();
    if (selected.isEmpty() || m_Ports == nullptr)
        return;
    bool ok = false;
    // A key that is not a whole number is passed on as -1.
    const int key = selected.front()->text(keyColumn).toInt(&ok);
    // Channel 11, not the rhythm editor's channel 10.
    m_Ports->auditionKey(0x9A, ok ? key : -1);
}
