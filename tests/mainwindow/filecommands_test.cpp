// The file commands of the main window: New, Open (dialog and history), Save and Save As, the save
// question, the file history, the overwrite question and refused files.
#include "MainWindowFixture.h"
#include "SequenceFiles.h"
#include "mainwindow/IArveloSequencerHosts.h"
#include "services/CommandIds.h"

#include "engine/IMidiTimerServices.h"
#include "mainwindow/SequencePath.h"
#include "maps/IComments.h"
#include "model/SequenceFile.h"
#include "support/FileSizeLimit.h"

#include <QAction>
#include <QFileInfo>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QToolButton>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace
{

using Id = CommandIds::Id;
using Reply = IMessageBoxReply;

constexpr unsigned long newItem = CommandIds::newItem;
constexpr unsigned long openItem = CommandIds::openItem;
constexpr unsigned long closeItem = CommandIds::closeItem;
constexpr unsigned long saveItem = CommandIds::saveItem;
constexpr unsigned long saveAsItem = CommandIds::saveAsItem;
constexpr unsigned long firstHistoryItem = CommandIds::firstHistoryItem;

const QString saveQuestion = QStringLiteral("Would you like to save your changes?");
const QString overwriteQuestion = QStringLiteral("File Exists!! Overwrite?");

class FileCommandTest : public MainWindowTest
{
  protected:
    std::string historyItemText(int entry) const
    {
        QAction* item = drive(window).menuItem(firstHistoryItem + static_cast<unsigned long>(entry));
        return item != nullptr ? item->text().toStdString() : std::string("(none)");
    }
};

TEST(SequencePathTest, TheExtensionIsLookedForInTheFileNameInAnyCase)
{
    struct Case {
        const char* path;
        const char* tag;
        const char* written;
    };
    const Case cases[] = {
        {"/music/song", "MThd", "/music/song.mid"},
        {"/music/SONG.MID", "MThd", "/music/SONG.MID"},
        {"/music/song.midi", "MThd", "/music/song.midi"},
        // A name typed with either extension keeps it.
        {"/music/song.mid", "Arvq", "/music/song.mid"},
        {"/music/song.arv", "MThd", "/music/song.arv"},
        {"/music/Song.Arv", "Arvq", "/music/Song.Arv"},
        // A folder's name is no extension of the file.
        {"/music/old.mid/song", "MThd", "/music/old.mid/song.mid"},
        {"song", "Arvq", "song.arv"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(withSequenceExtension(c.path, c.tag), c.written) << c.path;
    EXPECT_EQ(folderOf("/music/song.mid"), "/music/");
    EXPECT_EQ(folderOf("song.mid"), "");
    EXPECT_EQ(fileNameOf("/music/song.mid"), "song.mid");
}

TEST(SequencePath, ANamesExtensionSaysTheFormatItIsWrittenIn)
{
    const std::pair<const char*, const char*> cases[] = {
        {"/music/song.mid", "MThd"}, {"SONG.MID", "MThd"}, {"song.midi", "MThd"},
        {"song.arv", "Arvq"},        {"Song.ARV", "Arvq"}, {"song.mid.arv", "Arvq"},
        {"song.arv.mid", "MThd"},    {"song", ""},         {"song.midnight", ""},
        {"/music.arv/song", ""},     {".arv", ""},         {"song.arv.bak", ""},
    };
    for (const auto& [path, tag] : cases)
        EXPECT_EQ(sequenceTagOfName(path), tag) << path;
}

TEST_F(FileCommandTest, TheFileCommandsAreEnabled)
{
    start();
    for (unsigned long id : {newItem, openItem, closeItem, saveItem, saveAsItem, 15027ul})
        EXPECT_TRUE(drive(window).menuItem(id)->isEnabled()) << id;
    for (unsigned long id : {Id::newButton, Id::openButton, Id::closeButton})
        EXPECT_TRUE(drive(window).button(id)->isEnabled()) << id;
}

TEST_F(FileCommandTest, OpenThroughTheDialogReadsTheFileAndKeepsItsName)
{
    seqfile::write(pathOf("Song.MID"), seqfile::threeTracks());
    start();
    showWindow();
    openThroughDialog("Song.MID");

    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Open a sequence"));
    EXPECT_EQ(dialogs.last().kind, IFileDialogKind::open);
    EXPECT_EQ(dialogs.last().patterns, (QStringList{"*.arv", "*.mid"}));
    EXPECT_EQ(boxes.count(), 0u);

    // The name as chosen, not in capitals of its own.
    EXPECT_EQ(drive(window).currentPath(), stdPathOf("Song.MID"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Arvelo Sequencer - ") + pathOf("Song.MID"));
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 3u);
    EXPECT_EQ(drive(window).fileType(), 1);
    EXPECT_EQ(drive(window).modified(), 0);
    EXPECT_EQ(drive(window).trackGrid()->numberOfRows(), 3);
    EXPECT_EQ(drive(window).tracks().elementAtPosition(3)->channel(), 9);
    EXPECT_EQ(drive(window).fileHistory()[0], stdPathOf("Song.MID"));
    EXPECT_EQ(historyItemText(0), "&0 " + stdPathOf("Song.MID"));

    // The next dialog starts in the file's folder.
    dialogs.cancel();
    command(openItem);
    ASSERT_EQ(dialogs.count(), 2u);
    EXPECT_EQ(dialogs.last().folder, QDir::current().absolutePath() + "/");
    EXPECT_EQ(dialogs.last().patterns, (QStringList{"*.mid", "*.arv"}));
}

TEST_F(FileCommandTest, ARefusedFileChangesNothing)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* message;
        std::uintmax_t size = 0; // a file this large (with holes), whatever `bytes` holds
    };
    const std::string whole = seqfile::threeTracks();
    std::string headerLength8 = whole;
    headerLength8[7] = 8;
    // Track 2's length one byte too long: its End of track ends it where track 3's "MTrk" begins.
    std::string longTrack = whole;
    ++longTrack[longTrack.find("MTrk", longTrack.find("MTrk") + 4) + 7];
    // Track 2's length 0: its events stand where track 3's "MTrk" should begin.
    std::string emptyLength = whole;
    emptyLength[emptyLength.find("MTrk", emptyLength.find("MTrk") + 4) + 7] = 0;
    const Case cases[] = {
        {"text.mid", "RIFF and some text", "This is not a valid MIDI or Arvelo Sequencer file"},
        {"type2.mid", seqfile::file(2, {seqfile::events({})}), "Type 2 files not supported"},
        {"smpte.mid", seqfile::file(1, {seqfile::events({})}, 0xE728),
         " File has SMPTE timing.\n SMPTE timing not supported."},
        {"cut.mid", whole.substr(0, whole.size() - 6),
         "Error reading file - Aborting: track 3 claims 12 bytes but the file holds only 6 after its header"},
        {"header.mid", headerLength8, "Invalid Header Length: the header says 8 bytes, not 6"},
        {"long.mid", longTrack,
         "Error reading file - Aborting: the length of track 2 is wrong: it claims 14 bytes, but its End of "
         "track "
         "ends it after 13, where the next \"MTrk\" begins"},
        {"zero.mid", emptyLength,
         "Error reading file - Aborting: the length of track 2 is wrong: it claims 0 bytes, but its End of "
         "track ends it after 13, where the next \"MTrk\" begins"},
        {"huge.mid", whole, "Error reading file - Aborting: the file is larger than 67108864 bytes",
         std::uintmax_t{200} << 20},
    };
    seqfile::write(pathOf("first.mid"), whole);
    start();
    openThroughDialog("first.mid");
    ASSERT_EQ(drive(window).tracks().numberOfElements(), 3u);
    drive(window).markModified();
    const auto tracksBefore = trackPointers();
    const QString titleBefore = window->windowTitle();
    const auto historyBefore = drive(window).fileHistory();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seqfile::write(pathOf(c.name), c.bytes);
        if (c.size != 0)
            std::filesystem::resize_file(stdPathOf(c.name), c.size);
        boxes.clear();
        boxes.then(Reply::no); // the save question
        openThroughDialog(c.name);
        ASSERT_EQ(boxes.count(), 2u);
        EXPECT_EQ(boxes.last().title, QStringLiteral("Arvelo Sequencer"));
        EXPECT_EQ(boxes.last().text, QString::fromLatin1(c.message));
        EXPECT_EQ(trackPointers(), tracksBefore);
        EXPECT_EQ(drive(window).trackGrid()->numberOfRows(), 3);
        EXPECT_EQ(drive(window).currentPath(), stdPathOf("first.mid"));
        EXPECT_EQ(window->windowTitle(), titleBefore);
        EXPECT_EQ(drive(window).modified(), 1);
        EXPECT_EQ(drive(window).fileHistory(), historyBefore);
    }
}

TEST_F(FileCommandTest, OpeningDisarmsOnlyWhenTheFileIsRead)
{
    seqfile::write(pathOf("three.mid"), seqfile::threeTracks());
    seqfile::write(pathOf("bad.mid"), "no sequence");
    start();
    showWindow();
    doubleClickCell(3, 2);
    ASSERT_EQ(drive(window).armedRow(), 3);
    const IMidiTrack* armed = drive(window).tracks().elementAtPosition(3);
    ASSERT_EQ(drive(window).engineFront()->engine().status().recordTrack, armed);

    openThroughDialog("bad.mid");
    EXPECT_EQ(drive(window).armedRow(), 3);
    EXPECT_EQ(drive(window).engineFront()->engine().status().recordTrack, armed);

    openThroughDialog("three.mid");
    EXPECT_EQ(drive(window).armedRow(), -1);
    EXPECT_EQ(drive(window).engineFront()->engine().status().recordTrack, nullptr);
}

TEST_F(FileCommandTest, AHistoryItemWhoseFileIsGoneSaysSo)
{
    seqfile::write(pathOf("gone.mid"), seqfile::threeTracks());
    seqfile::write(pathOf("kept.mid"), seqfile::typeZero());
    start();
    openThroughDialog("gone.mid");
    openThroughDialog("kept.mid");
    QFile::remove(pathOf("gone.mid"));
    const auto tracksBefore = trackPointers();

    command(firstHistoryItem); // entry 0: gone.mid
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Can't open file: ") + pathOf("gone.mid") +
                                     QStringLiteral(": ") + QString::fromLocal8Bit(std::strerror(ENOENT)));
    EXPECT_EQ(trackPointers(), tracksBefore);
    EXPECT_EQ(drive(window).currentPath(), stdPathOf("kept.mid"));

    // Opening an item keeps the history as it is.
    command(firstHistoryItem + 1);
    EXPECT_EQ(drive(window).currentPath(), stdPathOf("kept.mid"));
    EXPECT_EQ(drive(window).fileType(), 0);
    EXPECT_EQ(drive(window).fileHistory()[0], stdPathOf("gone.mid"));
    EXPECT_EQ(drive(window).fileHistory()[1], stdPathOf("kept.mid"));
    EXPECT_EQ(drive(window).fileHistory()[2], "");
}

TEST_F(FileCommandTest, AFifoOrAFolderChosenAsASongIsRefusedWithoutWaiting)
{
    seqfile::write(pathOf("kept.mid"), seqfile::typeZero());
    ASSERT_EQ(::mkfifo(stdPathOf("pipe.mid").c_str(), 0600), 0); // nobody writes into it
    ASSERT_TRUE(QDir::current().mkdir("folder.mid"));
    start();
    openThroughDialog("kept.mid");
    const auto tracksBefore = trackPointers();
    const struct {
        const char* name;
        QString reason;
    } cases[] = {
        {"pipe.mid", QStringLiteral("not a regular file")},
        {"folder.mid", QString::fromLocal8Bit(std::strerror(EISDIR))},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        boxes.clear();
        openThroughDialog(c.name);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().text,
                  QStringLiteral("Can't open file: ") + pathOf(c.name) + QStringLiteral(": ") + c.reason);
        EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
        EXPECT_EQ(trackPointers(), tracksBefore);
        EXPECT_EQ(drive(window).currentPath(), stdPathOf("kept.mid"));
    }
}

TEST_F(FileCommandTest, TheHistoryKeepsTenDifferentFilesNewestFirst)
{
    start();
    for (int i = 0; i < 11; ++i)
        seqfile::write(pathOf(QString("s%1.mid").arg(i)), seqfile::threeTracks());
    openThroughDialog("s0.mid");
    openThroughDialog("s0.mid");
    EXPECT_EQ(drive(window).fileHistory()[1], "");
    for (int i = 1; i < 10; ++i)
        openThroughDialog(QString("s%1.mid").arg(i));
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(drive(window).fileHistory()[static_cast<std::size_t>(i)],
                  stdPathOf(QString("s%1.mid").arg(i)));

    // An eleventh file pushes the oldest out, and every item shows its new entry.
    openThroughDialog("s10.mid");
    EXPECT_EQ(drive(window).fileHistory()[0], stdPathOf("s10.mid"));
    for (int i = 1; i < 10; ++i) {
        EXPECT_EQ(drive(window).fileHistory()[static_cast<std::size_t>(i)],
                  stdPathOf(QString("s%1.mid").arg(i - 1)));
        EXPECT_EQ(historyItemText(i),
                  "&" + std::to_string(i) + " " + stdPathOf(QString("s%1.mid").arg(i - 1)));
    }
    EXPECT_EQ(historyItemText(0), "&0 " + stdPathOf("s10.mid"));

    // Saving under a name the history holds adds nothing.
    const auto before = drive(window).fileHistory();
    dialogs.choose(pathOf("s5.mid"));
    boxes.then(Reply::yes); // overwrite
    command(saveAsItem);
    EXPECT_EQ(drive(window).fileHistory(), before);
}

TEST_F(FileCommandTest, NewReplacesTheSequenceAndDisarms)
{
    seqfile::write(pathOf("zero.mid"), seqfile::typeZero());
    start();
    showWindow();
    openThroughDialog("zero.mid");
    ASSERT_EQ(drive(window).fileType(), 0);
    doubleClickCell(2, 2);
    ASSERT_EQ(drive(window).armedRow(), 2);
    const IMidiTrack* armed = drive(window).tracks().elementAtPosition(1);
    ASSERT_NE(drive(window).recordsInto(*armed), 0);

    drive(window).button(Id::newButton)->click();
    EXPECT_EQ(drive(window).armedRow(), -1);
    EXPECT_EQ(drive(window).selectedRow(), -1);
    EXPECT_EQ(drive(window).fileType(), 1);
    EXPECT_EQ(drive(window).fileFormatTag(), "MThd");
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 33u);
    EXPECT_EQ(drive(window).trackGrid()->numberOfRows(), 33);
    EXPECT_EQ(drive(window).tracks().elementAtPosition(1)->channel(), -1);
    EXPECT_EQ(drive(window).tracks().elementAtPosition(17)->channel(), 15);
    EXPECT_EQ(drive(window).tracks().elementAtPosition(18)->channel(), 0);
    EXPECT_EQ(drive(window).currentPath(), "");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Arvelo Sequencer"));
    EXPECT_EQ(drive(window).modified(), 0);
    EXPECT_FALSE(drive(window).menuItem(CommandIds::convertType1Item)->isEnabled());
    EXPECT_TRUE(drive(window).menuItem(CommandIds::convertOwnItem)->isEnabled());
    EXPECT_TRUE(drive(window).menuItem(CommandIds::convertType0Item)->isEnabled());
    EXPECT_EQ(drive(window).positionDisplay()->text(), QStringLiteral("001:01:000"));

    // Saving the new sequence writes a format 1 file of 33 tracks.
    dialogs.choose(pathOf("new"));
    command(saveItem);
    const std::string bytes = seqfile::read(pathOf("new.mid"));
    ASSERT_GE(bytes.size(), 14u);
    EXPECT_EQ(bytes.substr(0, 4), "MThd");
    EXPECT_EQ(bytes[9], 1);
    EXPECT_EQ(bytes[11], 33);
}

// The save question before a command replaces the sequence: No goes on, Yes saves first, and a
// save that did not happen, or Cancel, keeps the sequence and its changes.
TEST_F(FileCommandTest, TheSaveQuestionGuardsTheChanges)
{
    struct Case {
        const char* name;
        Reply answer;
        bool saveDialogCancelled;
        bool replaced;
    };
    const Case cases[] = {
        {"no", Reply::no, false, true},
        {"yes and saved", Reply::yes, false, true},
        {"yes but the save dialog cancelled", Reply::yes, true, false},
        {"cancel", Reply::cancel, false, false},
    };
    seqfile::write(pathOf("other.mid"), seqfile::typeZero());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        drive(window).markModified();
        const auto before = trackPointers();
        boxes.clear();
        boxes.then(c.answer);
        if (c.answer == Reply::yes) {
            if (c.saveDialogCancelled)
                dialogs.cancel();
            else
                dialogs.choose(pathOf("saved"));
        }
        if (c.replaced)
            dialogs.choose(pathOf("other.mid")); // the Open dialog
        const std::size_t dialogsBefore = dialogs.count();
        drive(window).button(Id::openButton)->click();

        ASSERT_GE(boxes.count(), 1u);
        EXPECT_EQ(boxes.boxes()[0].text, saveQuestion);
        EXPECT_EQ(boxes.boxes()[0].title, QStringLiteral("Arvelo Sequencer"));
        EXPECT_EQ(boxes.boxes()[0].kind, IMessageBoxKind::yesNoCancel);
        if (c.replaced) {
            EXPECT_EQ(drive(window).fileType(), 0);
            EXPECT_EQ(drive(window).modified(), 0);
        } else {
            EXPECT_EQ(trackPointers(), before);
            EXPECT_EQ(drive(window).modified(), 1);
            EXPECT_EQ(drive(window).currentPath(), "");
            // Only the save dialog came (after Yes), no Open dialog.
            ASSERT_EQ(dialogs.count(), dialogsBefore + (c.answer == Reply::yes ? 1 : 0));
            if (c.answer == Reply::yes) {
                EXPECT_EQ(dialogs.last().title, QStringLiteral("Save"));
            }
        }
        EXPECT_EQ(dialogs.unusedReplies(), 0u);
        EXPECT_EQ(QFileInfo::exists(pathOf("saved.mid")), c.answer == Reply::yes && !c.saveDialogCancelled);
        QFile::remove(pathOf("saved.mid"));
        window.reset();
    }
}

// Cancel stops every command that replaces the sequence: nothing is saved, read or emptied.
TEST_F(FileCommandTest, CancelOnTheSaveQuestionStopsTheCommandThatAsked)
{
    seqfile::write(pathOf("other.mid"), seqfile::typeZero());
    const unsigned long commands[] = {newItem, openItem, closeItem, firstHistoryItem};
    for (const unsigned long id : commands) {
        SCOPED_TRACE(id);
        start();
        openThroughDialog("other.mid"); // the history item's file
        drive(window).markModified();
        window->setWindowTitle(QStringLiteral("Arvelo Sequencer - edited"));
        const auto before = trackPointers();
        boxes.clear();
        boxes.then(Reply::cancel);
        const std::size_t dialogsBefore = dialogs.count();
        command(id);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().text, saveQuestion);
        EXPECT_EQ(dialogs.count(), dialogsBefore);
        EXPECT_EQ(trackPointers(), before);
        EXPECT_EQ(drive(window).modified(), 1);
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Arvelo Sequencer - edited"));
        window.reset();
    }
}

TEST_F(FileCommandTest, TypedCommentsAreAChangeTheSaveQuestionGuards)
{
    start();
    ASSERT_EQ(drive(window).modified(), 0);
    drive(window).comments()->editArea()->insertPlainText(QStringLiteral("Bridge twice, then the coda"));
    EXPECT_EQ(drive(window).modified(), 1);

    boxes.then(Reply::no);
    command(newItem);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, saveQuestion);
    // The new sequence's empty comments are no change of the user's.
    EXPECT_EQ(drive(window).comments()->text(), QString());
    EXPECT_EQ(drive(window).modified(), 0);
}

TEST_F(FileCommandTest, ACancelledSaveAtCloseKeepsTheWindowOpen)
{
    start();
    showWindow();
    drive(window).markModified();
    boxes.then(Reply::yes);
    dialogs.cancel();
    EXPECT_FALSE(window->close());
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(drive(window).modified(), 1);

    boxes.then(Reply::no);
    EXPECT_TRUE(window->close());
}

TEST_F(FileCommandTest, SaveAsAsksAboutTheNameItWrites)
{
    seqfile::write(pathOf("song.mid"), "old contents");
    start();
    drive(window).markModified();

    // "song" becomes song.mid, which exists: No leaves everything as it was.
    dialogs.choose(pathOf("song"));
    boxes.then(Reply::no);
    command(saveAsItem);
    ASSERT_EQ(dialogs.count(), 1u);
    EXPECT_EQ(dialogs.last().title, QStringLiteral("Save As"));
    EXPECT_EQ(dialogs.last().kind, IFileDialogKind::save);
    // Both formats are offered, the sequence's own first.
    EXPECT_EQ(dialogs.last().patterns, (QStringList{"*.mid", "*.arv"}));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, overwriteQuestion);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Arvelo Sequencer"));
    EXPECT_EQ(seqfile::read(pathOf("song.mid")), "old contents");
    EXPECT_FALSE(QFileInfo::exists(pathOf("song")));
    EXPECT_EQ(drive(window).currentPath(), "");
    EXPECT_EQ(drive(window).modified(), 1);
    EXPECT_EQ(drive(window).fileHistory()[0], "");

    // Yes replaces it.
    dialogs.choose(pathOf("song"));
    boxes.then(Reply::yes);
    command(saveAsItem);
    EXPECT_EQ(seqfile::read(pathOf("song.mid")).substr(0, 4), "MThd");
    EXPECT_EQ(drive(window).currentPath(), stdPathOf("song.mid"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Arvelo Sequencer - ") + pathOf("song.mid"));
    EXPECT_EQ(drive(window).fileHistory()[0], stdPathOf("song.mid"));
    EXPECT_EQ(drive(window).modified(), 0);

    // A new name is written without a question, and the dialog starts in the current folder.
    boxes.clear();
    dialogs.choose(pathOf("fresh"));
    command(saveAsItem);
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(dialogs.last().folder, QDir::current().absolutePath() + "/");
    EXPECT_TRUE(QFileInfo::exists(pathOf("fresh.mid")));

    // A name typed with the own format's extension is not given ".mid" as well, and is written in
    // the own format.
    dialogs.choose(pathOf("mine.arv"));
    command(saveAsItem);
    EXPECT_EQ(seqfile::read(pathOf("mine.arv")).substr(0, 4), "Arvq");
    EXPECT_FALSE(QFileInfo::exists(pathOf("mine.arv.mid")));
    EXPECT_EQ(drive(window).currentPath(), stdPathOf("mine.arv"));
}

// A name with the other format's extension saves in that format, converted as File > Convert does;
// the file's contents never contradict its name.
TEST_F(FileCommandTest, SaveAsWritesTheFormatItsNameSays)
{
    struct Case {
        const char* name;
        std::string contents; // the file opened first
        const char* saveAs;
        std::vector<Reply> replies;
        const char* written; // the tag the file has afterwards, "" for no file
        int writtenType;
        std::size_t questions;
    };
    const Case cases[] = {
        {"type 1 as the own format", seqfile::threeTracks(), "own.arv", {}, "Arvq", 1, 0},
        {"own format as a Standard MIDI File", seqfile::threeTracks("Arvq"), "plain.mid", {}, "MThd", 1, 0},
        {"type 0 as the own format, converted", seqfile::typeZero(), "zero.arv", {Reply::yes}, "Arvq", 1, 1},
        {"type 0 as the own format, declined", seqfile::typeZero(), "kept.arv", {Reply::no}, "", 0, 1},
        {"a name without extension keeps the format", seqfile::threeTracks("Arvq"), "same", {}, "Arvq", 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seqfile::write(pathOf("source.mid"), c.contents);
        start();
        openThroughDialog("source.mid");
        boxes.clear();
        for (Reply reply : c.replies)
            boxes.then(reply);
        dialogs.choose(pathOf(c.saveAs));
        command(saveAsItem);
        EXPECT_EQ(boxes.count(), c.questions);
        const QString written =
            QFileInfo::exists(pathOf(c.saveAs)) ? pathOf(c.saveAs) : pathOf(QString(c.saveAs) + ".arv");
        if (*c.written == '\0') {
            EXPECT_FALSE(QFileInfo::exists(written));
            EXPECT_EQ(drive(window).currentPath(), stdPathOf("source.mid"));
            EXPECT_EQ(drive(window).fileType(), 0) << "a declined conversion leaves the sequence as it was";
        } else {
            const std::string bytes = seqfile::read(written);
            ASSERT_GE(bytes.size(), 10u);
            EXPECT_EQ(bytes.substr(0, 4), c.written);
            EXPECT_EQ(bytes[9], static_cast<char>(c.writtenType));
            EXPECT_EQ(drive(window).currentPath(), written.toStdString());
            EXPECT_EQ(drive(window).modified(), 0);
        }
        window.reset();
    }
}

TEST_F(FileCommandTest, SaveWritesTheSequenceThatOpenReadsBack)
{
    seqfile::write(pathOf("three.mid"), seqfile::threeTracks());
    start();
    openThroughDialog("three.mid");
    // Renamed (the track properties dialog's Apply writes the name into the track).
    drive(window).song().edit([this](SongWriter& song) {
        song.settings(*drive(window).tracks().elementAtPosition(3)).setName("Piano");
        return true;
    });
    boxes.clear();
    command(saveItem);
    EXPECT_EQ(dialogs.count(), 1u); // no save dialog for a sequence with a name
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(drive(window).modified(), 0);
    const std::string saved = seqfile::read(pathOf("three.mid"));

    drive(window).button(Id::newButton)->click();
    command(firstHistoryItem);
    ASSERT_EQ(drive(window).tracks().numberOfElements(), 3u);
    EXPECT_EQ(drive(window).trackGrid()->cellText(3, 3), "Piano");
    EXPECT_EQ(drive(window).tracks().elementAtPosition(2)->eventCount(), 2u);
    // Written again unchanged, the file is the same.
    command(saveItem);
    EXPECT_EQ(seqfile::read(pathOf("three.mid")), saved);
}

TEST_F(FileCommandTest, AFailedSaveLeavesTheOldFileWholeAndTheChangesUnsaved)
{
    seqfile::write(pathOf("three.mid"), seqfile::threeTracks());
    start();
    openThroughDialog("three.mid");
    drive(window).button(Id::newButton)->click();
    dialogs.choose(pathOf("three.mid"));
    boxes.then(Reply::yes); // overwrite
    drive(window).markModified();
    const std::string before = seqfile::read(pathOf("three.mid"));
    const auto historyBefore = drive(window).fileHistory();

    {
        // The file system takes only the first bytes of any file written now.
        const FileSizeLimit limit(64);
        ASSERT_TRUE(limit.isSet());
        command(saveAsItem);
    }

    ASSERT_EQ(boxes.count(), 2u);
    // Why, in the system's words, under the program's name.
    EXPECT_EQ(boxes.last().text, QStringLiteral("Can't save ") + pathOf("three.mid") + QStringLiteral(": ") +
                                     QString::fromLocal8Bit(std::strerror(EFBIG)));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Arvelo Sequencer"));
    EXPECT_EQ(seqfile::read(pathOf("three.mid")), before);
    EXPECT_EQ(QDir::current().entryList(QDir::Files | QDir::Hidden).filter(".tmp").size(), 0);
    EXPECT_EQ(drive(window).modified(), 1);
    EXPECT_EQ(drive(window).currentPath(), "");
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Arvelo Sequencer"));
    EXPECT_EQ(drive(window).fileHistory(), historyBefore);
}

// What the program saves, it opens: a song grown past the largest file the reader takes is not
// saved, under a new name or its own; the box says why, no file is written or cut, and the changes
// stay unsaved.
TEST_F(FileCommandTest, ASongTooLargeToOpenAgainIsNotSaved)
{
    const QString real = QStringLiteral("/usr/share/games/openttd/baseset/openmsx/boogi_marabi_redfarn.mid");
    if (!QFile::exists(real))
        GTEST_SKIP() << "the songs of the Debian package openttd-openmsx are not installed";
    ASSERT_TRUE(QFile::copy(real, pathOf("song.mid")));
    const std::string original = seqfile::read(pathOf("song.mid"));
    start();
    openThroughDialog("song.mid");
    const auto historyBefore = drive(window).fileHistory();
    // A system-exclusive message as large as the largest file the reader takes.
    drive(window).editTrack(2, [](IMidiTrack& track) {
        std::vector<unsigned char> bytes(static_cast<std::size_t>(kMaxSequenceFileBytes), 0x11);
        bytes.front() = 0xF0;
        bytes.back() = 0xF7;
        CEvent message(0, CEvent::SysEx, {});
        message.setBytes(bytes.data(), bytes.size());
        track.addEvent(message);
    });
    ASSERT_EQ(drive(window).modified(), 1);
    const QString why =
        QStringLiteral(": the file would be larger than 67108864 bytes, more than a sequence file "
                       "may hold");

    boxes.clear();
    dialogs.choose(pathOf("big.mid"));
    command(saveAsItem);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Arvelo Sequencer"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("Can't save ") + pathOf("big.mid") + why);
    EXPECT_FALSE(QFileInfo::exists(pathOf("big.mid")));
    EXPECT_EQ(drive(window).currentPath(), stdPathOf("song.mid"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Arvelo Sequencer - ") + pathOf("song.mid"));
    EXPECT_EQ(drive(window).fileHistory(), historyBefore);
    EXPECT_EQ(drive(window).modified(), 1);

    command(saveItem);
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Can't save ") + pathOf("song.mid") + why);
    EXPECT_EQ(seqfile::read(pathOf("song.mid")), original);
    EXPECT_EQ(QDir::current().entryList(QDir::Files | QDir::Hidden).filter(".tmp").size(), 0);
    EXPECT_EQ(drive(window).modified(), 1);
}

// A file read with losses opens, and then says once what the song left out and where: the track
// (as the grid numbers it), the bar (of the song as it opened) and the tick of a tempo of 0, of a
// time signature of 0 beats (each would divide by zero) and of the notes after an early End of
// track, which a save does not write. Each open says it again; a whole file opens without a word.
TEST_F(FileCommandTest, AnOpenSaysWhatTheSongLeftOut)
{
    using seqfile::events;
    // 3/4 at 480 ticks a quarter: a bar is 1440 ticks.
    const std::string conductor = events({0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08}) +
                                  events({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}) +
                                  events({0x96, 0x40, 0xFF, 0x51, 0x03, 0x00, 0x00, 0x00}) +      // 2880
                                  events({0x8B, 0x20, 0xFF, 0x58, 0x04, 0x00, 0x02, 0x18, 0x08}); // 4320
    const std::string notes = events({0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0}) +
                              events({0xA9, 0x20, 0xFF, 0x2F, 0x00}) + // 5760, behind it:
                              events({0x00, 0x90, 62, 100, 0x83, 0x60, 0x80, 62, 0});
    seqfile::write(pathOf("lossy.mid"), seqfile::file(1, {conductor, notes}));
    seqfile::write(pathOf("three.mid"), seqfile::threeTracks());
    const QString notice = QStringLiteral(
        "Parts of the file the song cannot use were left out, and a save writes the song without them:\n"
        "Conductor track, bar 3 (tick 2880): a tempo of 0\n"
        "Conductor track, bar 4 (tick 4320): a time signature of 0 beats\n"
        "Track 1, bar 5 (tick 5760): 2 events after the track's End of track (1 note)");
    start();

    openThroughDialog("lossy.mid");
    ASSERT_EQ(drive(window).currentPath(), stdPathOf("lossy.mid"));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Arvelo Sequencer"));
    EXPECT_EQ(boxes.last().kind, IMessageBoxKind::information);
    EXPECT_EQ(boxes.last().text, notice);
    EXPECT_EQ(drive(window).tracks().elementAtPosition(2)->eventCount(), 2u);
    EXPECT_EQ(drive(window).modified(), 0);

    openThroughDialog("three.mid");
    EXPECT_EQ(boxes.count(), 1u);
    command(firstHistoryItem); // lossy.mid
    ASSERT_EQ(boxes.count(), 2u);
    EXPECT_EQ(boxes.last().text, notice);
}

// What a file holds beyond what its reader takes is told at the open as well: a track chunk beyond
// the number the header counts, the events of a last track whose chunk's length says 0, and notes
// whose bytes read as no event after a stray status byte.
TEST_F(FileCommandTest, AnOpenSaysWhatLiesBeyondTheTracksItRead)
{
    using seqfile::events;
    const std::string three = seqfile::threeTracks();
    std::string twoCounted = three;
    twoCounted[11] = 2; // the header's number of tracks
    std::string lastLengthZero = three;
    const std::size_t lastLength = three.rfind("MTrk") + 4;
    lastLengthZero.replace(lastLength, 4, std::string(4, '\0'));
    const std::string conductor = events({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    const std::string stray = seqfile::file(
        1, {conductor, events({0x00, 0x90, 60, 100, 0x00, 0xF8, 0x83, 0x60, 60, 0x40, 0x00, 0x90, 62, 100})});
    struct Case {
        const char* name;
        std::string file;
        const char* told;
    };
    const Case cases[] = {
        {"a track beyond the header's count", twoCounted,
         "After the song's tracks: track chunk 3, beyond the 2 the file's header counts: 2 events (1 note)"},
        {"a last track whose length says 0", lastLengthZero,
         "Track 2, bar 1 (tick 0): 2 events beyond the length of the track's chunk (1 note)"},
        {"a stray status byte", stray,
         "Track 1, bar 1 (tick 0): the status byte 0xF8 and 3 data bytes after it, which read as no event"},
    };
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        seqfile::write(pathOf("beyond.mid"), c.file);
        boxes.clear();
        openThroughDialog("beyond.mid");
        ASSERT_EQ(drive(window).currentPath(), stdPathOf("beyond.mid"));
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().title, QStringLiteral("Arvelo Sequencer"));
        EXPECT_EQ(boxes.last().text,
                  QStringLiteral("Parts of the file the song cannot use were left out, and a save writes the "
                                 "song without them:\n") +
                      QString::fromLatin1(c.told));
        EXPECT_EQ(drive(window).modified(), 0);
    }
}

// A long comment (one line of 2 MiB) opened with the song waits, unlaid out, until the comments
// window is shown: laying such a text out takes the window thread seconds, and the hidden window
// need not. The comment is kept whole meanwhile: Save As writes it back, and View > Comments shows
// it whole, without a change of the user's.
TEST_F(FileCommandTest, ALongCommentWaitsUntilTheCommentsWindowShowsIt)
{
    std::string comment;
    const std::size_t length = std::size_t{2} << 20;
    while (comment.size() < length)
        comment += "Bridge twice, then the coda; ";
    comment.resize(length);
    std::string conductor = seqfile::events({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x01});
    for (int shift = 21; shift > 0; shift -= 7)
        conductor += static_cast<char>(0x80 | ((length >> shift) & 0x7F));
    conductor += static_cast<char>(length & 0x7F);
    conductor += comment;
    seqfile::write(
        pathOf("long.mid"),
        seqfile::file(1, {conductor, seqfile::events({0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0})}));
    start();
    showWindow();
    openThroughDialog("long.mid");
    ASSERT_EQ(boxes.count(), 0u);
    IComments* comments = drive(window).comments();
    const auto* edit = comments->findChild<QPlainTextEdit*>();
    ASSERT_NE(edit, nullptr);
    EXPECT_FALSE(comments->isVisible());
    EXPECT_LE(edit->document()->characterCount(), 1) << "the hidden edit area holds none of it";
    EXPECT_EQ(comments->commentText(), comment);

    dialogs.choose(pathOf("copy.mid"));
    command(saveAsItem);
    EXPECT_EQ(readSequenceFile(stdPathOf("copy.mid")).comments, comment);

    command(CommandIds::commentsItem);
    EXPECT_TRUE(comments->isVisible());
    EXPECT_GT(edit->document()->characterCount(), static_cast<int>(length)) << "the edit area holds it";
    EXPECT_EQ(comments->commentText(), comment);
    EXPECT_EQ(drive(window).modified(), 0);
}

} // namespace
