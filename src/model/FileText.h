#pragma once
// Text that a sequence file carries (comments, track names, key names shown in a field) and the
// text the windows show for it. Files from other programs hold text in any encoding: UTF-8, Latin-1,
// Shift-JIS. The windows show UTF-8 text, so the bytes are decoded as UTF-8 when they are valid
// UTF-8 and as Latin-1 otherwise; the file keeps its own bytes until the user edits the text, and
// then those of the characters the user left alone where it can.
#include <cstddef>
#include <string>

// The bytes as UTF-8 text for showing: unchanged when they are valid UTF-8, else each byte read as
// the Latin-1 character of that value.
std::string shownText(const std::string& bytes);

// The first `characters` characters of a UTF-8 text (whole characters only).
std::string firstCharacters(const std::string& utf8, std::size_t characters);

// What the file gets for a text shown in a window: the bytes it was read from (`original`) while
// the window still shows them (`shown` equals the first `shownCharacters` characters of their
// shown form; line ends may differ in form, as edit controls change them). An edited text takes
// the line ends of the original where it used one form throughout, and goes as Latin-1 bytes when
// the original was shown as Latin-1 and every character of the text fits (so the characters the
// user left alone keep their bytes), else as UTF-8.
std::string fileText(const std::string& shown, const std::string& original,
                     std::size_t shownCharacters = std::string::npos);
