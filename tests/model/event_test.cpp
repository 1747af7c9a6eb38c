/*
 * Tests CEvent, a timed MIDI event made of a kind and a byte list whose bytes live inside the
 * object up to kInlineBytes and in a heap block beyond that. Copying, moving, assigning and byte
 * edits are checked on both sides of that limit. Byte positions count from 1, and bad ones throw
 * IPositionInvalidException. Further tests check how events are built from messages with running
 * status, changed by channel and transposition, and how variable-length numbers and meta data
 * bounds are coded and read.
 */
#include "model/CEvent.h"
#include "model/MusicalTime.h"
#include "support/EventBuilders.h"

#include <gtest/gtest.h>

#include <climits>
#include <sstream>
#include <vector>

namespace
{

// Copies an event's bytes through its iterators into a vector, so expectations can be written as
// plain vectors and printed on failure.
std::vector<unsigned char> bytesOf(const CEvent& event)
{
    return std::vector<unsigned char>(event.begin(), event.end());
}

class EventTest : public ::testing::Test
{
  protected:
};

TEST_F(EventTest, NewAndClearedEventsAreEmptyKind4)
{
    // A default event is empty, at time 0 and of kind Empty. Because clear resets time and kind as
    // well as the bytes, a cleared event equals a default one.
    CEvent event;
    EXPECT_EQ(event.size(), 0u);
    EXPECT_EQ(event.time(), 0);
    EXPECT_EQ(event.kind(), CEvent::Empty);

    CEvent filled(480, CEvent::Channel, {0x90, 60, 100});
    filled.clear();
    EXPECT_EQ(filled, CEvent());
}

TEST_F(EventTest, ConstructorFromByteListCopiesTheBytes)
{
    ILinkedSequence<unsigned char> list{0x51, 0x03, 0x07, 0xA1, 0x20};
    CEvent event(96, CEvent::Meta, list);
    // Changing the source list after construction leaves the event alone, which shows the event
    // holds its own copy.
    list.replaceAtPosition(1, 0x00);
    EXPECT_EQ(bytesOf(event), (std::vector<unsigned char>{0x51, 0x03, 0x07, 0xA1, 0x20}));
    EXPECT_EQ(event.time(), 96);
    EXPECT_EQ(event.bytes(), (ILinkedSequence<unsigned char>{0x51, 0x03, 0x07, 0xA1, 0x20}));
}

TEST_F(EventTest, EqualityComparesTimeKindAndEveryByte)
{
    // Equality needs the same time, the same kind and the same bytes in the same count. The
    // shorter case shows that a matching prefix is not enough.
    const CEvent base(10, CEvent::Channel, {0x90, 60, 100});
    struct Case {
        const char* what;
        CEvent other;
        bool equal;
    } cases[] = {
        {"same", CEvent(10, CEvent::Channel, {0x90, 60, 100}), true},
        {"time differs", CEvent(11, CEvent::Channel, {0x90, 60, 100}), false},
        {"kind differs", CEvent(10, CEvent::Meta, {0x90, 60, 100}), false},
        {"byte differs", CEvent(10, CEvent::Channel, {0x90, 61, 100}), false},
        {"shorter", CEvent(10, CEvent::Channel, {0x90, 60}), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(base == c.other, c.equal) << c.what;
    EXPECT_TRUE(CEvent() == CEvent());
}

TEST_F(EventTest, LongEventsCopyMoveAndEditLikeShortOnes)
{
    // Sizes across the inline limit: the bytes move between the event and a heap block.
    for (std::size_t size : {std::size_t{0}, std::size_t{1}, CEvent::kInlineBytes, CEvent::kInlineBytes + 1,
                             std::size_t{1000}}) {
        std::vector<unsigned char> data(size);
        for (std::size_t i = 0; i < size; ++i)
            data[i] = static_cast<unsigned char>(i * 7);
        CEvent event(5, CEvent::SysEx, data.data(), data.size());
        CEvent copy(event);
        EXPECT_EQ(copy, event) << size;
        CEvent moved(std::move(copy));
        EXPECT_EQ(moved, event) << size;
        CEvent assigned;
        assigned = event;
        const CEvent& alias = assigned;
        assigned = alias; // self-assignment keeps it
        EXPECT_EQ(assigned, event) << size;
        EXPECT_EQ(bytesOf(assigned), data) << size;

        // Grow byte by byte across the limit and shrink back.
        CEvent grown;
        for (unsigned char b : data)
            grown.appendByte(b);
        EXPECT_EQ(bytesOf(grown), data) << size;
        while (grown.size() > 0) {
            // Removing position 1 drops the first byte, and the vector's first element goes with
            // it. Both shrink in step back across the inline limit to empty.
            grown.removeByteAt(1);
            data.erase(data.begin());
        }
        EXPECT_TRUE(grown.isEmpty());
    }
}

TEST_F(EventTest, ByteEditsByPositionAndBadPositionsThrow)
{
    CEvent event(0, CEvent::SysEx, {0xF0, 0x7E, 0xF7});
    // Inserting at 2 puts 0x05 after 0xF0. Setting position 3 then replaces the 0x7E now there,
    // giving F0 05 7F F7.
    event.insertByteAt(2, 0x05);
    event.setByteAt(3, 0x7F);
    EXPECT_EQ(bytesOf(event), (std::vector<unsigned char>{0xF0, 0x05, 0x7F, 0xF7}));
    // Inserting at size + 1 appends, and removing position 5 takes that byte off again.
    event.insertByteAt(5, 0x00);
    event.removeByteAt(5);
    EXPECT_EQ(event.size(), 4u);
    // Byte positions run from 1 to size and insert positions run to size + 1. So 0, 5 on a
    // four-byte event, an insert at 6 and any position on an empty event all throw.
    EXPECT_THROW(event.byteAt(0), IPositionInvalidException);
    EXPECT_THROW(event.byteAt(5), IPositionInvalidException);
    EXPECT_THROW(event.insertByteAt(6, 0), IPositionInvalidException);
    EXPECT_THROW(event.removeByteAt(5), IPositionInvalidException);
    EXPECT_THROW(CEvent().byteAt(1), IPositionInvalidException);
}

TEST_F(EventTest, AppendingOwnBytesIsSafe)
{
    std::vector<unsigned char> data(40, 0x11);
    CEvent event(0, CEvent::SysEx, data.data(), data.size());
    // The source is the event's own buffer, which growing from 40 to 80 bytes may move. The result
    // must still be 80 copies of 0x11.
    event.appendBytes(event.data(), event.size());
    EXPECT_EQ(event.size(), 80u);
    // setBytes takes a pointer into the event itself: 30 bytes starting at offset 10 replace the
    // 80.
    event.setBytes(event.data() + 10, 30);
    EXPECT_EQ(bytesOf(event), std::vector<unsigned char>(30, 0x11));
    event.setBytes(event.data() + 5, 10); // from the heap back inside the event
    EXPECT_EQ(bytesOf(event), std::vector<unsigned char>(10, 0x11));
    event.setBytes(event.data() + 2, 3);
    EXPECT_EQ(bytesOf(event), std::vector<unsigned char>(3, 0x11));
}

TEST_F(EventTest, FromMessageExpandsRunningStatus)
{
    struct Case {
        const char* what;
        MidiMessage in;
        int used;
        std::vector<unsigned char> bytes; // empty: nothing stored
    } cases[] = {
        {"data byte before any status", midiMessage(0, 0x40, 0x40), 1, {}},
        {"note on", midiMessage(0, 0x91, 60, 100), 3, {0x91, 60, 100}},
        {"note on in running status", midiMessage(0, 62, 90), 2, {0x91, 62, 90}},
        {"program change", midiMessage(0, 0xC2, 5, 99), 2, {0xC2, 5}},
        {"program change in running status", midiMessage(0, 7, 99), 1, {0xC2, 7}},
        {"pitch bend", midiMessage(0, 0xE0, 0, 64), 3, {0xE0, 0, 64}},
        {"clock", midiMessage(0, 0xF8), 1, {}},
        {"data after a system status", midiMessage(0, 0x10, 0x20), 1, {}},
    };
    // runningStatus is shared by the cases in order, so each depends on the one before. The 0x91
    // set by the note on expands 62 90, and the 0xC2 expands 7.
    unsigned char runningStatus = 0;
    for (const Case& c : cases) {
        CEvent event;
        // The return is the number of message bytes used. A program change takes 2 and leaves 99
        // unread. After the clock, 0x10 0x20 is not read under the earlier 0xE0: one byte is used
        // and nothing is stored.
        EXPECT_EQ(event.fromMessage(c.in, runningStatus), c.used) << c.what;
        EXPECT_EQ(bytesOf(event), c.bytes) << c.what;
        // The kind is Channel exactly when fromMessage stored bytes.
        EXPECT_EQ(event.kind(), c.bytes.empty() ? CEvent::Empty : CEvent::Channel) << c.what;
    }
}

TEST_F(EventTest, FromMessageKeepsTheMessageTime)
{
    CEvent event;
    unsigned char runningStatus = 0;
    // The first argument of midiMessage is the time, which the event keeps unchanged.
    event.fromMessage(midiMessage(123456, 0x80, 60, 0), runningStatus);
    EXPECT_EQ(event.time(), 123456);
}

TEST_F(EventTest, RechannelChangesOnlyChannelEvents)
{
    CEvent note(0, CEvent::Channel, {0x93, 60, 100});
    // Channel 9 replaces the low four bits of 0x93, giving 0x99. The tempo meta event stays byte
    // for byte as it was.
    note.rechannel(9);
    EXPECT_EQ(note.byteAt(1), 0x99);
    CEvent tempo(0, CEvent::Meta, {0x51, 0x03, 0x07, 0xA1, 0x20});
    const CEvent before = tempo;
    tempo.rechannel(3);
    EXPECT_EQ(tempo, before);
}

TEST_F(EventTest, TransposeKeySignatures)
{
    struct Case {
        int sf;
        int semitones;
        int expected;
    } cases[] = {
        {-6, 1, 1},  // six flats is taken as six sharps (F#), one up is G
        {0, 2, 2},   // C -> D
        {0, -1, 5},  // C -> B
        {2, 12, 2},  // an octave changes nothing
        {7, 3, -3},  // seven sharps finds no entry: transposed as from C
        {-7, 4, 4},  // the same for seven flats
        {-1, -13, 4} // F down a minor ninth: E
    };
    for (const Case& c : cases) {
        // The bytes are type 0x59, length 2, then the signed sharps or flats count and the minor
        // flag. So byteAt(3) is the count and byteAt(4) is the flag.
        CEvent key(0, CEvent::Meta,
                   {0x59, 0x02, static_cast<unsigned char>(static_cast<signed char>(c.sf)), 1});
        key.transpose(c.semitones);
        EXPECT_EQ(static_cast<signed char>(key.byteAt(3)), c.expected) << c.sf << " by " << c.semitones;
        EXPECT_EQ(key.byteAt(4), 1) << "the minor flag stays";
    }
}

TEST_F(EventTest, TransposeNotesFoldsBackIntoRange)
{
    struct Case {
        unsigned char status;
        int note;
        int semitones;
        int expected;
    } cases[] = {
        {0x90, 5, -10, 7},                                // -5 raised by an octave
        {0x80, 120, 10, 118},                             // 130 lowered by an octave
        {0x90, 60, 7, 67},      {0x90, 0, -200, 4},       // far out of range still lands in 0..127
        {0x90, 127, 300, 127},  {0x90, 60, INT_MAX, 127}, // whole octaves at once: no step per octave
        {0x80, 60, INT_MIN, 4}, {0xA0, 60, 5, 60},        // key pressure is not a note event
    };
    // Results fold by whole octaves: 5 - 10 = -5 rises to 7, 120 + 10 = 130 falls to 118, and 0 -
    // 200 = -200 rises by 17 octaves to 4.
    for (const Case& c : cases) {
        CEvent note(0, CEvent::Channel, {c.status, static_cast<unsigned char>(c.note), 100});
        note.transpose(c.semitones);
        EXPECT_EQ(note.byteAt(2), c.expected) << c.note << " by " << c.semitones;
        // The velocity in byte 3 is left as it was.
        EXPECT_EQ(note.byteAt(3), 100);
    }
}

TEST_F(EventTest, VariableLengthNumbersEncodeAndDecode)
{
    struct Case {
        unsigned value;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {0, {0x00}},
        {127, {0x7F}},
        {128, {0x81, 0x00}},
        {0x3FFF, {0xFF, 0x7F}},
        {0x4000, {0x81, 0x80, 0x00}},
        {0x0FFFFFFF, {0xFF, 0xFF, 0xFF, 0x7F}},
    };
    // Each value goes through both the list coder and the stream coder, and every call returns the
    // byte count. 128 needs two bytes, 0x81 0x00, because each byte carries seven bits and a set
    // top bit means more follow. 0x0FFFFFFF is the largest value that fits in four bytes.
    for (const Case& c : cases) {
        ILinkedSequence<unsigned char> list;
        EXPECT_EQ(CEvent::appendVarLen(list, c.value), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(list.elements(), c.bytes);
        int decoded = -1;
        EXPECT_EQ(CEvent::decodeVarLen(list, decoded), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(decoded, static_cast<int>(c.value));

        std::stringstream stream;
        EXPECT_EQ(CEvent::writeVarLen(stream, c.value), static_cast<int>(c.bytes.size()));
        int read = -1;
        EXPECT_EQ(CEvent::readVarLen(stream, read), static_cast<int>(c.bytes.size()));
        EXPECT_EQ(read, static_cast<int>(c.value));
    }
}

TEST_F(EventTest, MalformedVariableLengthNumbersAreRefusedWithoutReadingPastTheEnd)
{
    struct Case {
        const char* what;
        std::vector<unsigned char> bytes;
    } cases[] = {
        {"empty", {}},
        {"cut short", {0x81}},
        {"cut short after three", {0x81, 0x80, 0x80}},
        {"five bytes", {0x81, 0x80, 0x80, 0x80, 0x00}},
    };
    for (const Case& c : cases) {
        ILinkedSequence<unsigned char> list(c.bytes);
        int value = -1;
        // A number that runs out of bytes or goes past four returns 0 and sets the value to 0,
        // overwriting the -1.
        EXPECT_EQ(CEvent::decodeVarLen(list, value), 0) << c.what;
        EXPECT_EQ(value, 0) << c.what;

        std::stringstream stream(std::string(c.bytes.begin(), c.bytes.end()));
        int read = -1;
        EXPECT_EQ(CEvent::readVarLen(stream, read), 0) << c.what;
        EXPECT_EQ(read, 0) << c.what;
    }
}

TEST_F(EventTest, MetaDataStaysInsideTheEvent)
{
    struct Case {
        const char* what;
        CEvent event;
        std::size_t offset;
        std::size_t length;
    } cases[] = {
        {"tempo", CEvent(0, CEvent::Meta, {0x51, 0x03, 1, 2, 3}), 2, 3},
        {"declared longer than held", CEvent(0, CEvent::Meta, {0x58, 0x04, 4, 2}), 2, 2},
        {"length never ends", CEvent(0, CEvent::Meta, {0x01, 0x81}), 2, 0},
        {"type only", CEvent(0, CEvent::Meta, {0x2F}), 1, 0},
        {"two-byte length", CEvent(0, CEvent::Meta, {0x01, 0x81, 0x00}), 3, 0},
    };
    for (const Case& c : cases) {
        // The offset is 1 for the type byte plus the length's own bytes, and the length is clipped
        // to what the event holds. The 4 declared after 0x58 shrink to the 2 present. 0x81 0x00
        // declares 128 with nothing held, giving offset 3 and length 0.
        EXPECT_EQ(c.event.metaDataOffset(), c.offset) << c.what;
        EXPECT_EQ(c.event.metaDataLength(), c.length) << c.what;
    }
}

} // namespace
