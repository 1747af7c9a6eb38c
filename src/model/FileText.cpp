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
    return shown;
}
