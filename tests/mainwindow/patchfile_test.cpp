// The default patch lists: written once into a PATCHES.INI without lists, never into one that
// holds any list.
#include "mainwindow/PatchFile.h"
#include "platform/IException.h"
#include "platform/IProfile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Each test runs in a folder of its own, since the profile is opened by its bare name.
class PatchFileTest : public ::testing::Test
{
  protected:
    // Makes a fresh folder for each test and moves into it, so the bare patchFileName read and
    // written below lands there and never in a folder another test uses.
    void SetUp() override
    {
        // Kept so TearDown can step back out of the folder before removing it.
        m_Previous = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "arvelo-patchfile-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in the buffer itself, so afterwards pattern holds
        // the real folder name.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        fs::current_path(m_Folder);
    }
    void TearDown() override
    {
        fs::current_path(m_Previous);
        // The error_code overload keeps a failed removal from throwing out of TearDown.
        std::error_code ignored;
        fs::remove_all(m_Folder, ignored);
    }

    // Reads the whole file byte for byte; a file that does not exist gives an empty string.
    static std::string fileText()
    {
        std::ifstream in(patchFileName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    // Written in binary so that fileText later compares exactly these bytes.
    static void writeFile(const std::string& text) { std::ofstream(patchFileName, std::ios::binary) << text; }

  private:
    fs::path m_Previous;
    fs::path m_Folder;
};

// The keys "1" to "128" in order, the order keyNames is expected to give them in.
std::vector<std::string> keysOneTo128()
{
    std::vector<std::string> keys;
    for (int key = 1; key <= 128; ++key)
        keys.push_back(std::to_string(key));
    return keys;
}

TEST(BuiltInPatchLists, ThreeListsOf128NamesEach)
{
    const auto& lists = builtInPatchLists();
    EXPECT_STREQ(lists[0].title, "General MIDI");
    EXPECT_STREQ(lists[1].title, "Roland GS");
    EXPECT_STREQ(lists[2].title, "MT-32");
    for (const BuiltInPatchList& list : lists) {
        SCOPED_TRACE(list.title);
        // A name left out of the table would be a null pointer here, so each one is asserted
        // before strlen reads it.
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
    // True means buildPatchFile wrote the lists; the later tests expect false when it leaves the
    // file as it is.
    EXPECT_TRUE(buildPatchFile());

    IProfile patches(patchFileName);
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
    // Spot checks at the first key, the last key and keys in between of each list.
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
    // An empty file, and one holding only a comment and blank lines; neither has a section, so
    // both get the three lists.
    const char* emptyProfiles[] = {"", "; all lists deleted by hand\n\n"};
    for (const char* text : emptyProfiles) {
        SCOPED_TRACE(text);
        writeFile(text);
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
    // Any section blocks the writing: one of the user's, one with no keys, even a General MIDI
    // list with a single name.
    const Case cases[] = {
        {"a list of the user's", "[\"My Synth\"]\n\"1\" = \"Pad\"\n"},
        {"an emptied list", "[\"My Synth\"]\n"},
        {"a partial General MIDI", "[\"General MIDI\"]\n\"1\" = \"Piano\"\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(c.text);
        EXPECT_FALSE(buildPatchFile());
        // The file must come back unchanged, byte for byte.
        EXPECT_EQ(fileText(), c.text);
    }
}

TEST_F(PatchFileTest, ASecondStartChangesNothing)
{
    ASSERT_TRUE(buildPatchFile());
    const std::string first = fileText();
    // The first call wrote three lists, so this call finds sections and writes nothing.
    EXPECT_FALSE(buildPatchFile());
    EXPECT_EQ(fileText(), first);
}

TEST_F(PatchFileTest, AnUnreadableProfileIsReportedAndLeftAlone)
{
    // The section heading lacks its closing bracket and the value has no quotes, so reading the
    // profile fails with IAccessError before anything is written.
    const std::string spoilt = "[\"General MIDI\"\n\"1\" = unterminated\n";
    writeFile(spoilt);
    EXPECT_THROW(buildPatchFile(), IAccessError);
    EXPECT_EQ(fileText(), spoilt);
}

} // namespace
