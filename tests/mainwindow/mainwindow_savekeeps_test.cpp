// What the main window writes when a song from another program is opened and saved: its texts in
// their own encoding, its key signature, its system-exclusive messages, its makers' settings
// (sequencer-specific events) and its track ends as the file had them, through the real comments
// window, key field and grid; the settings of an empty track through a save and a reopen; and a
// song whose events lie further apart than one delta time holds, as another program reads it.
#include "EventListEdits.h"
#include "MainWindowFixture.h"
#include "SequenceFiles.h"
#include "mainwindow/IArveloSequencerHosts.h"
#include "services/CommandIds.h"

#include "editing/ITrackEdit.h"
#include "mainwindow/IArveloSequencerKeySpin.h"
#include "maps/IColumnListBox.h"
#include "maps/IComments.h"
#include "maps/IEventList.h"
#include "model/FileEvents.h"
#include "support/OutsideReader.h"
#include "support/SettleEvents.h"

#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

namespace
{

constexpr unsigned long saveItem = CommandIds::saveItem;

class SaveKeepsTest : public MainWindowTest
{
  protected:
    static Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }
};

// A song as an accompaniment generator writes it: a Shift-JIS comment and a second text in track 1,
// a reset at tick 0, a port record (channel prefix) at tick 0, a key signature after tick 0, a Latin-1 track
// name, setup messages later in the song, and ends of track after the last events.
std::string foreignSong()
{
    using seqfile::events;
    // Each track ends with an End of track of its own, after the last event; the one the fixture
    // adds behind it is never read.
    const std::string conductor =
        events({0x00, 0xFF, 0x01, 0x04, 0x93, 0xFA, 0x96, 0x7B}) + // Shift-JIS comment
        events({0x00, 0xFF, 0x01, 0x03, 'M', 'M', 'A'}) +          // a second text
        events({0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}) + // reset
        events({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}) +       // tempo
        events({0x87, 0x40, 0xFF, 0x59, 0x02, 0x02, 0x00}) +       // D major at 960
        events({0x87, 0x40, 0xFF, 0x01, 0x04, 'D', 'U', 'R', '.'}) +
        events({0x87, 0x40, 0xFF, 0x2F, 0x00});                                       // ends at 2880
    const std::string piano = events({0x00, 0xFF, 0x20, 0x01, 0x09}) +                // channel prefix
                              events({0x00, 0xFF, 0x03, 0x04, 'P', 'i', 0xF1, 'o'}) + // Latin-1 name
                              events({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}) +
                              events({0x81, 0x38, 0xF0, 0x03, 0x41, 0x10, 0xF7}) + // at tick 280
                              events({0x83, 0x00, 0xFF, 0x2F, 0x00});              // ends at 664
    return seqfile::file(1, {conductor, piano});
}

TEST_F(SaveKeepsTest, ASongFromAnotherProgramSavesBackAsTheFileHadIt)
{
    seqfile::write(pathOf("song.mid"), foreignSong());
    start();
    openThroughDialog("song.mid");
    EXPECT_EQ(drive(window).comments()->text().toStdString(), "\xC2\x93\xC3\xBA\xC2\x96{");
    EXPECT_EQ(drive(window).keySpin()->currentText().toStdString(), "D+ ");
    EXPECT_EQ(drive(window).trackGrid()->cellText(2, 3), "Pi\xC3\xB1o");
    EXPECT_EQ(drive(window).trackGrid()->cellText(2, 10), "10");

    drive(window).markModified();
    command(saveItem);
    const Bytes saved = bytesOf(seqfile::read(pathOf("song.mid")));
    const auto kept = keptEvents(saved);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept, keptEvents(bytesOf(foreignSong())));
    // The key signature the key field shows is written once.
    const Bytes key{0xFF, 0x59, 0x02, 0x02, 0x00};
    int keys = 0;
    for (auto at = saved.begin(); (at = std::search(at, saved.end(), key.begin(), key.end())) != saved.end();
         ++at)
        ++keys;
    EXPECT_EQ(keys, 1);
}

// Letters typed at the end of a Shift-JIS comment in the comments window, and a Latin-1 track name
// lengthened in Track Properties: the saved file holds each text's old bytes with the new letters
// after them, and everything else as it was.
TEST_F(SaveKeepsTest, TextsEditedInTheirWindowsKeepTheBytesTheUserLeftAlone)
{
    seqfile::write(pathOf("song.mid"), foreignSong());
    start();
    showWindow();
    openThroughDialog("song.mid");

    command(CommandIds::commentsItem);
    QPlainTextEdit* comments = drive(window).comments()->editArea();
    comments->moveCursor(QTextCursor::End);
    QTest::keyClicks(comments, QStringLiteral("abc"));

    doubleClickCell(2, 3);
    ITrackEdit* properties = drive(window).trackEdit();
    ASSERT_TRUE(properties->isVisible());
    properties->nameField()->end(false);
    QTest::keyClicks(properties->nameField(), QStringLiteral(" Solo"));
    properties->applyButton()->click();
    ASSERT_EQ(drive(window).tracks().elementAtPosition(2)->name(), "Pi\xC3\xB1o Solo");

    dialogs.choose(pathOf("saved.mid"));
    command(CommandIds::saveAsItem);
    ASSERT_EQ(drive(window).currentPath(), stdPathOf("saved.mid"));

    auto expected = keptEvents(bytesOf(foreignSong()));
    ASSERT_TRUE(expected.has_value());
    const std::vector<std::pair<Bytes, std::string>> edits = {
        {{0xFF, 0x01, 0x93, 0xFA, 0x96, 0x7B}, "abc"},
        {{0xFF, 0x03, 'P', 'i', 0xF1, 'o'}, " Solo"},
    };
    for (const auto& [old, added] : edits) {
        bool found = false;
        for (KeptTrack& track : *expected) {
            for (KeptEvent& event : track.events) {
                if (event.bytes == old) {
                    event.bytes.insert(event.bytes.end(), added.begin(), added.end());
                    found = true;
                }
            }
            std::sort(track.events.begin(), track.events.end());
        }
        ASSERT_TRUE(found);
    }
    EXPECT_EQ(keptEvents(bytesOf(seqfile::read(pathOf("saved.mid")))), expected);
}

// The key field follows an edit of the conductor's key signature made in another window, and a key
// the user chose in the field stays chosen through such an edit: a save writes what the user last
// did, never the key the song had before.
TEST_F(SaveKeepsTest, TheKeyFieldFollowsAnEditOfTheSongsKeyAndKeepsAChosenKey)
{
    const Bytes key{0xFF, 0x59, 0x02};
    const auto keysIn = [&](const Bytes& saved) {
        std::vector<Bytes> found;
        for (auto at = saved.begin();
             (at = std::search(at, saved.end(), key.begin(), key.end())) != saved.end(); ++at)
            found.push_back(Bytes(at + 3, at + 5));
        return found;
    };
    struct Case {
        const char* name;
        QString chosen; // empty: the user leaves the field alone
        QString deleted;
        QString field;
        std::vector<Bytes> saved; // the key signatures of the saved file (sharps or flats, minor)
    };
    const Case cases[] = {
        {"the key signature deleted", {}, QStringLiteral("Key signature"), QStringLiteral("C+ "), {}},
        {"a text deleted", {}, QStringLiteral("DUR."), QStringLiteral("D+ "), {{0x02, 0x00}}},
        {"A minor chosen, then a text deleted",
         QStringLiteral("A- "),
         QStringLiteral("DUR."),
         QStringLiteral("A- "),
         {{0x00, 0x01}}},
        {"A minor chosen, then the key signature deleted",
         QStringLiteral("A- "),
         QStringLiteral("Key signature"),
         QStringLiteral("A- "),
         {{0x00, 0x01}}},
    };
    seqfile::write(pathOf("song.mid"), foreignSong());
    start();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (drive(window).modified() != 0)
            boxes.then(IMessageBoxReply::no);
        openThroughDialog("song.mid");
        ASSERT_EQ(drive(window).keySpin()->currentText(), QStringLiteral("D+ "));
        if (!c.chosen.isEmpty()) {
            ASSERT_TRUE(drive(window).keySpin()->selectText(c.chosen));
            drive(window).markModified();
        }
        deleteFirstLineHolding(*window, *drive(window).tracks().elementAtPosition(1), c.deleted);
        EXPECT_EQ(drive(window).keySpin()->currentText(), c.field);
        dialogs.choose(pathOf("saved.mid"));
        command(CommandIds::saveAsItem);
        EXPECT_EQ(keysIn(bytesOf(seqfile::read(pathOf("saved.mid")))), c.saved);
    }
}

TEST_F(SaveKeepsTest, AnEmptyTrackKeepsItsChannelThroughASave)
{
    seqfile::write(pathOf("three.mid"), seqfile::threeTracks());
    start();
    openThroughDialog("three.mid");
    command(CommandIds::addTrackItem);
    const int row = drive(window).trackGrid()->numberOfRows();
    drive(window).editTrack(static_cast<std::size_t>(row), [](IMidiTrack& added) { added.rechannel(2); });
    command(saveItem);

    drive(window).trackGrid()->setCellText(row, 4, "9");
    openThroughDialog("three.mid");
    ASSERT_EQ(drive(window).trackGrid()->numberOfRows(), row);
    EXPECT_EQ(drive(window).tracks().elementAtPosition(static_cast<std::size_t>(row))->channel(), 2);
    EXPECT_EQ(QString::fromStdString(drive(window).trackGrid()->cellText(row, 4)).trimmed(),
              QStringLiteral("3"));
}

// The sequencer-specific events another program reads from the file, without the settings records
// this system writes for its own tracks (loop, volume, channel).
std::vector<std::string> othersSettings(const std::vector<std::string>& lines)
{
    std::vector<std::string> out;
    for (const std::string& line : lines) {
        const bool own = line.find(" FF 7F 07 4C 4F 4F 50 ") != std::string::npos || // LOOP
                         line.find(" FF 7F 07 56 4F 4C 4D ") != std::string::npos || // VOLM
                         line.find(" FF 7F 07 43 48 41 4E ") != std::string::npos;   // CHAN
        if (!own)
            out.push_back(line);
    }
    return out;
}

// A song whose tracks carry their maker's settings as sequencer-specific events, opened and saved
// under a new name: another program reads every one of them back in its track at its tick.
TEST_F(SaveKeepsTest, AnotherProgramsSequencerSpecificEventsSurviveASave)
{
    const QString song = QStringLiteral("/usr/share/games/openttd/baseset/openmsx/modern_motion.mid");
    if (!QFile::exists(song))
        GTEST_SKIP() << "openttd-openmsx is not installed";
    const OutsideRead original = readWithMido(song.toStdString(), "sequencer_specific");
    if (!original.available)
        GTEST_SKIP() << "python3-mido is not installed";
    ASSERT_TRUE(original.ok) << original.error;
    ASSERT_EQ(original.lines.size(), 22u);

    ASSERT_TRUE(QFile::copy(song, pathOf("modern.mid")));
    start();
    openThroughDialog("modern.mid");
    ASSERT_EQ(drive(window).currentPath(), stdPathOf("modern.mid"));
    dialogs.choose(pathOf("saved.mid"));
    command(CommandIds::saveAsItem);
    ASSERT_EQ(drive(window).currentPath(), stdPathOf("saved.mid"));

    const OutsideRead saved = readWithMido(stdPathOf("saved.mid"), "sequencer_specific");
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(othersSettings(saved.lines), original.lines);
}

// Controllers at ticks 0, 0x0FFFFFFF and 0x1FFFFFFE: once the event list deletes the middle one,
// the other two lie further apart than one delta time holds. The song still saves, and another
// program reads the last controller at its tick.
TEST_F(SaveKeepsTest, EventsFurtherApartThanADeltaTimeHoldsStillSave)
{
    using seqfile::events;
    const std::string far = events({0x00, 0xB0, 7, 100}) + events({0xFF, 0xFF, 0xFF, 0x7F, 0xB0, 7, 90}) +
                            events({0xFF, 0xFF, 0xFF, 0x7F, 0xB0, 7, 80});
    seqfile::write(pathOf("far.mid"), seqfile::file(1, {std::string(), far}));
    start();
    showWindow();
    openThroughDialog("far.mid");
    clickCell(2, 3);
    command(CommandIds::eventListItem);
    IEventList* list = nullptr;
    for (QWidget* w : QApplication::topLevelWidgets())
        if (auto* found = qobject_cast<IEventList*>(w))
            list = found;
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(settle([list] { return !list->isLoading(); }));
    int middle = -1;
    for (int i = 0; i < list->listBox()->count(); ++i)
        if (list->listBox()->item(i)->text().contains(QStringLiteral("0x5A")))
            middle = i;
    ASSERT_GE(middle, 0);
    list->listBox()->setCurrentRow(middle);
    list->button(IEventList::deleteOffset)->click();
    ASSERT_TRUE(settle([list] { return !list->isLoading(); }));
    ASSERT_EQ(drive(window).tracks().elementAtPosition(2)->eventCount(), 2u);

    boxes.clear();
    dialogs.choose(pathOf("saved.mid"));
    command(CommandIds::saveAsItem);
    EXPECT_EQ(boxes.count(), 0u) << (boxes.count() != 0 ? boxes.last().text.toStdString() : std::string());
    ASSERT_EQ(drive(window).currentPath(), stdPathOf("saved.mid"));

    const OutsideRead saved = readWithMido(stdPathOf("saved.mid"), "control_change");
    if (!saved.available)
        GTEST_SKIP() << "python3-mido is not installed";
    ASSERT_TRUE(saved.ok) << saved.error;
    EXPECT_EQ(saved.lines, (std::vector<std::string>{"2 0 control_change B0 07 64",
                                                     "2 536870910 control_change B0 07 50"}));
    // And this system reads it back as it was.
    openThroughDialog("saved.mid");
    std::vector<int> ticks;
    int tick = 0;
    for (const CEvent& e : drive(window).tracks().elementAtPosition(2)->events())
        ticks.push_back(tick += e.time());
    EXPECT_EQ(ticks, (std::vector<int>{0, 0x1FFFFFFE}));
}

// A track whose port record at its start is repeated right before its End of track (as other
// programs write a channel prefix at both ends) keeps both through a save: another program reads
// the saved file's port records as the original's.
TEST_F(SaveKeepsTest, APortRecordRepeatedAtTheEndOfATrackSurvivesASave)
{
    using seqfile::events;
    const std::string port = events({0x00, 0xFF, 0x20, 0x01, 0x01});
    const std::string piano = port + events({0x00, 0x90, 60, 100, 0x83, 0x60, 0x80, 60, 0}) + port;
    const std::string drums = port + events({0x00, 0x99, 36, 100, 0x60, 0x89, 36, 0}) + port;
    const std::string song =
        seqfile::file(1, {events({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20}), piano, drums});
    seqfile::write(pathOf("ports.mid"), song);
    start();
    openThroughDialog("ports.mid");
    ASSERT_EQ(drive(window).trackGrid()->cellText(2, 10), "2");

    dialogs.choose(pathOf("saved.mid"));
    command(CommandIds::saveAsItem);
    ASSERT_EQ(drive(window).currentPath(), stdPathOf("saved.mid"));
    const Bytes saved = bytesOf(seqfile::read(pathOf("saved.mid")));
    EXPECT_EQ(keptEvents(saved), keptEvents(bytesOf(song)));

    const OutsideRead original = readWithMido(stdPathOf("ports.mid"), "channel_prefix");
    if (!original.available)
        GTEST_SKIP() << "python3-mido is not installed";
    ASSERT_TRUE(original.ok) << original.error;
    ASSERT_EQ(original.lines.size(), 4u);
    const OutsideRead written = readWithMido(stdPathOf("saved.mid"), "channel_prefix");
    ASSERT_TRUE(written.ok) << written.error;
    EXPECT_EQ(written.lines, original.lines);
}

// The comments are nothing the engine plays: typed while the song plays they are a change all the
// same, which the save question guards and a save keeps.
TEST_F(SaveKeepsTest, CommentsTypedWhileTheSongPlaysAreSaved)
{
    seqfile::write(pathOf("three.mid"), seqfile::threeTracks());
    start();
    openThroughDialog("three.mid");
    ASSERT_EQ(drive(window).modified(), 0);
    drive(window).button(CommandIds::Id::playButton)->click();
    ASSERT_TRUE(drive(window).hosts().transportState().isTransportRunning());
    command(CommandIds::commentsItem);
    drive(window).comments()->editArea()->insertPlainText(QStringLiteral("Bridge twice"));
    drive(window).button(CommandIds::Id::stopButton)->click();
    ASSERT_FALSE(drive(window).hosts().transportState().isTransportRunning());
    EXPECT_EQ(drive(window).modified(), 1) << "the save question would let the comments go";

    command(saveItem);
    EXPECT_EQ(drive(window).modified(), 0);
    openThroughDialog("three.mid");
    EXPECT_EQ(drive(window).comments()->text(), QStringLiteral("Bridge twice"));
}

} // namespace
