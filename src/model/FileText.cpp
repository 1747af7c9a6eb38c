#include "model/FileText.h"

namespace
{

// The length of the UTF-8 sequence starting at `i`, or 0 when none starts there.
std::size_t utf8Length(const std::string& s, std::size_t i)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(s[k]); };
    const unsigned char b = byte(i);
    std::size_t n = 0;
    unsigned low = 0x80;
    unsigned high = 0xBF;
    if (b < 0x80)
        return 1;
    if (b >= 0xC2 && b <= 0xDF) {
        n = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
        n = 3;
        if (b == 0xE0)
            low = 0xA0; // no overlong forms
        if (b == 0xED)
            high = 0x9F; // no surrogates
    } else if (b >= 0xF0 && b <= 0xF4) {
        n = 4;
        if (b == 0xF0)
            low = 0x90;
        if (b == 0xF4)
            high = 0x8F; // nothing above U+10FFFF
    } else {
        return 0;
    }
    if (i + n > s.size())
        return 0;
    if (byte(i + 1) < low || byte(i + 1) > high)
        return 0;
    for (std::size_t k = 2; k < n; ++k)
        if (byte(i + k) < 0x80 || byte(i + k) > 0xBF)
            return 0;
    return n;
}

bool isUtf8(const std::string& s)
{
    for (std::size_t i = 0; i < s.size();) {
        const std::size_t n = utf8Length(s, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

// "\r\n" and "\r" as "\n".
std::string withPlainLineEnds(const std::string& s)
{
    std::string out;
    out.reserve(s.size());
    for (std::size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\r') {
            out += '\n';
            if (i + 1 < s.size() && s[i + 1] == '\n')
                ++i;
        } else {
            out += s[i];
        }
    }
    return out;
}

// The text with the line ends of `original` where it holds one form of them throughout ("\r\n" or
// "\r"), as an edit control gives them back as "\n": the lines the user left alone keep their ends.
std::string withLineEndsOf(const std::string& original, const std::string& text)
{
    std::size_t pairs = 0;
    std::size_t lone = 0;
    std::size_t plain = 0;
    for (std::size_t i = 0; i < original.size(); ++i) {
        if (original[i] == '\r') {
            if (i + 1 < original.size() && original[i + 1] == '\n') {
                ++pairs;
                ++i;
            } else {
                ++lone;
            }
        } else if (original[i] == '\n') {
            ++plain;
        }
    }
    const char* end = nullptr;
    if (pairs != 0 && lone == 0 && plain == 0)
        end = "\r\n";
    else if (lone != 0 && pairs == 0 && plain == 0)
        end = "\r";
    if (end == nullptr)
        return text;
    std::string out;
    out.reserve(text.size() + text.size() / 16);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
            out += end;
        else
            out += text[i];
    }
    return out;
}

// The UTF-8 text as Latin-1 bytes, or nothing when a character lies beyond U+00FF.
bool toLatin1(const std::string& utf8, std::string& out)
{
    out.clear();
    out.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto b = static_cast<unsigned char>(utf8[i]);
        if (b < 0x80) {
            out += utf8[i];
            ++i;
        } else if ((b == 0xC2 || b == 0xC3) && utf8Length(utf8, i) == 2) {
            out += static_cast<char>(((b & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F));
            i += 2;
        } else {
            return false;
        }
    }
    return true;
}

} // namespace

std::string shownText(const std::string& bytes)
{
    if (isUtf8(bytes))
        return bytes;
    std::string out;
    out.reserve(bytes.size() * 2);
    for (const char c : bytes) {
        const auto b = static_cast<unsigned char>(c);
        if (b < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (b >> 6));
            out += static_cast<char>(0x80 | (b & 0x3F));
        }
    }
    return out;
}

std::string firstCharacters(const std::string& utf8, std::size_t characters)
{
    std::size_t i = 0;
    for (std::size_t count = 0; count < characters && i < utf8.size(); ++count) {
        const std::size_t n = utf8Length(utf8, i);
        i += n == 0 ? 1 : n;
    }
    return utf8.substr(0, i);
}

std::string fileText(const std::string& shown, const std::string& original, std::size_t shownCharacters)
{
    std::string asShown = shownText(original);
    if (shownCharacters != std::string::npos)
        asShown = firstCharacters(asShown, shownCharacters);
    if (shown == asShown || withPlainLineEnds(shown) == withPlainLineEnds(asShown))
        return original;
    std::string text = withLineEndsOf(original, shown);
    // Bytes shown as Latin-1 go back as Latin-1 while every character fits and the bytes read back
    // as this text, so that what the user left alone keeps the bytes it came in (whatever encoding
    // they were really in); else the text goes as UTF-8.
    if (!isUtf8(original)) {
        std::string latin1;
        if (toLatin1(text, latin1) && shownText(latin1) == text)
            return latin1;
    }
    return text;
}
