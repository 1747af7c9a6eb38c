#pragma once
// System-exclusive messages outside a sequence: the `.syx` file (the raw concatenation of messages,
// each F0 ... F7, with no header, length or description) and the hexadecimal text in which the
// message editor shows and takes one message.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The longest message kept (F0 through F7), as long as the MIDI service sends in one piece.
constexpr std::size_t kMaxSysExMessageBytes = 65536;
// The largest `.syx` file read, so that no file makes the reader allocate without bound.
constexpr std::uintmax_t kMaxSysExFileBytes = std::uintmax_t{16} * 1024 * 1024;

using SysExBytes = std::vector<std::uint8_t>;

// What the reader took from a file and what it passed over. A message ends at its F7; a byte
// other than F0 between messages, a message cut short by another status byte, a message still
// open at the end of the file and a message longer than kMaxSysExMessageBytes are skipped, and
// reading goes on at the next F0.
struct SyxReadResult {
    std::vector<SysExBytes> messages;
    std::size_t strayBytes = 0;   // bytes outside any message
    std::size_t cutMessages = 0;  // messages that another status byte broke off
    std::size_t openAtEnd = 0;    // 1 when the file ended inside a message
    std::size_t tooLong = 0;      // messages over the length limit
    std::size_t skippedBytes = 0; // every byte not in `messages`
    bool skippedAny() const { return skippedBytes != 0; }
    // One sentence saying what was skipped; empty when nothing was.
    std::string report() const;
};

SyxReadResult parseSyx(std::span<const std::uint8_t> bytes);

// The file's bytes: every message in order, back to back.
SysExBytes syxBytes(const std::vector<SysExBytes>& messages);

// Reading a whole `.syx` file: false with the reason ("Can't open file: " + path + ": " + the
// system's reason, or the size limit) when it cannot be read or is not a regular file; nothing is
// parsed then.
struct SyxFileRead {
    bool ok = false;
    std::string error;
    SyxReadResult result;
};
SyxFileRead readSyxFile(const std::string& path);

// The editor's text of a message: each byte as two upper-case hexadecimal digits and a blank.
std::string sysExText(std::span<const std::uint8_t> bytes);

// The editor's text taken back: words separated by white space, F0 first and F7 last, every word
// one or two hexadecimal digits, the bytes between them below 0x80, a single message. An empty
// text is an empty message. `error` holds the refusal (the text the editor shows) and `bytes` is
// then empty.
struct SysExTextResult {
    SysExBytes bytes;
    std::string error;
    bool ok() const { return error.empty(); }
};
SysExTextResult parseSysExText(std::string_view text);

namespace SysExTextError
{
inline constexpr const char* notStartingF0 = "Sys-ex messages must start with F0";
inline constexpr const char* notEndingF7 = "Sys-ex messages must end with F7";
inline constexpr const char* tooLongWord = "Sys-Ex bytes can only be 2 chars in length";
inline constexpr const char* twoMessages = "There can be only one Sys-ex message per event";
inline constexpr const char* notHex = "Sys-Ex bytes must be hexadecimal numbers";
inline constexpr const char* dataTooLarge = "Sys-Ex data bytes must be below 80";
inline constexpr const char* messageTooLong = "Sys-ex message is too long";
} // namespace SysExTextError
