#include "platform/ProfileText.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

// ---------------------------------------------------------------------------------------------
// Contents

const ProfileEntry* ProfileApplication::find(std::string_view key) const
{
    auto found =
        std::find_if(entries.begin(), entries.end(), [&](const ProfileEntry& e) { return e.key == key; });
    return found == entries.end() ? nullptr : &*found;
}

ProfileEntry* ProfileApplication::find(std::string_view key)
{
    return const_cast<ProfileEntry*>(std::as_const(*this).find(key));
}

const ProfileApplication* ProfileContents::find(std::string_view name) const
{
    auto found = std::find_if(m_Applications.begin(), m_Applications.end(),
                              [&](const ProfileApplication& a) { return a.name == name; });
    return found == m_Applications.end() ? nullptr : &*found;
}

bool ProfileContents::addApplication(std::string_view name)
{
    if (find(name) != nullptr)
        return false;
    m_Applications.push_back(ProfileApplication{std::string(name), {}});
    return true;
}

ProfileEntry& ProfileContents::entryFor(std::string_view application, std::string_view key)
{
    addApplication(application);
    auto& app = *const_cast<ProfileApplication*>(find(application));
    if (ProfileEntry* entry = app.find(key))
        return *entry;
    app.entries.push_back(ProfileEntry{std::string(key), false, 0, {}});
    return app.entries.back();
}

void ProfileContents::setInteger(std::string_view application, std::string_view key, std::int32_t value)
{
    ProfileEntry& entry = entryFor(application, key);
    entry.isInteger = true;
    entry.integer = value;
    entry.text.clear();
}

void ProfileContents::setText(std::string_view application, std::string_view key, std::string_view value)
{
    ProfileEntry& entry = entryFor(application, key);
    entry.isInteger = false;
    entry.integer = 0;
    entry.text.assign(value);
}

bool ProfileContents::removeKey(std::string_view application, std::string_view key)
{
    auto* app = const_cast<ProfileApplication*>(find(application));
    if (app == nullptr)
        return false;
    auto found = std::find_if(app->entries.begin(), app->entries.end(),
                              [&](const ProfileEntry& e) { return e.key == key; });
    if (found == app->entries.end())
        return false;
    app->entries.erase(found);
    return true;
}

bool ProfileContents::removeApplication(std::string_view application)
{
    auto found = std::find_if(m_Applications.begin(), m_Applications.end(),
                              [&](const ProfileApplication& a) { return a.name == application; });
    if (found == m_Applications.end())
        return false;
    m_Applications.erase(found);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Reading

namespace
{

// Every read of the text goes through this cursor: it never looks past the end and it knows the
// line and column of what it looks at, for the error message.
class TextCursor
{
  public:
    explicit TextCursor(std::string_view text) : m_Text(text) {}

    bool atEnd() const { return m_Position >= m_Text.size(); }
    bool atLineEnd() const { return atEnd() || peek() == '\n' || (peek() == '\r' && peekAt(1) == '\n'); }
    char peek() const { return atEnd() ? '\0' : m_Text[m_Position]; }
    char peekAt(std::size_t ahead) const
    {
        return m_Position + ahead < m_Text.size() ? m_Text[m_Position + ahead] : '\0';
    }
    char take()
    {
        const char c = m_Text[m_Position++];
        if (c == '\n') {
            ++m_Line;
            m_LineStart = m_Position;
        }
        return c;
    }
    void skipBlanks()
    {
        while (!atEnd() && (peek() == ' ' || peek() == '\t'))
            take();
    }
    void skipRestOfLine()
    {
        while (!atEnd() && peek() != '\n')
            take();
        if (!atEnd())
            take();
    }
    // Consumes the line end (LF or CR LF) or accepts the end of the text.
    void takeLineEnd()
    {
        if (!atEnd() && peek() == '\r')
            take();
        if (!atEnd())
            take();
    }

    ProfileParseError error(std::string reason) const
    {
        return ProfileParseError{m_Line, m_Position - m_LineStart + 1, std::move(reason)};
    }

  private:
    std::string_view m_Text;
    std::size_t m_Position = 0;
    std::size_t m_Line = 1;
    std::size_t m_LineStart = 0;
};

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool isControl(unsigned char c)
{
    return c < 0x20 || c == 0x7F;
}

// Reads a quoted text at the cursor into out; returns an error, or nothing on success.
std::optional<ProfileParseError> readQuoted(TextCursor& cursor, std::string& out)
{
    if (cursor.peek() != '"')
        return cursor.error("expected a text in double quotes");
    cursor.take();
    out.clear();
    for (;;) {
        if (cursor.atEnd() || cursor.peek() == '\n')
            return cursor.error("the text has no closing double quote");
        const char c = cursor.peek();
        if (c == '"') {
            cursor.take();
            return std::nullopt;
        }
        if (isControl(static_cast<unsigned char>(c)))
            return cursor.error("a control character must be written as an escape");
        if (c != '\\') {
            out.push_back(cursor.take());
            continue;
        }
        cursor.take();
        if (cursor.atEnd())
            return cursor.error("the text has no closing double quote");
        const char escape = cursor.peek();
        switch (escape) {
        case '"':
        case '\\':
            out.push_back(cursor.take());
            break;
        case 'n':
            cursor.take();
            out.push_back('\n');
            break;
        case 'r':
            cursor.take();
            out.push_back('\r');
            break;
        case 't':
            cursor.take();
            out.push_back('\t');
            break;
        case 'x': {
            const int high = hexDigit(cursor.peekAt(1));
            const int low = hexDigit(cursor.peekAt(2));
            if (high < 0 || low < 0)
                return cursor.error("\\x must be followed by two hexadecimal digits");
            cursor.take();
            cursor.take();
            cursor.take();
            out.push_back(static_cast<char>(high * 16 + low));
            break;
        }
        default:
            return cursor.error(std::string("unknown escape \\") + escape);
        }
    }
}

std::optional<ProfileParseError> readInteger(TextCursor& cursor, std::int32_t& out)
{
    std::string digits;
    if (cursor.peek() == '-')
        digits.push_back(cursor.take());
    while (!cursor.atEnd() && cursor.peek() >= '0' && cursor.peek() <= '9' && digits.size() < 16)
        digits.push_back(cursor.take());
    const bool hasDigit = !digits.empty() && digits.back() != '-';
    if (!hasDigit)
        return cursor.error("expected a text in double quotes or an integer");
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (ec != std::errc() || end != digits.data() + digits.size() || value < INT32_MIN || value > INT32_MAX ||
        (!cursor.atEnd() && cursor.peek() >= '0' && cursor.peek() <= '9'))
        return cursor.error("the integer does not fit in 32 bits");
    out = static_cast<std::int32_t>(value);
    return std::nullopt;
}

std::optional<ProfileParseError> expectLineEnd(TextCursor& cursor)
{
    cursor.skipBlanks();
    if (!cursor.atLineEnd())
        return cursor.error("unexpected text after the end of the entry");
    cursor.takeLineEnd();
    return std::nullopt;
}

} // namespace

std::variant<ProfileContents, ProfileParseError> parseProfileText(std::string_view text)
{
    ProfileContents contents;
    TextCursor cursor(text);
    std::string current;
    bool inApplication = false;
    std::string name;
    std::string value;

    while (!cursor.atEnd()) {
        cursor.skipBlanks();
        if (cursor.atLineEnd()) {
            cursor.takeLineEnd();
            continue;
        }
        const char first = cursor.peek();
        if (first == ';' || first == '#') {
            cursor.skipRestOfLine();
            continue;
        }
        if (first == '[') {
            cursor.take();
            cursor.skipBlanks();
            if (auto error = readQuoted(cursor, name))
                return *error;
            cursor.skipBlanks();
            if (cursor.peek() != ']')
                return cursor.error("expected ']' after the application name");
            if (!contents.addApplication(name))
                return cursor.error("the application is listed twice");
            cursor.take();
            if (auto error = expectLineEnd(cursor))
                return *error;
            current = name;
            inApplication = true;
            continue;
        }
        if (first != '"')
            return cursor.error("expected an application in brackets or a key in double quotes");
        if (!inApplication)
            return cursor.error("a key comes before any application");
        if (auto error = readQuoted(cursor, name))
            return *error;
        cursor.skipBlanks();
        if (cursor.peek() != '=')
            return cursor.error("expected '=' after the key");
        cursor.take();
        cursor.skipBlanks();
        if (contents.find(current)->find(name) != nullptr)
            return cursor.error("the key is listed twice in its application");
        if (cursor.peek() == '"') {
            if (auto error = readQuoted(cursor, value))
                return *error;
            contents.setText(current, name, value);
        } else {
            std::int32_t integer = 0;
            if (auto error = readInteger(cursor, integer))
                return *error;
            contents.setInteger(current, name, integer);
        }
        if (auto error = expectLineEnd(cursor))
            return *error;
    }
    return contents;
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace
{

void appendQuoted(std::string& out, std::string_view text)
{
    static const char digits[] = "0123456789ABCDEF";
    out.push_back('"');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (isControl(byte)) {
                out += "\\x";
                out.push_back(digits[byte >> 4]);
                out.push_back(digits[byte & 0x0F]);
            } else {
                out.push_back(c);
            }
        }
    }
    out.push_back('"');
}

} // namespace

std::string formatProfileText(const ProfileContents& contents)
{
    std::string out = "; Arvelo Sequencer profile\n";
    for (const ProfileApplication& application : contents.applications()) {
        out.push_back('\n');
        out.push_back('[');
        appendQuoted(out, application.name);
        out += "]\n";
        for (const ProfileEntry& entry : application.entries) {
            appendQuoted(out, entry.key);
            out += " = ";
            if (entry.isInteger)
                out += std::to_string(entry.integer);
            else
                appendQuoted(out, entry.text);
            out.push_back('\n');
        }
    }
    return out;
}
