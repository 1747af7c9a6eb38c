// What a save writes for a text the user may have edited in a window (comments, a track name): the
// bytes the file held while the window shows them unchanged; after an edit, the bytes of what the
// user left alone wherever they can stay, and always bytes that read back as the text shown.
#include "model/FileText.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

std::string plainLineEnds(std::string text)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;
        out += text[i] == '\r' ? '\n' : text[i];
    }
    return out;
}

TEST(FileTextTest, AnEditedTextKeepsTheBytesOfWhatTheUserLeftAlone)
{
    const std::string shiftJis = "\x93\xFA\x96\x7B"; // shown as Latin-1: "\xC2\x93\xC3\xBA\xC2\x96{"
    struct Case {
        const char* name;
        std::string original;
        std::string shown; // what the window holds when the song is saved
        std::string saved;
    };
    const Case cases[] = {
        {"untouched Shift-JIS", shiftJis, shownText(shiftJis), shiftJis},
        {"Shift-JIS with letters typed at the end", shiftJis, shownText(shiftJis) + "abc", shiftJis + "abc"},
        {"Latin-1 name renamed", "Pi\xF1o", "Pi\xC3\xB1o Solo", "Pi\xF1o Solo"},
        {"Latin-1 with a letter of Latin-1 typed", "Pi\xF1o", "Pi\xC3\xB1o \xC3\xA9", "Pi\xF1o \xE9"},
        // A character that Latin-1 lacks: the whole text goes as UTF-8, which reads back whole.
        {"Latin-1 with a euro sign typed", "Pi\xF1o", "Pi\xC3\xB1o \xE2\x82\xAC", "Pi\xC3\xB1o \xE2\x82\xAC"},
        // Latin-1 bytes C3 A9 would read back as UTF-8 "\xC3\xA9": the text goes as UTF-8.
        {"Latin-1 edited to what reads as UTF-8", "\xE9t\xE9", "\xC3\x83\xC2\xA9", "\xC3\x83\xC2\xA9"},
        {"UTF-8 edited", "Caf\xC3\xA9", "Caf\xC3\xA9!", "Caf\xC3\xA9!"},
        {"no text before", "", "\xC3\xA9t\xC3\xA9", "\xC3\xA9t\xC3\xA9"},
        // An edit control gives every line end back as "\n".
        {"Latin-1 lines ended by CR LF", "a\xE9\r\nb", "a\xC3\xA9\nbc", "a\xE9\r\nbc"},
        {"UTF-8 lines ended by CR", "a\rb", "a\nb\nc", "a\rb\rc"},
        {"lines ended in two ways", "a\r\nb\nc", "a\nb\nd", "a\nb\nd"},
        {"untouched CR LF lines", "a\xE9\r\nb", "a\xC3\xA9\nb", "a\xE9\r\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string saved = fileText(c.shown, c.original);
        EXPECT_EQ(saved, c.saved);
        // What is saved opens as the text that was shown.
        EXPECT_EQ(plainLineEnds(shownText(saved)), plainLineEnds(c.shown));
    }
}

TEST(FileTextTest, ATrackNameCutForTheGridIsKeptWholeUntilRenamed)
{
    const std::string original = "Stre\xEF"
                                 "cher Piano Section";
    const std::string shown = firstCharacters(shownText(original), 6);
    EXPECT_EQ(fileText(shown, original, 6), original);
    EXPECT_EQ(fileText(shown + "x", original, 6), "Stre\xEF"
                                                  "cx");
}

} // namespace
