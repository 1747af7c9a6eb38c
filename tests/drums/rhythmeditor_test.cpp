// The rhythm editor on the real song document, against fakes of the engine and the ports, in a
// scratch folder of its own.
#include "drums/IDrumGridEditor.h"

#include "drums/DrumFakes.h"
#include "engine/EngineNotifier.h"
#include "model/DrumLists.h"
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "model/PlayList.h"
#include "platform/IProfile.h"
#include "platform/ui/ICellEditField.h"
#include "platform/ui/ICellGrid.h"
#include "platform/ui/IMessageBox.h"
#include "services/RecordedPlayLists.h"
#include "services/SongDocument.h"

#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sys/stat.h>
#include <tuple>

namespace
{

using namespace drumtest;
using Event = std::tuple<int, int, int, int>; // time, status, key, velocity
// Background of a step cell that holds a note; empty step cells are expected white, and cells past
// the end of a shorter bar grey.
constexpr IColor kCyan(0, 255, 255);

// Flattens a track into comparable tuples in its stored order; byteAt is counted from 1 with byte
// 1 the status, and a byte the event lacks reads as 0.
std::vector<Event> eventsOf(const IMidiTrack& track)
{
    std::vector<Event> out;
    // Times are taken as stored, so an absolute track such as the pattern gives ticks from its
    // start.
    for (const CEvent& e : track.events())
        out.emplace_back(e.time(), e.byteAt(1), e.size() > 1 ? e.byteAt(2) : 0,
                         e.size() > 2 ? e.byteAt(3) : 0);
    return out;
}

// Reads the whole file as raw bytes; a file that cannot be opened reads as an empty vector, which
// is why callers assert a minimum size before slicing it.
std::vector<std::uint8_t> fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

class RhythmEditorTest : public ::testing::Test
{
  protected:
    // Play lists are attached before the first song goes in, so the rebuilds that replacing the
    // song asks for reach the recording fake; every test then starts on a 480-tick, three-track
    // song with a new editor.
    void SetUp() override
    {
        m_Document.setPlayLists(&m_PlayLists);
        makeSong(480);
        makeEditor();
    }
    // The editor holds pointers to the engine, document and ports fakes and a file chooser that
    // captures this fixture, so it is destroyed first, while all of them still exist.
    void TearDown() override { m_Editor.reset(); }
    // Three tracks at the division in a new song; the conductor's time signatures (numerator, at
    // the bar) make the meter map.
    void makeSong(int division, const std::vector<std::pair<int, int>>& meters = {})
    {
        // Any editor is dropped before the song is replaced, so a caller must follow with
        // makeEditor.
        m_Editor.reset();
        Sequence song;
        song.division = static_cast<unsigned>(division);
        for (int i = 0; i < 3; ++i)
            song.addTrack(std::make_unique<IMidiTrack>(i + 1, division));
        int previous = 0;
        for (const auto& [numerator, bar] : meters) {
            // Bar starts count four beats a bar, which matches only while every earlier change is
            // 4/4: bar 2 at division 480 starts at 1920.
            const int at = (bar - 1) * 4 * division;
            // A Standard MIDI File time-signature meta event whose denominator exponent 2 makes
            // each meter n/4; times are stored as deltas, so {{4, 1}, {3, 2}} at 480 gives deltas
            // 0 and 1920.
            song.track(1).addEvent(CEvent(at - previous, CEvent::Meta,
                                          {0x58, 0x04, static_cast<unsigned char>(numerator), 2, 24, 8}));
            previous = at;
        }
        // The whole song is swapped in one document edit.
        m_Document.edit([&](SongWriter& writer) {
            writer.replaceSong(std::move(song));
            return true;
        });
    }
    // A new editor, opened as the main window opens it.
    void makeEditor()
    {
        // The old editor goes before the new one is built, so at most one editor is registered
        // with the fake engine at a time.
        m_Editor.reset();
        m_Editor = std::make_unique<IDrumGridEditor>(IDrumGridEditor::defaultId, nullptr, nullptr, &m_Engine,
                                                     &m_Document, &m_Ports, 1024);
        m_Editor->initializePart();
        // Each file dialog is recorded by its title and answered with m_ChosenPath; an empty
        // answer is Cancel, as the fixture starts.
        m_Editor->setFileChooser([this](const QString& title) {
            m_Dialogs.push_back(title);
            return m_ChosenPath;
        });
        m_Editor->show();
    }
    // Positions are counted from 1; the tests use 1 to 3.
    const IMidiTrack& track(std::size_t position) const
    {
        return *m_Document.tracks().elementAtPosition(position);
    }
    void setMute(std::size_t position, int mute)
    {
        // Mutes go through editWhilePlaying and the track's play settings, so the play test can
        // check that lending the pattern leaves them as set.
        m_Document.editWhilePlaying([&](SongWriter& writer) {
            writer.playSettings(track(position)).setMute(mute);
            return true;
        });
    }

    // The grid belongs to the editor, so this reference is only good while m_Editor is.
    ICellGrid& grid() { return *m_Editor->grid(); }

    // The click lands in the middle of the cell; the box's vertical coordinates go through toQtY
    // before Qt sees them, and posted events are processed so the checks see the result.
    void doubleClick(int row, int column)
    {
        const IRectangle& box = grid().cellAt(row, column)->box();
        const QPoint at((box.left + box.right) / 2, grid().toQtY((box.bottom + box.top) / 2));
        QTest::mouseDClick(&grid(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }
    // A single click on a cell; tests use it to end an open edit by moving elsewhere.
    void click(int row, int column)
    {
        const IRectangle& box = grid().cellAt(row, column)->box();
        const QPoint at((box.left + box.right) / 2, grid().toQtY((box.bottom + box.top) / 2));
        QTest::mouseClick(&grid(), Qt::LeftButton, Qt::NoModifier, at);
        QApplication::processEvents();
    }
    // Double-clicks the step cell and types the text into the field, which stays open.
    void typeOnly(int row, int column, const QString& text)
    {
        doubleClick(row, column);
        // A failed assertion returns from this helper without typing, and the failure names the
        // cell.
        ASSERT_TRUE(grid().isEditorVisible()) << row << "," << column;
        grid().editField()->setText(text);
    }
    // The same, and ends the edit as Enter does.
    void type(int row, int column, const QString& text)
    {
        typeOnly(row, column, text);
        grid().endEdit();
        // Processed at once so the pattern and the cell colours show the entry when the test
        // checks them.
        QApplication::processEvents();
    }
    // Presses a toolbar button by its offset constant; the overload with row and column clicks a
    // grid cell instead.
    void click(int offset)
    {
        m_Editor->button(offset)->click();
        QApplication::processEvents();
    }

    // Paths for saved, opened and refused files are built inside this folder with m_Folder.file.
    ScratchFolder m_Folder;
    // What the song's document asks the engine to rebuild; it outlives the document.
    fakes::RecordedPlayLists m_PlayLists;
    SongDocument m_Document;
    FakeEngine m_Engine;
    FakePorts m_Ports;
    // Declared after the fakes it points to, so even without TearDown it is destroyed before them.
    std::unique_ptr<IDrumGridEditor> m_Editor;
    // Titles of the file dialogs the editor asked for, in order.
    std::vector<QString> m_Dialogs;
    // The answer every file dialog gives; empty until a test sets it.
    std::string m_ChosenPath;
};

TEST_F(RhythmEditorTest, OpensOnTheDefaultListWithTwoEmptyBars)
{
    EXPECT_EQ(m_Editor->windowTitle(), QStringLiteral("Rhythm Editor"));
    // A new editor shows bars 1 and 2.
    EXPECT_EQ(m_Editor->barLabel()->text(), QStringLiteral("Bars 1-2"));
    EXPECT_EQ(grid().cellText(1, 1), "Instrument");
    // The key of a row is in its cell data; the note tests fit key = row + 33: row 2 is 35, row 5
    // is 38, row 9 is 42.
    EXPECT_EQ(grid().cellText(2, 1), "Acoustic Bass Drum");
    EXPECT_EQ(grid().cellData(2, 1), "35");
    EXPECT_EQ(grid().cellText(48, 1), "Open Triangle");
    // Every name fits its column whole.
    const QFontMetrics metrics(grid().font());
    // Each name must be strictly narrower than column 1 in the grid's own font, so none is cut
    // off.
    for (int row = 2; row <= 48; ++row)
        EXPECT_GT(grid().columnWidth(1),
                  metrics.horizontalAdvance(QString::fromStdString(grid().cellText(row, 1))))
            << grid().cellText(row, 1);
    // Row 1 heads the beats: from the note times in these tests, each beat spans four step columns
    // and a separator, so a 4/4 bar's beats start at columns 2, 7, 12 and 17, and column 21 closes
    // the bar.
    EXPECT_EQ(grid().cellText(1, 7), "2");
    EXPECT_EQ(grid().cellText(1, 22), "1");
    EXPECT_EQ(grid().cellText(5, 21), "    |");
    // Opening the editor leaves the default list stored in DRUMS.INI.
    EXPECT_TRUE(IProfile("DRUMS.INI").containsApplication(drumlists::kDefaultListName));
    // The pattern keeps absolute times, which is why the note times below read as ticks from its
    // start.
    EXPECT_TRUE(m_Editor->pattern().isAbsolute());
    // The editor registers one listener with the engine and removes it when destroyed.
    EXPECT_EQ(m_Engine.listeners.size(), 1u);
    m_Editor.reset();
    EXPECT_TRUE(m_Engine.listeners.empty());
}

TEST_F(RhythmEditorTest, TypedVelocitiesBecomeNotesAndDeleteTakesThemOut)
{
    // No replies are queued, and the test ends by checking that no box was shown at all.
    IMessageBoxScript boxes;
    type(2, 2, "100");
    type(4, 40, "90");
    // Statuses 0x99 and 0x89 are note-on and note-off on MIDI channel 10. Row 4 column 40 is the
    // last sixteenth of bar 2: 1920 + 3 × 480 + 3 × 120 = 3720. Each note-off lands 119 ticks
    // after its note-on, one before the next sixteenth.
    EXPECT_EQ(eventsOf(m_Editor->pattern()),
              (std::vector<Event>{
                  {0, 0x99, 35, 100}, {119, 0x89, 35, 64}, {3720, 0x99, 37, 90}, {3839, 0x89, 37, 64}}));
    EXPECT_EQ(grid().cellBackgroundColor(2, 2), kCyan);
    EXPECT_EQ(grid().cellText(2, 2), "100");
    EXPECT_EQ(m_Editor->isModified(), 1);
    // A new velocity for a filled cell.
    type(2, 2, "20");
    // Only the velocity changes: the note keeps its place and the count stays four.
    EXPECT_EQ(std::get<3>(eventsOf(m_Editor->pattern())[0]), 20);
    EXPECT_EQ(m_Editor->pattern().eventCount(), 4u);
    // An empty entry changes nothing.
    type(3, 3, "");
    EXPECT_EQ(m_Editor->pattern().eventCount(), 4u);
    // setCurrentCell picks the cell the pop-up Delete acts on; both events of key 35 go and key
    // 37's two stay.
    m_Editor->setCurrentCell(2, 2);
    m_Editor->popUpCommand(IDrumGridEditor::deleteItem);
    EXPECT_EQ(m_Editor->pattern().eventCount(), 2u);
    EXPECT_EQ(grid().cellBackgroundColor(2, 2), IColor::white());
    EXPECT_EQ(grid().cellText(2, 2), "");
    // Delete on an empty cell does nothing.
    m_Editor->popUpCommand(IDrumGridEditor::deleteItem);
    EXPECT_EQ(m_Editor->pattern().eventCount(), 2u);
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(RhythmEditorTest, AVelocityOutOfRangeKeepsTheCellsNote)
{
    IMessageBoxScript boxes;
    type(2, 2, "100");
    type(2, 2, "200");
    // A rejected velocity shows exactly one box and keeps the earlier note of 100 in place.
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Invalid number"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("Range must be between 0 and 127"));
    EXPECT_EQ(m_Editor->pattern().eventCount(), 2u);
    EXPECT_EQ(grid().cellBackgroundColor(2, 2), kCyan);
    EXPECT_EQ(grid().cellText(2, 2), "100");
    // An empty cell stays empty.
    type(3, 2, "300");
    EXPECT_EQ(grid().cellText(3, 2), "");
    EXPECT_EQ(m_Editor->pattern().eventCount(), 2u);
}

TEST_F(RhythmEditorTest, DoubleClickOnAnInstrumentAuditionsItsKey)
{
    // A double click on a name sends that row's key to the ports at once, as a note-on with status
    // 0x99 and velocity 127: key 35 for row 2.
    doubleClick(2, 1);
    ASSERT_EQ(m_Ports.sent.size(), 1u);
    EXPECT_EQ(m_Ports.sent[0].instance, 77u);
    EXPECT_EQ(m_Ports.sent[0].status, 0x99);
    EXPECT_EQ(m_Ports.sent[0].data1, 35);
    EXPECT_EQ(m_Ports.sent[0].data2, 127);
    // The header's name cell and a header step cell send nothing and open no field.
    doubleClick(1, 1);
    doubleClick(1, 2);
    EXPECT_EQ(m_Ports.sent.size(), 1u);
    EXPECT_FALSE(grid().isEditorVisible());
}

TEST_F(RhythmEditorTest, PagingShowsTwoBarsAtATime)
{
    IMessageBoxScript boxes;
    // Going back from bars 1-2 is refused with a box, and the page stays as it was.
    click(IDrumGridEditor::backwardOffset);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("You have reached the beginning"));
    type(2, 2, "100");
    // Forward moves two bars; the cells are drawn for bars 3-4, so the note in bar 1 no longer
    // shows.
    click(IDrumGridEditor::forwardOffset);
    EXPECT_EQ(m_Editor->barLabel()->text(), QStringLiteral("Bars 3-4"));
    EXPECT_EQ(grid().cellText(2, 2), "");
    type(2, 40, "50");
    // Events are in time order, so index 2 is the new note-on: the same cell as 3720 two 4/4 bars
    // later, 3720 + 3840 = 7560.
    EXPECT_EQ(std::get<0>(eventsOf(m_Editor->pattern())[2]), 3720 + 2 * 1920);
    click(IDrumGridEditor::backwardOffset);
    EXPECT_EQ(m_Editor->barLabel()->text(), QStringLiteral("Bars 1-2"));
    EXPECT_EQ(grid().cellText(2, 2), "100");
    EXPECT_EQ(grid().cellText(2, 40), "");
}

TEST_F(RhythmEditorTest, SaveKeepsThePatternUntilItIsWritten)
{
    IMessageBoxScript boxes;
    // Leaves the pattern modified, so each command below first asks whether to save.
    type(2, 2, "100");
    // Yes, then Cancel in the file dialog: New is abandoned.
    boxes.then(IMessageBoxReply::yes);
    click(IDrumGridEditor::newOffset);
    // Yes led to the Save dialog; its empty answer cancels New, so the pattern and its modified
    // flag stay.
    EXPECT_EQ(m_Dialogs, std::vector<QString>{QStringLiteral("Save")});
    EXPECT_EQ(m_Editor->pattern().eventCount(), 2u);
    EXPECT_EQ(m_Editor->isModified(), 1);
    // A folder that does not exist: the write fails and Clear is abandoned.
    m_ChosenPath = m_Folder.file("missing/Groove");
    boxes.then(IMessageBoxReply::yes);
    click(IDrumGridEditor::clearOffset);
    // The chosen name has no extension, so .dpf is added before writing, and the error names that
    // full path with the system's reason for the missing folder.
    EXPECT_EQ(boxes.last().text,
              QString::fromStdString("Can't save " + m_ChosenPath + ".dpf: " + std::strerror(ENOENT)));
    EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
    EXPECT_EQ(m_Editor->pattern().eventCount(), 2u);
    EXPECT_EQ(m_Editor->isModified(), 1);
    // The path as chosen, with the extension.
    m_ChosenPath = m_Folder.file("Groove");
    boxes.then(IMessageBoxReply::yes);
    click(IDrumGridEditor::closeOffset);
    // Close saved to Groove.dpf, then emptied the pattern and cleared its file name.
    const std::vector<std::uint8_t> bytes = fileBytes(m_Folder.file("Groove.dpf"));
    ASSERT_GE(bytes.size(), 14u);
    // The file must start with these fourteen header bytes; the size assertion above catches a
    // missing file first.
    EXPECT_EQ(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 14),
              (std::vector<std::uint8_t>{0x4D, 0x44, 0x72, 0x6D, 0, 0, 0, 6, 0, 1, 0, 1, 0x01, 0xE0}));
    EXPECT_EQ(m_Editor->pattern().eventCount(), 0u);
    EXPECT_EQ(m_Editor->isModified(), 0);
    EXPECT_TRUE(m_Editor->fileName().empty());
    // No writes nothing and empties the pattern.
    type(3, 2, "100");
    // No skips the Save dialog altogether, so no title is recorded.
    boxes.then(IMessageBoxReply::no);
    m_Dialogs.clear();
    click(IDrumGridEditor::newOffset);
    EXPECT_TRUE(m_Dialogs.empty());
    EXPECT_EQ(m_Editor->pattern().eventCount(), 0u);
    type(3, 2, "100"); // notes can be entered at once
    EXPECT_EQ(m_Editor->pattern().eventCount(), 2u);
    EXPECT_EQ(boxes.mismatches(), 0);
}

TEST_F(RhythmEditorTest, AFailedSaveOverAFileLeavesItWhole)
{
    IMessageBoxScript boxes;
    type(2, 2, "100");
    // The name already ends in DPF, in capitals, so it is used as is and becomes the editor's file
    // name.
    m_ChosenPath = m_Folder.file("beat.DPF");
    boxes.then(IMessageBoxReply::yes);
    ASSERT_TRUE(m_Editor->savePattern());
    EXPECT_EQ(m_Editor->fileName(), m_ChosenPath);
    // The first save's bytes, to compare after the failing save.
    const std::vector<std::uint8_t> saved = fileBytes(m_ChosenPath);
    type(3, 2, "90");
    // A read-only file is not written over (by the superuser neither).
    std::filesystem::permissions(m_ChosenPath, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    boxes.then(IMessageBoxReply::yes);
    // savePattern reports the failure as false; the file keeps the first save's bytes and the
    // pattern stays modified.
    const bool savedAgain = m_Editor->savePattern();
    EXPECT_EQ(boxes.last().text,
              QString::fromStdString("Can't save " + m_ChosenPath + ": " + std::strerror(EACCES)));
    EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
    EXPECT_FALSE(savedAgain);
    EXPECT_EQ(fileBytes(m_ChosenPath), saved);
    EXPECT_EQ(m_Editor->isModified(), 1);
}

TEST_F(RhythmEditorTest, OpenShowsAFileAndRefusesABadOneWithAnEmptyPattern)
{
    IMessageBoxScript boxes;
    type(5, 7, "64");
    m_ChosenPath = m_Folder.file("one.dpf");
    boxes.then(IMessageBoxReply::yes);
    // Close saves the note to one.dpf and empties the editor; Open then gets the same path from
    // the dialog.
    click(IDrumGridEditor::closeOffset);
    // Open it again.
    click(IDrumGridEditor::openOffset);
    EXPECT_EQ(m_Dialogs.back(), QStringLiteral("Open a drum pattern"));
    // A file that opens puts its path in the window title and leaves the pattern unmodified.
    EXPECT_EQ(m_Editor->windowTitle(), QString::fromStdString("Rhythm Editor - " + m_ChosenPath));
    EXPECT_EQ(grid().cellText(5, 7), "64");
    EXPECT_EQ(m_Editor->isModified(), 0);
    // A file of another kind.
    std::ofstream(m_Folder.file("song.mid"), std::ios::binary) << std::string("MThd\0\0\0\6", 8);
    m_ChosenPath = m_Folder.file("song.mid");
    click(IDrumGridEditor::openOffset);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Wrong file type"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Rhythm Editor"));
    EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
    // A refused file leaves an empty pattern and blank cells, and notes can be typed straight
    // away.
    EXPECT_EQ(m_Editor->pattern().eventCount(), 0u);
    EXPECT_EQ(grid().cellText(5, 7), "");
    type(5, 7, "64");
    EXPECT_EQ(m_Editor->pattern().eventCount(), 2u);
}

// A pattern file read with losses opens, and then says what the pattern left out, since a save
// writes the pattern without it; a whole file opens without a word.
TEST_F(RhythmEditorTest, OpenSaysWhatThePatternLeftOut)
{
    IMessageBoxScript boxes;
    const std::string note = std::string("\x00\x99\x24\x64\x60\x89\x24\x00", 8);
    const std::string tempo0 = std::string("\x00\xFF\x51\x03\x00\x00\x00", 7);
    const std::string end = std::string("\x00\xFF\x2F\x00", 4);
    auto chunk = [](const std::string& events) {
        // Only the last byte of the length field holds the size, so this describes event lists
        // shorter than 256 bytes, as these are.
        return std::string("MTrk\0\0\0", 7) + static_cast<char>(events.size()) + events;
    };
    const std::string header = std::string("MDrm\0\0\0\x06\0\x01\0\x01\x01\xE0", 14);
    // lossy.dpf has two track chunks and an extra event in the first; whole.dpf has the same
    // header and one chunk holding only the note.
    std::ofstream(m_Folder.file("lossy.dpf"), std::ios::binary)
        << header + chunk(note + tempo0 + end) + chunk(note + end);
    std::ofstream(m_Folder.file("whole.dpf"), std::ios::binary) << header + chunk(note + end);

    m_ChosenPath = m_Folder.file("lossy.dpf");
    click(IDrumGridEditor::openOffset);
    // A lossy file still opens: one information box lists each left-out part, the title shows its
    // path, and the two kept events leave the pattern unmodified.
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Rhythm Editor"));
    EXPECT_EQ(boxes.last().kind, IMessageBoxKind::information);
    EXPECT_EQ(
        boxes.last().text,
        QStringLiteral("Parts of the file the pattern cannot use were left out, and a save writes the "
                       "pattern without them:\n"
                       "Tick 96: a tempo of 0\n"
                       "After the pattern's track: track chunk 2, beyond the one a pattern file holds: 2 "
                       "events (1 note)"));
    EXPECT_EQ(m_Editor->windowTitle(), QString::fromStdString("Rhythm Editor - " + m_ChosenPath));
    EXPECT_EQ(m_Editor->pattern().eventCount(), 2u);
    EXPECT_EQ(m_Editor->isModified(), 0);

    m_ChosenPath = m_Folder.file("whole.dpf");
    click(IDrumGridEditor::openOffset);
    // The count is still one: the whole file opens with no new box.
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_EQ(m_Editor->windowTitle(), QString::fromStdString("Rhythm Editor - " + m_ChosenPath));
}

TEST_F(RhythmEditorTest, OpeningAFolderOrAFifoSaysWhyAtOnce)
{
    IMessageBoxScript boxes;
    // A directory named like a pattern file; opening it fails with the system's reason for a
    // directory.
    std::filesystem::create_directory(m_Folder.file("folder.dpf"));
    const std::string fifo = m_Folder.file("pipe.dpf");
    // Under POSIX a read-only open of a FIFO with no writer blocks, so this case can only finish
    // if the editor refuses the pipe without waiting on it, giving its own reason rather than a
    // system one.
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0); // nobody writes into it
    const struct {
        std::string path;
        std::string reason;
    } cases[] = {
        {m_Folder.file("folder.dpf"), std::strerror(EISDIR)},
        {fifo, "not a regular file"},
    };
    // Each refusal leaves an empty pattern with no file name; SCOPED_TRACE tags any failure with
    // the path.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        m_ChosenPath = c.path;
        click(IDrumGridEditor::openOffset);
        EXPECT_EQ(boxes.last().text, QString::fromStdString("Can't open file: " + c.path + ": " + c.reason));
        EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
        EXPECT_EQ(m_Editor->pattern().eventCount(), 0u);
        EXPECT_TRUE(m_Editor->fileName().empty());
    }
}

// The pattern plays alone, lent to the engine in place of the song: the song and its tracks' mutes
// stay as they are, nothing is marked and no view is told.
TEST_F(RhythmEditorTest, PlayLendsThePatternAndDisablesWhatWouldRewriteIt)
{
    type(2, 2, "100");
    // Track 3 is muted before Play so the test can see the mutes survive the lending.
    setMute(3, 1);
    fakes::NoticeLog views;
    // Records every notice the document sends its views; it must stay empty through play.
    SongSubscription subscription(&m_Document.changes(), views);
    click(IDrumGridEditor::playOffset);
    // Play first lends the engine a track with the pattern's events, unmuted, then starts it; the
    // song keeps its three tracks.
    EXPECT_EQ(m_Engine.calls, (std::vector<std::string>{"lend", "play"}));
    ASSERT_EQ(m_Engine.lent.size(), 1u);
    EXPECT_EQ(eventsOf(*m_Engine.lent.front()), eventsOf(m_Editor->pattern()));
    EXPECT_EQ(m_Engine.lent.front()->isMuted(), 0);
    EXPECT_EQ(m_Document.tracks().numberOfElements(), 3u);
    for (std::size_t position = 1; position <= 3; ++position)
        EXPECT_EQ(track(position).isMuted(), position == 3 ? 1 : 0) << position;
    // While playing, every button that could change the pattern or start play again is disabled.
    for (int offset : {IDrumGridEditor::newOffset, IDrumGridEditor::openOffset, IDrumGridEditor::clearOffset,
                       IDrumGridEditor::fillOffset, IDrumGridEditor::playOffset})
        EXPECT_FALSE(m_Editor->button(offset)->isEnabled()) << offset;
    // Play again does nothing.
    m_Editor->playPattern();
    // No second lend or play reaches the engine.
    EXPECT_EQ(m_Engine.calls.size(), 2u);
    EXPECT_EQ(m_Engine.lent.size(), 1u);
    // An end of data while the engine still plays before the pattern's end is a dry play queue,
    // not the end: the pattern goes on.
    m_Engine.tick = 100;
    // The editor's listener gets engine notices as posted commands; the wait and processEvents let
    // it handle them before the checks.
    m_Engine.listeners.front()->postCommand(EngineCommand::endOfData);
    QTest::qWait(50);
    QApplication::processEvents();
    EXPECT_EQ(m_Editor->isPlaying(), 1);
    EXPECT_EQ(m_Engine.calls.back(), "play");
    // The tick that reaches the bar line after the pattern's last note (bar 1 of 4/4) ends it.
    m_Engine.tick = 1920;
    m_Engine.listeners.front()->postCommand(EngineCommand::sixteenthTick);
    QTest::qWait(50);
    QApplication::processEvents();
    // The engine is stopped and the lent track taken back; the song's mutes, the document's
    // modified flag and the views are as before play.
    EXPECT_EQ(m_Engine.calls, (std::vector<std::string>{"lend", "play", "stop", "takeBack"}));
    EXPECT_TRUE(m_Engine.lent.empty());
    EXPECT_EQ(track(1).isMuted(), 0);
    EXPECT_EQ(track(2).isMuted(), 0);
    EXPECT_EQ(track(3).isMuted(), 1);
    EXPECT_EQ(m_Editor->isPlaying(), 0);
    EXPECT_TRUE(m_Editor->button(IDrumGridEditor::newOffset)->isEnabled());
    EXPECT_TRUE(views.lines.empty());
    EXPECT_EQ(m_Document.isModified(), 0);
    // Stop while not playing does nothing.
    const std::size_t calls = m_Engine.calls.size();
    // Stop while idle sends nothing to the engine.
    click(IDrumGridEditor::stopOffset);
    EXPECT_EQ(m_Engine.calls.size(), calls);
}

TEST_F(RhythmEditorTest, PlayLendsThePatternAtTheSongsDivision)
{
    struct Case {
        int division;
        std::vector<Event> lent;
    };
    // The pattern stays at 480 ticks, and the lent track's times are scaled by division / 480 and
    // rounded down: at 96, 119 becomes 23 and 2039 becomes 407; at 960, 119 becomes 238.
    const Case cases[] = {
        {96, {{0, 0x99, 35, 100}, {23, 0x89, 35, 64}, {384, 0x99, 37, 90}, {407, 0x89, 37, 64}}},
        {192, {{0, 0x99, 35, 100}, {47, 0x89, 35, 64}, {768, 0x99, 37, 90}, {815, 0x89, 37, 64}}},
        {480, {{0, 0x99, 35, 100}, {119, 0x89, 35, 64}, {1920, 0x99, 37, 90}, {2039, 0x89, 37, 64}}},
        {960, {{0, 0x99, 35, 100}, {238, 0x89, 35, 64}, {3840, 0x99, 37, 90}, {4078, 0x89, 37, 64}}},
    };
    for (const Case& c : cases) {
        makeSong(c.division);
        makeEditor();
        type(2, 2, "100");
        typeOnly(4, 22, "90"); // still in the field when Play is pressed
        // Play ends the open edit first, so the lent track holds both notes.
        click(IDrumGridEditor::playOffset);
        ASSERT_EQ(m_Engine.lent.size(), 1u) << c.division;
        const IMidiTrack& lent = *m_Engine.lent.front();
        EXPECT_EQ(lent.division(), c.division);
        EXPECT_EQ(eventsOf(lent), c.lent) << c.division;
        EXPECT_EQ(m_Editor->pattern().division(), 480);
        click(IDrumGridEditor::stopOffset);
        EXPECT_TRUE(m_Engine.lent.empty());
        // Destroying a modified editor asks about saving; No lets it go without a file dialog
        // before the next song is made.
        IMessageBoxScript boxes{IMessageBoxReply::no};
        m_Editor.reset();
    }
}

TEST_F(RhythmEditorTest, TheGridsBarsFollowTheSongsMeter)
{
    IMessageBoxScript boxes;
    // Bar 1 in 4/4, then 3/4.
    makeSong(480, {{4, 1}, {3, 2}});
    makeEditor();
    // Grey marks cells past the end of a shorter bar.
    const IColor outside(160, 160, 160);
    // Column 17 heads beat 4 of bar 1 in 4/4; bar 2 in 3/4 has beat 3 at column 32 and no beat at
    // column 37.
    EXPECT_EQ(grid().cellText(1, 17), "4");
    EXPECT_EQ(grid().cellText(1, 32), "3");
    EXPECT_EQ(grid().cellText(1, 37), ""); // bar 2 has no fourth beat
    EXPECT_EQ(grid().cellBackgroundColor(2, 17), IColor::white());
    EXPECT_EQ(grid().cellBackgroundColor(2, 37), outside);
    // Row 48 column 40 lies in bar 2's missing fourth beat, so it is grey too.
    EXPECT_EQ(grid().cellBackgroundColor(48, 40), outside);
    // No field opens beyond the bar's end.
    doubleClick(5, 37);
    EXPECT_FALSE(grid().isEditorVisible());
    // A note under bar 2's "1" is on bar 2's first beat, and shows there.
    type(5, 22, "100");
    // Key 38 on row 5, at the start of bar 2, which begins at 1920 after one 4/4 bar.
    EXPECT_EQ(eventsOf(m_Editor->pattern()),
              (std::vector<Event>{{1920, 0x99, 38, 100}, {2039, 0x89, 38, 64}}));
    EXPECT_EQ(grid().cellText(5, 22), "100");
    // Bars 3-4 are both in 3/4.
    click(IDrumGridEditor::forwardOffset);
    EXPECT_EQ(grid().cellText(1, 17), "");
    EXPECT_EQ(grid().cellBackgroundColor(5, 17), outside);
    EXPECT_EQ(grid().cellText(5, 22), "");
    type(5, 22, "90");
    // Column 22 of this page is bar 4, after bars 2 and 3 of 1440 ticks each in 3/4: 1920 + 2 ×
    // 1440 = 4800.
    EXPECT_EQ(std::get<0>(eventsOf(m_Editor->pattern())[2]), 1920 + 2 * 1440);
    click(IDrumGridEditor::backwardOffset);
    EXPECT_EQ(grid().cellText(1, 17), "4");
    EXPECT_EQ(grid().cellBackgroundColor(5, 17), IColor::white());
    EXPECT_EQ(grid().cellText(5, 22), "100");
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(RhythmEditorTest, ClickingAnotherCellEntersTheVelocityWhereItWasTyped)
{
    IMessageBoxScript boxes;
    // A click on an instrument's name.
    typeOnly(2, 2, "100");
    // Clicking elsewhere ends the open edit and enters its velocity in the cell where it was
    // typed, not where the click landed.
    click(5, 1);
    EXPECT_FALSE(grid().isEditorVisible());
    EXPECT_EQ(grid().cellText(5, 1), "Acoustic Snare");
    EXPECT_EQ(grid().cellText(2, 2), "100");
    EXPECT_EQ(grid().cellBackgroundColor(2, 2), kCyan);
    // A double click on another step opens the field there, after the first note is in.
    typeOnly(3, 7, "90");
    // The double click enters 90 at row 3 column 7, key 36 at 480, before the field opens on row 4
    // column 12, key 37 at 960.
    doubleClick(4, 12);
    ASSERT_TRUE(grid().isEditorVisible());
    grid().editField()->setText("80");
    // Return in the field ends the edit, here through a real key event.
    QTest::keyClick(grid().editField(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(eventsOf(m_Editor->pattern()), (std::vector<Event>{{0, 0x99, 35, 100},
                                                                 {119, 0x89, 35, 64},
                                                                 {480, 0x99, 36, 90},
                                                                 {599, 0x89, 36, 64},
                                                                 {960, 0x99, 37, 80},
                                                                 {1079, 0x89, 37, 64}}));
    // No text is left where no note is, on this page or the next.
    for (int page = 0; page < 2; ++page) {
        for (int row = 2; row <= 48; ++row) {
            for (int column : drumgrid::stepColumns) {
                if (grid().cellBackgroundColor(row, column) != kCyan) {
                    EXPECT_EQ(grid().cellText(row, column), "") << row << "," << column;
                }
            }
        }
        click(IDrumGridEditor::forwardOffset);
    }
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(RhythmEditorTest, VelocityZeroDeletesTheNote)
{
    IMessageBoxScript boxes;
    type(2, 2, "100");
    // Zero removes both events of the note, blanks the cell and still marks the pattern modified.
    type(2, 2, "0");
    EXPECT_EQ(m_Editor->pattern().eventCount(), 0u);
    EXPECT_EQ(grid().cellBackgroundColor(2, 2), IColor::white());
    EXPECT_EQ(grid().cellText(2, 2), "");
    EXPECT_EQ(m_Editor->isModified(), 1);
    // Zero on an empty cell writes nothing either.
    type(3, 2, "0");
    EXPECT_EQ(m_Editor->pattern().eventCount(), 0u);
    EXPECT_EQ(grid().cellText(3, 2), "");
    // The fill dialog is replaced by one that accepts without change; the empty pattern is refused
    // with one box.
    m_Editor->setFillDialog([](DrumFillRange&) { return 1; });
    click(IDrumGridEditor::fillOffset);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Pattern is empty"));
}

TEST_F(RhythmEditorTest, AnUnsavedPatternIsAskedAboutWithCancelBeforeItIsReplaced)
{
    // other.dpf gets one note on row 9, key 42 at velocity 70; the Open, No case loads it.
    const std::string other = m_Folder.file("other.dpf");
    {
        IMessageBoxScript boxes;
        type(9, 2, "70");
        m_ChosenPath = other;
        // Saved inside its own block, so this script covers only the save.
        m_Editor->savePattern();
    }
    struct Case {
        const char* what;
        std::function<void()> act;
        IMessageBoxReply reply;
        std::string chosen;  // the path the file dialog answers ("" for Cancel)
        bool kept;           // the typed note is still the pattern
        std::size_t dialogs; // file dialogs shown
    };
    // Cancel keeps the pattern and shows no file dialog; No on Open skips saving and shows the
    // Open dialog, whose empty answer keeps the typed note and whose path loads other.dpf.
    const Case cases[] = {
        {"New, Cancel", [this] { click(IDrumGridEditor::newOffset); }, IMessageBoxReply::cancel, "", true, 0},
        {"Clear, Cancel", [this] { click(IDrumGridEditor::clearOffset); }, IMessageBoxReply::cancel, "", true,
         0},
        {"Close, Cancel", [this] { click(IDrumGridEditor::closeOffset); }, IMessageBoxReply::cancel, "", true,
         0},
        {"Open, Cancel", [this] { click(IDrumGridEditor::openOffset); }, IMessageBoxReply::cancel, other,
         true, 0},
        {"Open, No, no file", [this] { click(IDrumGridEditor::openOffset); }, IMessageBoxReply::no, "", true,
         1},
        {"Open, No", [this] { click(IDrumGridEditor::openOffset); }, IMessageBoxReply::no, other, false, 1},
        {"the close box, Cancel", [this] { m_Editor->close(); }, IMessageBoxReply::cancel, "", true, 0},
        {"Escape, Cancel", [this] { QTest::keyClick(m_Editor.get(), Qt::Key_Escape); },
         IMessageBoxReply::cancel, "", true, 0},
    };
    for (const Case& c : cases) {
        // A new editor for each case, so every case starts with an empty pattern.
        makeEditor();
        IMessageBoxScript boxes{c.reply};
        // The velocity is still in the field when the command comes.
        typeOnly(2, 2, "100");
        m_ChosenPath = c.chosen;
        m_Dialogs.clear();
        c.act();
        // Each command asks exactly one yes/no/cancel question, even with the velocity still in
        // the field.
        ASSERT_EQ(boxes.count(), 1u) << c.what;
        EXPECT_EQ(boxes.last().text, QStringLiteral("Would you like to save your changes?")) << c.what;
        EXPECT_EQ(boxes.last().kind, IMessageBoxKind::yesNoCancel) << c.what;
        EXPECT_EQ(m_Dialogs.size(), c.dialogs) << c.what;
        // A kept pattern holds the typed note, now entered, and the window stays open even after
        // the close box and Escape.
        if (c.kept) {
            EXPECT_EQ(eventsOf(m_Editor->pattern()),
                      (std::vector<Event>{{0, 0x99, 35, 100}, {119, 0x89, 35, 64}}))
                << c.what;
            EXPECT_EQ(grid().cellText(2, 2), "100") << c.what;
            EXPECT_EQ(m_Editor->isModified(), 1) << c.what;
            EXPECT_TRUE(m_Editor->isVisible()) << c.what;
        } else {
            EXPECT_EQ(eventsOf(m_Editor->pattern()),
                      (std::vector<Event>{{0, 0x99, 42, 70}, {119, 0x89, 42, 64}}))
                << c.what;
            EXPECT_EQ(m_Editor->isModified(), 0) << c.what;
            EXPECT_EQ(m_Editor->fileName(), other) << c.what;
        }
        EXPECT_EQ(boxes.mismatches(), 0) << c.what;
        // Destroying the modified editor asks once more; No lets it go before the next case.
        IMessageBoxScript leave{IMessageBoxReply::no};
        m_Editor.reset();
    }
}

// A fill is one edit of the song: the document marks it modified, rebuilds what the engine plays
// of the filled track and tells every view once; the pattern's own modified flag is not the fill's.
TEST_F(RhythmEditorTest, FillWritesThePatternIntoTheChosenTrack)
{
    IMessageBoxScript boxes;
    fakes::NoticeLog views;
    SongSubscription subscription(&m_Document.changes(), views);
    // An empty pattern.
    m_Editor->setFillDialog([](DrumFillRange& range) {
        range.track = 2;
        range.fromBar = 1;
        range.toBar = 8;
        return 1;
    });
    click(IDrumGridEditor::fillOffset);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Pattern is empty"));
    EXPECT_TRUE(views.lines.empty());
    type(2, 2, "100");
    type(4, 22, "80"); // bar 2
    int offered = 0;
    // Records which track the dialog was offered before it chooses.
    m_Editor->setFillDialog([&](DrumFillRange& range) {
        offered = range.track;
        range.track = 2;
        range.fromBar = 1;
        range.toBar = 8;
        return 1;
    });
    // Cleared so that only the fill's rebuild is counted.
    m_PlayLists.rebuilt.clear();
    click(IDrumGridEditor::fillOffset);
    // range.track counts so that 2 is the track at position 3, which is the track filled.
    EXPECT_EQ(offered, 2); // the last track of three
    const IMidiTrack& destination = track(3);
    EXPECT_EQ(m_PlayLists.rebuilt, (std::vector<const IMidiTrack*>{&destination}));
    // Bars 1 to 8 take four passes of the two-bar pattern, each with two notes of two events: 4 ×
    // 2 × 2 = 16.
    EXPECT_EQ(destination.eventCount(), 16u); // four passes of two notes
    // The filled track stores delta times, unlike the absolute pattern, and its play list yields
    // all 16 messages.
    EXPECT_FALSE(destination.isAbsolute());
    PlayList played(destination);
    played.build(0);
    EXPECT_EQ(played.messages().numberOfElements(), 16u);
    EXPECT_EQ(m_Document.isModified(), 1);
    EXPECT_EQ(views.lines, (std::vector<std::string>{"changed 3"}));
    EXPECT_EQ(m_Editor->isModified(), 1); // the pattern's own flag is not the fill's
    // No to the overwrite question.
    m_Document.setModified(0);
    boxes.then(IMessageBoxReply::no);
    click(IDrumGridEditor::fillOffset);
    EXPECT_EQ(boxes.last().text, QStringLiteral("This track has events - Do you want to overwrite?"));
    EXPECT_EQ(destination.eventCount(), 16u);
    EXPECT_EQ(m_Document.isModified(), 0);
    EXPECT_EQ(views.lines.size(), 1u);
    EXPECT_EQ(m_PlayLists.rebuilt.size(), 1u);
}

// Where a fill lands and what it tells: the only track of a song is its conductor, whose maps
// follow; a range whose first bar is after its last fills nothing and still counts as a fill.
TEST_F(RhythmEditorTest, FillIntoTheConductorOrOverAnEmptyRange)
{
    struct Case {
        const char* what;
        std::size_t tracks;
        int fromBar;
        int toBar;
        std::size_t filled;
        std::size_t notes;
        const char* told; // the notice of the filled track
        bool maps;        // the maps are told to have changed
    };
    // With one track the fill lands in track 1 and the maps are told to change too; from bar 5 to
    // bar 3 leaves the third track empty, yet still tells it once and marks the document modified.
    const Case cases[] = {
        {"the only track", 1, 1, 2, 1, 4, "changed 1", true},
        {"from bar 5 to bar 3", 3, 5, 3, 3, 0, "changed 3", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_Editor.reset();
        Sequence song;
        for (std::size_t i = 0; i < c.tracks; ++i)
            song.addTrack(std::make_unique<IMidiTrack>(static_cast<int>(i) + 1, 480));
        m_Document.edit([&](SongWriter& writer) {
            writer.replaceSong(std::move(song));
            return true;
        });
        makeEditor();
        IMessageBoxScript boxes;
        type(2, 2, "100");
        // Only the bars are set, so the track stays as the dialog offered it.
        m_Editor->setFillDialog([&](DrumFillRange& range) {
            range.fromBar = c.fromBar;
            range.toBar = c.toBar;
            return 1;
        });
        fakes::NoticeLog views;
        SongSubscription subscription(&m_Document.changes(), views);
        click(IDrumGridEditor::fillOffset);
        EXPECT_EQ(track(c.filled).eventCount(), c.notes);
        ASSERT_FALSE(views.lines.empty());
        EXPECT_EQ(views.lines.front(), c.told);
        // Exactly one notice names the filled track, and it comes first.
        EXPECT_EQ(std::count(views.lines.begin(), views.lines.end(), c.told), 1);
        EXPECT_EQ(std::count(views.lines.begin(), views.lines.end(), "maps") > 0, c.maps);
        EXPECT_EQ(m_Document.isModified(), 1);
        EXPECT_EQ(boxes.count(), 0u);
        IMessageBoxScript leave{IMessageBoxReply::no};
        m_Editor.reset();
    }
}

TEST_F(RhythmEditorTest, TheGridShowsTheListNamedAsDefault)
{
    // Adds key 36 named Kick to a list called Kit 2, and makes Kit 2 the grid's default in
    // SEQUENCE.INI.
    IProfile drums("DRUMS.INI");
    drums.addOrReplaceElementWithKey("36", "Kick", "Kit 2");
    IProfile("SEQUENCE.INI").addOrReplaceElementWithKey("Default", "Kit 2", "Drum Grid");
    // Built with no engine, document or ports; the grid already shows Kit 2 once constructed.
    IDrumGridEditor editor(IDrumGridEditor::defaultId, nullptr, nullptr, nullptr, nullptr, nullptr, 800);
    EXPECT_EQ(editor.grid()->cellText(2, 1), "Kick");
    EXPECT_EQ(editor.grid()->cellData(2, 1), "36");
    EXPECT_EQ(editor.grid()->columnWidth(1), 105);
    // Without an engine the pattern cannot play.
    EXPECT_FALSE(editor.button(IDrumGridEditor::playOffset)->isEnabled());
}

} // namespace
