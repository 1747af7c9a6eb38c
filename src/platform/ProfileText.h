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
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

struct ProfileEntry {
    std::string key;
    bool isInteger = false;
    std::int32_t integer = 0;
    std::string text;
};

struct ProfileApplication {
    std::string name;
    std::vector<ProfileEntry> entries;

    const ProfileEntry* find(std::string_view key) const;
    ProfileEntry* find(std::string_view key);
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

  private:
    ProfileEntry& entryFor(std::string_view application, std::string_view key);
    std::vector<ProfileApplication> m_Applications;
};

struct ProfileParseError {
    std::size_t line = 0;   // 1-based
    std::size_t column = 0; // 1-based, in bytes
    std::string reason;
};

// Reads a profile from its text. Duplicate applications or keys, a key before any application,
// an unterminated or badly escaped text and an integer outside 32 bits are errors.
std::variant<ProfileContents, ProfileParseError> parseProfileText(std::string_view text);

// Writes the text that parseProfileText reads back to equal contents.
std::string formatProfileText(const ProfileContents& contents);
