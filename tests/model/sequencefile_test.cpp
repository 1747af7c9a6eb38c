#include "model/ByteCursor.h"
#include "model/EventIO.h"
#include "model/FileEvents.h"
#include "model/MusicalTime.h"
#include "model/SequenceFile.h"
#include "model/SequenceHostRecord.h"
#include "model/SmfBuilder.h"
#include "model/TrackChunk.h"

#include <gtest/gtest.h>

#include <sstream>

namespace
{

class SequenceFile : public ::testing::Test
{
  protected:
    void SetUp() override { resetModelGlobals(); }

    SequenceHostRecord host;
};

// The reader alone: everything the windows will show is in the result, and no track is tied to a
// grid or a connection before the window side applies it.
TEST_F(SequenceFile, TheReaderGivesAResultAndTouchesNoWindow)
{
    const Bytes conductor = cat({{0x00, 0xFF, 0x51, 0x03, 0x09, 0x27, 0xC0},       // 100 bpm
                                 {0x00, 0xFF, 0x58, 0x04, 0x06, 0x03, 0x18, 0x08}, // 6/8
                                 {0x00, 0xFF, 0x59, 0x02, 0x01, 0x00},             // G+
                                 {0x00, 0xFF, 0x01, 0x04},
                                 text("Note"),
                                 kEndOfTrack});
    const Bytes piano = cat({{0x00, 0xFF, 0x03, 0x05}, text("Piano"), {0x00, 0xC2, 0x05}, kEndOfTrack});
    SequenceReadResult read = readSequence(smf({conductor, piano}, 1, 96));

    ASSERT_TRUE(read.status.ok());
    ASSERT_EQ(read.sequence.trackCount(), 2u);
    for (const IMidiTrack* track : read.sequence.tracks()) {
        EXPECT_EQ(track->grid(), nullptr);
        EXPECT_EQ(track->connection(), nullptr);
    }
    EXPECT_EQ(read.tempo, 100);
    EXPECT_EQ(read.meterNumerator, 6);
    EXPECT_EQ(read.meterDenominator, 8);
    EXPECT_EQ(read.key, "G+ ");
    EXPECT_EQ(read.comments, "Note");
    ASSERT_EQ(read.settings.size(), 2u);
    EXPECT_EQ(read.settings[1].name, std::optional<std::string>("Piano"));

    const SequenceReadResult refused = readSequence(Bytes{'M', 'T', 'h', 'd'});
    EXPECT_FALSE(refused.status.ok());
}

// The stream forms used by files of one chunk: a chunk written and read back.
TEST_F(SequenceFile, StreamFormsOfTheTrackChunk)
{
    IMidiTrack t(2, nullptr, nullptr, 480);
    t.addEvent(CEvent(0, CEvent::Channel, {0x99, 0x24, 0x64}));
    t.addEvent(CEvent(120, CEvent::Channel, {0x99, 0x24, 0x00}));
    t.setPort(4);
    std::stringstream file;
    t.write(file);
    EXPECT_EQ(t.eventCount(), 2u);
    IMidiTrack back(2, &host, nullptr, 480);
    EXPECT_EQ(back.read(file), 0);
    EXPECT_EQ(back.events(), t.events());
    EXPECT_EQ(back.channel(), 9);
    EXPECT_EQ(back.port(), 4);
    EXPECT_EQ(host.cell(2, GridColumn::Port), "5");

    std::stringstream cut(std::string("MTrk\0\0\0\x10\0\x90", 10));
    EXPECT_EQ(back.read(cut), -1);
    std::stringstream other(std::string("MThd\0\0\0\0", 8));
    EXPECT_EQ(back.read(other), -1);
}

// The stream forms of one event carry running status from call to call until a meta event.
TEST(EventStream, EventsWrittenAndReadOneByOne)
{
    const std::vector<CEvent> events = {
        CEvent(0, CEvent::Meta, {0x2F, 0x00}), CEvent(10, CEvent::Channel, {0x90, 0x3C, 0x64}),
        CEvent(20, CEvent::Channel, {0x90, 0x3C, 0x00}), CEvent(0, CEvent::SysExEscape, {0xF7, 0x01, 0x02}),
        CEvent(200, CEvent::Channel, {0xC3, 0x05})};
    std::stringstream s;
    for (const CEvent& e : events)
        e.write(s);
    EXPECT_EQ(s.str().size(), 4u + 4u + 3u + 5u + 4u); // the second note-on without its status
    for (const CEvent& expected : events) {
        CEvent e;
        EXPECT_GT(e.read(s), 0);
        EXPECT_EQ(e, expected);
    }
    CEvent end;
    EXPECT_EQ(end.read(s), 0);
    EXPECT_TRUE(s.fail());
}

TEST(ByteCursor, ReadsNeverPassTheEnd)
{
    const Bytes b{0x81, 0x00, 0xFF, 0xFF, 0xFF, 0x7F, 0x12};
    ByteCursor c(b);
    EXPECT_EQ(c.varLen(), 128u);
    EXPECT_EQ(c.varLen(), 0x0FFFFFFFu);
    EXPECT_FALSE(c.be16());
    EXPECT_TRUE(c.failed());
    EXPECT_FALSE(c.byte()); // a failed cursor answers nothing more

    const Bytes five{0x80, 0x80, 0x80, 0x80, 0x00};
    ByteCursor d(five);
    EXPECT_FALSE(d.varLen());
    EXPECT_TRUE(d.failed());

    ByteCursor e(b);
    auto part = e.take(2);
    ASSERT_TRUE(part);
    EXPECT_EQ(part->be16(), 0x8100u);
    EXPECT_FALSE(part->byte());
    EXPECT_EQ(e.byte(), 0xFFu);
    EXPECT_FALSE(e.take(100));
}

TEST(ByteWriter, VariableLengthForms)
{
    const std::vector<std::pair<std::uint32_t, Bytes>> cases = {{0, {0x00}},
                                                                {127, {0x7F}},
                                                                {128, {0x81, 0x00}},
                                                                {0x3FFF, {0xFF, 0x7F}},
                                                                {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}}};
    for (const auto& [value, bytes] : cases) {
        ByteWriter w;
        w.varLen(value);
        EXPECT_EQ(w.data(), bytes) << value;
        EXPECT_EQ(varLenBytes(value), bytes.size());
        ByteCursor c(w.data());
        EXPECT_EQ(c.varLen(), value);
    }
}

} // namespace
