/*
 * Builds the port-naming dialog: a three-column table filled from the MIDI service's instance
 * names and the names stored in SEQUENCE.INI, with Edit, Ok and Cancel beside it. The constructor
 * reads the ports and the profile once. rows() then reads the table back, pairing each row with
 * the full name kept in m_FullNames by row index. initializePart() must run before the buttons do
 * anything. saveNames() commits any open in-place edit, writes all rows in one writePortRows call,
 * and closes with 1 only when that succeeds.
 */
#include "settings/IPortMapper.h"

#include "platform/IException.h"
#include "platform/IProfile.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IMessageBox.h"
#include "platform/ui/IPartConnection.h"
#include "services/IMidiPorts.h"

#include <QGridLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <functional>
#include <utility>

namespace
{

constexpr const char* sequencerProfileName = "SEQUENCE.INI";

// The container, able to finish an edit in place that is still open when Ok is chosen (a click on
// Ok may come by its mnemonic, without the editor losing the focus).
class IPortContainer : public QTableWidget
{
  public:
    using QTableWidget::QTableWidget;

    // Acts only while a cell editor is open. Each visible direct child of the viewport (the open
    // editor) has its text committed to its item and is then closed, so the item holds what the
    // user typed.
    void finishEditing()
    {
        if (state() != QAbstractItemView::EditingState)
            return;
        for (QWidget* editor : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!editor->isVisible())
                continue;
            commitData(editor);
            closeEditor(editor, QAbstractItemDelegate::NoHint);
        }
    }
};

// Cells made this way can be selected but not edited; only the name column is built without it.
QTableWidgetItem* fixedItem(const std::string& text)
{
    auto* item = new QTableWidgetItem(QString::fromStdString(text));
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    return item;
}

} // namespace

// One link from a button's click to an action of the dialog, run inside a handler that drops the
// library's exceptions.
class IPortMapper::IPortMapperConnection : public IActionConnection
{
  public:
    using IActionConnection::IActionConnection;
};

// The default frame; its second coordinate follows the desktop height.
IRectangle IPortMapper::defaultFramingSpec()
{
    return IRectangle::fromSize(120, desktop::height() - 325, 455, 280);
}

Qt::WindowFlags IPortMapper::defaultStyle()
{
    return closableDialogStyle();
}

QString IPortMapper::defaultTitle()
{
    return QStringLiteral("Port Map");
}

IPortMapper::IPortMapper(IMidiPorts* ports, unsigned long id, QWidget* parent, QWidget* owner,
                         int screenWidth, const IRectangle& rect, Qt::WindowFlags style, const QString& title)
    : QDialog(owner != nullptr ? owner : parent, style), m_Ports(ports)
{
    m_Client = makeDialogClient(this, id, title, clientId, {.flush = true});

    // Starts with no rows and three columns; rows are added once the ports are known.
    m_Container = new IPortContainer(0, 3, m_Client);
    setObjectId(m_Container, id + containerOffset);
    m_Container->setMinimumSize(155, 236);
    m_Container->setHorizontalHeaderLabels(
        {QStringLiteral("Number"), QStringLiteral("Address"), QStringLiteral("Name")});
    m_Container->verticalHeader()->hide();
    m_Container->setShowGrid(false);
    m_Container->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_Container->setSelectionMode(QAbstractItemView::SingleSelection);
    m_Container->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed);
    // The starting widths of the number, address and name columns; the last section then stretches
    // to fill the rest of the width.
    const std::array<int, 3> widths{35, 145, 110};
    for (int column = 0; column < 3; ++column)
        m_Container->setColumnWidth(column, widths[static_cast<std::size_t>(column)]);
    m_Container->horizontalHeader()->setStretchLastSection(true);
    // The number column is narrow: it still shows its whole heading.
    m_Container->setColumnWidth(
        numberColumn, std::max(widths[0], m_Container->horizontalHeader()->sectionSizeHint(numberColumn)));

    m_ButtonCanvas = new QWidget(m_Client);
    setObjectId(m_ButtonCanvas, id + buttonCanvasOffset);
    m_ButtonCanvas->setFont(windowFont(QStringLiteral("WarpSans Bold"), 9));
    // Screens wider than 800 pixels get a wider button column: 78 pixels instead of 69.
    m_ButtonCanvas->setMinimumSize(screenWidth > 800 ? 78 : 69, 236);
    auto* buttons = new QVBoxLayout(m_ButtonCanvas);
    // A stretch follows each button, so the three spread down the canvas; autoDefault is off, so a
    // focused button is not pressed by Enter.
    auto button = [&](const char* text, unsigned long offset) {
        auto* control = new QPushButton(mnemonicText(QString::fromUtf8(text)), m_ButtonCanvas);
        setObjectId(control, id + offset);
        control->setMinimumSize(51, 28);
        control->setAutoDefault(false);
        buttons->addWidget(control);
        buttons->addStretch(1);
        return control;
    };
    m_Edit = button("~Edit", editOffset);
    m_Ok = button("~Ok", okOffset);
    m_Cancel = button("~Cancel", cancelOffset);

    // Column 2, which holds the table, takes all extra width; columns 1, 3 and 5 are 4-pixel gaps.
    auto* cells = new QGridLayout(m_Client);
    cells->addWidget(m_Container, 2, 2, 2, 1);
    cells->addWidget(m_ButtonCanvas, 2, 4, 2, 1);
    cells->setColumnStretch(2, 1);
    cells->setColumnMinimumWidth(1, 4);
    cells->setColumnMinimumWidth(3, 4);
    cells->setColumnMinimumWidth(5, 4);

    std::vector<std::string> instanceNames;
    std::vector<std::string> fullNames;
    // portNames fills one buffer and returns the count, which instanceNamesFromFields uses to cut
    // the buffer into names. The full name of port i is fetched by the same index, so fullNames
    // runs parallel to instanceNames.
    if (m_Ports != nullptr) {
        std::array<char, portmap::nameBufferSize> buffer{};
        const int count = m_Ports->portNames(buffer.data(), static_cast<int>(buffer.size()));
        instanceNames =
            portmap::instanceNamesFromFields(buffer.data(), static_cast<int>(buffer.size()), count);
        for (std::size_t i = 0; i < instanceNames.size(); ++i)
            fullNames.push_back(m_Ports->portFullName(static_cast<int>(i)));
    }
    // readPortRows builds the rows from the instance names, their full names and the profile's
    // stored names.
    std::vector<portmap::PortRow> stored;
    try {
        const IProfile profile(sequencerProfileName);
        stored = portmap::readPortRows(instanceNames, fullNames, profile);
    } catch (const IAccessError&) {
        // A profile that cannot be read shows the ports unnamed; Ok then says why it cannot save.
        for (std::size_t i = 0; i < instanceNames.size(); ++i)
            stored.push_back({instanceNames[i], {}, fullNames[i]});
    }
    // Kept by row so that rows() can return each port's full name, which the table holds only as a
    // tooltip.
    for (const portmap::PortRow& row : stored)
        m_FullNames.push_back(row.fullName);
    m_Container->setRowCount(static_cast<int>(stored.size()));
    for (int row = 0; row < static_cast<int>(stored.size()); ++row) {
        const portmap::PortRow& entry = stored[static_cast<std::size_t>(row)];
        // Numbers run from 1: row 0 shows 1.
        m_Container->setItem(row, numberColumn, fixedItem(std::to_string(row + 1)));
        // The address is the profile's key: it is shown, never edited.
        m_Container->setItem(row, addressColumn, fixedItem(entry.address));
        m_Container->setItem(row, nameColumn, new QTableWidgetItem(QString::fromStdString(entry.name)));
        // Addresses are cut to 32 characters and may read alike: the row tells its port's full name.
        if (!entry.fullName.empty())
            for (int column = numberColumn; column <= nameColumn; ++column)
                m_Container->item(row, column)->setToolTip(QString::fromStdString(entry.fullName));
    }

    // The rectangle is used as given, whatever the screen width.
    desktop::placeFrame(this, rect);
}

IPortMapper::~IPortMapper()
{
    // Releases the links explicitly, before the dialog's children are destroyed.
    m_Connections.clear();
}

void IPortMapper::initializePart()
{
    makeConnections();
    emit ready();
}

void IPortMapper::makeConnections()
{
    // A second call would otherwise link each button twice.
    if (!m_Connections.empty())
        return;
    m_Connections.push_back(std::make_unique<IPortMapperConnection>(m_Edit, [this] { editName(); }));
    m_Connections.push_back(std::make_unique<IPortMapperConnection>(m_Ok, [this] { saveNames(); }));
    m_Connections.push_back(std::make_unique<IPortMapperConnection>(m_Cancel, [this] { done(0); }));
}

void IPortMapper::finishEditing() const
{
    // m_Container is created as an IPortContainer in the constructor; this cast depends on that.
    static_cast<IPortContainer*>(m_Container)->finishEditing();
}

std::vector<portmap::PortRow> IPortMapper::rows() const
{
    std::vector<portmap::PortRow> result;
    result.reserve(static_cast<std::size_t>(m_Container->rowCount()));
    // A row whose index lies past m_FullNames gets an empty full name.
    for (int row = 0; row < m_Container->rowCount(); ++row)
        result.push_back({m_Container->item(row, addressColumn)->text().toStdString(),
                          m_Container->item(row, nameColumn)->text().toStdString(),
                          static_cast<std::size_t>(row) < m_FullNames.size()
                              ? m_FullNames[static_cast<std::size_t>(row)]
                              : std::string()});
    return result;
}

void IPortMapper::editName()
{
    // currentRow() is -1 when no row has the cursor.
    const int row = m_Container->currentRow();
    if (row < 0)
        return;
    QTableWidgetItem* name = m_Container->item(row, nameColumn);
    // Moves the cursor to the name cell first, so the edit opens on the name even when another
    // cell of the row was current.
    m_Container->setCurrentItem(name);
    m_Container->editItem(name);
}

void IPortMapper::saveNames()
{
    // Must come before rows(): otherwise an edit still open when Ok is chosen by its mnemonic
    // would be left out of what is written.
    finishEditing();
    const std::vector<portmap::PortRow> current = rows();
    // With no rows the profile is never opened, and the dialog still closes with 1.
    if (!current.empty()) {
        try {
            IProfile profile(sequencerProfileName);
            portmap::writePortRows(current, profile);
        } catch (const IAccessError& error) {
            // Nothing was written; the names stay in the rows so that the user can try again.
            showMessageBox(this, windowTitle(),
                           QStringLiteral("The port names were not saved: ") +
                               QString::fromStdString(error.text()),
                           IMessageBoxKind::error);
            return;
        }
    }
    done(1);
}
