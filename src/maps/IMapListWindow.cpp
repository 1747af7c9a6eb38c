/*
 * Builds the frame shared by the tempo and meter maps: a two-column tree of rows, Apply and Cancel
 * in a row below it, and Add, Edit and Delete beside it. The constructor only lays out the
 * widgets. initializePart links each button to its action, several of which are pure virtual and
 * belong to the subclass (apply, addRow, openRow, rowsDeleted), emits ready and then lets the
 * subclass fill the list. Edit and Delete work only on the tree's items and never touch the song.
 */
#include "maps/IMapListWindow.h"

#include "model/IMidiTrack.h"
#include "platform/IException.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IPartConnection.h"
#include "services/ISongEditor.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTreeWidget>

#include <algorithm>
#include <climits>
#include <functional>
#include <utility>

// What one button does when clicked, inside a handler that drops the library's exceptions.
class IMapListWindow::IMapConnection : public IActionConnection
{
  public:
    using IActionConnection::IActionConnection;
};

IRectangle IMapListWindow::defaultFramingSpec()
{
    // The y position is taken from the desktop height, so the frame's place follows the screen
    // size, while the width and height stay fixed at 285 and 343.
    return IRectangle::fromSize(149, desktop::height() - 383, 285, 343);
}

Qt::WindowFlags IMapListWindow::defaultStyle()
{
    return buttonDialogStyle();
}

QString IMapListWindow::barText(int bar)
{
    // A positive field width pads on the left with spaces: bar 7 gives "   7", and bar 12345 keeps
    // all five digits because nothing is cut.
    return QStringLiteral("%1").arg(bar, 4);
}

IMapListWindow::IMapListWindow(unsigned long id, QWidget* parent, QWidget* owner, ISongEditor& song,
                               int division, const QString& valueColumn, const IRectangle& rect,
                               Qt::WindowFlags style, const QString& title)
    : QDialog(owner != nullptr ? owner : parent, style), m_Id(id), m_Song(song), m_Division(division)
{
    setUpFrame(this, id, title, QStringLiteral("WarpSans"));
    // The conductor is the song's first track; with no tracks it stays null, which the subclass's
    // fillList has to check.
    if (!m_Song.tracks().isEmpty())
        m_Conductor = m_Song.tracks().firstElement();

    auto* grid = new QGridLayout(this);
    m_Container = new QTreeWidget(this);
    // Each child's object id is the dialog's id plus its ChildOffset: with id 15000 the list gets
    // 15001 and Delete gets 15008.
    setObjectId(m_Container, id + containerOffset);
    m_Container->setRootIsDecorated(false);
    // Several rows can be selected at once, so that Delete removes them together.
    m_Container->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_Container->setHeaderLabels({QStringLiteral("Bar"), valueColumn});
    m_Container->setColumnWidth(0, 72);
    m_Container->setColumnWidth(1, 75);
    m_Container->setMinimumSize(160, 205);
    // A fixed-width font keeps the space-padded bar numbers of column 0 lined up.
    m_Container->setFont(QFont(QStringLiteral("Monospace"), font().pointSize()));

    auto* buttons = new QWidget(this);
    setObjectId(buttons, id + buttonCanvasOffset);
    buttons->setMinimumSize(160, 40);
    auto* buttonRow = new QHBoxLayout(buttons);
    m_Apply = new QPushButton(mnemonicText(QStringLiteral("~Apply")), buttons);
    setObjectId(m_Apply, id + applyOffset);
    m_Cancel = new QPushButton(mnemonicText(QStringLiteral("~Cancel")), buttons);
    setObjectId(m_Cancel, id + cancelOffset);
    for (QPushButton* button : {m_Apply, m_Cancel}) {
        button->setFont(windowFont(QStringLiteral("WarpSans Bold"), 9));
        // None of these buttons becomes the default one when it takes the focus, so Enter does not
        // press Apply or Cancel by itself.
        button->setAutoDefault(false);
        buttonRow->addWidget(button);
    }
    m_Add = new QPushButton(QStringLiteral("Add"), this);
    setObjectId(m_Add, id + addOffset);
    m_Edit = new QPushButton(QStringLiteral("Edit"), this);
    setObjectId(m_Edit, id + editOffset);
    m_Delete = new QPushButton(QStringLiteral("Delete"), this);
    setObjectId(m_Delete, id + deleteOffset);
    for (QPushButton* button : {m_Add, m_Edit, m_Delete})
        button->setAutoDefault(false);

    // The list spans grid rows 0 to 6 of column 0, the side buttons sit in rows 2 to 4 beside its
    // middle, and the Apply and Cancel canvas spans both columns in row 7.
    grid->addWidget(m_Container, 0, 0, 7, 1);
    grid->addWidget(m_Add, 2, 1);
    grid->addWidget(m_Edit, 3, 1);
    grid->addWidget(m_Delete, 4, 1);
    grid->addWidget(buttons, 7, 0, 1, 2);
    desktop::placeFrame(this, rect);
}

IMapListWindow::~IMapListWindow() = default;

void IMapListWindow::initializePart()
{
    // fillList is pure virtual and so cannot run from the base constructor; it is called here,
    // after the subclass is fully built and after the buttons are linked.
    makeConnections();
    emit ready();
    fillList();
}

void IMapListWindow::makeConnections()
{
    m_Connections.push_back(std::make_unique<IMapConnection>(m_Apply, [this] { apply(); }));
    // Cancel closes with 0 straight away; the rows that were changed are dropped without reaching
    // the song.
    m_Connections.push_back(std::make_unique<IMapConnection>(m_Cancel, [this] { done(0); }));
    m_Connections.push_back(std::make_unique<IMapConnection>(m_Add, [this] { addRow(); }));
    m_Connections.push_back(std::make_unique<IMapConnection>(m_Edit, [this] { editSelected(); }));
    m_Connections.push_back(std::make_unique<IMapConnection>(m_Delete, [this] { deleteSelected(); }));
    // A double click or Enter on a row opens it.
    connect(m_Container, &QTreeWidget::itemActivated, this, [this](QTreeWidgetItem* item) {
        // Only IException is caught, so a failing row editor leaves the window open; any other
        // exception passes on.
        try {
            openRow(item);
        } catch (const IException&) {
        }
    });
}

void IMapListWindow::editSelected()
{
    // The walk goes in list order rather than through selectedItems(), so the topmost selected row
    // is the one opened.
    for (int i = 0; i < m_Container->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = m_Container->topLevelItem(i);
        if (item->isSelected()) {
            openRow(item);
            return;
        }
    }
}

void IMapListWindow::deleteSelected()
{
    // lowest starts at INT_MAX so that the first selected bar replaces it; it is passed on only
    // when at least one row was removed.
    int lowest = INT_MAX;
    bool any = false;
    for (QTreeWidgetItem* item : m_Container->selectedItems()) {
        // The bar is read back from the padded text: deleting rows "   3" and "   9" gives lowest
        // 3, and a text that is not a number counts as 0.
        lowest = std::min(lowest, item->text(0).trimmed().toInt());
        // Deleting the item takes it out of the tree; selectedItems() returned its own list, so
        // the loop still visits every selected item.
        delete item;
        any = true;
    }
    if (any)
        rowsDeleted(lowest);
}
