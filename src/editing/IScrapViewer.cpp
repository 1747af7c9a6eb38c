/*
 * Shows the scrap's events in a read-only table and lets the user clear the scrap. IScrapListModel
 * adapts a Scrap to QAbstractTableModel: each row is one event, fetched by position and turned
 * into text by the event's own describe. IScrapViewer builds the table over that model, sizes its
 * rows and columns, and adds Clear Scrap and Ok buttons, which initializePart connects. Clearing
 * goes through the model, which resets itself around the change so the view does not read rows
 * that are gone.
 */
#include "editing/IScrapViewer.h"

#include "model/BarRange.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

#include <algorithm>
#include <array>
#include <climits>
#include <string>

namespace
{

// The headings are indexed by header section. The array's size is tied to
// IScrapListModel::columns, so an extra heading fails to compile.
constexpr std::array<const char*, IScrapListModel::columns> headings = {"Track", "Abs Time", "Size",
                                                                        "Type",  "Channel",  "Data"};
// These are the least widths, in pixels, of the six columns, in heading order.
constexpr std::array<int, IScrapListModel::columns> widths = {35, 50, 45, 95, 35, 180};

} // namespace

IScrapListModel::IScrapListModel(Scrap* scrap, QObject* parent) : QAbstractTableModel(parent), m_Scrap(scrap)
{
}

int IScrapListModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid() || m_Scrap == nullptr)
        return 0;
    // Qt counts rows as int, so a larger scrap shows only its first INT_MAX events. A null scrap
    // shows none.
    return static_cast<int>(std::min<std::size_t>(m_Scrap->size(), INT_MAX));
}

int IScrapListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(columns);
}

QVariant IScrapListModel::data(const QModelIndex& index, int role) const
{
    // rowCount() here is called with an invalid parent, so it is the scrap's clamped size, and
    // rows past it are refused.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= rowCount())
        return {};
    // The Track column always shows "0" and never reads the event.
    if (index.column() == trackColumn)
        return QStringLiteral("0");
    // The event positions start at 1, so row 0 reads position 1.
    const CEvent& event = m_Scrap->events.elementAtPosition(static_cast<std::size_t>(index.row()) + 1);
    std::string time, size, type, channel, bytes;
    // All five texts are filled on each call, and the switch returns the one for this column.
    event.describe(0, time, size, type, channel, bytes);
    switch (index.column()) {
    case timeColumn:
        return QString::fromStdString(time);
    case sizeColumn:
        return QString::fromStdString(size);
    case typeColumn:
        return QString::fromStdString(type);
    case channelColumn:
        return QString::fromStdString(channel);
    case dataColumn:
        return QString::fromStdString(bytes);
    default:
        return {};
    }
}

QVariant IScrapListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    // Only horizontal display headers inside 0..columns-1 get a heading; a section outside that
    // range would overrun the array.
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0 || section >= columnCount())
        return {};
    return QString::fromLatin1(headings[static_cast<std::size_t>(section)]);
}

void IScrapListModel::clearScrap()
{
    // The reset brackets the clear, so views drop their rows. A null scrap still produces a reset,
    // to an empty table.
    beginResetModel();
    if (m_Scrap != nullptr)
        m_Scrap->clear();
    endResetModel();
}

IRectangle IScrapViewer::defaultFramingSpec()
{
    return IRectangle::fromSize(90, desktop::height() - 510, 470, 450);
}

Qt::WindowFlags IScrapViewer::defaultStyle()
{
    return closableDialogStyle();
}

QString IScrapViewer::defaultTitle()
{
    return QStringLiteral("Scrap Viewer");
}

IScrapViewer::IScrapViewer(Scrap* scrap, int screenWidth, unsigned long id, QWidget* parent, QWidget* owner,
                           const IRectangle& rect, Qt::WindowFlags style, const QString& title)
    : QDialog(owner != nullptr ? owner : parent, style), m_Id(id), m_Scrap(scrap), m_ScreenWidth(screenWidth)
{
    setModal(true);
    setWindowTitle(title);
    setObjectId(this, id);

    auto* frameLayout = new QGridLayout(this);
    m_Client = new QWidget(this);
    setObjectId(m_Client, clientId);
    m_Client->setFont(windowFont(QStringLiteral("WarpSans"), 9));
    frameLayout->addWidget(m_Client, 0, 0);
    auto* grid = new QGridLayout(m_Client);

    m_Model = new IScrapListModel(scrap, this);
    m_Container = new QTableView(m_Client);
    setObjectId(m_Container, id + containerOffset);
    m_Container->setMinimumSize(440, 240);
    m_Container->setModel(m_Model);
    m_Container->verticalHeader()->hide();
    // Rows of one height, so the view never measures rows it does not show.
    m_Container->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    // Each row is the font's height plus 4 pixels.
    m_Container->verticalHeader()->setDefaultSectionSize(m_Container->fontMetrics().height() + 4);
    m_Container->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_Container->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The widths are the least a column gets: a heading wider in this desktop's font widens it.
    for (int column = 0; column < IScrapListModel::columns; ++column)
        m_Container->setColumnWidth(column,
                                    std::max(widths[static_cast<std::size_t>(column)],
                                             m_Container->horizontalHeader()->sectionSizeHint(column)));
    // The last column, Data, takes any width left over.
    m_Container->horizontalHeader()->setStretchLastSection(true);
    grid->addWidget(m_Container, 0, 0);

    m_ButtonCanvas = new QWidget(m_Client);
    setObjectId(m_ButtonCanvas, id + buttonCanvasOffset);
    m_ButtonCanvas->setMinimumSize(421, 38);
    auto* buttons = new QHBoxLayout(m_ButtonCanvas);
    const QFont buttonFont = windowFont(QStringLiteral("WarpSans Bold"), 9);
    m_Clear = new QPushButton(mnemonicText(QStringLiteral("~Clear Scrap")), m_ButtonCanvas);
    setObjectId(m_Clear, id + clearOffset);
    m_Ok = new QPushButton(mnemonicText(QStringLiteral("~Ok")), m_ButtonCanvas);
    setObjectId(m_Ok, id + okOffset);
    for (QPushButton* button : {m_Clear, m_Ok}) {
        button->setFont(buttonFont);
        button->setMinimumSize(98, 29);
        buttons->addWidget(button);
    }
    m_Ok->setDefault(true);
    grid->addWidget(m_ButtonCanvas, 1, 0);

    IRectangle frame = rect;
    // On screens wider than 800 the frame keeps rect's left and bottom but takes a size of 510 by
    // 450 before fitting.
    if (screenWidth > 800)
        frame = IRectangle::fromSize(rect.left, rect.bottom, 510, 450);
    desktop::placeFrame(this, fittedFrame(frame, sizeHint()));
}

IScrapViewer::~IScrapViewer() = default;

void IScrapViewer::initializePart()
{
    makeConnections();
    emit ready();
}

void IScrapViewer::makeConnections()
{
    m_Connections.push_back(std::make_unique<IScrapViewerConnection>(m_Ok, &QPushButton::clicked, this,
                                                                     &IScrapViewer::okClicked));
    // Clear Scrap empties the shared scrap through the model, and the dialog stays open.
    m_Connections.push_back(std::make_unique<IScrapViewerConnection>(m_Clear, &QPushButton::clicked, this,
                                                                     &IScrapViewer::clearScrap));
}

void IScrapViewer::clearScrap()
{
    m_Model->clearScrap();
}

void IScrapViewer::okClicked()
{
    // Ok closes the viewer with 0, even after the scrap was cleared.
    done(0);
}
