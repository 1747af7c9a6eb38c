// The main window's file commands (FileCommands), through the window's commands: New, Open (dialog
// and history), Save and Save As, the save question before every command that ends the song, the
// file history and its File-menu items, the overwrite question, refused files, and File > Convert
// with each conversion's format rules.
#include "MainWindowFixture.h"
#include "SequenceFiles.h"
#include "mainwindow/IArveloSequencerHosts.h"
#include "services/CommandIds.h"

#include "engine/IMidiTimerServices.h"
#include "mainwindow/SequencePath.h"
#include "maps/IComments.h"
#include "model/SequenceFile.h"
#include "platform/IProfile.h"
#include "support/FileSizeLimit.h"

#include <QAction>
#include <QFileInfo>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTextDocument>
#include <QToolButton>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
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
constexpr unsigned long exitItem = CommandIds::exitItem;
constexpr unsigned long firstHistoryItem = CommandIds::firstHistoryItem;
constexpr unsigned long toType0 = CommandIds::convertType0Item;
constexpr unsigned long toType1 = CommandIds::convertType1Item;
constexpr unsigned long toOwn = CommandIds::convertOwnItem;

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

// Every command that ends a changed song asks first. Yes saves the song under its name and the
// command goes on; No goes on without saving; Cancel, and a Yes whose save fails, stop the command:
// nothing is read, emptied or closed, and the song keeps its changes, tracks and title.
TEST_F(FileCommandTest, TheSaveQuestionComesBeforeEveryCommandThatEndsTheSong)
{
    enum class Answer { yes, yesButTheSaveFails, no, cancel };
    const struct {
        const char* name;
        Answer answer;
    } answers[] = {
        {"yes", Answer::yes},
        {"yes, but the disk is full", Answer::yesButTheSaveFails},
        {"no", Answer::no},
        {"cancel", Answer::cancel},
    };
    const struct {
        const char* name;
        unsigned long id;
    } commands[] = {
        {"New", newItem},   {"Open", openItem}, {"Close", closeItem}, {"a history item", firstHistoryItem},
        {"Exit", exitItem},
    };
    seqfile::write(pathOf("next.mid"), seqfile::typeZero());
    for (const auto& command : commands) {
        for (const auto& answer : answers) {
            SCOPED_TRACE(std::string(command.name) + ", " + answer.name);
            seqfile::write(pathOf("song.mid"), seqfile::threeTracks()); // also the history's entry 0
            start();
            showWindow();
            openThroughDialog("song.mid");
            drive(window).editTrack(2, [](IMidiTrack& track) {
                track.addEvent(CEvent(960, CEvent::Channel, {0x90, 64, 100}));
                track.addEvent(CEvent(1200, CEvent::Channel, {0x80, 64, 0}));
            });
            ASSERT_EQ(drive(window).modified(), 1);
            const std::string onDisk = seqfile::read(pathOf("song.mid"));
            const auto before = trackPointers();
            const QString title = window->windowTitle();
            const bool goesOn = answer.answer == Answer::yes || answer.answer == Answer::no;
            boxes.clear();
            boxes.then(answer.answer == Answer::no       ? Reply::no
                       : answer.answer == Answer::cancel ? Reply::cancel
                                                         : Reply::yes);
            if (command.id == openItem && goesOn)
                dialogs.choose(pathOf("next.mid"));
            const std::size_t dialogsBefore = dialogs.count();
            {
                std::optional<FileSizeLimit> fullDisk;
                if (answer.answer == Answer::yesButTheSaveFails)
                    fullDisk.emplace(64);
                this->command(command.id);
            }

            ASSERT_GE(boxes.count(), 1u);
            EXPECT_EQ(boxes.boxes()[0].text, saveQuestion);
            EXPECT_EQ(boxes.boxes()[0].kind, IMessageBoxKind::yesNoCancel);
            if (answer.answer == Answer::yes)
                EXPECT_NE(seqfile::read(pathOf("song.mid")), onDisk) << "the changes were not saved";
            else
                EXPECT_EQ(seqfile::read(pathOf("song.mid")), onDisk);
            if (answer.answer == Answer::yesButTheSaveFails) {
                ASSERT_EQ(boxes.count(), 2u);
                EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("Can't save ")))
                    << boxes.last().text.toStdString();
            }
            EXPECT_EQ(dialogs.unusedReplies(), 0u);
            if (!goesOn) {
                EXPECT_EQ(trackPointers(), before);
                EXPECT_EQ(drive(window).modified(), 1);
                EXPECT_EQ(drive(window).currentPath(), stdPathOf("song.mid"));
                EXPECT_EQ(window->windowTitle(), title);
                EXPECT_TRUE(window->isVisible());
                EXPECT_EQ(dialogs.count(), dialogsBefore) << "the command went on to its dialog";
            } else if (command.id == exitItem) {
                EXPECT_FALSE(window->isVisible());
            } else {
                EXPECT_NE(trackPointers(), before);
                EXPECT_EQ(drive(window).modified(), 0);
                const std::string path = command.id == openItem           ? stdPathOf("next.mid")
                                         : command.id == firstHistoryItem ? stdPathOf("song.mid")
                                                                          : std::string();
                EXPECT_EQ(drive(window).currentPath(), path);
            }
            window.reset();
        }
    }
}

// The files the profile kept show at the foot of the File menu from the start, after one
// separator: each under its entry's digit (the item's mnemonic) and as its path is, whatever
// characters the path holds ("&" and "~" among them); an item opens its file, and a file opened
// later takes the first empty entry. Without a history the File menu ends with Exit.
TEST_F(FileCommandTest, TheHistoryTheProfileKeptShowsEachPathAsItIs)
{
    start();
    QMenu* fileMenu = qobject_cast<QMenu*>(drive(window).menuItem(exitItem)->parent());
    ASSERT_NE(fileMenu, nullptr);
    EXPECT_EQ(fileMenu->actions().back(), drive(window).menuItem(exitItem));
    window.reset();

    ASSERT_TRUE(QDir::current().mkdir(QStringLiteral("~alt")));
    const QString kept[] = {QStringLiteral("Müsik & Lieder.mid"), QStringLiteral("~alt/Été.mid"),
                            QStringLiteral("plain.mid")};
    {
        IProfile ini("SEQUENCE.INI");
        ini.addOrReplaceElementWithKey("File1", stdPathOf(kept[0]), "File History");
        ini.addOrReplaceElementWithKey("File3", stdPathOf(kept[1]), "File History");
        ini.addOrReplaceElementWithKey("File10", stdPathOf(kept[2]), "File History");
    }
    for (const QString& name : kept)
        seqfile::write(pathOf(name), seqfile::threeTracks());
    start();
    fileMenu = qobject_cast<QMenu*>(drive(window).menuItem(exitItem)->parent());
    const QList<QAction*> actions = fileMenu->actions();
    const qsizetype exit = actions.indexOf(drive(window).menuItem(exitItem));
    ASSERT_EQ(actions.size(), exit + 5);
    EXPECT_TRUE(actions[exit + 1]->isSeparator());
    const std::pair<int, QString> items[] = {{0, kept[0]}, {2, kept[1]}, {9, kept[2]}};
    for (int i = 0; i < 3; ++i) {
        const auto& [entry, name] = items[i];
        QAction* item = drive(window).menuItem(firstHistoryItem + static_cast<unsigned long>(entry));
        ASSERT_NE(item, nullptr) << entry;
        EXPECT_EQ(actions[exit + 2 + i], item) << entry;
        EXPECT_EQ(item->text().toStdString(),
                  (QStringLiteral("&%1 ").arg(entry) + pathOf(name).replace('&', "&&")).toStdString());
        EXPECT_TRUE(item->isEnabled());
    }

    command(firstHistoryItem + 2);
    EXPECT_EQ(drive(window).currentPath(), stdPathOf(kept[1]));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Arvelo Sequencer - ") + pathOf(kept[1]));

    seqfile::write(pathOf("later.mid"), seqfile::threeTracks());
    openThroughDialog("later.mid");
    EXPECT_EQ(drive(window).fileHistory()[1], stdPathOf("later.mid"));
    EXPECT_EQ(fileMenu->actions().back(), drive(window).menuItem(firstHistoryItem + 1));
    EXPECT_EQ(historyItemText(1), "&1 " + stdPathOf("later.mid"));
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

class ConvertTest : public MainWindowTest
{
  protected:
    void open(const QString& name, const std::string& bytes)
    {
        seqfile::write(pathOf(name), bytes);
        openThroughDialog(name);
        ASSERT_EQ(drive(window).currentPath(), stdPathOf(name));
    }
    // Enabled states of Type 0, Type 1 and Type Arvq (Track Merge has no action in this build).
    std::vector<bool> menuStates() const
    {
        std::vector<bool> states;
        for (unsigned long id : {toType0, toType1, toOwn})
            states.push_back(drive(window).menuItem(id)->isEnabled());
        return states;
    }
    std::vector<std::uint32_t> absoluteTimes(const IMidiTrack& track)
    {
        std::vector<std::uint32_t> times;
        std::uint32_t sum = 0;
        for (const CEvent& e : track.events())
            times.push_back(sum += e.utime());
        return times;
    }
};

TEST_F(ConvertTest, AnEmptySequenceIsNotConverted)
{
    start();
    const auto before = trackPointers();
    for (unsigned long id : {toType0, toOwn}) {
        boxes.clear();
        command(id);
        ASSERT_EQ(boxes.count(), 1u) << id;
        EXPECT_EQ(boxes.last().text, QStringLiteral("Sequence is empty - Cannot convert"));
        EXPECT_EQ(boxes.last().title, QStringLiteral("Arvelo Sequencer"));
        EXPECT_EQ(trackPointers(), before);
        EXPECT_EQ(drive(window).fileType(), 1);
        EXPECT_EQ(drive(window).fileFormatTag(), "MThd");
        EXPECT_EQ(drive(window).modified(), 0);
    }
}

TEST_F(ConvertTest, ToType0MergesTheTracksAndDisarms)
{
    start();
    showWindow();
    open("three.arv", seqfile::threeTracks("Arvq"));
    EXPECT_EQ(menuStates(), (std::vector<bool>{true, true, false}));
    doubleClickCell(3, 2);
    ASSERT_EQ(drive(window).armedRow(), 3);
    const IMidiTrack* armed = drive(window).tracks().elementAtPosition(3);
    ASSERT_NE(drive(window).recordsInto(*armed), 0); // still the record target when the conversion starts

    command(toType0);
    EXPECT_EQ(boxes.count(), 0u) << boxes.last().text.toStdString();
    EXPECT_EQ(drive(window).armedRow(), -1);
    EXPECT_EQ(drive(window).engineFront()->engine().status().recordTrack, nullptr);
    EXPECT_EQ(drive(window).selectedRow(), -1);
    ASSERT_EQ(drive(window).tracks().numberOfElements(), 1u);
    EXPECT_EQ(drive(window).fileType(), 0);
    EXPECT_EQ(drive(window).fileFormatTag(), "MThd");
    EXPECT_EQ(drive(window).currentPath(), stdPathOf("three.mid"));
    EXPECT_EQ(drive(window).trackGrid()->numberOfRows(), 2);
    EXPECT_EQ(drive(window).modified(), 1);
    EXPECT_EQ(menuStates(), (std::vector<bool>{false, true, true}));
    const IMidiTrack& merged = *drive(window).tracks().elementAtPosition(1);
    // The channel of its first channel message (the piano's), as the saved file read back gives it;
    // the grid shows it, and a take records it.
    EXPECT_EQ(merged.channel(), 0);
    EXPECT_EQ(QString::fromStdString(drive(window).trackGrid()->cellText(2, 4)).trimmed(),
              QStringLiteral("1"));
    // Tempo, time signature, the two notes at 0, the drum's end at 96 and the piano's at 480.
    EXPECT_EQ(absoluteTimes(merged), (std::vector<std::uint32_t>{0, 0, 0, 0, 96, 480}));
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 1u);
}

TEST_F(ConvertTest, ToType1DistributesByChannelAndShowsTheChannels)
{
    start();
    open("zero.mid", seqfile::typeZero());
    ASSERT_EQ(drive(window).fileType(), 0);
    EXPECT_EQ(menuStates(), (std::vector<bool>{false, true, true}));

    command(toType1);
    ASSERT_EQ(drive(window).tracks().numberOfElements(), 3u);
    EXPECT_EQ(drive(window).fileType(), 1);
    EXPECT_EQ(drive(window).trackGrid()->numberOfRows(), 3);
    EXPECT_EQ(drive(window).tracks().elementAtPosition(1)->channel(), -1);
    EXPECT_EQ(drive(window).tracks().elementAtPosition(2)->channel(), 0);
    EXPECT_EQ(drive(window).tracks().elementAtPosition(3)->channel(), 9);
    EXPECT_EQ(drive(window).trackGrid()->cellText(3, 4), " 10");
    EXPECT_EQ(absoluteTimes(*drive(window).tracks().elementAtPosition(3)),
              (std::vector<std::uint32_t>{0, 480}));
    EXPECT_EQ(drive(window).modified(), 1);
    EXPECT_EQ(menuStates(), (std::vector<bool>{true, false, true}));

    // Saved and read again, the sequence has its three tracks.
    dialogs.choose(pathOf("split"));
    command(saveAsItem);
    EXPECT_EQ(drive(window).currentPath(), stdPathOf("split.mid"));
    dialogs.choose(pathOf("split.mid"));
    command(openItem);
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 3u);
    EXPECT_EQ(drive(window).fileType(), 1);
}

// Each new track's row shows its program and bank, as opening the converted file would.
TEST_F(ConvertTest, ToType1ShowsEachTracksProgramAndBank)
{
    start();
    // Channel 1 begins with bank 2 and program 5; channel 10 has neither.
    open("programs.mid", seqfile::file(0, {seqfile::events({0x00, 0xB0, 0x00, 2,    0x00, 0xC0, 5,   0x00,
                                                            0x90, 60,   100,  0x00, 0x99, 36,   100, 0x83,
                                                            0x60, 0x80, 60,   0,    0x00, 0x89, 36,  0})}));
    command(toType1);
    ASSERT_EQ(drive(window).tracks().numberOfElements(), 3u);
    const int fromOne = drive(window).patchNumbering() == 1 ? 1 : 0;
    EXPECT_EQ(drive(window).trackGrid()->cellText(2, 5), std::to_string(5 + fromOne));
    EXPECT_EQ(drive(window).trackGrid()->cellText(2, 6), "2");
    EXPECT_EQ(drive(window).trackGrid()->cellText(3, 5), "-");
    EXPECT_EQ(drive(window).trackGrid()->cellText(3, 6), "-");
}

TEST_F(ConvertTest, ToType1LeavesNoRowWithoutATrack)
{
    start();
    showWindow();
    open("zero.mid", seqfile::typeZero());
    command(toType1);
    ASSERT_EQ(drive(window).tracks().numberOfElements(), 3u);
    ASSERT_EQ(drive(window).trackGrid()->numberOfRows(), 3);

    // An added track gets the next row, and a click on that row selects it.
    command(CommandIds::addTrackItem);
    ASSERT_EQ(drive(window).tracks().numberOfElements(), 4u);
    ASSERT_EQ(drive(window).trackGrid()->numberOfRows(), 4);
    EXPECT_EQ(drive(window).trackGrid()->cellText(4, 1), "3");
    EXPECT_EQ(drive(window).tracks().elementAtPosition(4)->number(), 4);
    clickCell(4, 3);
    EXPECT_EQ(drive(window).selectedRow(), 4);

    // Delete then takes that track and its row, and nothing else.
    boxes.then(Reply::yes);
    command(CommandIds::deleteTrackItem);
    EXPECT_EQ(drive(window).tracks().numberOfElements(), 3u);
    EXPECT_EQ(drive(window).trackGrid()->numberOfRows(), 3);
}

TEST_F(ConvertTest, ToTheOwnFormatChangesTagPathAndMenus)
{
    start();
    open("three.mid", seqfile::threeTracks());
    const auto before = trackPointers();

    command(toOwn);
    EXPECT_EQ(trackPointers(), before); // a type 1 sequence keeps its tracks
    EXPECT_EQ(drive(window).fileFormatTag(), "Arvq");
    EXPECT_EQ(drive(window).currentPath(), stdPathOf("three.arv"));
    EXPECT_EQ(drive(window).modified(), 1);
    EXPECT_EQ(menuStates(), (std::vector<bool>{true, true, false}));

    command(saveItem);
    EXPECT_EQ(seqfile::read(pathOf("three.arv")).substr(0, 4), "Arvq");
    EXPECT_EQ(drive(window).modified(), 0);

    // Back to a Standard MIDI File: the tracks stay; the sequence is modified, the menus and the
    // path follow the new tag, so a save writes a Standard MIDI File under a .mid name.
    command(toType1);
    EXPECT_EQ(trackPointers(), before);
    EXPECT_EQ(drive(window).fileFormatTag(), "MThd");
    EXPECT_EQ(drive(window).modified(), 1);
    EXPECT_EQ(drive(window).currentPath(), stdPathOf("three.mid"));
    EXPECT_EQ(menuStates(), (std::vector<bool>{true, false, true}));
    seqfile::write(pathOf("three.mid"), "");
    command(saveItem);
    EXPECT_EQ(seqfile::read(pathOf("three.mid")).substr(0, 4), "MThd");
    EXPECT_EQ(seqfile::read(pathOf("three.arv")).substr(0, 4), "Arvq");
}

// Each conversion the menu offers, from each format: the type, tag and file name it leaves, whether
// it put new tracks in place of the old, and the convert items the result allows (a format never
// offers itself). Only the file name's own extension changes, in either case it is written in.
TEST_F(ConvertTest, EachConversionLeavesTheFormatItsRulesSay)
{
    struct Case {
        const char* name;
        std::string file;
        const char* path;
        unsigned long convert;
        unsigned short type;
        const char* tag;
        const char* pathAfter;
        std::size_t tracks; // 0: the same tracks as before
        std::vector<bool> menus;
    };
    const Case cases[] = {
        {"type 1 to type 0",
         seqfile::threeTracks(),
         "one.mid",
         toType0,
         0,
         "MThd",
         "one.mid",
         1,
         {false, true, true}},
        {"type 1 to the own format",
         seqfile::threeTracks(),
         "song.midnight.mid",
         toOwn,
         1,
         "Arvq",
         "song.midnight.arv",
         0,
         {true, true, false}},
        {"type 0 to type 1",
         seqfile::typeZero(),
         "zero.mid",
         toType1,
         1,
         "MThd",
         "zero.mid",
         3,
         {true, false, true}},
        {"type 0 to the own format, through type 1",
         seqfile::typeZero(),
         "zero.MID",
         toOwn,
         1,
         "Arvq",
         "zero.arv",
         3,
         {true, true, false}},
        {"own type 1 to type 0",
         seqfile::threeTracks("Arvq"),
         "own.arv",
         toType0,
         0,
         "MThd",
         "own.mid",
         1,
         {false, true, true}},
        {"own type 1 to type 1: only the tag",
         seqfile::threeTracks("Arvq"),
         "OWN.ARV",
         toType1,
         1,
         "MThd",
         "OWN.mid",
         0,
         {true, false, true}},
        {"own type 0 to type 1: only the tag",
         seqfile::typeZero("Arvq"),
         "own0.arv",
         toType1,
         0,
         "MThd",
         "own0.mid",
         0,
         {false, true, true}},
        {"own type 0 to type 0",
         seqfile::typeZero("Arvq"),
         "own0.arv",
         toType0,
         0,
         "MThd",
         "own0.mid",
         1,
         {false, true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start();
        open(QString::fromLatin1(c.path), c.file);
        const auto before = trackPointers();
        ASSERT_TRUE(drive(window).menuItem(c.convert)->isEnabled());
        command(c.convert);
        EXPECT_EQ(boxes.count(), 0u) << boxes.last().text.toStdString();
        EXPECT_EQ(drive(window).fileType(), c.type);
        EXPECT_EQ(drive(window).fileFormatTag(), c.tag);
        EXPECT_EQ(drive(window).currentPath(), stdPathOf(QString::fromLatin1(c.pathAfter)));
        if (c.tracks == 0) {
            EXPECT_EQ(trackPointers(), before);
        } else {
            EXPECT_EQ(drive(window).tracks().numberOfElements(), c.tracks);
            EXPECT_NE(trackPointers(), before);
        }
        EXPECT_EQ(drive(window).modified(), 1);
        EXPECT_EQ(menuStates(), c.menus);
        window.reset();
    }
}

} // namespace
