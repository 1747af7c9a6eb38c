/*
 * Holds the name tables and the MIDI number helpers. decodeVarLen reads variable-length numbers by
 * feeding readVarLen from a bounded span. The note and key name parsers look text up in the same
 * tables the formatters print from. The rest is tempo, 14-bit and colour arithmetic, and no
 * function keeps state between calls.
 */
#include "model/MidiUtil.h"

#include <cmath>
#include <cstdlib>

// kKeyNames is kept parallel to kKeySf by index; keyName tells major from minor by the '+' or '-'
// in each name.
const char* const kKeyNames[30] = {
    "C+ ", "G+ ", "D+ ", "A+ ", "E+ ", "B+ ", "F#+", "C#+", "F+ ", "Bb+", "Eb+", "Ab+", "Db+", "Gb+", "Cb+",
    "A- ", "E- ", "B- ", "F#-", "C#-", "G#-", "D#-", "A#-", "D- ", "G- ", "C- ", "F- ", "Bb-", "Eb-", "Ab-",
};
const int kKeySf[30] = {
    0, 1, 2, 3, 4, 5, 6, 7, -1, -2, -3, -4, -5, -6, -7, 0, 1, 2, 3, 4, 5, 6, 7, -1, -2, -3, -4, -5, -6, -7,
};
const char* const kNoteNames[12] = {"C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"};
const int kPitchClassSf[12] = {0, -5, 2, -3, 4, -1, 6, 1, -4, 3, -2, 5};

// Each byte carries 7 bits: 127 takes 1 byte, 128 takes 2, and 2097152 takes 4.
int varLenSize(std::uint32_t value)
{
    if (value < (1u << 7))
        return 1;
    if (value < (1u << 14))
        return 2;
    if (value < (1u << 21))
        return 3;
    return 4;
}

int encodeVarLen(std::uint32_t value, unsigned char out[4])
{
    value &= kMaxVarLen;
    const int count = varLenSize(value);
    // Bytes are written back to front, with bit 7 set on every byte but the last: 200 becomes 0x81
    // 0x48.
    for (int i = count - 1; i >= 0; --i) {
        out[i] = static_cast<unsigned char>((value & 0x7F) | (i == count - 1 ? 0x00 : 0x80));
        value >>= 7;
    }
    return count;
}

int decodeVarLen(const unsigned char* data, std::size_t count, std::uint32_t& value)
{
    std::size_t used = 0;
    // The lambda yields nothing once count bytes are used, so a number cut short returns 0 bytes
    // read and value 0.
    const auto decoded = readVarLen([&]() -> std::optional<std::uint8_t> {
        if (used >= count)
            return std::nullopt;
        return data[used++];
    });
    value = decoded.value_or(0);
    return decoded ? static_cast<int>(used) : 0;
}

std::string noteName(int note)
{
    const int octave = note / 12;
    // Division truncates toward zero, so -1 gives octave 0 and, after the wrap below, "B0"; 61
    // gives "C#5".
    int pitch = note - octave * 12;
    // Keys outside 0..127 never reach here from events; keep the index inside the table anyway.
    if (pitch < 0)
        pitch += 12;
    return std::string(kNoteNames[pitch]) + std::to_string(octave);
}

namespace
{

// A decimal integer parse in the manner of the class library: leading digits (with an optional
// sign) count, anything else ends the number; no digits give 0.
int parseDecimal(const std::string& text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        negative = text[i] == '-';
        ++i;
    }
    long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // The loop stops past a million, so a long run of digits cannot overflow.
        if (value > 1000000)
            break;
    }
    return static_cast<int>(negative ? -value : value);
}

} // namespace

int parseNoteName(const std::string& text)
{
    std::string letter;
    std::string octave;
    // The length decides the split: "C5", "C#5", "C10" (three characters with no sharp means a
    // two-digit octave) and "C#10". Any other length leaves both parts empty and gives -1.
    switch (text.size()) {
    case 2:
        letter = text.substr(0, 1);
        octave = text.substr(1, 1);
        break;
    case 3:
        if (text.find('#') != std::string::npos) {
            letter = text.substr(0, 2);
            octave = text.substr(2, 1);
        } else {
            letter = text.substr(0, 1);
            octave = text.substr(1, 2);
        }
        break;
    case 4:
        letter = text.substr(0, 2);
        octave = text.substr(2, 2);
        break;
    default:
        break;
    }
    int index = -1;
    for (int i = 0; i < 12; ++i) {
        if (letter == kNoteNames[i]) {
            index = i;
            break;
        }
    }
    // "C#5" gives 5 * 12 + 1 = 61.
    return parseDecimal(octave) * 12 + index;
}

std::string keyName(int sf, int minor)
{
    // 249..255 are the stored bytes of -7..-1.
    if (sf >= 249 && sf <= 255)
        sf -= 256;
    const char mark = minor != 0 ? '-' : '+';
    for (int i = 0; i < 30; ++i) {
        // sf 2 with minor set reaches "D+ " first but skips it because of its mark, then returns
        // "B- ".
        if (kKeySf[i] == sf && std::string(kKeyNames[i]).find(mark) != std::string::npos)
            return kKeyNames[i];
    }
    return "Err";
}

int parseKeyName(const std::string& text)
{
    for (int i = 0; i < 30; ++i) {
        // The match is exact, trailing blank included: "C+" alone gives -10.
        if (text == kKeyNames[i])
            return kKeySf[i];
    }
    return -10;
}

int value14(int high, int low)
{
    const unsigned result =
        ((static_cast<unsigned>(high) & 0xFFFFu) << 7) | (static_cast<unsigned>(low) & 0xFFFFu);
    return static_cast<int>(result);
}

double ratio(unsigned a, unsigned b)
{
    if (a == 0)
        return 0.0;
    return static_cast<double>(b) / static_cast<double>(a);
}

double msPerBar(int bpm, int numerator, int denominator)
{
    if (bpm <= 0 || denominator <= 0)
        return 0.0;
    // 120 bpm in 4/4 gives 4 * 4.0 / 4 * 60000 / 120 = 2000 ms.
    return numerator * 4.0 / denominator * 60000.0 / bpm;
}

std::uint32_t tempoOfMessage(const MidiMessage& message)
{
    // data1 is the high byte: 0x07, 0xA1, 0x20 give 500000.
    return static_cast<std::uint32_t>(message.data1) * 65536u +
           static_cast<std::uint32_t>(message.data2) * 256u + message.data3;
}

int bpmOfMessage(const MidiMessage& message)
{
    const std::uint32_t tempo = tempoOfMessage(message);
    if (tempo == 0)
        return 0;
    return static_cast<int>(60000000.0 / tempo);
}

void powerOfTwo(int& n)
{
    // n = 4 becomes 16.
    if (n < 0)
        n = 0;
    else if (n > 30)
        n = 1 << 30;
    else
        n = 1 << n;
}

RgbColor rgbColor(int rrggbb)
{
    const auto value = static_cast<unsigned>(rrggbb);
    // 0xFF8000 gives red 255, green 128 and blue 0.
    return RgbColor{static_cast<unsigned char>((value >> 16) & 0xFF),
                    static_cast<unsigned char>((value >> 8) & 0xFF),
                    static_cast<unsigned char>(value & 0xFF)};
}
