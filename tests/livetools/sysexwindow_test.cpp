// The system-exclusive librarian and its message editor, headless, on the virtual MIDI service
// and the real song document: what they send is read from the service's log.
//
// The service's headers come first: its port driver has an operation named like Qt's `emit` macro.
#include "LiveToolsFixture.h"
#include "model/TrackEvents.h"

#include "livetools/ISysExEvent.h"
#include "livetools/ISysExWindow.h"
#include "model/MusicalTime.h"
#include "model/SequenceFile.h"
#include "model/SmfBuilder.h"
#include "platform/ui/IMessageBox.h"
#include "support/ServiceFakes.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>

namespace
{

Bytes fileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The song a file holds, as the reader makes it.
void readSong(const Bytes& bytes, Sequence& song)
{
    SequenceReadResult read = readSequence(bytes);
    ASSERT_TRUE(read.status.ok()) << read.status.message;
    song = std::move(read.sequence);
}

// --- the message editor ---------------------------------------------------------------------

TEST(SysExEditor, ShowsTheMessageAndInsertsAManufacturersId)
{
    SysExBytes message{0xF0, 0x41, 0xF7};
    std::string description = "Reset";
    ISysExEvent editor(ISysExWindow::editorId, nullptr, nullptr, &message, &description);
    editor.initializePart();
    EXPECT_EQ(editor.bytesField()->toPlainText(), "F0 41 F7 ");
    EXPECT_EQ(editor.descriptionField()->text(), "Reset");
    EXPECT_EQ(editor.descriptionField()->maxLength(), 60);
    ASSERT_EQ(editor.companyBox()->count(), 40);
    EXPECT_EQ(editor.companyBox()->itemText(0), "Sequential_Circuits 0x01");
    EXPECT_EQ(editor.companyBox()->itemText(19), "Peavey              0x1B");
    EXPECT_EQ(editor.companyBox()->itemText(39), "Akai                0x45");

    editor.bytesField()->setPlainText("F0 F7");
    QTextCursor cursor = editor.bytesField()->textCursor();
    cursor.setPosition(3);
    editor.bytesField()->setTextCursor(cursor);
    editor.companyBox()->setCurrentIndex(35); // Roland
    editor.addButton()->click();
    EXPECT_EQ(editor.bytesField()->toPlainText(), "F0 41 F7");
}

TEST(SysExEditor, TheCompanyIdShownIsTheMessagesOwnMaker)
{
    struct Case {
        SysExBytes message;
        const char* shown;
    };
    const Case cases[] = {
        {{0xF0, 0x41, 0x10, 0x42, 0x12, 0x40, 0x00, 0x7F, 0x00, 0x41, 0xF7}, "Roland              0x41"},
        {{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}, "Yamaha              0x43"},
        {{0xF0, 0x1B, 0xF7}, "Peavey              0x1B"},
        // A maker the list does not name shows its id alone, where Add finds it.
        {{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, "                    0x7E"},
        // No maker at all: the list's first entry, as for a new message.
        {{}, "Sequential_Circuits 0x01"},
        {{0xF0, 0xF7}, "Sequential_Circuits 0x01"},
    };
    for (const Case& c : cases) {
        SysExBytes message = c.message;
        std::string description;
        ISysExEvent editor(ISysExWindow::editorId, nullptr, nullptr, &message, &description);
        editor.initializePart();
        EXPECT_EQ(editor.companyBox()->currentText(), c.shown) << sysExText(c.message);
    }
}

// OK takes a valid text and closes with 1; a refused text leaves the message and the dialog as
// they were, so Cancel afterwards loses nothing.
TEST(SysExEditor, OkChangesTheMessageOnlyWhenTheWholeTextIsValid)
{
    const SysExBytes original{0xF0, 0x43, 0x10, 0xF7};
    struct Case {
        const char* text;
        const char* refusal; // nullptr: accepted
        SysExBytes bytes;
    } cases[] = {
        {"F0 41 10 42 12 F7", nullptr, {0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7}},
        {"F0 4 F7", nullptr, {0xF0, 0x04, 0xF7}},
        {"", nullptr, {}},
        {"f0 41 F7", "Sys-ex messages must start with F0", original},
        {"F0 41", "Sys-ex messages must end with F7", original},
        {"F0 123 F7", "Sys-Ex bytes can only be 2 chars in length", original},
        {"F0 F7 F0 F7", "There can be only one Sys-ex message per event", original},
        {"F0 41 ZZ F7", "Sys-Ex bytes must be hexadecimal numbers", original},
        {"F0 41 90 F7", "Sys-Ex data bytes must be below 80", original},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SysExBytes message = original;
        std::string description = "old";
        ISysExEvent editor(ISysExWindow::editorId, nullptr, nullptr, &message, &description);
        editor.initializePart();
        editor.show();
        editor.bytesField()->setPlainText(QString::fromLatin1(c.text));
        editor.descriptionField()->setText("new");
        IMessageBoxScript boxes;
        editor.okButton()->click();
        if (c.refusal == nullptr) {
            EXPECT_EQ(boxes.count(), 0u);
            EXPECT_EQ(editor.result(), 1);
            EXPECT_EQ(description, "new");
        } else {
            ASSERT_EQ(boxes.count(), 1u);
            EXPECT_EQ(boxes.last().text, c.refusal);
            EXPECT_TRUE(editor.isVisible()); // open for correction
            EXPECT_EQ(description, "old");
            editor.cancelButton()->click();
            EXPECT_EQ(editor.result(), 0);
        }
        EXPECT_EQ(message, c.bytes);
    }
}

// --- the librarian ----------------------------------------------------------------------------

class SysExWindowTest : public ::testing::Test, protected VirtualMidiRig
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        VirtualMidiSetup setup;
        setup.startTimer = true;
        ASSERT_NO_FATAL_FAILURE(startMidi(setup));
        song.setTransport(&transport);
        window = std::make_unique<ISysExWindow>(15000, nullptr, nullptr, connection.get(), 1024);
        window->initializePart();
        window->setSong(&song, &transport);
        previousChooser = ISysExWindow::setFileChooser([this](bool save, const QString& title) {
            chosen.push_back({save, title});
            std::optional<QString> reply;
            if (!replies.empty()) {
                reply = replies.front();
                replies.erase(replies.begin());
            }
            return reply;
        });
    }
    void TearDown() override
    {
        ISysExWindow::setFileChooser(previousChooser);
        window.reset();
        song.setTransport(nullptr);
        stopMidi();
    }
    std::vector<Bytes> sent() const
    {
        std::vector<Bytes> out;
        for (const auto& e : service->emitted())
            if (e.instance == service->sinkInstance())
                out.push_back(e.bytes);
        return out;
    }
    std::string path(const char* name) const { return folder.filePath(name).toStdString(); }
    void choose(const std::string& file) { replies.push_back(QString::fromStdString(file)); }
    void select(std::initializer_list<int> rows)
    {
        QTreeView* list = window->container();
        list->clearSelection();
        for (const int row : rows)
            list->selectionModel()->select(list->model()->index(row, 0),
                                           QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }
    int rows() const { return window->container()->model()->rowCount(); }
    QStringList row(int n) const
    {
        const QAbstractItemModel* list = window->container()->model();
        return {list->index(n, 0).data().toString(), list->index(n, 1).data().toString(),
                list->index(n, 2).data().toString()};
    }
    void openSyx(const Bytes& bytes)
    {
        writeFile(path("in.syx"), bytes);
        choose(path("in.syx"));
        window->menuItem(ISysExWindow::openOffset)->trigger();
    }

    // The song the library is saved with; the document goes after the window.
    QTemporaryDir folder;
    FakeTransport transport;
    SongDocument song;
    std::unique_ptr<ISysExWindow> window;
    std::vector<std::pair<bool, QString>> chosen;
    std::vector<QString> replies;
    ISysExWindow::FileChooser previousChooser;
};

TEST_F(SysExWindowTest, SendsTheSelectedMessageWholeAndEveryMessageOnSendAll)
{
    Bytes big(200, 0x22);
    big.front() = 0xF0;
    big.back() = 0xF7;
    openSyx(cat({{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, big}));
    ASSERT_EQ(rows(), 2);

    window->button(ISysExWindow::transmitOffset)->click(); // nothing selected: nothing sent
    EXPECT_TRUE(sent().empty());

    select({1});
    window->button(ISysExWindow::transmitOffset)->click();
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0], big); // all 200 bytes, not the first 75

    window->button(ISysExWindow::addOffset)->click(); // an empty message sends nothing
    service->clearEmitted();
    window->button(ISysExWindow::sendAllOffset)->click();
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0xF0, 0x7E, 0x7F, 0x09, 0x01, 0xF7}, big}));
}

TEST_F(SysExWindowTest, ReadingAFileNumbersItsMessagesReportsWhatItSkippedAndMarksTheSequence)
{
    IMessageBoxScript boxes;
    openSyx({0x00, 0xF0, 0x41, 0xF7, 0x12, 0xF0, 0x42, 0x10, 0xF7, 0xF0, 0x43, 0xF7, 0xF0, 0x01});
    EXPECT_EQ(chosen.back(), (std::pair<bool, QString>{false, "Open MIDIEX file"}));
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(row(0), (QStringList{"1", "", "3"}));
    EXPECT_EQ(row(1), (QStringList{"2", "", "4"}));
    EXPECT_EQ(row(2), (QStringList{"3", "", "3"}));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().kind, IMessageBoxKind::information);
    EXPECT_TRUE(boxes.last().text.startsWith("Skipped 4 bytes")) << boxes.last().text.toStdString();
    EXPECT_EQ(song.isModified(), 1); // the library is saved with the sequence
    window->button(ISysExWindow::addOffset)->click();
    EXPECT_EQ(row(3), (QStringList{"4", "", "0"}));

    select({1});
    window->button(ISysExWindow::deleteOffset)->click();
    ASSERT_EQ(rows(), 3);
    EXPECT_EQ(row(1), (QStringList{"2", "", "3"}));
    EXPECT_EQ(row(2), (QStringList{"3", "", "0"}));
}

TEST_F(SysExWindowTest, OverwriteReplacesTheOldMessagesAndTheirDescriptionsAndNoKeepsThem)
{
    ILinkedSequence<CEvent> list;
    list.add(metaEvent(0x7F, "SYSXold one"));
    list.add(CEvent(0, CEvent::SysEx, {0xF0, 0x01, 0xF7}));
    list.add(CEvent(0, CEvent::SysEx, {0xF0, 0x02, 0xF7}));
    window->loadFromTrack(list);
    EXPECT_EQ(row(0), (QStringList{"1", "old one", "3"}));

    {
        IMessageBoxScript boxes{IMessageBoxReply::no};
        openSyx({0xF0, 0x09, 0xF7});
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().text, "Overwrite current events?");
        EXPECT_EQ(rows(), 2);
        EXPECT_EQ(song.isModified(), 0);
    }
    IMessageBoxScript boxes{IMessageBoxReply::yes};
    openSyx({0xF0, 0x09, 0xF7});
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(row(0), (QStringList{"1", "", "3"}));
    EXPECT_EQ(window->library().at(0).bytes, (Bytes{0xF0, 0x09, 0xF7}));
}

TEST_F(SysExWindowTest, AFileWithoutAWholeMessageChangesNothingAndAsksNothing)
{
    openSyx({0xF0, 0x01, 0xF7, 0xF0, 0x02, 0xF7});
    ASSERT_EQ(song.isModified(), 1);
    song.setModified(0); // saved
    const struct {
        const char* name;
        Bytes file;
        QString text;
    } cases[] = {
        {"empty", {}, QString()},
        {"no F0", {0x41, 0x42}, QStringLiteral("\nSkipped 2 bytes: 2 bytes outside any message.")},
        {"no F7",
         {0xF0, 0x41},
         QStringLiteral("\nSkipped 2 bytes: a message without its F7 at the end of the file.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        IMessageBoxScript boxes{IMessageBoxReply::yes};
        openSyx(c.file);
        ASSERT_EQ(boxes.count(), 1u); // no "Overwrite current events?"
        EXPECT_EQ(boxes.last().text, QStringLiteral("No system-exclusive message in ") +
                                         QString::fromStdString(path("in.syx")) + c.text);
        EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
        ASSERT_EQ(rows(), 2);
        EXPECT_EQ(window->library().at(1).bytes, (Bytes{0xF0, 0x02, 0xF7}));
        EXPECT_EQ(song.isModified(), 0);
    }
}

TEST_F(SysExWindowTest, SavingWritesEveryMessageAtomicallyAndReportsAFailure)
{
    openSyx({0xF0, 0x41, 0xF7, 0xF0, 0x42, 0xF7});
    window->button(ISysExWindow::addOffset)->click(); // empty: written as nothing
    song.setModified(0);                              // the sequence saved
    choose(path("out.syx"));
    window->menuItem(ISysExWindow::saveOffset)->trigger();
    EXPECT_EQ(chosen.back(), (std::pair<bool, QString>{true, "Save MIDIEX file"}));
    EXPECT_EQ(fileBytes(path("out.syx")), (Bytes{0xF0, 0x41, 0xF7, 0xF0, 0x42, 0xF7}));
    EXPECT_EQ(song.isModified(), 0); // writing a copy of the library leaves the sequence as it was
    EXPECT_EQ(window->libraryModified(), 1);

    // An existing file: No leaves it alone.
    writeFile(path("old.syx"), {0xF0, 0x55, 0xF7});
    {
        IMessageBoxScript boxes{IMessageBoxReply::no};
        choose(path("old.syx"));
        window->menuItem(ISysExWindow::saveOffset)->trigger();
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().text, "File Exists!! Overwrite?");
        EXPECT_EQ(fileBytes(path("old.syx")), (Bytes{0xF0, 0x55, 0xF7}));
    }
    // A file that cannot be replaced is reported and stays whole; so is one that cannot be made.
    std::filesystem::permissions(path("old.syx"), std::filesystem::perms::owner_read);
    {
        IMessageBoxScript boxes{IMessageBoxReply::yes};
        choose(path("old.syx"));
        window->menuItem(ISysExWindow::saveOffset)->trigger();
        ASSERT_EQ(boxes.count(), 2u);
        EXPECT_EQ(boxes.last().text, QString::fromStdString("Can't create file: " + path("old.syx") + ": " +
                                                            std::strerror(EACCES)));
        EXPECT_EQ(fileBytes(path("old.syx")), (Bytes{0xF0, 0x55, 0xF7}));
    }
    IMessageBoxScript boxes;
    const std::string unwritable = path("missing-folder/x.syx");
    choose(unwritable);
    window->menuItem(ISysExWindow::saveOffset)->trigger();
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text,
              QString::fromStdString("Can't create file: " + unwritable + ": " + std::strerror(ENOENT)));
    EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);

    // A file that cannot be opened is named and changes nothing.
    const SysExBytes before = window->library().at(0).bytes;
    choose(path("nowhere.syx"));
    window->menuItem(ISysExWindow::openOffset)->trigger();
    EXPECT_EQ(boxes.last().text, QString::fromStdString("Can't open file: " + path("nowhere.syx") + ": " +
                                                        std::strerror(ENOENT)));
    EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
    EXPECT_EQ(window->library().at(0).bytes, before);
}

// The song's own messages are listed where they lie; an edit goes into the track's event.
TEST_F(SysExWindowTest, SongMessagesAreEditedInTheirTracksAndNotWhileTheTransportRuns)
{
    const Bytes setup =
        cat({{0x00, 0x90, 0x3C, 0x64}, {0x81, 0x38, 0xF0, 0x03, 0x41, 0x11, 0xF7}, kEndOfTrack});
    Sequence sequence;
    ASSERT_NO_FATAL_FAILURE(readSong(smf({kEndOfTrack, setup}), sequence));
    arrangeSong(song, std::move(sequence));
    window->refreshSong();
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(row(0), (QStringList{"1", "Track 1 at tick 184", "4"}));
    // Reading an unchanged song again keeps the rows, so a click that activates the window stays
    // on its message and a double click there opens it.
    window->container()->setCurrentIndex(window->container()->model()->index(0, 1));
    window->refreshSong();
    EXPECT_EQ(window->container()->currentIndex(), window->container()->model()->index(0, 1));

    auto editTo = [](const QString& text) {
        QTimer::singleShot(0, [text] {
            auto* editor = qobject_cast<ISysExEvent*>(QApplication::activeModalWidget());
            ASSERT_NE(editor, nullptr);
            EXPECT_TRUE(editor->descriptionField()->isReadOnly());
            editor->bytesField()->setPlainText(text);
            editor->okButton()->click();
        });
    };
    transport.running = true;
    {
        IMessageBoxScript boxes;
        select({0});
        window->button(ISysExWindow::editOffset)->click();
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().text, "You must stop recording/playing before changing the song's messages");
    }
    EXPECT_EQ(song.isModified(), 0);
    transport.running = false;
    editTo("F0 41 12 F7");
    window->button(ISysExWindow::editOffset)->click();
    const IMidiTrack& setupTrack = *song.tracks().elementAtPosition(2);
    const CEvent& event = setupTrack.events().elementAtPosition(2);
    EXPECT_EQ(Bytes(event.begin(), event.end()), (Bytes{0xF0, 0x41, 0x12, 0xF7}));
    EXPECT_EQ(event.time(), 184);
    EXPECT_EQ(song.isModified(), 1);
    // What the engine plays of the track has the changed event.
    const ILinkedSequence<MidiMessage> played = playListOf(setupTrack);
    const auto listed =
        std::find_if(played.begin(), played.end(), [](const MidiMessage& m) { return m.status == 0xF0; });
    ASSERT_NE(listed, played.end());
    EXPECT_EQ(listed->data2, 0x12);

    // Cancel changes nothing and leaves the sequence unmodified.
    song.setModified(0);
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<ISysExEvent*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        editor->cancelButton()->click();
    });
    emit window->container()->activated(window->container()->model()->index(0, 0));
    EXPECT_EQ(song.isModified(), 0);

    // The track's event goes with Delete; the library stored with the sequence holds none of them.
    select({0});
    window->button(ISysExWindow::deleteOffset)->click();
    EXPECT_EQ(setupTrack.eventCount(), 1u);
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(song.isModified(), 1);
    ILinkedSequence<CEvent> stored;
    window->storeToTrack(stored, 1);
    EXPECT_TRUE(stored.isEmpty());
}

// The list follows the song without being activated: an edit elsewhere, a deleted track, a
// replaced song; a change to a song message here is one edit of the song, told to the other views.
TEST_F(SysExWindowTest, TheListFollowsTheSongAndTellsItOfAChangedSongMessage)
{
    const Bytes first = cat({{0x00, 0xF0, 0x03, 0x41, 0x11, 0xF7}, kEndOfTrack});
    const Bytes second =
        cat({{0x00, 0x90, 0x3C, 0x64}, {0x81, 0x38, 0xF0, 0x03, 0x43, 0x11, 0xF7}, kEndOfTrack});
    Sequence sequence;
    ASSERT_NO_FATAL_FAILURE(readSong(smf({kEndOfTrack, first, second}), sequence));
    arrangeSong(song, std::move(sequence));
    fakes::NoticeLog other;
    song.changes().subscribe(other);
    window->refreshSong();
    ASSERT_EQ(rows(), 2);

    // Another window removed the message of the track at position 3.
    song.edit([this](SongWriter& writer) {
        IMidiTrack& third = writer.events(*song.tracks().elementAtPosition(3));
        third.makeAbsolute();
        third.deleteEvent(2, 0);
        return true;
    });
    QCoreApplication::processEvents();
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(row(0), (QStringList{"1", "Track 1 at tick 0", "4"}));

    // Delete here: the track is told as changed, once, to the others only.
    other.lines.clear();
    select({0});
    window->button(ISysExWindow::deleteOffset)->click();
    EXPECT_EQ(rows(), 0);
    EXPECT_EQ(other.lines, (std::vector<std::string>{"changed 2"}));

    // A replaced song and a deleted track are read once the edit is done.
    Sequence again;
    ASSERT_NO_FATAL_FAILURE(readSong(smf({kEndOfTrack, second, first}), again));
    arrangeSong(song, std::move(again));
    EXPECT_EQ(rows(), 0);
    QCoreApplication::processEvents();
    ASSERT_EQ(rows(), 2);
    EXPECT_EQ(row(1), (QStringList{"2", "Track 2 at tick 0", "4"}));
    song.edit([this](SongWriter& writer) {
        writer.deleteTrack(*song.tracks().elementAtPosition(2));
        return true;
    });
    EXPECT_EQ(rows(), 2);
    QCoreApplication::processEvents();
    ASSERT_EQ(rows(), 1);
    EXPECT_EQ(row(0), (QStringList{"1", "Track 1 at tick 0", "4"}));
    song.changes().unsubscribe(other);
}

// The library is saved with the song: a change of it while the song takes no edit (the transport
// runs) is made at once, and the song counts as modified as soon as it takes edits again.
// Marked at once, as typed comments are: a Stop followed at once by New or Exit still asks to
// save the library.
TEST_F(SysExWindowTest, ALibraryChangeWhilePlayingMarksTheSongAtOnce)
{
    transport.running = true;
    window->button(ISysExWindow::addOffset)->click();
    EXPECT_EQ(rows(), 1);
    EXPECT_EQ(song.isModified(), 1);
}

// A librarian destroyed while it shows a list that changed since it was last drawn (the main
// window's end with the librarian up) reads nothing of its messages once they are gone: the
// AddressSanitizer build tells such a read.
TEST_F(SysExWindowTest, ALibrarianDestroyedWhileShowingItsListReadsNothingOfItAfterwards)
{
    ILinkedSequence<CEvent> list;
    for (int i = 0; i < 500; ++i) {
        list.add(metaEvent(0x7F, "SYSX" + std::string(40, static_cast<char>('a' + i % 26))));
        list.add(CEvent(0, CEvent::SysEx, {0xF0, 0x41, 0x10, 0xF7}));
    }
    window->show();
    QApplication::processEvents();
    window->loadFromTrack(list);
    ASSERT_EQ(rows(), 500);
    window.reset();
}

} // namespace
