// View > Rhythm Editor opens the modal rhythm editor over the main window's song: its Fill is one
// edit of the song that the engine then plays, and its Play is heard alone without changing what
// the song holds or what the grid shows.
#include "MainWindowFixture.h"

#include "drums/IDrumFill.h"
#include "drums/IDrumGridEditor.h"
#include "engine/IMidiTimerServices.h"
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
// reason, so the user learns what is wrong with the file.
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
