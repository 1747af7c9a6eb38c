#include "maps/IEventList.h"

#include "maps/IAddEvent.h"
#include "maps/IColumnListBox.h"
#include "maps/IEventWindow.h"
#include "model/EventEdit.h"
#include "model/EventText.h"
#include "model/IMidiTrack.h"
#include "platform/IException.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IMessageBox.h"
#include "platform/ui/IPartConnection.h"
#include "services/IMidiPorts.h"
#include "services/ISongEditor.h"
#include "services/ITransportState.h"

#include <QCloseEvent>
#include <QGridLayout>
#include <QLabel>
#include <QMetaObject>
#include <QPainter>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollBar>
#include <QVBoxLayout>

#include <algorithm>
#include <utility>

namespace
{

// Thrown out of eventText when the window asks the loader to stop.
struct LoadStopped {
};

} // namespace

// Collects the loader's lines and hands them to the window's thread in batches: the first batch
// small, so the first rows show at once, later ones larger, so a long track costs few hand-overs.
class IEventList::LineSink : public IEventTextSink
{
  public:
    LineSink(IEventList& window, int generation) : m_Window(window), m_Generation(generation) {}

    void addLine(const std::string& line) override
    {
        if (m_Window.m_Stop.load() != 0)
            throw LoadStopped{};
        m_Batch << QString::fromStdString(line);
        if (m_Batch.size() >= m_BatchSize) {
            flush();
            m_BatchSize = std::min<qsizetype>(m_BatchSize * 4, 4096);
        }
    }
    int progress() const override { return m_Progress; }
    void setProgress(int position) override
    {
        m_Progress = position;
        QMetaObject::invokeMethod(
            &m_Window, [window = &m_Window, position] { window->m_Progress->setValue(position); },
            Qt::QueuedConnection);
    }
    void flush()
    {
        if (m_Batch.isEmpty())
            return;
        QMetaObject::invokeMethod(
            &m_Window,
            [window = &m_Window, lines = std::move(m_Batch), generation = m_Generation] {
                window->addLines(lines, generation);
            },
            Qt::QueuedConnection);
        m_Batch = QStringList();
    }

  private:
    IEventList& m_Window;
    int m_Generation;
    QStringList m_Batch;
    qsizetype m_BatchSize = 64;
    int m_Progress = 0;
};

// The titles of the columns, each drawn above its column of the list.
class IEventList::Heading : public QWidget
{
  public:
    explicit Heading(QWidget* parent) : QWidget(parent) {}
    void addTitle(int x, const QString& title) { m_Titles.push_back({x, title}); }
    void setListBox(IColumnListBox* list) { m_List = list; }
    QSize sizeHint() const override { return {0, fontMetrics().height() + 4}; }
    QSize minimumSizeHint() const override { return sizeHint(); }

  protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        // The items start where the list's view port does (the list and the heading share a parent).
        const int offset = m_List != nullptr ? m_List->x() + m_List->viewport()->x() - x() : 0;
        for (const auto& [x, title] : m_Titles)
            painter.drawText(QRect(offset + x, 0, width() - offset - x, height()),
                             Qt::AlignLeft | Qt::AlignVCenter, title);
    }

  private:
    std::vector<std::pair<int, QString>> m_Titles;
    IColumnListBox* m_List = nullptr;
};

std::vector<IEventList::ColumnText> IEventList::columnTexts()
{
    // The type names an event can have.
    QStringList types{QStringLiteral("SysEx")};
    for (unsigned status = 0x80; status <= 0xE0; status += 0x10)
        types << QString::fromStdString(channelTypeName(static_cast<unsigned char>(status), 1));
    for (unsigned type = 0; type <= 0x7F; ++type)
        types << QString::fromStdString(metaTypeName(static_cast<unsigned char>(type)));
    // Every digit as wide as the widest in most fonts; the longest numbers the fields can hold.
    return {
        {QStringLiteral("Time"), {QStringLiteral("0000:00:0000")}},
        {QStringLiteral("Track"), {QStringLiteral("00000")}},
        {QStringLiteral("Delta Time"), {QStringLiteral("0000000000")}},
        {QStringLiteral("Data Size"), {QStringLiteral("00000000")}},
        {QStringLiteral("Type"), types},
        {QStringLiteral("Chan"), {QStringLiteral("00")}},
        // Any channel message whole, at the list's smallest width.
        {QStringLiteral("Data"), {QStringLiteral("0x00 C#-1 0x00"), QStringLiteral("0x00 0x00 0x00")}},
    };
}

// What one button does when clicked, inside a handler that drops the library's exceptions.
class IEventList::IEventListConnection : public IActionConnection
{
  public:
    using IActionConnection::IActionConnection;
};

IRectangle IEventList::defaultFramingSpec()
{
    return IRectangle::fromSize(70, desktop::height() - 19 - 570, 631, 570);
}

Qt::WindowFlags IEventList::defaultStyle()
{
    return Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint;
}

QString IEventList::defaultTitle()
{
    return QStringLiteral("Event List");
}

IEventList::IEventList(unsigned long id, QWidget* parent, QWidget* owner, IMidiPorts* midi, int screenWidth,
                       ISongEditor& song, ITransportState* transport, const IRectangle& rect,
                       Qt::WindowFlags style, const QString& title)
    : QWidget(owner != nullptr ? owner : parent, style | Qt::Window), m_Id(id), m_Midi(midi),
      m_SongEditor(song), m_Transport(transport)
{
    setUpFrame(this, id, title, QStringLiteral("WarpSans"));
    const bool wide = screenWidth > 800;

    auto* grid = new QGridLayout(this);
    m_Heading = new Heading(this);
    setObjectId(m_Heading, id + headingOffset);
    m_Heading->setFont(windowFont(QStringLiteral("WarpSans Bold"), 9));

    m_List = new IColumnListBox(id + listOffset, this);
    m_List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    QPalette palette = m_List->palette();
    palette.setColor(QPalette::Base, Qt::white);
    m_List->setPalette(palette);
    IColumnListBox::setSeparator('~');
    // Each column as wide as the longest text it can hold in the list's font (and its heading in
    // the heading's), so that every field shows whole; the data column takes whatever width the
    // window gives the list beyond that, and a field longer still shows whole as its tip. The
    // last field, the event's index, is how a line finds its event again: never shown.
    // A line's fields after the first keep the blank that follows the separator before them, and
    // are measured as they are drawn, with it.
    const QFontMetrics lines(m_List->font());
    const QFontMetrics heading(m_Heading->font());
    const int gap = lines.horizontalAdvance(QStringLiteral("  "));
    int x = 0;
    for (const ColumnText& column : columnTexts()) {
        const QString lead = x == 0 ? QString() : QStringLiteral(" ");
        int width = heading.horizontalAdvance(column.title);
        for (const QString& sample : column.widest)
            width = std::max(width, lines.horizontalAdvance(lead + sample));
        m_List->addColumn(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(width));
        m_Heading->addTitle(x, column.title);
        x += width + gap;
    }
    m_List->addColumn(static_cast<std::uint16_t>(x), 0);
    m_List->setLastColumnStretches(true);
    // Room for every column, a scroll bar and the list's frame.
    const int listWidth = x + m_List->verticalScrollBar()->sizeHint().width() + 2 * m_List->frameWidth() + 4;
    m_List->setMinimumSize(std::max(520, listWidth), 482);
    m_Heading->setListBox(m_List);

    m_Buttons = new QWidget(this);
    setObjectId(m_Buttons, id + buttonCanvasOffset);
    m_Buttons->setFont(windowFont(QStringLiteral("WarpSans Bold"), 9));
    m_Buttons->setMinimumSize(wide ? 90 : 77, 483);
    auto* column = new QVBoxLayout(m_Buttons);
    const std::pair<ChildOffset, const char*> buttons[] = {{addOffset, "~Add"},
                                                           {editOffset, "~Edit"},
                                                           {deleteOffset, "~Delete"},
                                                           {transmitOffset, "~Transmit"},
                                                           {silenceOffset, "~Silence"}};
    for (const auto& [offset, text] : buttons) {
        auto* button = new QPushButton(mnemonicText(QString::fromUtf8(text)), m_Buttons);
        setObjectId(button, id + static_cast<unsigned long>(offset));
        column->addWidget(button);
        column->addStretch(1);
        m_ButtonList.push_back(button);
    }
    m_Buttons->setEnabled(false);

    m_Chooser = [this, screenWidth](char& eventType) {
        IAddEvent dialog(16600, nullptr, this, &eventType, screenWidth);
        dialog.initializePart();
        return dialog.exec();
    };
    m_Editor = [this, screenWidth](const IMidiTrack& track, int index, const QString& time, bool edit,
                                   char eventType) {
        IEventWindow dialog(16550, nullptr, this, m_SongEditor, &track, index, screenWidth, edit, eventType);
        dialog.initializePart();
        dialog.setTime(time);
        return dialog.exec();
    };

    m_Progress = new QProgressBar(this);
    setObjectId(m_Progress, id + progressOffset);
    m_Progress->setRange(0, 49);
    m_Progress->setValue(0);
    m_Progress->setMinimumSize(wide ? 520 : 519, 28);

    grid->addWidget(m_Heading, 0, 0);
    grid->addWidget(m_List, 1, 0);
    grid->addWidget(m_Buttons, 1, 1);
    grid->addWidget(m_Progress, 2, 0);
    grid->setRowStretch(1, 1);
    grid->setColumnStretch(0, 1);
    // The frame opens wide enough for the columns, and for data of eight bytes (a tempo, a time or
    // key signature) where the screen has the room, whatever rectangle it was given.
    IRectangle frame = rect;
    const int roomy = grid->minimumSize().width() +
                      QFontMetrics(m_List->font()).horizontalAdvance(QStringLiteral("0x00 ").repeated(8)) -
                      m_List->columns()[dataColumn].width;
    if (frame.width() < roomy)
        frame.right = frame.left + roomy;
    desktop::placeFrame(this, frame);
    m_Song.attach(&m_SongEditor.changes(), *this);
}

IEventList::~IEventList()
{
    m_Song.detach();
    stopLoad();
}

QPushButton* IEventList::button(ChildOffset offset) const
{
    if (offset < addOffset || offset > silenceOffset)
        return nullptr;
    return m_ButtonList[static_cast<std::size_t>(offset - addOffset)];
}

void IEventList::initializePart()
{
    makeConnections();
    emit ready();
}

void IEventList::makeConnections()
{
    m_Connections.push_back(
        std::make_unique<IEventListConnection>(button(addOffset), [this] { addEvent(); }));
    m_Connections.push_back(
        std::make_unique<IEventListConnection>(button(editOffset), [this] { editEvent(true, 0); }));
    m_Connections.push_back(
        std::make_unique<IEventListConnection>(button(deleteOffset), [this] { deleteEvent(); }));
    m_Connections.push_back(
        std::make_unique<IEventListConnection>(button(transmitOffset), [this] { transmitEvent(); }));
    m_Connections.push_back(
        std::make_unique<IEventListConnection>(button(silenceOffset), [this] { silence(); }));
    connect(m_List, &QListWidget::itemDoubleClicked, this, [this] {
        if (!m_Buttons->isEnabled())
            return;
        try {
            editEvent(true, 0);
        } catch (const IException&) {
        }
    });
    button(addOffset)->setEnabled(bool(m_Editor));
    button(editOffset)->setEnabled(bool(m_Editor));
}

void IEventList::setEditors(TypeChooser chooser, EventEditor editor)
{
    m_Chooser = std::move(chooser);
    m_Editor = std::move(editor);
    button(addOffset)->setEnabled(m_Chooser && m_Editor);
    button(editOffset)->setEnabled(bool(m_Editor));
}

void IEventList::setTracks(const IMidiTrack* track)
{
    stopLoad();
    m_Source = track;
    startLoad();
}

void IEventList::detach()
{
    stopLoad();
    m_Source = nullptr;
    m_List->clear();
    m_Buttons->setEnabled(false);
}

void IEventList::reload()
{
    stopLoad();
    startLoad();
}

void IEventList::closeOnTrack()
{
    m_Song.detach();
    detach();
    close();
}

void IEventList::tracksReplaced()
{
    if (m_Source != nullptr)
        closeOnTrack();
}

void IEventList::trackDeleting(const IMidiTrack& track)
{
    if (&track == m_Source)
        closeOnTrack();
}

void IEventList::trackChanged(const IMidiTrack& track)
{
    if (&track == m_Source)
        reload();
}

void IEventList::trackSettingsChanged(const IMidiTrack& track)
{
    if (&track == m_Source && track.number() != m_LoadedNumber)
        reload();
}

void IEventList::mapsChanged()
{
    // Bar numbers and beats of every line follow the meter map.
    if (m_Source != nullptr)
        reload();
}

void IEventList::startLoad()
{
    if (m_Loader.joinable())
        m_Loader.join();
    m_List->clear();
    m_Buttons->setEnabled(false);
    m_Progress->setValue(0);
    if (m_Source == nullptr)
        return;
    m_LoadedNumber = m_Source->number();
    // The loader reads its own copy: the track itself may change as soon as the buttons work.
    auto snapshot = std::make_shared<IMidiTrack>(*m_Source);
    // And of the meter map, which thread 1 rebuilds whenever the conductor track changes.
    auto meters = std::make_shared<const MeterMap>(m_Source->song().meterMap);
    m_Stop.store(0);
    m_Loading.store(1);
    const int generation = ++m_Generation;
    m_Loader = std::thread([this, snapshot, meters, generation] {
        LineSink sink(*this, generation);
        try {
            eventText(*snapshot, sink, *meters);
            sink.flush();
            if (m_Stop.load() == 0)
                sink.setProgress(49);
        } catch (const LoadStopped&) {
        }
        QMetaObject::invokeMethod(
            this, [this, generation] { loadEnded(generation); }, Qt::QueuedConnection);
    });
}

void IEventList::stopLoad()
{
    m_Stop.store(1);
    if (m_Loader.joinable())
        m_Loader.join();
    if (m_Loading.exchange(0) != 0)
        ++m_Generation; // what the stopped load still has on its way is dropped
}

void IEventList::addLines(const QStringList& lines, int generation)
{
    // Lines of a load that was stopped and replaced are dropped.
    if (generation == m_Generation)
        m_List->addItems(lines);
}

void IEventList::loadEnded(int generation)
{
    if (generation != m_Generation)
        return;
    if (m_Loader.joinable())
        m_Loader.join();
    m_Loading.store(0);
    if (m_Source != nullptr)
        m_Buttons->setEnabled(true);
    emit loaded();
}

int IEventList::indexOfLine(const QString& line)
{
    const qsizetype at = line.lastIndexOf(QStringLiteral(" ~ "));
    return at < 0 ? 0 : line.mid(at + 3).trimmed().toInt();
}

QString IEventList::timeOfLine(const QString& line)
{
    const qsizetype at = line.indexOf(QStringLiteral(" ~ "));
    return at < 0 ? line : line.left(at);
}

int IEventList::selectedIndex() const
{
    const QListWidgetItem* item = m_List->currentItem();
    if (item == nullptr || !item->isSelected())
        return 0;
    return indexOfLine(item->text());
}

bool IEventList::mayEdit() const
{
    return m_Source != nullptr && m_Loading.load() == 0;
}

bool IEventList::refusedWhileRunning()
{
    if (m_Transport == nullptr || !m_Transport->isTransportRunning())
        return false;
    showMessageBox(this, QStringLiteral("Arvelo Sequencer"),
                   QStringLiteral("You must stop recording/playing before editing a track"),
                   IMessageBoxKind::error);
    return true;
}

void IEventList::addEvent()
{
    if (!mayEdit() || !m_Chooser || refusedWhileRunning())
        return;
    char type = 0;
    if (m_Chooser(type) != 1)
        return;
    editEvent(false, type);
}

void IEventList::editEvent(bool edit, char eventType)
{
    if (!mayEdit() || !m_Editor)
        return;
    QListWidgetItem* item = m_List->currentItem();
    if (item != nullptr && !item->isSelected())
        item = nullptr;
    if ((edit && item == nullptr) || refusedWhileRunning())
        return;
    if (!edit && item == nullptr && m_List->count() > 0) {
        item = m_List->item(0);
        m_List->setCurrentItem(item);
    }
    const int index = item != nullptr ? indexOfLine(item->text()) : 0;
    const QString time = item != nullptr ? timeOfLine(item->text()) : QStringLiteral("001:01:000");
    // The dialog's OK edits the song, whose notice loads the list again.
    m_Editor(*m_Source, index, time, edit, eventType);
}

void IEventList::deleteEvent()
{
    if (!mayEdit())
        return;
    const int index = selectedIndex();
    if (index <= 0 || refusedWhileRunning())
        return;
    // The song's notice of the change loads the list again.
    const IMidiTrack& track = *m_Source;
    m_SongEditor.edit([&track, index](SongWriter& writer) {
        return deleteEventAndNoteOff(writer.events(track), static_cast<std::size_t>(index)) == 0;
    });
}

void IEventList::transmitEvent()
{
    const int index = selectedIndex();
    if (m_Source == nullptr || m_Midi == nullptr || index <= 0 ||
        static_cast<std::size_t>(index) > m_Source->eventCount())
        return;
    const CEvent& event = m_Source->events().elementAtPosition(static_cast<std::size_t>(index));
    // Meta and system-exclusive events are no channel messages: sent as one they would be noise.
    if (!isSendable(event))
        return;
    MidiMessage message = m_Source->messageOf(event);
    message.instance = m_Midi->instanceForPort(m_Source->port());
    message.time = 0;
    message.flags = 0;
    m_Midi->sendNow(&message, 1);
}

void IEventList::silence()
{
    // The conductor track (channel -1) has no channel to silence.
    if (m_Source == nullptr || m_Midi == nullptr || m_Source->channel() < 0 || m_Source->channel() > 15)
        return;
    MidiMessage message;
    message.instance = m_Midi->instanceForPort(m_Source->port());
    message.status = static_cast<std::uint8_t>(0xB0 + m_Source->channel());
    message.data1 = 120;
    m_Midi->sendNow(&message, 1);
}

void IEventList::closeEvent(QCloseEvent* event)
{
    stopLoad();
    QWidget::closeEvent(event);
}
