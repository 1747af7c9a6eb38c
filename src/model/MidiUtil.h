#pragma once
// MIDI arithmetic shared by the model, the file reader and writer, the engine and the dialogs:
// variable-length numbers over a bounded byte span, note and key names both ways, 14-bit values,
// tempo conversions and the colour helper.
#include "midi/MidiMessage.h"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

// A key signature's sharps (positive) or flats (negative) from its stored byte, two's complement.
constexpr int sharpsFlats(std::uint8_t stored)
{
    return stored < 0x80 ? stored : stored - 0x100;
}
// The stored byte of a count of sharps (positive) or flats (negative).
constexpr std::uint8_t sharpsFlatsByte(int sf)
{
    return static_cast<std::uint8_t>(sf & 0xFF);
}

// Variable-length numbers: at most 4 bytes, so values up to 0x0FFFFFFF.
constexpr std::uint32_t kMaxVarLen = 0x0FFFFFFF;

// Bytes of the variable-length form of value (1..4; values above kMaxVarLen count as 4).
int varLenSize(std::uint32_t value);
// Writes the variable-length form of value (cut to 28 bits) into out[0..3]; returns its length.
int encodeVarLen(std::uint32_t value, unsigned char out[4]);
// Reads a variable-length number one byte at a time: nextByte() gives std::optional<std::uint8_t>
// (nothing at the end of the input). Nothing when the input ends inside the number or four bytes
// all carry bit 7. Every reader of variable-length numbers (cursor, streams, spans) goes through it.
template <class NextByte> std::optional<std::uint32_t> readVarLen(NextByte&& nextByte)
{
    std::uint32_t value = 0;
    for (int i = 0; i < 4; ++i) {
        const std::optional<std::uint8_t> b = nextByte();
        if (!b)
            return std::nullopt;
        value = (value << 7) | (*b & 0x7Fu);
        if ((*b & 0x80u) == 0)
            return value;
    }
    return std::nullopt;
}
// Decodes a variable-length number from data[0 .. count-1]; returns the bytes read (1..4), or 0
// with value 0 when the bytes end before a byte with bit 7 clear, or four bytes all carry bit 7.
// Never reads beyond count.
int decodeVarLen(const unsigned char* data, std::size_t count, std::uint32_t& value);

// "C5" for 60: the pitch name of note mod 12 followed by the octave note / 12.
std::string noteName(int note);
// Inverse of noteName: octave * 12 + pitch index; an unknown pitch name gives octave * 12 - 1.
int parseNoteName(const std::string& text);
// The three-character key name of a key signature ("C+ ", "A- ", "F#+"); sf 249..255 are read as
// -7..-1; "Err" outside -7..7.
std::string keyName(int sf, int minor);
// The sf of the key name equal to text (three characters, trailing blank included); -10 when none.
int parseKeyName(const std::string& text);

// (high & 0xFFFF) << 7 | (low & 0xFFFF).
int value14(int high, int low);
// b / a in floating point (0 when a is 0).
double ratio(unsigned a, unsigned b);
// Milliseconds of one bar: numerator * 4 / denominator * 60000 / bpm; 0 for a bpm or denominator
// that is not above 0.
double msPerBar(int bpm, int numerator, int denominator);
// Microseconds per quarter note from the three data bytes of a tempo message.
std::uint32_t tempoOfMessage(const MidiMessage& message);
// 60000000 / tempo, truncated; 0 for a tempo of 0.
int bpmOfMessage(const MidiMessage& message);
// n := 2 to the power n, truncated (so negative n give 0); n above 30 gives 2^30, never an
// overflow.
void powerOfTwo(int& n);

struct RgbColor {
    unsigned char red = 0;
    unsigned char green = 0;
    unsigned char blue = 0;
    friend bool operator==(const RgbColor&, const RgbColor&) = default;
};
// Red from bits 16..23, green from 8..15, blue from 0..7; the top byte is ignored.
RgbColor rgbColor(int rrggbb);

// The 30 key names: the major column for sf 0, 1..7, -1..-7, then the minor column in that order.
extern const char* const kKeyNames[30];
extern const int kKeySf[30];
// Pitch names "C" .. "B" (sharps only).
extern const char* const kNoteNames[12];
// sf of the major key on each pitch class (C, Db, D, Eb, E, F, F#, G, Ab, A, Bb, B).
extern const int kPitchClassSf[12];
