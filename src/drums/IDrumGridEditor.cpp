/*
 * Runs the rhythm editor window: a toolbar with a bar label, and a scrollable cell grid that shows
 * two bars of a drum pattern at a time, one instrument per row and one step per column. The
 * pattern is an IMidiTrack owned by the editor, with a PatternPlayback to play it and an
 * EngineNotices object through which the engine's posts reach command. Grid double clicks,
 * finished edits and engine ticks all arrive in command; toolbar clicks first finish any open edit
 * and then run their action. Edits change the pattern through the drumpattern functions, set the
 * modified flag and redraw with showBars. Cell background colours double as state, marking note
 * cells and steps outside the bars, and IException thrown by any action is swallowed by runAction.
 */
#include "drums/IDrumGridEditor.h"

#include "engine/EngineNotifier.h"
#include "model/DrumLists.h"
#include "model/IMidiTrack.h"
#include "platform/IException.h"
#include "platform/IProfile.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ICellEditField.h"
#include "platform/ui/ICellGrid.h"
#include "platform/ui/IMessageBox.h"
#include "services/IEngineControl.h"
#include "services/IMidiPorts.h"
#include "services/ISongEditor.h"

#include <QCloseEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QSocketNotifier>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace
{
// kFilled is also the marker of a note cell: clearGrid, showBars and deleteEvent test for it, so a
// note cell recoloured any other way would be missed by them.
constexpr IColor kFilled(0, 255, 255);
constexpr IColor kInstrumentBack(204, 204, 204);
// markBars both paints and tests this colour to tell which step cells currently lie outside the
// shown bars.
constexpr IColor kOutsideBar(160, 160, 160);
constexpr IColor kHeadingBack(0, 0, 170);
constexpr IColor kBeatNumber(255, 0, 0);
constexpr int kRowHeight = 16;
constexpr int kSeparatorWidth = 20;

bool isSeparatorColumn(int column)
{
    // Column 1 holds the instrument names and is never a separator; a step column counts as one
    // when stepOfColumn gives 0.
    return column >= 2 && column <= drumgrid::kColumns && drumgrid::stepOfColumn(column) == 0;
}
} // namespace

QString IDrumGridEditor::barText(int firstBar)
{
    // For example a first bar of 3 gives "Bars 3-4".
    return QStringLiteral("Bars %1-%2").arg(firstBar).arg(firstBar + 1);
}

// The engine's posts for the editor. The engine's cycle thread only marks the notice in an atomic
// word and, when the word was empty, wakes thread 1 through an event counter (no allocation, no
// lock); thread 1 hands each notice to the editor's command handler.
class IDrumGridEditor::EngineNotices : public QObject, public IEngineListener
{
  public:
    explicit EngineNotices(IDrumGridEditor& editor) : m_Editor(editor)
    {
        // If eventfd fails the descriptor stays negative and no notifier is made, so postCommand
        // only records notices and nothing calls deliver.
        m_WakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        if (m_WakeFd >= 0) {
            m_Notifier = new QSocketNotifier(m_WakeFd, QSocketNotifier::Read, this);
            connect(m_Notifier, &QSocketNotifier::activated, this, [this] {
                std::uint64_t count = 0;
                // Reading resets the event counter so the notifier stops firing; the count is
                // unused because drain takes every recorded notice at once.
                [[maybe_unused]] const ssize_t got = ::read(m_WakeFd, &count, sizeof count);
                deliver();
            });
        }
    }
    ~EngineNotices() override
    {
        // The notifier is destroyed before its descriptor is closed, so it never watches a closed
        // descriptor.
        delete m_Notifier;
        if (m_WakeFd >= 0)
            ::close(m_WakeFd);
    }
    void postCommand(int id) noexcept override
    {
        // When add returns false no wake is written; only the notice that finds the word empty
        // wakes thread 1, and later ones are drained with it.
        if (!m_Notices.add(id))
            return;
        if (m_WakeFd >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const ssize_t put = ::write(m_WakeFd, &one, sizeof one);
        }
    }
    void deliver()
    {
        // Each drained id reaches command as a plain command, on the thread that owns this object.
        m_Notices.drain(
            [this](int id) { m_Editor.command(ICommand::plain(static_cast<std::uint32_t>(id))); });
    }

  private:
    IDrumGridEditor& m_Editor;
    PendingNotices m_Notices;
    int m_WakeFd = -1;
    QSocketNotifier* m_Notifier = nullptr;
};

IRectangle IDrumGridEditor::defaultFramingSpec()
{
    return IRectangle::fromSize(20, desktop::height() - 515, 755, 475);
}

Qt::WindowFlags IDrumGridEditor::defaultStyle()
{
    // A normal top-level window with system menu, minimize, maximize and close buttons.
    return Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
           Qt::WindowCloseButtonHint;
}

QString IDrumGridEditor::defaultTitle()
{
    return QStringLiteral("Rhythm Editor");
}

IDrumGridEditor::IDrumGridEditor(unsigned long id, QWidget* parent, QWidget* owner, IEngineControl* engine,
                                 ISongEditor* song, IMidiPorts* ports, int screenWidth,
                                 const IRectangle& rect, Qt::WindowFlags style, const QString& title)
    : QDialog(owner != nullptr ? owner : parent, style), m_Id(id), m_Engine(engine), m_Song(song),
      m_Ports(ports), m_ScreenWidth(screenWidth)
{
    setObjectId(this, id);
    setWindowTitle(title);
    setFont(windowFont(QStringLiteral("WarpSans"), 9));
    // The rectangle is passed on unchanged; no default framing is substituted here.
    desktop::placeFrame(this, rect);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    createToolBar();
    layout->addWidget(m_ToolBar);

    m_ViewPort = new QScrollArea(this);
    setObjectId(m_ViewPort, id + viewPortOffset);
    m_Grid = new ICellGrid(id + gridOffset, nullptr, this, drumgrid::kRows, drumgrid::kColumns, IPair{5, 5},
                           IPair{0, 0});
    // layOutGrid runs before fillInstrumentRows, which measures against the font and the
    // instrument column width set there.
    layOutGrid();
    m_ViewPort->setWidget(m_Grid);
    layout->addWidget(m_ViewPort, 1);

    m_PopUp = new QMenu(m_Grid);
    // The menu gets the fixed popUpMenuId rather than an offset from this editor's id.
    setObjectId(m_PopUp, popUpMenuId);
    m_PopUp->setFont(windowFont(QStringLiteral("WarpSans Bold"), 9));
    m_PopUp->addAction(mnemonicText(QStringLiteral("~Add/Edit")), this,
                       [this] { popUpCommand(addEditItem); });
    m_PopUp->addAction(mnemonicText(QStringLiteral("~Delete")), this, [this] { popUpCommand(deleteItem); });
    m_Grid->setContextMenuPolicy(Qt::CustomContextMenu);

    fillInstrumentRows();

    m_Header = DrumPatternHeader{};
    m_FirstBar = 1;
    const int trackCount = m_Song != nullptr ? static_cast<int>(m_Song->tracks().numberOfElements()) : 0;
    // The pattern's track number is one past the song's last track.
    m_Pattern = std::make_unique<IMidiTrack>(trackCount + 1, 480);
    // The pattern's bars follow the song's meter.
    if (trackCount > 0)
        m_Pattern->setSong(m_Song->tracks().firstElement()->songState());
    m_Pattern->makeAbsolute();
    // The playback holds the pattern by reference, so the pattern must exist before it.
    m_Playback = std::make_unique<PatternPlayback>(m_Engine, m_Song, *m_Pattern);
    m_Notices = std::make_unique<EngineNotices>(*this);
    // The listener registered here is removed in the destructor before m_Notices is destroyed, so
    // the engine never posts to a freed object.
    if (m_Engine != nullptr)
        m_Engine->addListener(m_Notices.get());
    handleEventsFor(this);
    setupGrid(m_FirstBar);
    // setupGrid draws the first bar pair, then the buttons are enabled to match the playback
    // state.
    enableCommands();
}

IDrumGridEditor::~IDrumGridEditor()
{
    // The pattern's copy is taken back from the engine before it goes.
    try {
        // An IException from stopping is swallowed so the listener is still removed.
        m_Playback->stop();
    } catch (const IException&) {
    }
    if (m_Engine != nullptr)
        m_Engine->removeListener(m_Notices.get());
    stopHandlingEventsFor(this);
}

void IDrumGridEditor::createToolBar()
{
    m_ToolBar = new QToolBar(this);
    setObjectId(m_ToolBar, m_Id + toolBarOffset);
    m_ToolBar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    struct Button {
        int offset;
        const char* text;
        bool newGroup;
    };
    const Button buttons[] = {
        {newOffset, "New", false},           {openOffset, "Open", false},
        {closeOffset, "Close", false},       {clearOffset, "Clear", false},
        {fillOffset, "Fill", false},         {playOffset, "Play", false},
        {stopOffset, "Stop", false},         {forwardOffset, "Forward", true},
        {backwardOffset, "Backward", false}, {drumMapOffset, "Drum Map", true},
    };
    for (const Button& b : buttons) {
        // A separator goes before Forward and before Drum Map, giving three button groups.
        if (b.newGroup)
            m_ToolBar->addSeparator();
        auto* button = new QToolButton(m_ToolBar);
        // button() later finds each tool button by this id written as a decimal object name.
        setObjectId(button, m_Id + static_cast<unsigned long>(b.offset));
        button->setText(QString::fromLatin1(b.text));
        // The fly-over text.
        button->setToolTip(QString::fromLatin1(b.text));
        m_ToolBar->addWidget(button);
    }
    // The label starts at "Bars 1-2", matching the first bar of 1 set in the constructor.
    m_BarLabel = new QLabel(barText(1), this);
    setObjectId(m_BarLabel, m_Id + barLabelOffset);
    m_BarLabel->setFont(windowFont(QStringLiteral("WarpSans Bold"), 9));
    m_BarLabel->setStyleSheet(
        QStringLiteral("QLabel { color: red; background-color: yellow; padding: 2px 6px; }"));
    m_ToolBar->addSeparator();
    m_ToolBar->addWidget(m_BarLabel);
}

QToolButton* IDrumGridEditor::button(int offset) const
{
    // Returns null when no tool button carries that name; the callers here use the result without
    // checking.
    return m_ToolBar->findChild<QToolButton*>(QString::number(m_Id + static_cast<unsigned long>(offset)));
}

void IDrumGridEditor::layOutGrid()
{
    ICellGrid& grid = *m_Grid;
    grid.setFont(windowFont(QStringLiteral("WarpSans"), 9));
    const QFontMetrics metrics(windowFont(QStringLiteral("WarpSans"), 9));
    grid.setLayoutMode(1);
    // Cells are 16 pixels high and 3.5 widths of the digit 8 wide, truncated; an 8 of 7 pixels
    // gives 24.
    grid.setSizes(kRowHeight, static_cast<int>(metrics.horizontalAdvance(QLatin1Char('8')) * 3.5));
    // The instrument column is 105 pixels on an 800-pixel screen and 112 otherwise;
    // fillInstrumentRows may widen it.
    grid.setColumnWidth(1, m_ScreenWidth == 800 ? 105 : 112);
    for (int column = 2; column <= drumgrid::kColumns; ++column)
        if (isSeparatorColumn(column))
            grid.setColumnWidth(column, kSeparatorWidth);
    grid.setCellText(1, 1, "Instrument");
    grid.setCellBackgroundColor(1, 1, kHeadingBack);
    grid.setCellForegroundColor(1, 1, IColor::white());
    for (int column = 2; column <= drumgrid::kColumns; ++column) {
        // Step headings have no borders, and separator columns lose their borders in every row, so
        // they read as gaps.
        grid.cellAt(1, column)->setBorder(0);
        if (isSeparatorColumn(column))
            for (int row = 2; row <= drumgrid::kRows; ++row)
                grid.cellAt(row, column)->setBorder(0);
    }
    // The beat numbers over the first step of each beat.
    for (int step = 1; step <= drumgrid::kSteps; step += 4) {
        const int column = drumgrid::stepColumns[static_cast<std::size_t>(step - 1)];
        // (step - 1) / 4 % 4 + 1 restarts every 16 steps: steps 1, 5, 9 and 13 get 1 to 4, and
        // step 17 gets 1 again.
        grid.setCellText(1, column, std::to_string((step - 1) / 4 % 4 + 1));
        grid.setCellForegroundColor(1, column, kBeatNumber);
    }
    for (int row = 1; row <= drumgrid::kRows; ++row)
        grid.setCellText(row, drumgrid::kBarLineColumn, "    |");
    for (int row = 2; row <= drumgrid::kRows; ++row)
        grid.setCellBackgroundColor(row, 1, kInstrumentBack);
    grid.enableEditing(1, 3, 1, nullptr);
    grid.setEditSuppressed(1);
    grid.layoutCells();
}

void IDrumGridEditor::fillInstrumentRows()
{
    // A profile that cannot be read gives the built-in names, and the user is told why.
    drumlists::OpenedLists opened = drumlists::openLists("DRUMS.INI");
    const drumlists::GridRows shown = drumlists::gridRows(opened, "SEQUENCE.INI");
    // The drum list is moved out only after gridRows has read the opened lists.
    m_Drums = std::move(opened.drums);
    const std::vector<drumlists::Row>& rows = shown.rows;
    try {
        int row = drumgrid::kFirstRow;
        // The instrument column grows to the longest name ("Acoustic Bass Drum" is wider than the
        // column in most fonts), with the grid's margin of one average character on each side.
        const QFontMetrics metrics(m_Grid->font());
        int width = m_Grid->columnWidth(1);
        for (const drumlists::Row& entry : rows) {
            // Rows past the grid's last row are dropped without notice.
            if (row > drumgrid::kRows)
                break; // only 47 rows exist
            m_Grid->setCellText(row, 1, entry.name);
            // The key kept as cell data is what a double click on the name auditions.
            m_Grid->setCellData(row, 1, entry.key.c_str());
            // A 150-pixel name with a 6-pixel average character needs 150 + 12 + 1 = 163 pixels;
            // the column only ever grows.
            width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(entry.name)) +
                                        2 * metrics.averageCharWidth() + 1);
            ++row;
        }
        // The grid is laid out again only when the width actually changed.
        if (width != m_Grid->columnWidth(1)) {
            m_Grid->setColumnWidth(1, width);
            m_Grid->layoutCells();
        }
    } catch (const IException&) {
        // A profile that cannot be read leaves the names out; the grid still works.
    }
    if (!shown.problem.empty())
        showMessageBox(this, windowTitle(),
                       QString::fromStdString(shown.problem) +
                           QStringLiteral("\n\nThe instrument names of the built-in list \"") +
                           QString::fromLatin1(drumlists::kDefaultListName) + QStringLiteral("\" are shown."),
                       IMessageBoxKind::error);
}

void IDrumGridEditor::makeConnections()
{
    // New and Clear both run closePattern.
    const std::pair<int, std::function<void()>> actions[] = {
        {newOffset, [this] { closePattern(); }},      {openOffset, [this] { openDrumPattern(); }},
        {closeOffset, [this] { saveAndClose(); }},    {clearOffset, [this] { closePattern(); }},
        {fillOffset, [this] { openDrumFill(); }},     {playOffset, [this] { playPattern(); }},
        {stopOffset, [this] { stopPattern(); }},      {forwardOffset, [this] { nextBars(); }},
        {backwardOffset, [this] { previousBars(); }}, {drumMapOffset, [this] { openDrumMap(); }},
    };
    for (const auto& [offset, action] : actions) {
        QToolButton* source = button(offset);
        // Disconnecting first keeps one connection per button when makeConnections runs again.
        disconnect(source, &QToolButton::clicked, this, nullptr);
        // A tool button takes no focus from the field: what it holds is entered first.
        connect(source, &QToolButton::clicked, this, [this, action = action] {
            runAction([&] {
                // Finishing the edit first enters a half-typed velocity into the current bars
                // before the action can move, clear or play them.
                finishEdit();
                action();
            });
        });
    }
    disconnect(m_Grid, &QWidget::customContextMenuRequested, this, nullptr);
    connect(m_Grid, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& position) { runAction([this, position] { makePopUpMenu(position); }); });
}

void IDrumGridEditor::initializePart()
{
    makeConnections();
    emit ready();
}

void IDrumGridEditor::runAction(const std::function<void()>& action)
{
    try {
        // Only IException is swallowed; any other exception passes on to the caller.
        action();
    } catch (const IException&) {
    }
}

void IDrumGridEditor::showMessage(const QString& text, const QString& title)
{
    showMessageBox(this, title, text, IMessageBoxKind::information);
}

bool IDrumGridEditor::command(const ICommand& command)
{
    runAction([&] {
        switch (command.id()) {
        case ICellGrid::doubleClickCommand:
            cellDoubleClicked();
            break;
        case ICellGrid::editDoneCommand:
            // The flag is cleared before the note is entered, so a second done notice for the same
            // edit does nothing.
            if (m_EditOpen) {
                m_EditOpen = false;
                enterNote();
            }
            break;
        case EngineCommand::sixteenthTick:
        case EngineCommand::endOfData:
            // Buttons are refreshed only when followEngine returns true.
            if (m_Playback->followEngine())
                enableCommands();
            break;
        default:
            break;
        }
    });
    // The result is false for every command, handled or not.
    return false;
}

void IDrumGridEditor::closeEvent(QCloseEvent* event)
{
    // Playback is stopped and the buttons refreshed before closePattern runs; if closePattern
    // throws, closed stays true and the window still closes.
    m_Playback->stop();
    enableCommands();
    bool closed = true;
    runAction([&] { closed = closePattern(); });
    if (!closed) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void IDrumGridEditor::reject()
{
    // Escape closes the window like its close box: the pattern may be saved first.
    m_Playback->stop();
    enableCommands();
    bool closed = true;
    runAction([&] { closed = closePattern(); });
    if (closed)
        QDialog::reject();
}

void IDrumGridEditor::setCurrentCell(int row, int column)
{
    m_CurrentRow = row;
    m_CurrentColumn = column;
}

void IDrumGridEditor::enableCommands()
{
    // Only an isPlaying result of exactly 1 counts as playing.
    const bool playing = isPlaying() == 1;
    for (int offset : {newOffset, openOffset, clearOffset, fillOffset, closeOffset})
        button(offset)->setEnabled(!playing);
    // Play also needs the playback's consent, so it can stay disabled while stopped.
    button(playOffset)->setEnabled(!playing && m_Playback->canPlay());
    button(stopOffset)->setEnabled(playing);
}

// --- The grid ------------------------------------------------------------------------------------

void IDrumGridEditor::clearGrid()
{
    for (int row = 2; row <= drumgrid::kRows; ++row) {
        for (int column = 2; column <= drumgrid::kColumns; ++column) {
            // Only note cells are cleared; cells outside the bars and cells typed into without a
            // note keep what they have.
            if (m_Grid->cellBackgroundColor(row, column) != kFilled)
                continue;
            m_Grid->setCellBackgroundColor(row, column, IColor::white());
            m_Grid->setCellText(row, column, "");
            m_Grid->setCellData(row, column, "");
        }
    }
}

void IDrumGridEditor::markBars(int firstBar)
{
    for (int step = 1; step <= drumgrid::kSteps; ++step) {
        const int column = drumgrid::stepColumns[static_cast<std::size_t>(step - 1)];
        // A negative step time marks a column whose step the shown bars do not reach.
        const bool inBar = drumpattern::stepTime(*m_Pattern, firstBar, column) >= 0;
        if ((step - 1) % 4 == 0)
            m_Grid->setCellText(1, column, inBar ? std::to_string((step - 1) / 4 % 4 + 1) : std::string());
        for (int row = drumgrid::kFirstRow; row <= drumgrid::kRows; ++row) {
            const bool outside = m_Grid->cellBackgroundColor(row, column) == kOutsideBar;
            // Only cells crossing the bar edge change: cells coming back turn white, and cells
            // leaving lose their text and data.
            if (inBar && outside) {
                m_Grid->setCellBackgroundColor(row, column, IColor::white());
            } else if (!inBar && !outside) {
                m_Grid->setCellBackgroundColor(row, column, kOutsideBar);
                m_Grid->setCellText(row, column, "");
                m_Grid->setCellData(row, column, "");
            }
        }
    }
}

void IDrumGridEditor::setupGrid(int firstBar)
{
    markBars(firstBar);
    for (const DrumCell& cell : drumpattern::cellsOf(*m_Pattern, firstBar)) {
        m_Grid->setCellBackgroundColor(cell.row, cell.column, kFilled);
        // Each note cell keeps its position as data and shows its velocity as text.
        m_Grid->setCellData(cell.row, cell.column, std::to_string(cell.position).c_str());
        m_Grid->setCellText(cell.row, cell.column, std::to_string(cell.velocity));
    }
}

void IDrumGridEditor::showBars()
{
    clearGrid();
    // A cell the user typed into without a note keeps no text.
    if (drumgrid::isInstrumentRow(m_CurrentRow) && drumgrid::stepOfColumn(m_CurrentColumn) != 0 &&
        m_Grid->cellBackgroundColor(m_CurrentRow, m_CurrentColumn) != kFilled) {
        m_Grid->setCellText(m_CurrentRow, m_CurrentColumn, "");
        m_Grid->setCellData(m_CurrentRow, m_CurrentColumn, "");
    }
    setupGrid(m_FirstBar);
}

void IDrumGridEditor::cellDoubleClicked()
{
    // A double click while the edit field is showing is ignored.
    if (m_Grid->isEditorVisible())
        return;
    setCurrentCell(m_Grid->selectedRow(), m_Grid->selectedColumn());
    if (!drumgrid::isInstrumentRow(m_CurrentRow))
        return;
    if (m_CurrentColumn == 1) {
        // Audition: the row's key from the drum list, at full velocity.
        const std::string key = m_Grid->cellData(m_CurrentRow, 1);
        if (m_Ports == nullptr || key.empty())
            return;
        bool ok = false;
        // A key that does not parse as a number is auditioned as -1.
        const int value = QString::fromStdString(key).toInt(&ok);
        m_Ports->auditionKey(0x99, ok ? value : -1);
        return;
    }
    // Only a step inside the shown bars opens an edit; cells outside them do nothing.
    if (drumpattern::stepTime(*m_Pattern, m_FirstBar, m_CurrentColumn) >= 0)
        openEdit();
}

void IDrumGridEditor::openEdit()
{
    m_Grid->beginEdit();
    // Opened, though the window may not be on the screen yet.
    m_EditOpen = m_Grid->editField() != nullptr && !m_Grid->editField()->isHidden();
}

void IDrumGridEditor::finishEdit()
{
    // With no open edit nothing is entered; the flag is cleared before enterNote so it runs once
    // per edit.
    if (!m_EditOpen)
        return;
    m_Grid->endEdit();
    m_EditOpen = false;
    enterNote();
}

void IDrumGridEditor::makePopUpMenu(const QPoint& position)
{
    setCurrentCell(m_Grid->selectedRow(), m_Grid->selectedColumn());
    // The menu opens over any row of a step column, the heading row included; Add/Edit checks the
    // row again.
    if (drumgrid::stepOfColumn(m_CurrentColumn) != 0)
        m_PopUp->popup(m_Grid->mapToGlobal(position));
}

void IDrumGridEditor::popUpCommand(unsigned long id)
{
    runAction([&] {
        if (id == addEditItem) {
            // The selection is read again, as it may have moved since the menu opened.
            setCurrentCell(m_Grid->selectedRow(), m_Grid->selectedColumn());
            if (drumgrid::isInstrumentRow(m_CurrentRow) &&
                drumpattern::stepTime(*m_Pattern, m_FirstBar, m_CurrentColumn) >= 0)
                openEdit();
        } else if (id == deleteItem) {
            deleteEvent();
        }
    });
}

void IDrumGridEditor::enterNote()
{
    const int row = m_CurrentRow;
    const int column = m_CurrentColumn;
    // The heading row, the instrument column and separator columns never hold notes.
    if (!drumgrid::isInstrumentRow(row) || drumgrid::stepOfColumn(column) == 0)
        return;
    const std::string text = m_Grid->cellText(row, column);
    if (text.empty()) {
        showBars(); // the note the cell held, if any, shows again
        return;
    }
    bool ok = false;
    // Text is trimmed before parsing: " 64 " gives 64, while "128" or "abc" brings the range
    // message and leaves the pattern as it was.
    const int velocity = QString::fromStdString(text).trimmed().toInt(&ok);
    if (!ok || velocity < 0 || velocity > 127) {
        showMessageBox(this, QStringLiteral("Invalid number"),
                       QStringLiteral("Range must be between 0 and 127"), IMessageBoxKind::error);
        showBars(); // the cell shows its note again, or nothing
        return;
    }
    // The modified flag is set only when the pattern reports a change.
    if (drumpattern::enterNote(*m_Pattern, m_FirstBar, row, column, velocity))
        m_ModifiedFlag = 1;
    showBars();
}

void IDrumGridEditor::deleteEvent()
{
    // Only a note cell can be deleted; any other cell leaves the pattern and grid unchanged.
    if (m_Grid->cellBackgroundColor(m_CurrentRow, m_CurrentColumn) != kFilled)
        return;
    if (drumpattern::deleteNote(*m_Pattern, m_FirstBar, m_CurrentRow, m_CurrentColumn))
        m_ModifiedFlag = 1;
    showBars();
}

void IDrumGridEditor::nextBars()
{
    // Forward has no upper limit: from bar 1 it moves to bar 3, shown as "Bars 3-4".
    m_FirstBar += 2;
    m_BarLabel->setText(barText(m_FirstBar));
    showBars();
}

void IDrumGridEditor::previousBars()
{
    // Back stops at bar 1 with a message; from bar 3 it returns to bar 1.
    if (m_FirstBar <= 1) {
        showMessage(QStringLiteral("You have reached the beginning"));
        return;
    }
    m_FirstBar -= 2;
    m_BarLabel->setText(barText(m_FirstBar));
    showBars();
}
