#pragma once
// The text form of a profile file, apart from any file handling.
//
// A profile holds applications; each application holds keys; each key holds either a 32-bit
// integer or a text. Names and texts are kept byte for byte (blanks at either end, quotes,
// brackets, '=', line breaks, bytes of any encoding), and applications and keys keep the order in
// which they were first added.
//
// The file is readable text, one line per application header or key:
//
//     ; Arvelo Sequencer profile
//     ["Connections"]
//     "Input Port" = "MPU-401 Out                     "
//     "Patch Range" = 0
//
// A name or a text value is written between double quotes; a quote, a backslash and every control
// byte inside it are escaped (\" \\ \n \r \t \xHH), every other byte is written as it is. An
// integer value is written as a decimal number without quotes, which is what tells the two kinds
// apart. Blank lines and lines starting with ';' or '#' are ignored; a line may end in CR LF.
//
// A profile read from a text writes back as that text: its comments and blank lines stay where
// they were, and every application and entry whose value did not change keeps its line as the
// text spelled it (blanks, escapes, line end). Only a changed value is written anew, and a new
// application or key goes in the form above: a key at the end of its application, an application
// at the end of the file. The comment lines above an entry or an application that is removed stay
// in the file, above what followed it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

struct ProfileEntry {
    std::string key;
    bool isInteger = false;
    std::int32_t integer = 0;
    std::string text;
    // As the text read spelled them, line ends included: the lines above the entry that hold no
    // entry (comments, blank lines), and the entry's own line while its value is the one read.
    std::string linesBefore;
    std::string line;
};

struct ProfileApplication {
    std::string name;
    std::vector<ProfileEntry> entries;
    // As for an entry: the lines above the application's heading, and the heading's own line.
    std::string linesBefore;
    std::string line;

    const ProfileEntry* find(std::string_view key) const;
    ProfileEntry* find(std::string_view key);
};

struct ProfileParseError {
    std::size_t line = 0;   // 1-based
    std::size_t column = 0; // 1-based, in bytes
    std::string reason;
};

class ProfileContents
{
  public:
    const std::vector<ProfileApplication>& applications() const { return m_Applications; }
    const ProfileApplication* find(std::string_view name) const;

    // Adds the application at the end when it is new, and the key at the end of its application
    // when it is new; an existing key keeps its place and takes the new value.
    void setInteger(std::string_view application, std::string_view key, std::int32_t value);
    void setText(std::string_view application, std::string_view key, std::string_view value);
    // Both return false when there was nothing to delete. Deleting the last key of an application
    // keeps the (then empty) application in its place.
    bool removeKey(std::string_view application, std::string_view key);
    bool removeApplication(std::string_view application);

    // Adds an empty application at the end; false when it already exists.
    bool addApplication(std::string_view name);
    // Gives the application exactly these texts (key, value), in their order: a key it holds keeps
    // its lines (and its spelling while its value stays), a new one is added, the others go. A new
    // application goes at the end.
    void setTexts(std::string_view application,
                  const std::vector<std::pair<std::string, std::string>>& texts);

    // Whether the contents came from a text: the text's own lines stand in place of the heading
    // comment that a new profile is written with.
    bool isRead() const { return m_Read; }
    // The lines after the text's last entry or heading, and the comment lines of what was removed
    // at its end.
    const std::string& linesAfter() const { return m_LinesAfter; }

  private:
    friend std::variant<ProfileContents, ProfileParseError> parseProfileText(std::string_view text);

    ProfileEntry& entryFor(std::string_view application, std::string_view key);
    // Keeps the comment lines of what is removed: they go above what now stands where it stood,
    // the entry at that index of the application (headingLine: the application itself), or
    // whatever follows.
    static constexpr std::size_t headingLine = static_cast<std::size_t>(-1);
    void keepComments(const std::string& lines, std::size_t application, std::size_t entry);

    std::vector<ProfileApplication> m_Applications;
    std::string m_LinesAfter;
    bool m_Read = false;
};

// Reads a profile from its text. Duplicate applications or keys, a key before any application,
// an unterminated or badly escaped text and an integer outside 32 bits are errors.
std::variant<ProfileContents, ProfileParseError> parseProfileText(std::string_view text);

// Writes the text that parseProfileText reads back to equal contents.
std::string formatProfileText(const ProfileContents& contents);
