// View > Rhythm Editor opens the modal rhythm editor over the main window's song: its Fill is one
// edit of the song that the engine then plays, and its Play is heard alone without changing what
// the song holds or what the grid shows.
#include "MainWindowFixture.h"
#include "SequenceFiles.h"

#include "drums/IDrumFill.h"
#include "drums/IDrumGridEditor.h"
#include "engine/IMidiTimerServices.h"
#include "model/DrumPattern.h"
#include "model/DrumPatternFile.h"
#include "model/IMidiTrack.h"
#include "platform/ui/ICellEditField.h"
#include "services/GridColumns.h"
#include "support/PollUntil.h"
#include "support/ServiceFakes.h"
#include "support/SettleEvents.h"

#include <QApplication>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <fstream>

namespace
{

using Id = CommandIds::Id;

// Types the velocity into the editor's step cell as the user does: a double click opens the
// field, Enter ends it.
void typeVelocity(IDrumGridEditor& editor, int row, int column, const QString& velocity)
{
    ICellGrid& grid = *editor.grid();
    const IRectangle& box = grid.cellAt(row, column)->box();
    QTest::mouseDClick(&grid, Qt::LeftButton, Qt::NoModifier,
                       QPoint((box.left + box.right) / 2, grid.toQtY((box.bottom + box.top) / 2)));
    QApplication::processEvents();
    ASSERT_TRUE(grid.isEditorVisible()) << row << "," << column;
    grid.editField()->setText(velocity);
    grid.endEdit();
    QApplication::processEvents();
}

// The note-ons of the key that the virtual service has sent out so far.
std::size_t notesSent(const midiservice::VirtualMidiService& service, int key)
{
    std::size_t count = 0;
    for (const midiservice::EmittedMessage& message : service.emitted())
        if (message.bytes.size() >= 3 && (message.bytes[0] & 0xF0) == 0x90 && message.bytes[1] == key &&
            message.bytes[2] > 0)
            ++count;
    return count;
}

// A dense song: 120 BPM in 4/4, a note on every eighth on channel 1, its key one higher each time
// (24 to 119, then again), and a controller on every sixteenth on channel 2, for 16 bars.
std::string denseSong()
{
    std::vector<seqfile::Timed> notes;
    std::vector<seqfile::Timed> controllers;
    for (std::uint32_t eighth = 0; eighth < 128; ++eighth) {
        const int key = 24 + static_cast<int>(eighth % 96);
        notes.push_back({240 * eighth, {0x90, key, 100}});
        notes.push_back({240 * eighth + 120, {0x80, key, 0}});
        controllers.push_back({240 * eighth, {0xB1, 7, 100}});
        controllers.push_back({240 * eighth + 120, {0xB1, 7, 90}});
    }
    return seqfile::file(1, {seqfile::events({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58,
                                              0x04, 0x04, 0x02, 0x18, 0x08}),
                             seqfile::body(notes), seqfile::body(controllers)});
}

// The keys of the song's note-ons (channel 1) the service sent from the message at `from` on,
// with their times.
std::vector<std::pair<std::uint32_t, int>> songNotesFrom(const midiservice::VirtualMidiService& service,
                                                         std::size_t from)
{
    std::vector<std::pair<std::uint32_t, int>> notes;
    const std::vector<midiservice::EmittedMessage> sent = service.emitted();
    for (std::size_t i = from; i < sent.size(); ++i)
        if (sent[i].bytes.size() >= 3 && sent[i].bytes[0] == 0x90 && sent[i].bytes[2] > 0)
            notes.emplace_back(sent[i].time, sent[i].bytes[1]);
    return notes;
}

// The main window's Play after the rhythm editor's, Auto Rewind off: the song goes on from the
// position the window shows, in the tempo its field shows, each note at its own time: at the
// start after the pattern played to its end (a pattern whose tempo is 200 BPM), and where the song
// was stopped after a pattern whose editor was closed while it played.
TEST_F(MainWindowTest, PlayAfterTheRhythmEditorGoesOnWhereTheSongStands)
{
    start();
    seqfile::write(pathOf(QStringLiteral("dense.mid")), denseSong());
    openThroughDialog(QStringLiteral("dense.mid"));
    ASSERT_EQ(drive(window).tracks().numberOfElements(), 3u);
    // No count-in before the pattern and the song: there is less to wait for.
    drive(window).engineFront()->setCountoff(0);
    {
        IMidiTrack pattern(1, 480);
        pattern.makeAbsolute();
        const unsigned char tempo[] = {0x51, 0x03, 0x04, 0x93, 0xE0}; // 200 BPM
        pattern.insertEvent(CEvent(0, CEvent::Meta, tempo, sizeof tempo), 0);
        for (int step = 1; step <= drumgrid::kSteps; step += 4)
            ASSERT_TRUE(drumpattern::enterNote(
                pattern, 1, 3, drumgrid::stepColumns[static_cast<std::size_t>(step - 1)], 100));
        std::string reason;
        ASSERT_TRUE(writeDrumPatternFile(stdPathOf(QStringLiteral("tempo.dpf")), pattern, 1, reason))
            << reason;
    }
    enum class Pattern { withTempoToItsEnd, closedWhilePlaying };
    // Plays the pattern in the rhythm editor as the case says, then the song with the window's
    // Play until it has sent `notes` note-ons, and stops; what the song sent after Play.
    const auto patternThenPlay = [&](Pattern pattern, std::size_t notes) {
        const std::string shownBefore = drive(window).positionDisplay()->text().toStdString();
        const int tempoBefore = drive(window).tempoSpin()->value();
        bool played = false;
        inModal<IDrumGridEditor>([&](IDrumGridEditor& editor) {
            if (pattern == Pattern::withTempoToItsEnd) {
                std::string file = stdPathOf(QStringLiteral("tempo.dpf"));
                editor.setFileChooser([file](const QString&) { return file; });
                editor.button(IDrumGridEditor::openOffset)->click();
            } else {
                typeVelocity(editor, 2, 2, QStringLiteral("100"));
                typeVelocity(editor, 2, 22, QStringLiteral("100"));
            }
            const std::size_t kicks = notesSent(*service, 36) + notesSent(*service, 35);
            editor.button(IDrumGridEditor::playOffset)->click();
            played = editor.isPlaying() == 1;
            if (pattern == Pattern::withTempoToItsEnd)
                EXPECT_TRUE(settle([&] { return editor.isPlaying() == 0; }));
            else
                EXPECT_TRUE(
                    settle([&] { return notesSent(*service, 35) + notesSent(*service, 36) > kicks; }));
            boxes.then(IMessageBoxReply::no);
            editor.close();
        });
        command(CommandIds::rhythmEditorItem);
        EXPECT_TRUE(played);
        // Back where the song stands, in its tempo.
        EXPECT_EQ(drive(window).positionDisplay()->text().toStdString(), shownBefore);
        EXPECT_EQ(drive(window).tempoSpin()->value(), tempoBefore);
        QTest::qWait(100); // what the pattern's stop sent goes out
        const std::size_t from = service->emitted().size();
        drive(window).button(Id::playButton)->click();
        EXPECT_TRUE(settle([&] { return songNotesFrom(*service, from).size() >= notes; }));
        drive(window).button(Id::stopButton)->click();
        QTest::qWait(100); // what the service still holds goes out
        return songNotesFrom(*service, from);
    };
    // The notes follow each other as in the song, from `firstKey`, each at an instant of its own.
    const auto expectInTurn = [](const std::vector<std::pair<std::uint32_t, int>>& notes, int firstKey) {
        ASSERT_FALSE(notes.empty());
        EXPECT_EQ(notes.front().second, firstKey);
        for (std::size_t i = 1; i < notes.size(); ++i) {
            EXPECT_GT(notes[i].first, notes[i - 1].first)
                << "note-on " << i + 1 << " went out with the one before";
            EXPECT_EQ(notes[i].second, 24 + (notes[i - 1].second - 24 + 1) % 96) << "note-on " << i + 1;
        }
    };
    {
        SCOPED_TRACE("at the start, a pattern with a tempo played to its end");
        ASSERT_EQ(drive(window).positionDisplay()->text(), QStringLiteral("001:01:000"));
        const auto notes = patternThenPlay(Pattern::withTempoToItsEnd, 10);
        expectInTurn(notes, 24);
    }
    {
        SCOPED_TRACE("stopped in the song, the editor closed while its pattern plays");
        const std::vector<std::pair<std::uint32_t, int>> before = songNotesFrom(*service, 0);
        ASSERT_FALSE(before.empty());
        ASSERT_NE(drive(window).positionDisplay()->text(), QStringLiteral("001:01:000"));
        const auto notes = patternThenPlay(Pattern::closedWhilePlaying, 6);
        expectInTurn(notes, 24 + (before.back().second - 24 + 1) % 96);
    }
}

TEST_F(MainWindowTest, RhythmEditorCommandOpensTheEditorModally)
{
    start();
    const std::size_t tracks = drive(window).tracks().numberOfElements();
    QString title;
    std::size_t patternNumber = 0;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<IDrumGridEditor*>(QApplication::activeModalWidget());
        if (editor == nullptr)
            return;
        title = editor->windowTitle();
        patternNumber = static_cast<std::size_t>(editor->pattern().number());
        editor->close();
    });
    sendCommand(window.get(), ICommand::plain(CommandIds::rhythmEditorItem));
    EXPECT_EQ(title, QStringLiteral("Rhythm Editor"));
    EXPECT_EQ(patternNumber, tracks + 1);
    EXPECT_NE(drive(window).windowServices().drums, nullptr);
    EXPECT_EQ(drive(window).tracks().numberOfElements(), tracks);
    EXPECT_EQ(boxes.count(), 0u);
}

// A pattern file the editor cannot read: the box keeps the editor's words and adds the reader's
// reason, naming what the file held, so the user learns what is wrong with the file.
TEST_F(MainWindowTest, RhythmEditorSaysWhyAPatternCannotBeRead)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::uintmax_t size; // with holes up to this size; 0: as the bytes are
        const char* message;
    };
    const Case cases[] = {
        {"huge.dpf", std::string("MDrm\0\0\0\6\0\1\0\1\1\xE0", 14), std::uintmax_t{200} << 20,
         "Fail on read of file: the file is larger than 67108864 bytes"},
        {"short.dpf", std::string("MDrm\0\0\0\6\0\1\0", 11), 0,
         "Fail on read of file: the file ends inside its header"},
        {"length.dpf", std::string("MDrm\0\0\0\7\0\1\0\1\1\xE0\0", 15), 0,
         "Invalid Header Length: the header says 7 bytes, not 6"},
        {"tracks.dpf", std::string("MDrm\0\0\0\6\0\1\0\3\1\xE0", 14), 0,
         "Wrong number of tracks: the header says 3 tracks; a pattern file holds one"},
    };
    start();
    std::vector<QString> shown;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<IDrumGridEditor*>(QApplication::activeModalWidget());
        if (editor == nullptr)
            return;
        for (const Case& c : cases) {
            const std::string path = stdPathOf(QString::fromLatin1(c.name));
            std::ofstream(path, std::ios::binary) << c.bytes;
            if (c.size != 0)
                std::filesystem::resize_file(path, c.size);
            editor->setFileChooser([path](const QString&) { return std::string(path); });
            boxes.clear();
            editor->button(IDrumGridEditor::openOffset)->click();
            shown.push_back(boxes.count() == 1 ? boxes.last().text : QString());
        }
        editor->close();
    });
    sendCommand(window.get(), ICommand::plain(CommandIds::rhythmEditorItem));
    ASSERT_EQ(shown.size(), std::size(cases));
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], QString::fromLatin1(cases[i].message)) << cases[i].name;
}

// Fill through the real Fill dialog: the track at position 3 gets the pattern in bars 1 and 2, the
// song is modified once, every view hears of the track once, and Play plays what was filled.
TEST_F(MainWindowTest, RhythmEditorFillIsOneEditOfTheSongThatTheEnginePlays)
{
    start();
    fakes::NoticeLog views;
    SongSubscription subscription(&drive(window).songChanges(), views);
    const IMidiTrack& filled = *drive(window).tracks().elementAtPosition(3);
    ASSERT_EQ(filled.eventCount(), 0u);
    bool acted = false;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<IDrumGridEditor*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        // A bass drum (key 35) on the first step of bar 1.
        typeVelocity(*editor, 2, 2, QStringLiteral("100"));
        QTimer::singleShot(0, [] {
            auto* dialog = qobject_cast<IDrumFill*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->fromBar()->setValue(1);
            dialog->toBar()->setValue(2);
            dialog->track()->setValue(2);
            dialog->okButton()->click();
        });
        editor->button(IDrumGridEditor::fillOffset)->click();
        // The pattern is not saved.
        boxes.then(IMessageBoxReply::no);
        editor->close();
        acted = true;
    });
    command(CommandIds::rhythmEditorItem);
    ASSERT_TRUE(acted);
    EXPECT_EQ(filled.eventCount(), 4u); // a note-on and its note-off in each bar
    EXPECT_EQ(drive(window).modified(), 1);
    EXPECT_EQ(views.lines, (std::vector<std::string>{"changed 3"}));

    drive(window).button(Id::playButton)->click();
    EXPECT_TRUE(pollUntil([&] { return notesSent(*service, 35) >= 2; }, std::chrono::seconds(30)))
        << notesSent(*service, 35) << " of the two bass drums went out";
    drive(window).button(Id::stopButton)->click();
}

// A track number typed beyond the song's tracks is not taken for another: the Fill dialog says
// what it takes and stays open, and nothing is filled.
TEST_F(MainWindowTest, RhythmEditorFillSaysWhenTheTypedTrackIsBeyondTheSong)
{
    start();
    const std::size_t tracks = drive(window).tracks().numberOfElements();
    ASSERT_EQ(tracks, 33u);
    bool stayed = false;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<IDrumGridEditor*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        typeVelocity(*editor, 2, 2, QStringLiteral("100"));
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<IDrumFill*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            dialog->track()->selectAll();
            QTest::keyClicks(dialog->track(), QStringLiteral("50"));
            boxes.clear();
            dialog->okButton()->click();
            stayed = QApplication::activeModalWidget() == dialog;
            dialog->cancelButton()->click();
        });
        editor->button(IDrumGridEditor::fillOffset)->click();
        boxes.then(IMessageBoxReply::no);
        editor->close();
    });
    command(CommandIds::rhythmEditorItem);
    ASSERT_GE(boxes.count(), 1u);
    EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Invalid number"));
    EXPECT_EQ(boxes.boxes()[0].text, QStringLiteral("Range must be between 1 and 32"));
    EXPECT_TRUE(stayed);
    EXPECT_EQ(drive(window).modified(), 0);
    for (const IMidiTrack* track : drive(window).tracks())
        EXPECT_EQ(track->eventCount(), 0u) << "track " << track->number();
}

// Play mutes the song while the pattern plays alone and gives each track its own mute back: the
// song is not modified, no view is told, and the grid shows the song's mutes throughout.
TEST_F(MainWindowTest, RhythmEditorPlayLeavesTheSongsMutesAsTheGridShowsThem)
{
    start();
    doubleClickCell(3, GridColumn::Mute); // the track at position 3 is muted
    const SongTracks& tracks = drive(window).tracks();
    ASSERT_EQ(tracks.elementAtPosition(3)->isMuted(), 1);
    const std::size_t count = tracks.numberOfElements();
    std::vector<int> mutes;
    for (const IMidiTrack* track : tracks)
        mutes.push_back(track->isMuted());
    // A row shows its track muted with an X in its mute cell.
    const auto expectGridShows = [&](const std::vector<int>& shown) {
        for (int row = 2; row <= 4; ++row)
            EXPECT_EQ(drive(window).trackGrid()->cellText(row, GridColumn::Mute).find('X') !=
                          std::string::npos,
                      shown[static_cast<std::size_t>(row - 1)] != 0)
                << "row " << row;
    };
    expectGridShows(mutes);
    drive(window).markSaved();
    fakes::NoticeLog views;
    SongSubscription subscription(&drive(window).songChanges(), views);
    service->clearEmitted();

    bool played = false;
    bool ended = false;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<IDrumGridEditor*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        typeVelocity(*editor, 2, 2, QStringLiteral("100"));
        editor->button(IDrumGridEditor::playOffset)->click();
        played = editor->isPlaying() == 1;
        if (played) {
            // The engine plays the lent pattern alone; the song keeps its tracks and their mutes.
            EXPECT_EQ(tracks.numberOfElements(), count);
            for (std::size_t position = 1; position <= count; ++position)
                EXPECT_EQ(tracks.elementAtPosition(position)->isMuted(), mutes[position - 1])
                    << "track " << position;
            expectGridShows(mutes);
            // The pattern ends at the bar line after its one note.
            ended = settle([&] { return editor->isPlaying() == 0; });
        }
        boxes.then(IMessageBoxReply::no);
        editor->close();
    });
    command(CommandIds::rhythmEditorItem);
    ASSERT_TRUE(played);
    EXPECT_TRUE(ended);
    EXPECT_EQ(notesSent(*service, 35), 1u);
    ASSERT_EQ(tracks.numberOfElements(), count);
    std::vector<int> after;
    for (const IMidiTrack* track : tracks)
        after.push_back(track->isMuted());
    EXPECT_EQ(after, mutes);
    expectGridShows(mutes);
    EXPECT_EQ(drive(window).modified(), 0);
    EXPECT_TRUE(views.lines.empty());
}

} // namespace
