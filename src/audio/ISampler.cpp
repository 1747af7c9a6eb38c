/*
 * Runs the wave bank dialog: a File menu, the voice panel, and a scrollable column into which each
 * opened file is put as a wave window of two channel displays. Opening needs two free library
 * voices per file and loads the file once per channel. Only then is the window added to the column
 * and its voices set playing left and right; any failure discards the window. Selection arrives as
 * a command and attaches that window's voices to the panel. Closing deletes the selected window
 * and renumbers the rest from 1, and resizes reach every display through sizeDisplays.
 */
#include "audio/ISampler.h"

#include "audio/IWaveDisplay.h"
#include "audio/IWavePanel.h"
#include "audio/IWaveWindow.h"
#include "platform/IException.h"
#include "platform/audiolib/AudioStatus.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IMessageBox.h"
#include "services/WaveVoices.h"

#include <QAction>
#include <QFileDialog>
#include <QMenu>
#include <QMenuBar>
#include <QResizeEvent>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>
#include <memory>

namespace
{

const QString title = QStringLiteral("Digital Audio");

// Menu actions run inside this, so an IException from the audio library ends the action quietly
// instead of leaving the Qt slot.
template <class Action> void dropLibraryExceptions(Action action)
{
    try {
        action();
    } catch (const IException&) {
    }
}

} // namespace

IRectangle ISampler::defaultFramingSpec()
{
    return IRectangle::fromSize(43, desktop::height() - 540, 690, 510);
}

Qt::WindowFlags ISampler::defaultStyle()
{
    return Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
           Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint;
}

QString ISampler::defaultTitle()
{
    return title;
}

ISampler::ISampler(unsigned long id, QWidget* parent, QWidget* owner, int screenWidth, const IRectangle& rect,
                   Qt::WindowFlags style, const QString& windowTitle)
    : QDialog(owner != nullptr ? owner : parent, style), m_Id(id), m_ScreenWidth(screenWidth)
{
    setObjectId(this, id);
    setWindowTitle(windowTitle);
    setAttribute(Qt::WA_DeleteOnClose);

    auto* client = new QVBoxLayout(this);
    client->setContentsMargins(0, 0, 0, 0);
    client->setSpacing(0);
    m_MenuBar = new QMenuBar(this);
    QMenu* file = m_MenuBar->addMenu(mnemonicText(QStringLiteral("~File")));
    setObjectId(file, id + fileMenuOffset);
    // Each item keeps its offset as its data, which is how menuItem finds it again; Exit gets a
    // separator above it.
    const std::pair<unsigned long, const char*> items[] = {
        {openOffset, "~Open \tAlt+O"}, {closeOffset, "~Close \tAlt+C"}, {exitOffset, "E~xit \tAlt+X"}};
    for (auto [offset, text] : items) {
        if (offset == exitOffset)
            file->addSeparator();
        QAction* item = file->addAction(mnemonicText(QString::fromLatin1(text)));
        setObjectId(item, id + offset);
        item->setData(static_cast<qulonglong>(offset));
        m_MenuItems.push_back(item);
    }
    client->setMenuBar(m_MenuBar);

    m_Panel = new IWavePanel(panelId, this, this, screenWidth);
    if (screenWidth > 800)
        m_Panel->setMinimumSize(568, 250);
    client->addWidget(m_Panel);

    m_ViewPort = new QScrollArea(this);
    setObjectId(m_ViewPort, id + viewPortOffset);
    m_ViewPort->setWidgetResizable(true);
    m_SetCanvas = new QWidget(m_ViewPort);
    setObjectId(m_SetCanvas, id + setCanvasOffset);
    m_Deck = new QVBoxLayout(m_SetCanvas);
    m_Deck->setContentsMargins(0, 0, 0, 0);
    // The stretch stays the last item of the column: windows are inserted before it, so they stack
    // from the top.
    m_Deck->addStretch(1);
    m_ViewPort->setWidget(m_SetCanvas);
    client->addWidget(m_ViewPort, 1);

    m_ChooseFile = [](QWidget* dialogOwner) {
        return QFileDialog::getOpenFileName(dialogOwner, QStringLiteral("Open a wave file"),
                                            QStringLiteral("*.wav"),
                                            QStringLiteral("Wave files (*.wav);;All files (*)"));
    };
    desktop::placeFrame(this, rect);
    handleEventsFor(this);
}

ISampler::~ISampler()
{
    stopHandlingEventsFor(this);
    m_WaveWindows.clear();
}

QAction* ISampler::menuItem(unsigned long offset) const
{
    for (QAction* item : m_MenuItems)
        if (item->data().toULongLong() == offset)
            return item;
    return nullptr;
}

ISampler& ISampler::initializePart()
{
    makeConnections();
    emit ready();
    return *this;
}

void ISampler::makeConnections()
{
    // menuItem finds each action by the offset stored in its data. All three offsets were added in
    // the constructor, so none of these lookups returns null.
    connect(menuItem(openOffset), &QAction::triggered, this,
            [this] { dropLibraryExceptions([this] { openVisualWave(); }); });
    connect(menuItem(closeOffset), &QAction::triggered, this,
            [this] { dropLibraryExceptions([this] { closeVisualWave(); }); });
    connect(menuItem(exitOffset), &QAction::triggered, this,
            [this] { dropLibraryExceptions([this] { close(); }); });
    m_Panel->initializePart();
}

void ISampler::openVisualWave()
{
    // Each wave window needs two voices, one per channel, so fewer than 2 free means no room for
    // another file. The check is made here as well, so the user is not asked for a file that could
    // not be opened.
    if (freeVoices.load() < 2) {
        showMessageBox(this, title, QStringLiteral("There are no more voices available"),
                       IMessageBoxKind::error);
        return;
    }
    const QString path = m_ChooseFile ? m_ChooseFile(this) : QString();
    if (path.isEmpty())
        return;
    openWaveFile(path);
}

bool ISampler::openWaveFile(const QString& path)
{
    // openWaveFile is public and can be called without openVisualWave, so it checks the voices
    // itself.
    if (freeVoices.load() < 2) {
        showMessageBox(this, title, QStringLiteral("There are no more voices available"),
                       IMessageBoxKind::error);
        return false;
    }
    // The window stays in a unique_ptr until both channels have loaded, so any early return
    // destroys it.
    auto window = std::make_unique<IWaveWindow>(waveWindowId, m_SetCanvas, nextWaveNumber());
    const std::string name = path.toStdString();
    // Each channel loads its own copy: the panel reverses and loops the two apart. A file that
    // does not load gets no window: its voices go back and the library says why.
    for (IWaveDisplay* display : {window->leftDisplay(), window->rightDisplay()}) {
        IWaveVoice& voice = *display->waveVoice();
        if (voice.openWave(name, 0) != AudioOk || !voice.hasWave()) {
            const QString why = QString::fromLocal8Bit(voice.waveText);
            window.reset();
            showMessageBox(this, title,
                           why.isEmpty() ? QStringLiteral("%1 could not be loaded").arg(path) : why,
                           IMessageBoxKind::error);
            return false;
        }
    }
    IWaveWindow* added = window.release();
    m_WaveWindows.push_back(added);
    // count() - 1 is the stretch's place: with two windows already shown, count() is 3 and the new
    // one goes in at 2, below them.
    m_Deck->insertWidget(m_Deck->count() - 1, added);
    sizeDisplays(added, width());
    added->setFileName(path);
    // The left voice plays the file's left channel, panned left, and the right voice its right
    // channel, panned right: a stereo file sounds in stereo (a mono one the same on both sides).
    const int panning[2] = {0, 255};
    // side is 0 for the left display and 1 for the right. It picks both the file channel and the
    // panning: 0 for left and 255 for right.
    std::size_t side = 0;
    for (IWaveDisplay* display : {added->leftDisplay(), added->rightDisplay()}) {
        IWaveVoice& voice = *display->waveVoice();
        voice.wave->playChannel(side);
        voice.attach();
        voice.setVolume(64);
        voice.setPanning(panning[side++]);
        voice.setFrequency(static_cast<int>(voice.wave->sampleRate));
    }
    added->show();
    // A wave window holds two channels: a file of more plays its first two, and says so.
    const std::uint32_t channels = added->leftDisplay()->waveVoice()->wave->fileChannels;
    if (channels > 2) {
        // For example, 3 channels give "channel 3 is", 4 give "channels 3 and 4 are", and 6 give
        // "channels 3 to 6 are".
        const QString others = channels == 3   ? QStringLiteral("channel 3 is")
                               : channels == 4 ? QStringLiteral("channels 3 and 4 are")
                                               : QStringLiteral("channels 3 to %1 are").arg(channels);
        showMessageBox(this, title,
                       QStringLiteral("%1 has %2 channels: the wave bank plays and draws channels 1 and 2, "
                                      "as Left and Right; %3 not played.")
                           .arg(path)
                           .arg(channels)
                           .arg(others),
                       IMessageBoxKind::information);
    }
    return true;
}

void ISampler::closeVisualWave()
{
    // Only the first window marked selected is closed; with none selected nothing happens.
    const auto selected = std::find_if(m_WaveWindows.begin(), m_WaveWindows.end(),
                                       [](const IWaveWindow* w) { return w->isSelected(); });
    if (selected == m_WaveWindows.end())
        return;
    IWaveWindow* window = *selected;
    m_WaveWindows.erase(selected);
    // Deleting the window also emits its destroyed signal, which detaches the panel when this
    // window was the panel's.
    delete window;
    // Renumbered from 1 in column order: closing the second of windows 1, 2 and 3 leaves 1 and 2.
    unsigned number = 1;
    for (IWaveWindow* w : m_WaveWindows)
        w->setWaveNumber(number++);
}

bool ISampler::command(const ICommand& command)
{
    if (command.id() != IWaveWindow::selectCommand)
        return false;
    // The row is 1-based: row 1 is the top window of the column. A row out of range still returns
    // true.
    const auto n = static_cast<std::size_t>(command.row());
    if (n < 1 || n > m_WaveWindows.size())
        return true;
    IWaveWindow* window = m_WaveWindows[n - 1];
    // The panel takes the window's voices, right first as attach expects. Then it takes the window
    // itself, whose destruction will detach the panel.
    m_Panel->attach(window->rightDisplay()->waveVoice(), window->leftDisplay()->waveVoice());
    m_Panel->setWaveWindow(window);
    std::size_t count = 1;
    for (IWaveWindow* w : m_WaveWindows)
        w->setSelected(count++ == n);
    return true;
}

void ISampler::sizeDisplays(IWaveWindow* window, int frameWidth)
{
    for (IWaveDisplay* display : {window->leftDisplay(), window->rightDisplay()}) {
        // 70 pixels of the frame's width are left for the rest of the window, never going below 0:
        // a frame 690 wide gives displays at least 620.
        display->setMinimumSize(std::max(0, frameWidth - 70), 40);
        display->setRedraw();
        display->update();
    }
}

void ISampler::windowResize(int frameWidth)
{
    for (IWaveWindow* window : m_WaveWindows)
        sizeDisplays(window, frameWidth);
}

void ISampler::resizeEvent(QResizeEvent* event)
{
    windowResize(event->size().width());
    QDialog::resizeEvent(event);
}
