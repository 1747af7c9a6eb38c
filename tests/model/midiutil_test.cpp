/*
 * Checks the MIDI helper functions against fixed tables: note and key names in both directions,
 * 14-bit values, ratios and bar lengths, tempo meta messages and variable-length numbers. Each
 * table row streams its input into the failure message, so a failing row names itself. The parse
 * rows record what odd text falls through to rather than treating it as an error, so a change to
 * the parsers has to change these rows as well.
 */
#include "model/MidiUtil.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

// The rows follow note = octave * 12 + pitch class with no offset: 60 is C5 (5 * 12), 71 is B5 (60
// + 11) and 127 is G10 (120 + 7). Each row is checked both ways, so the two functions stay
// inverse.
TEST(MidiUtilTest, NoteNamesBothWays)
{
    struct Case {
        int note;
        const char* name;
    } cases[] = {
        {0, "C0"}, {13, "C#1"}, {60, "C5"}, {71, "B5"}, {121, "C#10"}, {127, "G10"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(noteName(c.note), c.name) << c.note;
        EXPECT_EQ(parseNoteName(c.name), c.note) << c.name;
    }
}

// Lowercase "c5" gives 59, the same as "H5" at 5 * 12 - 1, so a lowercase letter counts as an
// unknown letter. "C" and "" land on 0 * 12 - 1 = -1.
TEST(MidiUtilTest, ParseNoteNameOddTexts)
{
    struct Case {
        const char* text;
        int expected;
    } cases[] = {
        {"H5", 5 * 12 - 1},            // unknown letter: octave * 12 - 1
        {"c5", 59},                    // letters are case-sensitive
        {"C", -1},                     // wrong length: no letter, octave 0
        {"", -1},           {"CX", 0}, // no digits give octave 0
        {"C#1234", -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseNoteName(c.text), c.expected) << '"' << c.text << '"';
}

// sf is read as a signed byte: 255 and -1 both give "F+ ", and 249 (-7) gives "Ab-". 248 (-8) is
// outside -7..7 like 8 and -8, so it gives "Err". Names are always three characters, with a space
// padding the two-character ones.
TEST(MidiUtilTest, KeyNames)
{
    struct Case {
        int sf;
        int minor;
        const char* name;
    } cases[] = {
        {0, 0, "C+ "},  {0, 1, "A- "}, {255, 0, "F+ "}, {-1, 0, "F+ "}, {249, 1, "Ab-"}, {6, 0, "F#+"},
        {-7, 0, "Cb+"}, {7, 1, "A#-"}, {8, 0, "Err"},   {-8, 1, "Err"}, {248, 0, "Err"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keyName(c.sf, c.minor), c.name) << c.sf << "/" << c.minor;
}

// A failed parse returns -10, outside the -7..7 range of sharps and flats. The text must match all
// three characters exactly, so a missing trailing space or a lowercase letter fails.
TEST(MidiUtilTest, ParseKeyNameNeedsTheWholeName)
{
    EXPECT_EQ(parseKeyName("F+ "), -1);
    EXPECT_EQ(parseKeyName("F#-"), 3);
    EXPECT_EQ(parseKeyName("Bb-"), -5);
    EXPECT_EQ(parseKeyName("F+"), -10);
    EXPECT_EQ(parseKeyName("f+ "), -10);
    EXPECT_EQ(parseKeyName(""), -10);
    // Every name parses back to its own sf.
    for (int i = 0; i < 30; ++i)
        EXPECT_EQ(parseKeyName(kKeyNames[i]), kKeySf[i]) << kKeyNames[i];
}

TEST(MidiUtilTest, Arithmetic)
{
    // value14 takes the high 7 bits first: 0x40 << 7 is 0x2000, and 0x7F, 0x7F fills all 14 bits
    // to give 0x3FFF.
    EXPECT_EQ(value14(0x7F, 0x7F), 0x3FFF);
    EXPECT_EQ(value14(0x40, 0x00), 0x2000);
    // ratio divides its second argument by its first. A first argument of 0 gives 0.
    EXPECT_DOUBLE_EQ(ratio(4, 2), 0.5);
    EXPECT_DOUBLE_EQ(ratio(0, 2), 0.0);
    // At 120 bpm a quarter lasts 500 ms, so a 6/8 bar is 6 * 250 = 1500 ms and a 4/4 bar is 4 *
    // 500 = 2000 ms. A tempo or denominator of 0 gives 0.
    EXPECT_DOUBLE_EQ(msPerBar(120, 6, 8), 1500.0);
    EXPECT_DOUBLE_EQ(msPerBar(120, 4, 4), 2000.0);
    EXPECT_DOUBLE_EQ(msPerBar(0, 4, 4), 0.0);
    EXPECT_DOUBLE_EQ(msPerBar(120, 4, 0), 0.0);
    // The top byte of the packed colour is dropped, and the low three bytes are red, green and
    // blue in that order.
    EXPECT_EQ(rgbColor(0x7F123456), (RgbColor{0x12, 0x34, 0x56}));
}

// data1 to data3 form a big-endian 24-bit tempo: 0x07A120 is 500000 microseconds per quarter, and
// 60000000 / 500000 = 120 bpm.
TEST(MidiUtilTest, TempoOfMessage)
{
    MidiMessage tempo;
    tempo.status = 0x51;
    tempo.data1 = 0x07;
    tempo.data2 = 0xA1;
    tempo.data3 = 0x20;
    EXPECT_EQ(tempoOfMessage(tempo), 500000u);
    EXPECT_EQ(bpmOfMessage(tempo), 120);
    tempo.data1 = tempo.data2 = tempo.data3 = 0;
    EXPECT_EQ(bpmOfMessage(tempo), 0) << "a tempo of 0 must not divide by zero";
}

// powerOfTwo replaces its argument in place with 2 to that power. The result is capped at 1 << 30,
// so 31 and 255 give 1 << 30, and a negative exponent gives 0.
TEST(MidiUtilTest, PowerOfTwoNeverOverflows)
{
    struct Case {
        int n;
        int expected;
    } cases[] = {{0, 1}, {2, 4}, {3, 8}, {30, 1 << 30}, {31, 1 << 30}, {255, 1 << 30}, {-1, 0}};
    for (const Case& c : cases) {
        int n = c.n;
        powerOfTwo(n);
        EXPECT_EQ(n, c.expected) << c.n;
    }
}

// Each byte carries 7 bits, and a set top bit means more bytes follow: 0x81 0x80 0x00 is 1 << 14 =
// 0x4000 in 3 bytes, and the trailing 0x55 is not read. When the span ends while a continuation
// bit is set, the call returns 0 and sets the value to 0.
TEST(MidiUtilTest, VarLenOverABoundedSpan)
{
    const unsigned char bytes[] = {0x81, 0x80, 0x00, 0x55};
    std::uint32_t value = 1;
    EXPECT_EQ(decodeVarLen(bytes, 4, value), 3);
    EXPECT_EQ(value, 0x4000u);
    EXPECT_EQ(decodeVarLen(bytes, 2, value), 0) << "the span ends inside the number";
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(decodeVarLen(bytes, 0, value), 0);

    // varLenSize and encodeVarLen agree on the byte count, which grows every 7 bits: 0x7F fits in
    // 1 byte, 0x80 needs 2 and 0x200000 needs 4. Values past 28 bits are still counted as 4, which
    // matches the four-byte out buffer.
    struct Case {
        std::uint32_t value;
        int size;
    } sizes[] = {{0, 1},        {0x7F, 1},     {0x80, 2},       {0x3FFF, 2},    {0x4000, 3},
                 {0x1FFFFF, 3}, {0x200000, 4}, {0x0FFFFFFF, 4}, {0xFFFFFFFF, 4}};
    for (const Case& c : sizes) {
        EXPECT_EQ(varLenSize(c.value), c.size) << c.value;
        unsigned char out[4];
        EXPECT_EQ(encodeVarLen(c.value, out), c.size) << c.value;
    }
}

} // namespace
