// PATCHES.INI: the default lists, written once into a profile without lists and never into one
// that holds any list, and the lists as the patch list editor reads and writes them (keys "1" to
// "128", "(blank)" for a slot without a name, one write per list).
#include "model/PatchFile.h"
#include "platform/IException.h"
#include "platform/IProfile.h"
#include "support/FileSizeLimit.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Each test runs under InTempFolder with this prefix, and the tests expect patchFileName to be
// absent at the start.
class PatchFileTest : public InTempFolder
{
  protected:
    PatchFileTest() : InTempFolder("arvelo-patchfile") {}

    // Returns the file's exact bytes, which are compared before and after calls that must not
    // write.
    static std::string fileText() { return readWholeFile(patchFileName); }
    // Writes in binary mode so the bytes on disk match the literal exactly, which the byte
    // comparisons rely on.
    static void writeFile(const std::string& text) { std::ofstream(patchFileName, std::ios::binary) << text; }
};

// The exact key list, in order, that every written list must have.
std::vector<std::string> keysOneTo128()
{
    std::vector<std::string> keys;
    for (int key = 1; key <= 128; ++key)
        keys.push_back(std::to_string(key));
    return keys;
}

TEST(BuiltInPatchLists, ThreeListsOf128NamesEach)
{
    // The lists come in the order General MIDI, Roland GS, MT-32, which is also the order of the
    // sections buildPatchFile writes.
    const auto& lists = builtInPatchLists();
    EXPECT_STREQ(lists[0].title, "General MIDI");
    EXPECT_STREQ(lists[1].title, "Roland GS");
    EXPECT_STREQ(lists[2].title, "MT-32");
    for (const BuiltInPatchList& list : lists) {
        SCOPED_TRACE(list.title);
        for (std::size_t i = 0; i < list.names.size(); ++i) {
            // A name left out of the table would be a null pointer here.
            ASSERT_NE(list.names[i], nullptr) << "key " << i + 1;
            EXPECT_GT(std::strlen(list.names[i]), 0u) << "key " << i + 1;
        }
    }
}

TEST_F(PatchFileTest, WithoutAFileTheThreeListsAreWrittenWithAllTheirKeys)
{
    ASSERT_FALSE(fs::exists(patchFileName));
    EXPECT_TRUE(buildPatchFile());

    IProfile patches(patchFileName);
    // applicationNames gives the sections in file order, so this pins the order of writing as well
    // as the titles.
    EXPECT_EQ(patches.applicationNames(), (std::vector<std::string>{"General MIDI", "Roland GS", "MT-32"}));
    for (const char* list : {"General MIDI", "Roland GS", "MT-32"}) {
        SCOPED_TRACE(list);
        EXPECT_EQ(patches.keyNames(list), keysOneTo128());
    }
    struct Case {
        const char* list;
        const char* key;
        const char* name;
    };
    // The rows sample the first and last keys and some in between, with the names spelled exactly
    // as the built-in tables spell them.
    const Case cases[] = {
        {"General MIDI", "1", "Acoustic Piano"},
        {"General MIDI", "128", "Gunshot"},
        {"General MIDI", "26", "SteelAcous. Guitar"},
        {"Roland GS", "1", "Acoustic Grand Piano"},
        {"Roland GS", "25", "Acoustic Guitar (nylon)"},
        {"Roland GS", "88", "Lead 8 (brass + lead)"},
        {"MT-32", "1", "Acoustic Piano 1"},
        {"MT-32", "128", "Jungle Tune"},
        {"MT-32", "126", "One Note Jam"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.list) + " " + c.key);
        EXPECT_EQ(patches.elementWithKey(c.key, c.list), c.name);
    }
}

TEST_F(PatchFileTest, AProfileWithoutApplicationsGetsTheListsAgain)
{
    const char* emptyProfiles[] = {"", "; all lists deleted by hand\n\n"};
    for (const char* text : emptyProfiles) {
        SCOPED_TRACE(text);
        writeFile(text);
        // A profile with no section counts as a profile without lists, even when it holds a
        // comment and blank lines, so the three lists are written into it.
        EXPECT_TRUE(buildPatchFile());
        IProfile patches(patchFileName);
        EXPECT_EQ(patches.numberOfApplications(), 3u);
        EXPECT_EQ(patches.numberOfKeys("MT-32"), 128u);
    }
}

TEST_F(PatchFileTest, AProfileHoldingAnyListIsNeverCompleted)
{
    struct Case {
        const char* what;
        const char* text;
    };
    const Case cases[] = {
        {"a list of the user's", "[\"My Synth\"]\n\"1\" = \"Pad\"\n"},
        {"an emptied list", "[\"My Synth\"]\n"},
        {"a partial General MIDI", "[\"General MIDI\"]\n\"1\" = \"Piano\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.text);
        // Any section blocks the build: a user's list, an empty section or a partial built-in
        // list. The call returns false and the file keeps its bytes.
        EXPECT_FALSE(buildPatchFile());
        EXPECT_EQ(fileText(), c.text);
    }
}

TEST_F(PatchFileTest, ASecondStartChangesNothing)
{
    ASSERT_TRUE(buildPatchFile());
    const std::string first = fileText();
    // buildPatchFile returns true only when it writes. The second call finds the lists and leaves
    // every byte as it was.
    EXPECT_FALSE(buildPatchFile());
    EXPECT_EQ(fileText(), first);
}

TEST_F(PatchFileTest, AnUnreadableProfileIsReportedAndLeftAlone)
{
    const std::string spoilt = "[\"General MIDI\"\n\"1\" = unterminated\n";
    writeFile(spoilt);
    // A file the profile cannot parse makes buildPatchFile throw IAccessError instead of counting
    // as empty, and the text is not overwritten.
    EXPECT_THROW(buildPatchFile(), IAccessError);
    EXPECT_EQ(fileText(), spoilt);
}

TEST(PatchEntries, TheNameIsEverythingAfterTheFirstSeparator)
{
    struct Case {
        const char* text;
        const char* name;
    };
    // The separator is " - ", and only its first occurrence splits, so a name may contain " - "
    // itself. Text without the separator is returned whole as the name.
    const Case cases[] = {
        {"1 - Acoustic Piano", "Acoustic Piano"}, {"5 - (blank)", "(blank)"},
        {"3 - Lead - Bright", "Lead - Bright"},   {"12 - ", ""},
        {"no separator", "no separator"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(patchEntryName(c.text), c.name) << c.text;
    // patchEntryText builds "<key> - <name>", and the round trip with a name holding the separator
    // gives the name back.
    EXPECT_EQ(patchEntryText(128, "Gunshot"), "128 - Gunshot");
    EXPECT_EQ(patchEntryName(patchEntryText(7, "Pad - Warm")), "Pad - Warm");
}

TEST_F(PatchFileTest, AWrittenListHasAll128KeysWithBlankSlots)
{
    struct Case {
        std::vector<std::string> names;
        std::size_t named;
    };
    const Case cases[] = {
        {{"Pad", "Lead - Bright", "Bass"}, 3},
        {{}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.named);
        // writePatchList fills the slots past the given names with "(blank)", so every list has
        // all 128 keys. An empty vector gives 128 blank slots.
        writePatchList("My Synth", c.names);
        IProfile patches(patchFileName);
        EXPECT_EQ(patches.keyNames("My Synth"), keysOneTo128());
        for (int key = 1; key <= 128; ++key) {
            const auto index = static_cast<std::size_t>(key - 1);
            EXPECT_EQ(patches.elementWithKey(std::to_string(key), "My Synth"),
                      index < c.named ? c.names[index] : std::string("(blank)"))
                << key;
        }
        // readPatchList returns the 128 values in key order, with blank slots as the literal
        // "(blank)".
        EXPECT_EQ(readPatchList("My Synth"), [&] {
            std::vector<std::string> expected = c.names;
            expected.resize(128, "(blank)");
            return expected;
        }());
    }
}

TEST_F(PatchFileTest, AListReplacesTheListOfItsTitleWholeAndLeavesTheOthers)
{
    ASSERT_TRUE(buildPatchFile());
    {
        IProfile patches(patchFileName);
        // A stray key of a hand-edited list does not survive the list being written again.
        patches.addOrReplaceElementWithKey("129", "Stray", "General MIDI");
    }
    const std::vector<std::string> mt32 = readPatchList("MT-32");
    writePatchList("General MIDI", {"Piano"});

    IProfile patches(patchFileName);
    // Writing a list removes its section and appends it again. General MIDI moves after the other
    // two lists, the stray key "129" is gone, and MT-32 reads back unchanged.
    EXPECT_EQ(patches.applicationNames(), (std::vector<std::string>{"Roland GS", "MT-32", "General MIDI"}));
    EXPECT_EQ(patches.keyNames("General MIDI"), keysOneTo128());
    EXPECT_EQ(patches.elementWithKey("1", "General MIDI"), "Piano");
    EXPECT_EQ(patches.elementWithKey("2", "General MIDI"), "(blank)");
    EXPECT_EQ(readPatchList("MT-32"), mt32);
    // "Numeric" was never written, so no section of that title exists.
    EXPECT_TRUE(patchListExists("General MIDI"));
    EXPECT_FALSE(patchListExists("Numeric"));
}

TEST_F(PatchFileTest, AListThatCannotBeReadWholeIsRefusedNamingWhy)
{
    writePatchList("Hand Edited", {"Pad"});
    {
        IProfile patches(patchFileName);
        // Deleting key 77 leaves the list one key short, and storing the number 5 under "1" of
        // "Numbered" gives a section whose value is numeric.
        patches.deleteElementWithKey("77", "Hand Edited");
        patches.addOrReplaceElementWithKey("1", 5L, "Numbered");
    }
    struct Case {
        const char* title;
        const char* named;
    };
    // Each error text must name what stopped the read: the quoted key that is missing or
    // unreadable, or the title of a list that does not exist.
    const Case cases[] = {
        {"Hand Edited", "\"77\""},
        {"Numeric", "Numeric"},
        {"Numbered", "\"1\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.title);
        try {
            readPatchList(c.title);
            ADD_FAILURE() << "read";
        } catch (const IAccessError& error) {
            EXPECT_NE(std::string(error.text()).find(c.named), std::string::npos) << error.text();
        }
    }
}

// A disk that fills up while a list is written: the file keeps the old list whole, never a list
// cut short. A file-size limit stands for the full disk; it is lifted before anything else writes.
TEST_F(PatchFileTest, AListThatDoesNotFitLeavesTheOldListWhole)
{
    ASSERT_TRUE(buildPatchFile());
    const std::string before = fileText();
    // 128 names of 60 characters add 7680 bytes, far past the 1024 spare bytes the limit allows.
    const std::vector<std::string> longNames(128, std::string(60, 'x'));

    bool refused = false;
    {
        const FileSizeLimit limit(before.size() + 1024);
        ASSERT_TRUE(limit.isSet());
        try {
            writePatchList("General MIDI", longNames);
        } catch (const IAccessError&) {
            refused = true;
        }
    }

    // The refusal arrives as IAccessError. Afterwards the file holds the old bytes, and General
    // MIDI still ends with its built-in last name.
    EXPECT_TRUE(refused);
    EXPECT_EQ(fileText(), before);
    EXPECT_EQ(readPatchList("General MIDI")[127], "Gunshot");
}

TEST_F(PatchFileTest, AListThatCannotBeWrittenLeavesTheFileAsItWas)
{
    ASSERT_TRUE(buildPatchFile());
    const std::string before = fileText();
    // The file is made read-only, so both replacing a list and adding a new one must throw without
    // changing the bytes.
    ASSERT_EQ(::chmod(patchFileName, 0444), 0);
    EXPECT_THROW(writePatchList("General MIDI", {"Piano"}), IAccessError);
    EXPECT_THROW(writePatchList("New List", {"Piano"}), IAccessError);
    EXPECT_EQ(fileText(), before);
}

} // namespace
