/*
 * Builds and runs the patch-list editor. The constructor lays out a title field, a numbered entry
 * list, a patch-name field and a column of four buttons, and fills the list from readPatchList
 * when it is given a title. edit() constructs the dialog, calls initializePart() to link the
 * buttons and the list selection to the action methods, and then runs it modally. Entries are held
 * as numbered texts made by patchEntryText. Saving turns them back into names with patchEntryName,
 * writes them with writePatchList, and closes with 1 only after that write has returned.
 */
#include "settings/IPatchList.h"

#include "model/PatchFile.h"
#include "platform/IException.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IMessageBox.h"
#include "platform/ui/IPartConnection.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <functional>
#include <utility>

// One link from a control's notification to an action of the editor, run inside a handler that
// drops the library's exceptions.
class IPatchList::IPatchListConnection : public IActionConnection
{
  public:
    using IActionConnection::IActionConnection;
};

// The frame used when the caller passes no rectangle; its second coordinate is taken from the
// desktop height, so the default placement follows the screen size.
IRectangle IPatchList::defaultFramingSpec()
{
    return IRectangle::fromSize(99, desktop::height() - 416, 337, 346);
}

Qt::WindowFlags IPatchList::defaultStyle()
{
    return closableDialogStyle();
}

QString IPatchList::defaultTitle()
{
    return QStringLiteral("Patch List");
}

// If the constructor throws IException (a list that cannot be read), the error is shown on the
// owner, nothing opens and the result is 0. Otherwise the links are made before exec(), so the
// buttons work from the first event, and the unique_ptr deletes the dialog once exec() has
// returned its 0 or 1.
int IPatchList::edit(QWidget* owner, const std::string& listTitle, int screenWidth)
{
    std::unique_ptr<IPatchList> editor;
    try {
        editor = std::make_unique<IPatchList>(editorId, nullptr, owner, listTitle, screenWidth);
    } catch (const IException& error) {
        showMessageBox(owner, defaultTitle(), QString::fromStdString(error.text()), IMessageBoxKind::error);
        return 0;
    }
    editor->initializePart();
    return editor->exec();
}

// The owner takes precedence over parent as the dialog's Qt parent; parent is used only when no
// owner is given.
IPatchList::IPatchList(unsigned long id, QWidget* parent, QWidget* owner, const std::string& listTitle,
                       int screenWidth, const IRectangle& rect, Qt::WindowFlags style, const QString& title)
    : QDialog(owner != nullptr ? owner : parent, style)
{
    m_Client = makeDialogClient(this, id, title, clientId, {.flush = true});

    const QFont boldFont = windowFont(QStringLiteral("WarpSans Bold"), 9);
    // Gives a child the editor's id plus its offset as its object id, e.g. 15000 +
    // titleFieldOffset 2 = 15002.
    auto named = [id](QWidget* widget, unsigned long offset) {
        setObjectId(widget, id + offset);
        return widget;
    };

    m_TitleLabel = new QLabel(QStringLiteral("Title"), m_Client);
    named(m_TitleLabel, titleLabelOffset);
    m_TitleLabel->setFont(boldFont);
    m_TitleField = new QLineEdit(m_Client);
    named(m_TitleField, titleFieldOffset);
    m_TitleField->setMinimumSize(189, 19);
    m_PatchField = new QLineEdit(m_Client);
    named(m_PatchField, patchFieldOffset);

    m_ButtonCanvas = new QWidget(m_Client);
    named(m_ButtonCanvas, buttonCanvasOffset);
    m_ButtonCanvas->setFont(boldFont);
    m_ButtonCanvas->setMinimumSize(72, 300);
    auto* buttons = new QVBoxLayout(m_ButtonCanvas);
    // A stretch follows each button, so the four spread down the canvas. autoDefault is off, so a
    // focused button does not become the one Enter presses.
    auto button = [&](const char* text, unsigned long offset) {
        auto* control = new QPushButton(mnemonicText(QString::fromUtf8(text)), m_ButtonCanvas);
        named(control, offset);
        control->setAutoDefault(false);
        buttons->addWidget(control);
        buttons->addStretch(1);
        return control;
    };
    m_Add = button("~Add", addOffset);
    m_Edit = button("~Edit", editOffset);
    m_Save = button("~Save", saveOffset);
    m_Cancel = button("~Cancel", cancelOffset);

    m_PatchLabel = new QLabel(QStringLiteral("Patch"), m_Client);
    named(m_PatchLabel, patchLabelOffset);
    m_PatchLabel->setFont(boldFont);
    m_EntryList = new QListWidget(m_Client);
    named(m_EntryList, entryListOffset);
    m_EntryList->setMinimumSize(189, 242);
    m_EntryList->setSelectionMode(QAbstractItemView::SingleSelection);

    // Spacing cells around the controls; column 5 and rows 3 and 5 take what is left over.
    auto* cells = new QGridLayout(m_Client);
    // Columns 1, 3 and 7 only hold 4-pixel gaps. The button canvas spans rows 2 to 6, beside the
    // title field, the list and the patch field.
    cells->addWidget(m_TitleLabel, 2, 2);
    cells->addWidget(m_TitleField, 2, 4);
    cells->addWidget(m_EntryList, 4, 4);
    cells->addWidget(m_PatchLabel, 6, 2);
    cells->addWidget(m_PatchField, 6, 4);
    cells->addWidget(m_ButtonCanvas, 2, 6, 5, 1);
    cells->setColumnStretch(5, 1);
    cells->setRowStretch(3, 1);
    cells->setRowStretch(5, 1);
    cells->setColumnMinimumWidth(1, 4);
    cells->setColumnMinimumWidth(3, 4);
    cells->setColumnMinimumWidth(7, 4);

    // With a title, readPatchList runs first and may throw, which ends construction and so edit().
    // Its names are numbered from 1 in order, and the title is kept so that saving under the same
    // title is not questioned.
    if (listTitle.empty()) {
        m_NewList = 1;
    } else {
        const std::vector<std::string> names = readPatchList(listTitle);
        for (std::size_t i = 0; i < names.size(); ++i)
            m_EntryList->addItem(QString::fromStdString(patchEntryText(static_cast<int>(i) + 1, names[i])));
        m_TitleField->setText(QString::fromStdString(listTitle));
        m_OpenedTitle = listTitle;
        m_NewList = 0;
    }

    // On screens wider than 800 pixels the box becomes 400 by 375, keeping the given left and
    // bottom edges.
    IRectangle frame = rect;
    if (screenWidth > 800)
        frame = IRectangle::fromSize(rect.left, rect.bottom, 400, 375);
    desktop::placeFrame(this, frame);
}

IPatchList::~IPatchList()
{
    // Releases the links explicitly, before the dialog's children are destroyed.
    m_Connections.clear();
}

void IPatchList::initializePart()
{
    makeConnections();
    emit ready();
}

void IPatchList::makeConnections()
{
    // A second call would otherwise link every control twice and run each action twice per event.
    if (!m_Connections.empty())
        return;
    m_Connections.push_back(
        std::make_unique<IPatchListConnection>(m_Cancel, &QPushButton::clicked, [this] { done(0); }));
    m_Connections.push_back(
        std::make_unique<IPatchListConnection>(m_Save, &QPushButton::clicked, [this] { savePatchList(); }));
    m_Connections.push_back(
        std::make_unique<IPatchListConnection>(m_Edit, &QPushButton::clicked, [this] { editPatch(); }));
    m_Connections.push_back(
        std::make_unique<IPatchListConnection>(m_Add, &QPushButton::clicked, [this] { addPatch(); }));
    m_Connections.push_back(std::make_unique<IPatchListConnection>(
        m_EntryList, &QListWidget::itemSelectionChanged, [this] { showSelectedPatch(); }));
}

std::vector<std::string> IPatchList::entries() const
{
    std::vector<std::string> texts;
    texts.reserve(static_cast<std::size_t>(m_EntryList->count()));
    for (int row = 0; row < m_EntryList->count(); ++row)
        texts.push_back(m_EntryList->item(row)->text().toStdString());
    return texts;
}

void IPatchList::showError(const QString& text)
{
    showMessageBox(this, windowTitle(), text, IMessageBoxKind::error);
}

void IPatchList::showSelectedPatch()
{
    // A call that arrives while the field is being filled returns at once. Otherwise it copies the
    // name part of the selected entry into the patch field; with no selection the field is left as
    // it is.
    if (m_ShowingPatch)
        return;
    const QList<QListWidgetItem*> selected = m_EntryList->selectedItems();
    if (selected.isEmpty())
        return;
    m_ShowingPatch = true;
    m_PatchField->setText(QString::fromStdString(patchEntryName(selected.front()->text().toStdString())));
    m_ShowingPatch = false;
}

void IPatchList::addPatch()
{
    // A full list is refused with an error. An empty patch field adds nothing, but the focus still
    // returns to the field. A new entry is numbered one past the current count, e.g. 5 entries
    // give the new one number 6.
    if (m_EntryList->count() >= patchListSize) {
        showError(QStringLiteral("Maximum of 128 reached - Cannot add more"));
        return;
    }
    if (!m_PatchField->text().isEmpty()) {
        m_EntryList->addItem(QString::fromStdString(
            patchEntryText(m_EntryList->count() + 1, m_PatchField->text().toStdString())));
        m_PatchField->clear();
    }
    m_PatchField->setFocus();
}

void IPatchList::editPatch()
{
    // With no selection, or with an empty patch field, nothing changes. Otherwise the selected
    // entry's text is replaced, and its number comes from its row: row 2 gets number 3 with the
    // field's name. The field is not cleared.
    const QList<QListWidgetItem*> selected = m_EntryList->selectedItems();
    if (selected.isEmpty() || m_PatchField->text().isEmpty())
        return;
    QListWidgetItem* item = selected.front();
    item->setText(QString::fromStdString(
        patchEntryText(m_EntryList->row(item) + 1, m_PatchField->text().toStdString())));
}

void IPatchList::savePatchList()
{
    const std::string title = m_TitleField->text().toStdString();
    // An empty title stops the save before anything is read or written, and puts the cursor in the
    // title field.
    if (title.empty()) {
        showError(QStringLiteral("You must enter a title for this patch list"));
        m_TitleField->setFocus();
        return;
    }
    try {
        // A new list, or an opened one given another title, would replace a list the user may
        // not mean to lose.
        const bool replacesAnother = m_NewList == 1 || title != m_OpenedTitle;
        // Asks before overwriting only when the title names a list other than the one opened. A
        // list opened as "Jazz" and saved as "Jazz" is written without asking; saved as "Rock"
        // while "Rock" exists, it asks first. Any answer but yes leaves the editor open with
        // nothing written.
        if (replacesAnother && patchListExists(title) &&
            showMessageBox(this, windowTitle(), QStringLiteral("This patch list already exists - Overwrite?"),
                           IMessageBoxKind::question) != IMessageBoxReply::yes)
            return;
        // The entries are held as numbered texts; only their names are written.
        std::vector<std::string> names;
        for (const std::string& entry : entries())
            names.push_back(patchEntryName(entry));
        writePatchList(title, names);
    } catch (const IAccessError& error) {
        // Nothing was written: the user keeps the list on the screen and can try again.
        showError(QStringLiteral("The patch list was not saved: ") + QString::fromStdString(error.text()));
        return;
    }
    // Reached only after writePatchList has returned, so edit() gives 1 just for a saved list.
    done(1);
}
