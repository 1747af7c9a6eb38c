/*
 * Holds a profile as applications of keyed entries and turns it to and from text so that untouched
 * parts come back byte for byte. parseProfileText walks the text with a TextCursor and builds the
 * contents through addApplication, setText and setInteger. Its claim step hands each heading and
 * entry the text above it and its own line. The set and remove methods edit that tree: setValue
 * drops an entry's stored line once its value differs, and keepComments moves the comment lines of
 * removed parts onto what now follows. formatProfileText replays stored lines where they exist and
 * spells the rest anew.
 */
#include "platform/ProfileText.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <utility>

// ---------------------------------------------------------------------------------------------
// Contents

const ProfileEntry* ProfileApplication::find(std::string_view key) const
{
    // A linear scan whose first match is the only one, since entryFor and setTexts reuse an
    // existing key and the parser rejects a second one.
    auto found =
        std::find_if(entries.begin(), entries.end(), [&](const ProfileEntry& e) { return e.key == key; });
    return found == entries.end() ? nullptr : &*found;
}

ProfileEntry* ProfileApplication::find(std::string_view key)
{
    // The entry found belongs to this non-const application, so handing it back writable gives the
    // caller nothing it could not already reach.
    return const_cast<ProfileEntry*>(std::as_const(*this).find(key));
}

const ProfileApplication* ProfileContents::find(std::string_view name) const
{
    // Names are compared byte for byte, so names that differ only in case or blanks are different
    // applications.
    auto found = std::find_if(m_Applications.begin(), m_Applications.end(),
                              [&](const ProfileApplication& a) { return a.name == name; });
    return found == m_Applications.end() ? nullptr : &*found;
}

bool ProfileContents::addApplication(std::string_view name)
{
    // The parser turns this false into its "listed twice" error, while entryFor and setTexts
    // ignore it and go on with the existing application.
    if (find(name) != nullptr)
        return false;
    // A blank line sets a new application off from what is above it.
    m_Applications.push_back(ProfileApplication{std::string(name), {}, "\n", {}});
    return true;
}

ProfileEntry& ProfileContents::entryFor(std::string_view application, std::string_view key)
{
    // The result is not needed: either way the application exists afterwards.
    addApplication(application);
    // find cannot return null here, because the call above has just made sure the application
    // exists.
    auto& app = *const_cast<ProfileApplication*>(find(application));
    if (ProfileEntry* entry = app.find(key))
        return *entry;
    // A new key starts as text with no stored line, so the formatter writes it in full; the
    // returned reference lasts only until the next push_back to this application's entries.
    app.entries.push_back(ProfileEntry{std::string(key), false, 0, {}, {}, {}});
    return app.entries.back();
}

namespace
{

// A value other than the entry's: its line as read spells the old one and is written anew.
void setValue(ProfileEntry& entry, bool isInteger, std::int32_t integer, std::string_view text)
{
    // Setting the value an entry already holds keeps its spelling: an entry read as "k" = 007 and
    // set to integer 7 keeps its line. A text entry set to an integer, even 0, loses it, because
    // isInteger differs.
    if (entry.isInteger != isInteger || entry.integer != integer || entry.text != text)
        entry.line.clear();
    entry.isInteger = isInteger;
    entry.integer = integer;
    entry.text.assign(text);
}

// The lines of the text that start with ';' or '#' after blanks, each with its line end.
std::string commentLines(std::string_view lines)
{
    std::string kept;
    while (!lines.empty()) {
        const std::size_t end = lines.find('\n');
        // Each slice keeps its LF; the last line without one runs to the end of the text.
        const std::string_view line = lines.substr(0, end == std::string_view::npos ? lines.size() : end + 1);
        // A line of blanks only has no other byte and is dropped, so a removal keeps its comments
        // but not the blank lines around them.
        const std::size_t first = line.find_first_not_of(" \t");
        if (first != std::string_view::npos && (line[first] == ';' || line[first] == '#'))
            kept.append(line);
        lines.remove_prefix(line.size());
    }
    // A last comment line read without a line end gets one, so it does not run into the line it is
    // put above.
    if (!kept.empty() && kept.back() != '\n')
        kept.push_back('\n');
    return kept;
}

} // namespace

void ProfileContents::setInteger(std::string_view application, std::string_view key, std::int32_t value)
{
    // An integer entry carries an empty text and a text entry a zero integer, so setValue's
    // comparison changes only over the fields that matter.
    setValue(entryFor(application, key), true, value, {});
}

void ProfileContents::setText(std::string_view application, std::string_view key, std::string_view value)
{
    setValue(entryFor(application, key), false, 0, value);
}

void ProfileContents::keepComments(const std::string& lines, std::size_t application, std::size_t entry)
{
    const std::string comments = commentLines(lines);
    // Blank lines alone leave the surroundings as they are.
    if (comments.empty())
        return;
    // Above what now stands where the removed part stood, else above the next application, else
    // at the end.
    std::string* above = &m_LinesAfter;
    // An index past the last application means the removed part was at the end of the list, so its
    // comments go to the lines after the last application.
    if (application < m_Applications.size()) {
        ProfileApplication& app = m_Applications[application];
        if (entry == headingLine)
            above = &app.linesBefore;
        else if (entry < app.entries.size())
            above = &app.entries[entry].linesBefore;
        else if (application + 1 < m_Applications.size())
            above = &m_Applications[application + 1].linesBefore;
    }
    // Inserted in front, because the removed part stood above what now holds these lines; the file
    // order of all the comments is kept.
    above->insert(0, comments);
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
    // Taken out before erase, which destroys the entry and shifts the later ones down into its
    // index.
    const std::string lines = std::move(found->linesBefore);
    const auto entry = static_cast<std::size_t>(found - app->entries.begin());
    app->entries.erase(found);
    // After the erase, the same entry index names the entry that followed the removed one, or runs
    // past the end when it was the last.
    keepComments(lines, static_cast<std::size_t>(app - m_Applications.data()), entry);
    return true;
}

bool ProfileContents::removeApplication(std::string_view application)
{
    auto found = std::find_if(m_Applications.begin(), m_Applications.end(),
                              [&](const ProfileApplication& a) { return a.name == application; });
    if (found == m_Applications.end())
        return false;
    std::string lines = std::move(found->linesBefore);
    // The heading's lines and each entry's lines are joined in file order; commentLines then keeps
    // only the comment lines among them.
    for (const ProfileEntry& entry : found->entries)
        lines += entry.linesBefore;
    const auto index = static_cast<std::size_t>(found - m_Applications.begin());
    m_Applications.erase(found);
    // What followed the application now stands at its index.
    keepComments(lines, index, headingLine);
    return true;
}

void ProfileContents::setTexts(std::string_view application,
                               const std::vector<std::pair<std::string, std::string>>& texts)
{
    // The application is made first and the pointer taken after, since adding one may move the
    // vector's elements.
    addApplication(application);
    auto* app = const_cast<ProfileApplication*>(find(application));
    // The old entries move aside; each one still wanted is pulled back out, so it keeps its lines
    // while setValue decides whether its spelling stays.
    std::vector<ProfileEntry> old = std::move(app->entries);
    // A moved-from vector is only valid, not promised empty; clear makes it empty before
    // refilling.
    app->entries.clear();
    for (const auto& [key, value] : texts) {
        // A key given twice takes its last value in its first place.
        ProfileEntry* entry = app->find(key);
        if (entry == nullptr) {
            // A plain reference to the binding, because structured bindings cannot be captured by
            // a lambda before C++20.
            const std::string& wanted = key;
            auto held = std::find_if(old.begin(), old.end(),
                                     [&wanted](const ProfileEntry& e) { return e.key == wanted; });
            if (held != old.end()) {
                app->entries.push_back(std::move(*held));
                // After this erase, old holds only the keys that are dropped, whose lines are
                // gathered below.
                old.erase(held);
            } else {
                app->entries.push_back(ProfileEntry{key, false, 0, {}, {}, {}});
            }
            entry = &app->entries.back();
        }
        // With texts (a,1), (b,2), (a,3), the entries become a then b with a = 3: the second a
        // finds the entry already placed and only its value changes.
        setValue(*entry, false, 0, value);
    }
    std::string lines;
    for (const ProfileEntry& entry : old)
        lines += entry.linesBefore;
    // One past the kept entries: the dropped keys' comments go above the next application's
    // heading, or after the last application.
    keepComments(lines, static_cast<std::size_t>(app - m_Applications.data()), app->entries.size());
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

    std::size_t position() const { return m_Position; }
    bool atEnd() const { return m_Position >= m_Text.size(); }
    // A CR counts as a line end only when an LF follows; a lone CR is an ordinary byte.
    bool atLineEnd() const { return atEnd() || peek() == '\n' || (peek() == '\r' && peekAt(1) == '\n'); }
    // '\0' past the end lets callers test peek() against a character without checking atEnd first.
    char peek() const { return atEnd() ? '\0' : m_Text[m_Position]; }
    char peekAt(std::size_t ahead) const
    {
        return m_Position + ahead < m_Text.size() ? m_Text[m_Position + ahead] : '\0';
    }
    char take()
    {
        // take makes no end check of its own; each caller first looks with atEnd, peek or peekAt.
        const char c = m_Text[m_Position++];
        // Counting lines at each LF lets error() measure the column from the last line start.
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
        // The LF is taken too, so the next read starts on the following line.
        if (!atEnd())
            take();
    }
    // Consumes the line end (LF or CR LF) or accepts the end of the text.
    void takeLineEnd()
    {
        // Callers reach this only where atLineEnd holds, so a CR taken here is followed by the LF
        // taken next.
        if (!atEnd() && peek() == '\r')
            take();
        if (!atEnd())
            take();
    }

    ProfileParseError error(std::string reason) const
    {
        // 1-based in bytes: position 14 on a line that starts at 10 is column 5.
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
    // Any other byte gives -1, which includes the '\0' that peekAt returns past the end.
    return -1;
}

bool isControl(unsigned char c)
{
    // Bytes from 0x80 up are not control bytes, so multibyte encodings pass through unescaped.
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
        // A quoted text never spans lines: a line break inside it has to be written as an escape.
        if (cursor.atEnd() || cursor.peek() == '\n')
            return cursor.error("the text has no closing double quote");
        const char c = cursor.peek();
        if (c == '"') {
            cursor.take();
            return std::nullopt;
        }
        // A raw tab or CR is refused as well; these bytes come in only as escapes, the form
        // appendQuoted writes.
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
            // Both digits are checked by peeking before anything is taken, so the error's column
            // points at the x.
            const int high = hexDigit(cursor.peekAt(1));
            const int low = hexDigit(cursor.peekAt(2));
            if (high < 0 || low < 0)
                return cursor.error("\\x must be followed by two hexadecimal digits");
            cursor.take();
            cursor.take();
            cursor.take();
            // For example, the digits 1 and B give 1 * 16 + 11 = 27.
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
    // At most 16 characters, sign included, are gathered, so the 64-bit parse below cannot
    // overflow; a longer number leaves a digit unread.
    while (!cursor.atEnd() && cursor.peek() >= '0' && cursor.peek() <= '9' && digits.size() < 16)
        digits.push_back(cursor.take());
    // A lone '-' or no digit at all fails here; every unquoted value comes here, hence the message
    // naming both kinds.
    const bool hasDigit = !digits.empty() && digits.back() != '-';
    if (!hasDigit)
        return cursor.error("expected a text in double quotes or an integer");
    std::int64_t value = 0;
    const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    // For example, 2147483648 parses into 64 bits but exceeds INT32_MAX; a 17th digit left unread
    // trips the last test, so a very long number also reports the range error.
    if (ec != std::errc() || end != digits.data() + digits.size() || value < INT32_MIN || value > INT32_MAX ||
        (!cursor.atEnd() && cursor.peek() >= '0' && cursor.peek() <= '9'))
        return cursor.error("the integer does not fit in 32 bits");
    out = static_cast<std::int32_t>(value);
    return std::nullopt;
}

std::optional<ProfileParseError> expectLineEnd(TextCursor& cursor)
{
    // Trailing blanks are allowed, but a comment after a value is not: its ';' reaches atLineEnd
    // as ordinary text.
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
    // A read profile is written back without the heading comment that a new one gets.
    contents.m_Read = true;
    TextCursor cursor(text);
    std::string current;
    bool inApplication = false;
    std::string name;
    std::string value;
    // Where the lines start that belong to no entry yet (comments, blank lines), and the line
    // being read.
    std::size_t unclaimed = 0;
    std::size_t lineStart = 0;
    // The lines above the line just read, and that line, as the text spells them.
    const auto claim = [&](std::string& linesBefore, std::string& line) {
        // Everything between the end of the last claimed line and this line's start becomes
        // linesBefore: a comment and a blank line above a key both go to that key.
        linesBefore.assign(text.substr(unclaimed, lineStart - unclaimed));
        line.assign(text.substr(lineStart, cursor.position() - lineStart));
        // The next claim starts after this line.
        unclaimed = cursor.position();
    };

    while (!cursor.atEnd()) {
        lineStart = cursor.position();
        cursor.skipBlanks();
        // Blank lines and comments are stepped over without a claim, so they collect into the next
        // heading's or entry's linesBefore, or into the lines after.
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
            // The duplicate is found before ']' is taken, so the error's column points at the
            // bracket.
            if (!contents.addApplication(name))
                return cursor.error("the application is listed twice");
            cursor.take();
            if (auto error = expectLineEnd(cursor))
                return *error;
            // addApplication has just appended, so back() is this heading; the claim replaces the
            // blank line it was given.
            ProfileApplication& added = contents.m_Applications.back();
            claim(added.linesBefore, added.line);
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
        // find(current) cannot be null, since its heading added it; the check comes before the
        // value is read, so the column points at the value's start.
        if (contents.find(current)->find(name) != nullptr)
            return cursor.error("the key is listed twice in its application");
        // A quote after '=' means a text; anything else is tried as an integer.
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
        // Headings only append and the key was new, so current is the last application and the key
        // was appended as its last entry.
        ProfileEntry& added = contents.m_Applications.back().entries.back();
        claim(added.linesBefore, added.line);
    }
    // Whatever follows the last claimed line stays here: comments, blank lines, and possibly
    // nothing.
    contents.m_LinesAfter.assign(text.substr(unclaimed));
    return contents;
}

// ---------------------------------------------------------------------------------------------
// Writing

namespace
{

void appendQuoted(std::string& out, std::string_view text)
{
    // Upper-case hex digits; each control byte becomes \x and its high and low nibble, so byte 27
    // writes \x1B.
    static const char digits[] = "0123456789ABCDEF";
    out.push_back('"');
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // The named escapes come first, so LF, CR and tab get their short form rather than \x.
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

// Appends lines; the text's last line may have had no line end, and it is no longer the last.
void appendLines(std::string& out, std::string_view lines)
{
    if (lines.empty())
        return;
    // A read text that ends in a key line without a line end, followed by a new key, gets an LF
    // here, so the new key starts its own line.
    if (!out.empty() && out.back() != '\n')
        out.push_back('\n');
    out.append(lines);
}

} // namespace

std::string formatProfileText(const ProfileContents& contents)
{
    // Only a profile not read from text gets the opening comment line.
    std::string out = contents.isRead() ? std::string() : std::string("; Arvelo Sequencer profile\n");
    // The lines that ended the text read stay after what it held: applications added since come
    // after them, keys added to its last application before them.
    const auto& applications = contents.applications();
    // The last application with a stored heading is the one the text ended in; applications added
    // later have an empty line.
    const auto lastRead = std::find_if(applications.rbegin(), applications.rend(),
                                       [](const ProfileApplication& a) { return !a.line.empty(); });
    // With no read application, the lines after go first: a text of only comments keeps them above
    // any application added since.
    if (lastRead == applications.rend())
        appendLines(out, contents.linesAfter());
    std::string line;
    for (const ProfileApplication& application : applications) {
        appendLines(out, application.linesBefore);
        // A heading without a stored line is spelled anew as the quoted name in brackets.
        if (application.line.empty()) {
            line = "[";
            appendQuoted(line, application.name);
            line += "]\n";
            appendLines(out, line);
        } else {
            appendLines(out, application.line);
        }
        for (const ProfileEntry& entry : application.entries) {
            appendLines(out, entry.linesBefore);
            // A stored line is copied as read, its line end included unless it ended the text.
            if (!entry.line.empty()) {
                appendLines(out, entry.line);
                continue;
            }
            line.clear();
            appendQuoted(line, entry.key);
            line += " = ";
            if (entry.isInteger)
                line += std::to_string(entry.integer);
            else
                appendQuoted(line, entry.text);
            line.push_back('\n');
            appendLines(out, line);
        }
        // Compared by address, since lastRead is a reverse iterator into the same vector.
        if (lastRead != applications.rend() && &application == &*lastRead)
            appendLines(out, contents.linesAfter());
    }
    return out;
}
