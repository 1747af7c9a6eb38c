// What an opened song shows in the real main window: the grid's rows and cells, the tempo, meter
// and key fields, the engine's division, tempo and meter, the commands its format allows, the
// comments and the librarian, and each track's bank and program sent to the default output. The
// views take all of it from the song's notice.
#include "MainWindowFixture.h"
#include "PianoSong.h"
#include "engine/IMidiTimerServices.h"
#include "mainwindow/IArveloSequencerKeySpin.h"
#include "mainwindow/IMeterField.h"
#include "maps/IComments.h"
#include "model/SmfBuilder.h"
#include "services/GridColumns.h"
#include "services/ICommentsText.h"
#include "support/PollUntil.h"

#include <QSpinBox>

#include <fstream>

namespace
{

class OpenViewsTest : public MainWindowTest
{
  protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        start();
    }
    // The bytes as a file of the test's folder, opened as a dropped file or a history item is.
    void open(const Bytes& bytes)
    {
        {
            std::ofstream out(stdPathOf(QStringLiteral("song.mid")), std::ios::binary);
            out.write(reinterpret_cast<const char*>(bytes.data()),
                      static_cast<std::streamsize>(bytes.size()));
        }
        drive(window).openSequencerFile(stdPathOf(QStringLiteral("song.mid")));
        ASSERT_EQ(boxes.count(), 0u) << boxes.last().text.toStdString();
    }
    std::string cell(int row, int column) const { return drive(window).trackGrid()->cellText(row, column); }
    int rows() const { return drive(window).trackGrid()->numberOfRows(); }
    bool allows(unsigned long id) const { return drive(window).menuItem(id)->isEnabled(); }
    // The convert items and Track > Merge: type 0, type 1, own format, merge.
    std::vector<bool> formatItems() const
    {
        return {allows(CommandIds::convertType0Item), allows(CommandIds::convertType1Item),
                allows(CommandIds::convertOwnItem), allows(CommandIds::mergeTrackItem)};
    }
    // The tempo, meter and key fields, and the engine's tempo and meter.
    struct Fields {
        int tempo;
        std::string meter;
        std::string key;
        int engineTempo;
        std::pair<int, int> engineMeter;
        bool operator==(const Fields&) const = default;
    };
    Fields fields() const
    {
        Fields shown{drive(window).tempoSpin()->value(),
                     drive(window).meterField()->text().toStdString(),
                     drive(window).keySpin()->currentText().toStdString(),
                     0,
                     {0, 0}};
        shown.engineTempo = drive(window).engineFront()->beatsPerMinute();
        drive(window).engineFront()->meter(shown.engineMeter.first, shown.engineMeter.second);
        return shown;
    }
    std::vector<std::vector<std::uint8_t>> sentBytes() const
    {
        std::vector<std::vector<std::uint8_t>> bytes;
        for (const midiservice::EmittedMessage& message : service->emitted())
            bytes.push_back(message.bytes);
        return bytes;
    }
};

TEST_F(OpenViewsTest, AType1SongShowsItsTracksFieldsAndFormatAndSendsItsPrograms)
{
    open(pianoSong());

    EXPECT_EQ(drive(window).division(), 96u);
    EXPECT_EQ(drive(window).engineFront()->division(), 96);
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(fields(), (Fields{120, "3/4", "C- ", 120, {3, 4}}));
    EXPECT_EQ(drive(window).comments()->commentText(), "Intro");
    EXPECT_EQ(formatItems(), (std::vector<bool>{true, false, true, true}));
    // A message without a library description is part of the song, not of the library: the
    // librarian opens to show it, and has nothing of its own to store.
    ASSERT_NE(drive(window).sysExLibrary(), nullptr);
    ILinkedSequence<CEvent> library;
    drive(window).sysExLibrary()->storeToTrack(library, 0);
    EXPECT_TRUE(library.isEmpty());

    EXPECT_EQ(cell(2, GridColumn::Name), "Piano");
    EXPECT_EQ(cell(2, GridColumn::Channel), "  3");
    EXPECT_EQ(cell(2, GridColumn::Port), "4");
    EXPECT_EQ(cell(2, GridColumn::Bank), "2");
    EXPECT_EQ(cell(2, GridColumn::Program), std::to_string(5 + drive(window).patchNumbering()));
    const std::vector<std::vector<std::uint8_t>> programs{{0xB2, 0x00, 0x02}, {0xC2, 0x05}};
    EXPECT_TRUE(pollUntil([&] { return sentBytes() == programs; }));
    EXPECT_EQ(sentBytes(), programs);
}

TEST_F(OpenViewsTest, ASongWithoutTempoMeterOrKeyShowsTheDefaultsAndEmptiesTheLibrarian)
{
    // An own-format song with a library message: the librarian opens with it.
    open(smf({cat({{0x00, 0xFF, 0x7F, 0x05}, text("SYSXA"), {0x00, 0xF0, 0x02, 0x01, 0xF7}, kEndOfTrack})}, 1,
             480, "Arvq"));
    ASSERT_NE(drive(window).sysExLibrary(), nullptr);
    ILinkedSequence<CEvent> before;
    drive(window).sysExLibrary()->storeToTrack(before, 0);
    ASSERT_EQ(before.numberOfElements(), 1u);
    drive(window).keySpin()->selectText(QStringLiteral("G+ "));
    service->clearEmitted();
    open(smf({kEndOfTrack, cat({{0x00, 0x91, 0x40, 0x40}, kEndOfTrack})}));
    EXPECT_EQ(fields(), (Fields{120, "4/4", "C+ ", 120, {4, 4}}));
    EXPECT_EQ(cell(2, GridColumn::Bank), "-");
    EXPECT_EQ(cell(2, GridColumn::Program), "-");
    ILinkedSequence<CEvent> library;
    drive(window).sysExLibrary()->storeToTrack(library, 0);
    EXPECT_TRUE(library.isEmpty());
    QTest::qWait(20);
    EXPECT_TRUE(sentBytes().empty());
}

// A type 0 song has one track row; a header of either format gets a row for every track it holds,
// so no track addresses a row that is not there.
TEST_F(OpenViewsTest, TheGridHasARowForEveryTrackWhateverTheFormatSays)
{
    const Bytes only =
        cat({{0x00, 0xFF, 0x7F, 0x07}, text("VOLM080"), {0x00, 0x95, 0x3C, 0x64}, kEndOfTrack});
    open(smf({only}, 0));
    EXPECT_EQ(rows(), 2);
    EXPECT_EQ(cell(2, GridColumn::Channel), "  6");
    EXPECT_EQ(cell(2, GridColumn::Volume), "80");
    EXPECT_EQ(formatItems(), (std::vector<bool>{false, true, true, false}));

    open(smf({kEndOfTrack, kEndOfTrack, kEndOfTrack}, 0));
    EXPECT_EQ(rows(), 3);
    open(smf({cat({{0x00, 0x90, 0x3C, 0x64}, kEndOfTrack})}, 1));
    EXPECT_EQ(rows(), 2);
}

// The settings records show in their columns as the grid shows every value of its kind: a channel
// in three places, a loop count, a name and a volume as they are.
TEST_F(OpenViewsTest, SettingsRecordsShowInTheirColumns)
{
    auto record = [](const std::string& data) {
        return cat({{0x00, 0xFF, 0x7F, static_cast<std::uint8_t>(data.size())}, text(data)});
    };
    open(smf({kEndOfTrack, cat({record("LOOP007"),
                                record("VOLM050"),
                                {0x00, 0xFF, 0x03, 0x04},
                                text("Bass"),
                                {0x00, 0x90, 0x3C, 0x64},
                                kEndOfTrack})}));
    EXPECT_EQ(cell(2, GridColumn::Loop), "7");
    EXPECT_EQ(cell(2, GridColumn::Volume), "50");
    EXPECT_EQ(cell(2, GridColumn::Name), "Bass");

    open(smf(
        {kEndOfTrack, cat({record("CHAN010"), record("LOOP000"), {0x00, 0x93, 0x3C, 0x64}, kEndOfTrack})}));
    EXPECT_EQ(cell(2, GridColumn::Channel), " 10");
    EXPECT_EQ(cell(2, GridColumn::Loop), "0");
}

} // namespace
