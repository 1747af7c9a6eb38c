// What the main window writes when a song from another program is opened and saved: its texts in
// their own encoding, its key signature, its system-exclusive messages and its track ends as the
// file had them, through the real comments window, key field and grid; and the settings of an
// empty track through a save and a reopen.
#include "MainWindowFixture.h"
#include "SequenceFiles.h"
#include "services/CommandIds.h"

#include "mainwindow/IArveloSequencerKeySpin.h"
#include "maps/IComments.h"
#include "model/FileEvents.h"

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
    EXPECT_EQ(window->comments()->text().toStdString(), "\xC2\x93\xC3\xBA\xC2\x96{");
    EXPECT_EQ(window->keySpin()->currentText().toStdString(), "D+ ");
    EXPECT_EQ(window->trackGrid()->cellText(2, 3), "Pi\xC3\xB1o");
    EXPECT_EQ(window->trackGrid()->cellText(2, 10), "10");

    *window->modifiedFlag() = 1;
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

TEST_F(SaveKeepsTest, AnEmptyTrackKeepsItsChannelThroughASave)
{
    seqfile::write(pathOf("three.mid"), seqfile::threeTracks());
    start();
    openThroughDialog("three.mid");
    command(CommandIds::addTrackItem);
    const int row = window->trackGrid()->numberOfRows();
    IMidiTrack* added = window->tracks().elementAtPosition(static_cast<std::size_t>(row));
    added->rechannel(2);
    *window->modifiedFlag() = 1;
    command(saveItem);

    window->trackGrid()->setCellText(row, 4, "9");
    openThroughDialog("three.mid");
    ASSERT_EQ(window->trackGrid()->numberOfRows(), row);
    EXPECT_EQ(window->tracks().elementAtPosition(static_cast<std::size_t>(row))->channel(), 2);
    EXPECT_EQ(window->trackGrid()->cellText(row, 4), "  3");
}

} // namespace
