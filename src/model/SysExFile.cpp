/*
 * Turns bytes into system-exclusive messages and back, both as raw `.syx` contents and as the
 * editor's hexadecimal text. readSyxFile reads a size-limited file and hands its bytes to
 * parseSyx, whose SyxReadResult keeps the whole messages and counts what was passed over; report
 * then puts those counts into one sentence. syxBytes joins messages back into file bytes, and
 * sysExText and parseSysExText convert one message to text and back, the latter refusing with one
 * of the SysExTextError texts.
 */
#include "model/SysExFile.h"

#include "platform/FileRead.h"

namespace
{

// Number and noun agree: a count of 1 takes `one`, so counted(3, "byte", "bytes") gives "3 bytes".
std::string counted(std::size_t n, const char* one, const char* many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

bool isHexDigit(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

// Only called on a character isHexDigit accepted; anything else falls through to the last line and
// gives a meaningless value.
int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c - 'A' + 10;
}

bool isSpace(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v';
}

} // namespace

// Adds one clause per nonzero counter, in a fixed order and joined with commas; openAtEnd gets no
// number because the parser sets it at most once. E.g. 2 stray bytes and one 10-byte cut message
// give "Skipped 12 bytes: 2 bytes outside any message, 1 message cut short by another status
// byte."
std::string SyxReadResult::report() const
{
    if (!skippedAny())
        return {};
    std::string parts;
    auto add = [&parts](const std::string& part) {
        if (!parts.empty())
            parts += ", ";
        parts += part;
    };
    if (strayBytes != 0)
        add(counted(strayBytes, "byte outside any message", "bytes outside any message"));
    if (cutMessages != 0)
        add(counted(cutMessages, "message cut short by another status byte",
                    "messages cut short by another status byte"));
    if (openAtEnd != 0)
        add("a message without its F7 at the end of the file");
    if (tooLong != 0)
        add(counted(tooLong, "message", "messages") + " longer than " +
            std::to_string(kMaxSysExMessageBytes) + " bytes");
    return "Skipped " + counted(skippedBytes, "byte", "bytes") + ": " + parts + ".";
}

// A state machine over the bytes: outside or inside a message, and, inside, whether the kept copy
// was abandoned for length. openLength counts every byte of the open message, kept or not, its F0
// included, so dropOpen can add the exact count to skippedBytes.
SyxReadResult parseSyx(std::span<const std::uint8_t> bytes)
{
    SyxReadResult result;
    SysExBytes message;
    bool inMessage = false;
    bool overLimit = false; // the open message is longer than kept; its bytes are only counted
    std::size_t openLength = 0;
    auto dropOpen = [&]() {
        result.skippedBytes += openLength;
        message.clear();
        inMessage = false;
        overLimit = false;
        openLength = 0;
    };
    // A byte outside a message: an F0 opens one, anything else is stray.
    auto outside = [&](std::uint8_t b) {
        if (b == 0xF0) {
            inMessage = true;
            openLength = 1;
            message.assign(1, b);
        } else {
            ++result.strayBytes;
            ++result.skippedBytes;
        }
    };
    for (const std::uint8_t b : bytes) {
        if (!inMessage) {
            outside(b);
            continue;
        }
        if (b >= 0x80 && b != 0xF7) {
            // Another status byte: the open message is broken off; an F0 begins the next one.
            if (overLimit)
                ++result.tooLong;
            else
                ++result.cutMessages;
            // dropOpen runs first, so only the broken message's bytes go to skippedBytes; outside
            // then counts the new status byte as stray unless it is F0.
            dropOpen();
            outside(b);
            continue;
        }
        ++openLength;
        // With the 65536 limit, the 65537th byte sets overLimit and drops the kept copy; later
        // bytes are only counted until an F7 or another status byte.
        if (openLength > kMaxSysExMessageBytes) {
            overLimit = true;
            message.clear();
        } else {
            message.push_back(b);
        }
        // The F7 was already counted and, within the limit, pushed, so a finished message keeps
        // both its F0 and its F7.
        if (b == 0xF7) {
            if (overLimit) {
                ++result.tooLong;
                dropOpen();
            } else {
                result.messages.push_back(std::move(message));
                message = SysExBytes();
                inMessage = false;
                openLength = 0;
            }
        }
    }
    // A message still open at the end counts as too long when it passed the limit, and otherwise
    // as the single openAtEnd.
    if (inMessage) {
        if (overLimit)
            ++result.tooLong;
        else
            ++result.openAtEnd;
        dropOpen();
    }
    return result;
}

SysExBytes syxBytes(const std::vector<SysExBytes>& messages)
{
    SysExBytes out;
    std::size_t total = 0;
    for (const SysExBytes& m : messages)
        total += m.size();
    out.reserve(total);
    for (const SysExBytes& m : messages)
        out.insert(out.end(), m.begin(), m.end());
    return out;
}

SyxFileRead readSyxFile(const std::string& path)
{
    SyxFileRead read;
    const FileReadResult file = readRegularFile(path, static_cast<std::size_t>(kMaxSysExFileBytes));
    if (file.status == FileReadStatus::tooLarge) {
        read.error = "The file is larger than " +
                     std::to_string(kMaxSysExFileBytes / (std::uintmax_t{1024} * 1024)) + " MB: " + path;
        return read;
    }
    if (!file.ok()) {
        read.error = "Can't open file: " + path + ": " + file.reason;
        return read;
    }
    read.ok = true;
    read.result = parseSyx(file.bytes);
    return read;
}

// Every byte, the last included, is followed by a blank: {F0, 7F, F7} gives "F0 7F F7 ".
std::string sysExText(std::span<const std::uint8_t> bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(bytes.size() * 3);
    for (const std::uint8_t b : bytes) {
        text += digits[b >> 4];
        text += digits[b & 0x0F];
        text += ' ';
    }
    return text;
}

// Splits the text into words first and checks the first word, the last word and the word count
// before converting any byte, so those refusals come ahead of a bad digit.
SysExTextResult parseSysExText(std::string_view text)
{
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && isSpace(text[i]))
            ++i;
        const std::size_t start = i;
        while (i < text.size() && !isSpace(text[i]))
            ++i;
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    SysExTextResult result;
    // Text of only white space is no refusal: the result is ok with an empty message.
    if (words.empty())
        return result;
    auto refuse = [&result](const char* error) {
        result.bytes.clear();
        result.error = error;
        return result;
    };
    if (words.front() != "F0")
        return refuse(SysExTextError::notStartingF0);
    if (words.back() != "F7")
        return refuse(SysExTextError::notEndingF7);
    if (words.size() > kMaxSysExMessageBytes)
        return refuse(SysExTextError::messageTooLong);
    bool ended = false;
    result.bytes.reserve(words.size());
    for (std::size_t n = 0; n < words.size(); ++n) {
        const std::string_view word = words[n];
        if (word.size() > 2)
            return refuse(SysExTextError::tooLongWord);
        // Any word after an F7 is a second message: "F0 F7 F7" passes the last-word check and is
        // refused at its third word.
        if (ended)
            return refuse(SysExTextError::twoMessages);
        if (word == "F7")
            ended = true;
        int value = 0;
        for (const char c : word) {
            if (!isHexDigit(c))
                return refuse(SysExTextError::notHex);
            value = value * 16 + hexValue(c);
        }
        // Only the first and the last byte of a message may have bit 7 set.
        if (value >= 0x80 && n != 0 && word != "F7")
            return refuse(SysExTextError::dataTooLarge);
        // The check above lets bit 7 through only at the first word (already known to be F0) and
        // at F7, so "F0 80 F7" is refused at 80.
        result.bytes.push_back(static_cast<std::uint8_t>(value));
    }
    return result;
}
