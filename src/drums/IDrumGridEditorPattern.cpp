// The rhythm editor's pattern: its .dpf files, its playback through the song's engine, and
// filling it into a track of the song.
#include "drums/IDrumFill.h"
#include "drums/IDrumGridEditor.h"
#include "drums/IDrumMapper.h"
#include "model/IMidiTrack.h"
#include "platform/ui/ICellGrid.h"
#include "platform/ui/IMessageBox.h"
#include "platform/ui/IWaitPointer.h"
#include "services/ISongEditor.h"

#include <QFileDialog>
#include <QLabel>

#include <algorithm>

// --- The pattern and its files -------------------------------------------------------------------

bool IDrumGridEditor::closePattern()
{
    if (m_Playback->isPlaying())
        return false; // nothing replaces the pattern while it plays
    finishEdit();
    if (m_ModifiedFlag != 0 && !savePattern())
        return false;
    emptyPattern();
    return true;
}

void IDrumGridEditor::emptyPattern()
{
    m_ModifiedFlag = 0;
    m_FileName.clear();
    m_Pattern->clear();
    m_Pattern->setNameBytes({});
    m_Pattern->makeAbsolute();
    clearGrid();
    setWindowTitle(defaultTitle());
}

std::string IDrumGridEditor::chooseFile(const QString& title)
{
    if (m_ChooseFile)
        return m_ChooseFile(title);
    const QString filter = QStringLiteral("Drum patterns (*.dpf)");
    const QString path = title == QStringLiteral("Save")
                             ? QFileDialog::getSaveFileName(this, title, QString(), filter)
                             : QFileDialog::getOpenFileName(this, title, QString(), filter);
    return path.toStdString();
}

bool IDrumGridEditor::savePattern()
{
    // Escape and the close box answer Cancel: backing out of the question keeps the pattern.
    const IMessageBoxReply reply =
        showMessageBox(this, QStringLiteral("Rhythm Editor"),
                       QStringLiteral("Would you like to save your changes?"), IMessageBoxKind::yesNoCancel);
    if (reply == IMessageBoxReply::cancel)
        return false;
    if (reply != IMessageBoxReply::yes)
        return true;
    std::string path = m_FileName;
    if (path.empty()) {
        path = chooseFile(QStringLiteral("Save"));
        if (path.empty())
            return false;
    }
    // The path as the user chose it, with the extension the open dialog looks for.
    if (!QString::fromStdString(path).endsWith(QStringLiteral(".dpf"), Qt::CaseInsensitive))
        path += ".dpf";
    std::string reason;
    if (!writeDrumPatternFile(path, *m_Pattern, m_Header.format, reason)) {
        showMessageBox(this, QStringLiteral("Rhythm Editor"),
                       QString::fromStdString("Can't save " + path + (reason.empty() ? "" : ": " + reason)),
                       IMessageBoxKind::error);
        return false;
    }
    m_FileName = path;
    m_ModifiedFlag = 0;
    return true;
}

int IDrumGridEditor::readPattern(const std::string& path, std::string* leftOut)
{
    std::string reason;
    std::vector<LeftOut> dropped;
    const DrumPatternError error = readDrumPatternFile(path, *m_Pattern, m_Header, reason, &dropped);
    if (error != DrumPatternError::none) {
        clearGrid();
        showMessageBox(this, QStringLiteral("Rhythm Editor"),
                       QString::fromStdString(drumPatternMessage(error, path, reason)),
                       IMessageBoxKind::error);
        return 0;
    }
    m_FirstBar = 1;
    m_BarLabel->setText(barText(1));
    clearGrid();
    setupGrid(1);
    m_ModifiedFlag = 0;
    if (leftOut != nullptr)
        *leftOut = drumPatternLeftOutNotice(dropped);
    return 1;
}

void IDrumGridEditor::openDrumPattern()
{
    if (m_Playback->isPlaying())
        return; // nothing replaces the pattern while it plays
    // As the main window opens a song: the question first, then the file; Cancel in either keeps
    // the pattern as it is.
    finishEdit();
    if (m_ModifiedFlag != 0 && !savePattern())
        return;
    const std::string path = chooseFile(QStringLiteral("Open a drum pattern"));
    if (path.empty())
        return;
    emptyPattern();
    std::string leftOut;
    {
        IWaitPointer wait;
        if (readPattern(path, &leftOut) != 1)
            return;
    }
    m_FileName = path;
    setWindowTitle(defaultTitle() + QStringLiteral(" - ") + QString::fromStdString(path));
    // Once the pattern shows: a save writes it without what it left out.
    if (!leftOut.empty())
        showMessageBox(this, QStringLiteral("Rhythm Editor"), QString::fromStdString(leftOut),
                       IMessageBoxKind::information);
}

// --- Playback and fill ---------------------------------------------------------------------------

void IDrumGridEditor::playPattern()
{
    if (m_Playback->isPlaying())
        return;
    // The velocity still in the field belongs to what plays.
    finishEdit();
    m_Playback->play();
    enableCommands();
}

void IDrumGridEditor::stopPattern()
{
    m_Playback->stop();
    enableCommands();
}

void IDrumGridEditor::openDrumFill()
{
    if (m_Playback->isPlaying() || m_Song == nullptr)
        return;
    DrumFillRange range;
    const int count = static_cast<int>(m_Song->tracks().numberOfElements());
    range.track = count <= 1 ? 1 : count - 1;
    range.fromBar = 1;
    range.toBar = 999;
    int result = 0;
    if (m_FillDialog) {
        result = m_FillDialog(range);
    } else {
        IDrumFill dialog(fillDialogId, nullptr, this, &range, m_ScreenWidth);
        dialog.initializePart();
        result = dialog.exec();
    }
    if (result == 1)
        fillTrack(&range);
}

void IDrumGridEditor::fillTrack(DrumFillRange* range)
{
    if (m_Playback->isPlaying() || m_Song == nullptr || range == nullptr)
        return;
    if (m_Pattern->eventCount() == 0) {
        showMessage(QStringLiteral("Pattern is empty"));
        return;
    }
    const SongTracks& tracks = m_Song->tracks();
    const std::size_t count = tracks.numberOfElements();
    const std::size_t position = count == 1 ? 1 : static_cast<std::size_t>(std::max(range->track, 0)) + 1;
    if (count == 0 || position > count)
        return; // no such track
    const IMidiTrack& destination = *tracks.elementAtPosition(position);
    if (destination.eventCount() != 0 &&
        showMessageBox(this, QStringLiteral("Rhythm Editor"),
                       QStringLiteral("This track has events - Do you want to overwrite?"),
                       IMessageBoxKind::question) != IMessageBoxReply::yes)
        return;
    // The range and the answer are in: the fill is one edit of the song. A range that holds no
    // note (its first bar after its last) still counts as a fill made.
    const int fromBar = range->fromBar;
    const int toBar = range->toBar;
    IWaitPointer wait;
    m_Song->edit([&](SongWriter& writer) {
        fillPattern(*m_Pattern, writer.events(destination), fromBar, toBar);
        return true;
    });
}

void IDrumGridEditor::openDrumMap()
{
    IDrumMapper mapper(drumMapId, nullptr, this, m_Ports, m_ScreenWidth);
    mapper.initializePart();
    mapper.exec();
}
