/*
 * Tests IProfile, a store of text and integer values keyed by name and grouped under application
 * names, kept in a line-oriented text file. Each test gets a fresh temporary folder from the
 * fixture and opens one or more IProfile objects on a path inside it; the fixture's raw readFile
 * and writeFile let a test check or spoil the exact bytes on disk behind the objects' backs. The
 * tests check that values round-trip exactly, that order is insertion order, and that hand-written
 * comments and spelling survive later writes. They also check that bad files and failed writes
 * raise IAccessError without changing the file, and that several objects on one file, even across
 * threads, see each other's changes.
 */
#include "platform/IException.h"
#include "platform/IProfile.h"
#include "support/FileSizeLimit.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Every test runs against its own empty folder from mkdtemp, so no test sees another's profile
// file or leftovers.
class ProfileTest : public ::testing::Test
{
  protected:
    // mkdtemp rewrites the trailing XXXXXX in place, which is why it gets the string's own
    // writable buffer; the ASSERT ends the test early if no folder can be made, before m_Path is
    // ever set.
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "arvelo-profile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        m_Path = (m_Folder / "SEQUENCE.INI").string();
    }
    // The folder's mode is set back to owner-writable first, so remove_all can unlink its entries
    // whatever mode it was left in.
    void TearDown() override
    {
        ::chmod(m_Folder.c_str(), 0755);
        fs::remove_all(m_Folder);
    }

    // Reads in binary so CR LF and escape bytes compare exactly; a missing file yields an empty
    // string, because the unopened stream gives no characters.
    std::string readFile() const
    {
        std::ifstream in(m_Path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Writes the given bytes verbatim, truncating first, to stand for a hand edit or a change from
    // another process that IProfile did not make.
    void writeFile(const std::string& text) const
    {
        std::ofstream out(m_Path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    // Lists the folder's entry names, used to show that no temporary file is left beside the
    // profile; the order is the directory iterator's, so callers compare only single-entry
    // results.
    std::vector<std::string> folderEntries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_Folder))
            names.push_back(entry.path().filename().string());
        return names;
    }

    // The per-test folder; TearDown removes it with all its contents.
    fs::path m_Folder;
    std::string m_Path;
};

// Names that a line-oriented format could easily mangle.
const std::vector<std::string> awkwardNames = {
    "MPU-401 Out                     ", // blank-padded to 32, as the port keys are
    "   leading blanks",
    "a/b/c",
    "key=value",
    "[Bracketed]",
    "]",
    "\"quoted\"",
    "back\\slash",
    "line\nbreak\r\n",
    "tab\there",
    "; looks like a comment",
    "# also",
    "Ünïcödé ♪ 音",
    std::string("nul\0inside", 10),
    std::string("\x01\x1f\x7f"),
    std::string("\xff\xfe raw bytes"),
    "",
};

} // namespace

// Each awkward name is used three ways (as a key, as a text value and as an application name), and
// the writes happen in an inner scope so the first object is gone before the file is reopened.
TEST_F(ProfileTest, AwkwardNamesAndValuesSurviveARoundTripExactly)
{
    {
        IProfile profile(m_Path);
        for (const std::string& name : awkwardNames) {
            profile.addOrReplaceElementWithKey(name, "text of " + name, "Texts");
            profile.addOrReplaceElementWithKey("key", name, name);
        }
        // Boundary integers, including both ends of the 32-bit range, check that signs and
        // extremes survive the file's decimal form.
        const std::vector<long> integers = {0, -1, 1, 0xFFFFFF, INT32_MIN, INT32_MAX};
        for (std::size_t i = 0; i < integers.size(); ++i)
            profile.addOrReplaceElementWithKey("I" + std::to_string(i), integers[i], "Integers");
    }

    IProfile reopened(m_Path);
    // Comparing the whole key list shows order, the empty name and the embedded NUL all survive,
    // not just lookups.
    EXPECT_EQ(reopened.keyNames("Texts"), awkwardNames);
    for (const std::string& name : awkwardNames) {
        SCOPED_TRACE(testing::PrintToString(name));
        EXPECT_EQ(reopened.elementWithKey(name, "Texts"), "text of " + name);
        EXPECT_EQ(reopened.elementWithKey("key", name), name);
    }
    EXPECT_EQ(reopened.integerWithKey("I0", "Integers"), 0);
    EXPECT_EQ(reopened.integerWithKey("I1", "Integers"), -1);
    EXPECT_EQ(reopened.integerWithKey("I3", "Integers"), 0xFFFFFF);
    EXPECT_EQ(reopened.integerWithKey("I4", "Integers"), INT32_MIN);
    EXPECT_EQ(reopened.integerWithKey("I5", "Integers"), INT32_MAX);

    // The file stays readable text: one line per entry, readable names as they are.
    const std::string text = readFile();
    // Integers are written unquoted in decimal, so 0xFFFFFF appears as 16777215, and control
    // characters are written as backslash escapes rather than raw bytes, keeping one entry per
    // line.
    EXPECT_NE(text.find("\n[\"Integers\"]\n\"I0\" = 0\n"), std::string::npos);
    EXPECT_NE(text.find("\n\"I3\" = 16777215\n"), std::string::npos);
    EXPECT_NE(text.find("\"a/b/c\" = \"text of a/b/c\"\n"), std::string::npos);
    EXPECT_NE(text.find("\"line\\nbreak\\r\\n\""), std::string::npos);
}

// The keys "10", "9", "1", "128" are in neither numeric nor lexical order, so any sorting by the
// profile would show in the expected lists.
TEST_F(ProfileTest, ApplicationsAndKeysEnumerateInInsertionOrder)
{
    IProfile profile(m_Path);
    for (const char* application : {"Zeta", "Alpha", "Mid"})
        for (const char* key : {"10", "9", "1", "128"})
            profile.addOrReplaceElementWithKey(key, key, application);
    profile.addOrReplaceElementWithKey("9", 99, "Zeta");     // replacing keeps the place
    profile.addOrReplaceElementWithKey("New", "n", "Alpha"); // a new key goes last
    profile.deleteElementWithKey("10", "Mid");
    profile.addOrReplaceElementWithKey("10", "again", "Mid"); // deleted and added again: last

    IProfile reopened(m_Path);
    EXPECT_EQ(reopened.applicationNames(), (std::vector<std::string>{"Zeta", "Alpha", "Mid"}));
    EXPECT_EQ(reopened.keyNames("Zeta"), (std::vector<std::string>{"10", "9", "1", "128"}));
    EXPECT_EQ(reopened.keyNames("Alpha"), (std::vector<std::string>{"10", "9", "1", "128", "New"}));
    // Deleting "10" from Mid and adding it again moves it from first to last: 9, 1, 128, 10.
    EXPECT_EQ(reopened.keyNames("Mid"), (std::vector<std::string>{"9", "1", "128", "10"}));
    EXPECT_EQ(reopened.integerWithKey("9", "Zeta"), 99);
    EXPECT_EQ(reopened.numberOfApplications(), 3u);
    EXPECT_EQ(reopened.numberOfKeys("Alpha"), 5u);
}

// A value has a kind, integer or text, fixed by the write that stored it; lookups match names
// exactly, with case and trailing blanks counted.
TEST_F(ProfileTest, AbsentEntriesAndTheWrongKindFailWithAccessError)
{
    IProfile profile(m_Path);
    profile.addOrReplaceElementWithKey("Number", 5, "App");
    profile.addOrReplaceElementWithKey("Text", "5", "App");

    EXPECT_TRUE(profile.containsApplication("App"));
    EXPECT_FALSE(profile.containsApplication("app")); // names are exact, case included
    EXPECT_FALSE(profile.containsApplication("App "));
    EXPECT_TRUE(profile.containsKeyName("Text", "App"));
    EXPECT_FALSE(profile.containsKeyName("Text", "Other"));
    EXPECT_FALSE(profile.containsKeyName("text", "App"));

    // Each read is wrapped in a std::function so one loop can run it inside EXPECT_THROW, with
    // SCOPED_TRACE naming the failing case.
    struct Case {
        const char* what;
        std::function<void()> read;
    };
    const std::vector<Case> cases = {
        {"text read as integer", [&] { profile.integerWithKey("Text", "App"); }},
        {"integer read as text", [&] { profile.elementWithKey("Number", "App"); }},
        {"absent key", [&] { profile.elementWithKey("Missing", "App"); }},
        {"absent application", [&] { profile.integerWithKey("Number", "Missing"); }},
        {"keys of absent application", [&] { profile.keyNames("Missing"); }},
        {"key count of absent application", [&] { profile.numberOfKeys("Missing"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_THROW(c.read(), IAccessError);
    }

    // A write of the other kind replaces the kind as well.
    profile.addOrReplaceElementWithKey("Number", "now text", "App");
    EXPECT_EQ(profile.elementWithKey("Number", "App"), "now text");
    EXPECT_THROW(profile.integerWithKey("Number", "App"), IAccessError);
}

// The out-of-range values need a long wider than 32 bits to exist at all; the check happens before
// any write, so the profile stays empty and no file is created.
TEST_F(ProfileTest, IntegerOutsideThirtyTwoBitsIsRefusedAndNothingIsWritten)
{
    if (sizeof(long) <= 4)
        GTEST_SKIP() << "long holds only 32 bits here";
    IProfile profile(m_Path);
    EXPECT_THROW(profile.addOrReplaceElementWithKey("Big", static_cast<long>(INT32_MAX) + 1, "App"),
                 IInvalidParameter);
    EXPECT_THROW(profile.addOrReplaceElementWithKey("Big", static_cast<long>(INT32_MIN) - 1, "App"),
                 IInvalidParameter);
    EXPECT_EQ(profile.numberOfApplications(), 0u);
    EXPECT_FALSE(fs::exists(m_Path));
}

// A bare name is resolved when the object is built: the working folder is restored right after
// construction, yet the later write still lands in m_Folder.
TEST_F(ProfileTest, MissingFileIsAnEmptyProfileAndABareNameLiesInTheCurrentDirectory)
{
    const fs::path before = fs::current_path();
    fs::current_path(m_Folder);
    IProfile profile("SEQUENCE.INI");
    fs::current_path(before); // the profile keeps the folder it was opened in

    EXPECT_EQ(profile.numberOfApplications(), 0u);
    EXPECT_TRUE(profile.applicationNames().empty());
    EXPECT_FALSE(fs::exists(m_Path)); // reading creates nothing
    profile.addOrReplaceElementWithKey("Input Port", "None Available", "Connections");
    EXPECT_TRUE(fs::exists(m_Path));
    // A fresh object reads back what the first one wrote, so the value went to disk and is not
    // just held in memory.
    EXPECT_EQ(IProfile(m_Path).elementWithKey("Input Port", "Connections"), "None Available");
    // Only the profile is left in the folder: the temporary file took its name.
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"SEQUENCE.INI"});
}

// Deleting a key removes only that key; deleting the last key of an application leaves the
// application listed, with zero keys.
TEST_F(ProfileTest, DeletingKeysAndApplications)
{
    IProfile profile(m_Path);
    profile.addOrReplaceElementWithKey("35", "Acoustic Bass Drum", "Drums");
    profile.addOrReplaceElementWithKey("36", "Bass Drum 1", "Drums");
    profile.addOrReplaceElementWithKey("k", 1, "Other");

    profile.deleteElementWithKey("35", "Drums");
    EXPECT_EQ(profile.keyNames("Drums"), std::vector<std::string>{"36"});
    profile.deleteElementWithKey("36", "Drums");
    // An application without keys is still an application, kept in its place.
    EXPECT_TRUE(profile.containsApplication("Drums"));
    EXPECT_EQ(profile.numberOfKeys("Drums"), 0u);
    EXPECT_EQ(IProfile(m_Path).applicationNames(), (std::vector<std::string>{"Drums", "Other"}));

    // Deleting what is not there changes nothing and does not rewrite the file.
    const auto written = fs::last_write_time(m_Path);
    const std::string text = readFile();
    profile.deleteElementWithKey("absent", "Other");
    profile.deleteElementWithKey("k", "Absent");
    profile.deleteElementWithApplication("Absent");
    EXPECT_EQ(readFile(), text);
    // Equal bytes and an equal modification time together show that a delete finding nothing
    // skipped the write entirely.
    EXPECT_EQ(fs::last_write_time(m_Path), written);

    profile.deleteElementWithApplication("Drums");
    EXPECT_EQ(IProfile(m_Path).applicationNames(), std::vector<std::string>{"Other"});
}

// replaceApplication drops every old key of the application, including the stray "129", and
// appends it anew after all others, so "Mine" moves behind "Other".
TEST_F(ProfileTest, ReplacingAnApplicationPutsANewOneAtTheEndInOneWrite)
{
    IProfile profile(m_Path);
    profile.addOrReplaceElementWithKey("1", "Piano", "Mine");
    profile.addOrReplaceElementWithKey("129", "Stray", "Mine");
    profile.addOrReplaceElementWithKey("k", 1, "Other");

    profile.replaceApplication("Mine", {{"1", "Organ"}, {"2", "(blank)"}});
    IProfile reread(m_Path);
    EXPECT_EQ(reread.applicationNames(), (std::vector<std::string>{"Other", "Mine"}));
    EXPECT_EQ(reread.keyNames("Mine"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(reread.elementWithKey("1", "Mine"), "Organ");
    // A new application, and one replaced by no keys at all, exist afterwards.
    profile.replaceApplication("New", {{"1", "Bass"}});
    // Replacing with an empty list still leaves the application present, now with no keys and
    // moved to the end.
    profile.replaceApplication("Other", {});
    EXPECT_EQ(IProfile(m_Path).applicationNames(), (std::vector<std::string>{"Mine", "New", "Other"}));
    EXPECT_EQ(IProfile(m_Path).numberOfKeys("Other"), 0u);

    // A write that fails leaves the old application whole.
    const std::string before = readFile();
    ::chmod(m_Path.c_str(), 0444);
    // Making the file read-only makes the single write fail; the file's bytes and the object's
    // view of "Mine" both stay as they were.
    EXPECT_THROW(profile.replaceApplication("Mine", {{"1", "Harp"}}), IAccessError);
    EXPECT_EQ(readFile(), before);
    EXPECT_EQ(profile.elementWithKey("1", "Mine"), "Organ");
}

// Unlike replaceApplication, setApplicationTexts keeps the application's position among the
// others; keys missing from the list (here "36") are removed and the rest follow the list's order.
TEST_F(ProfileTest, SettingAnApplicationsTextsKeepsItsPlaceInOneWrite)
{
    IProfile profile(m_Path);
    profile.addOrReplaceElementWithKey("35", "Kick", "Kit");
    profile.addOrReplaceElementWithKey("36", "Snare", "Kit");
    profile.addOrReplaceElementWithKey("k", 1, "Other");

    // Keys that are no longer given go, the rest come in the order given; the application stays
    // before "Other".
    profile.setApplicationTexts("Kit", {{"37", "Stick"}, {"35", "Big Kick"}});
    IProfile reread(m_Path);
    EXPECT_EQ(reread.applicationNames(), (std::vector<std::string>{"Kit", "Other"}));
    EXPECT_EQ(reread.keyNames("Kit"), (std::vector<std::string>{"37", "35"}));
    EXPECT_EQ(reread.elementWithKey("35", "Kit"), "Big Kick");
    // An application not yet present is appended after the existing ones.
    profile.setApplicationTexts("New", {{"40", "Clap"}});
    EXPECT_EQ(IProfile(m_Path).applicationNames(), (std::vector<std::string>{"Kit", "Other", "New"}));

    const std::string before = readFile();
    ::chmod(m_Path.c_str(), 0444);
    EXPECT_THROW(profile.setApplicationTexts("Kit", {{"35", "Harp"}}), IAccessError);
    EXPECT_EQ(readFile(), before);
    EXPECT_EQ(profile.keyNames("Kit"), (std::vector<std::string>{"37", "35"}));
}

// Something other than a file under the profile's name is refused at once, without waiting for
// it (a FIFO would hold a plain open until someone wrote into it).
TEST_F(ProfileTest, ANameThatIsNoFileIsRefusedAtOnce)
{
    // Each case builds a different non-file object at the profile's path; the constructor must
    // refuse it with a message saying it is not a regular file.
    struct Case {
        const char* name;
        std::function<int(const std::string&)> make;
    };
    const Case cases[] = {
        {"FIFO", [](const std::string& path) { return ::mkfifo(path.c_str(), 0644); }},
        {"folder", [](const std::string& path) { return ::mkdir(path.c_str(), 0755); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears what the previous case made at the path, since mkfifo and mkdir both fail if the
        // name already exists.
        fs::remove_all(m_Path);
        ASSERT_EQ(c.make(m_Path), 0);
        // Reaching ADD_FAILURE means the constructor returned normally, which counts as a failure;
        // only an IAccessError is caught here.
        try {
            IProfile profile(m_Path);
            ADD_FAILURE() << "opened a " << c.name << " as a profile";
        } catch (const IAccessError& error) {
            EXPECT_NE(std::string(error.text()).find("not a regular file"), std::string::npos)
                << error.text();
        }
    }
    fs::remove_all(m_Path);
}

TEST_F(ProfileTest, HandWrittenFileIsRead)
{
    // Edited by hand: CR LF line ends, comments, indentation, blanks around '=', an empty
    // application, escapes in either case of hexadecimal digit.
    writeFile("# settings\r\n"
              "\r\n"
              "  [ \"Drum Grid\" ]  \r\n"
              "\t\"Default\"=\"MIDI Default Percussion List\"\r\n"
              "; a comment between entries\r\n"
              "\"Level\"   =   -12   \r\n"
              "[\"Empty\"]\r\n"
              "[\"Esc\"]\r\n"
              "\"k\" = \"\\x41\\x6a\\t\\\\\"");
    IProfile profile(m_Path);
    // The header written with blanks inside and around the brackets still yields the bare name,
    // and an application with no keys is kept in file order.
    EXPECT_EQ(profile.applicationNames(), (std::vector<std::string>{"Drum Grid", "Empty", "Esc"}));
    EXPECT_EQ(profile.elementWithKey("Default", "Drum Grid"), "MIDI Default Percussion List");
    EXPECT_EQ(profile.integerWithKey("Level", "Drum Grid"), -12);
    EXPECT_EQ(profile.numberOfKeys("Empty"), 0u);
    // Hexadecimal escapes in either letter case, a tab escape and an escaped backslash are all
    // decoded into the stored text.
    EXPECT_EQ(profile.elementWithKey("k", "Esc"), "Aj\t\\");
}

// A file edited by hand keeps what the user wrote through every write: its comment lines and
// blank lines stay where they were, every line whose value the write leaves alone keeps its
// spelling byte for byte (blanks, escapes, an integer's sign, CR LF), and only the line of a
// changed value is written anew. What a write adds goes in the program's own form.
TEST_F(ProfileTest, AWriteKeepsTheFilesCommentsAndTheSpellingOfWhatItDoesNotChange)
{
    // The starting file mixes CR LF and LF line ends, indented and blank-padded lines, comments in
    // several places and an escaped blank, so each case can show which bytes a write keeps.
    const std::string original = "# my settings\r\n"
                                 "; keep this\n"
                                 "\n"
                                 "  [ \"Colors\" ]  \n"
                                 "; white, as the old program wrote it\n"
                                 "\"Title Back\" = -1\n"
                                 "\t\"Title Fore\"=0   \r\n"
                                 "\n"
                                 "[\"Connections\"]\n"
                                 "\"Input Port\" = \"MPU Loopback\\x20                   \"\n"
                                 "; the end\n";
    struct Case {
        const char* what;
        std::function<void(IProfile&)> change;
        std::string expected;
    };
    // Each case names one change and gives the complete file expected afterwards, so any byte
    // moved or respelled makes the comparison fail.
    const std::vector<Case> cases = {
        {"a value written as it stands",
         [](IProfile& p) { p.addOrReplaceElementWithKey("Title Back", -1, "Colors"); }, original},
        {"a changed value",
         [](IProfile& p) { p.addOrReplaceElementWithKey("Title Fore", 0x102030, "Colors"); },
         "# my settings\r\n; keep this\n\n  [ \"Colors\" ]  \n; white, as the old program wrote it\n"
         "\"Title Back\" = -1\n\"Title Fore\" = 1056816\n\n[\"Connections\"]\n"
         "\"Input Port\" = \"MPU Loopback\\x20                   \"\n; the end\n"},
        {"a value that changes its kind",
         [](IProfile& p) { p.addOrReplaceElementWithKey("Title Back", std::string("-1"), "Colors"); },
         "# my settings\r\n; keep this\n\n  [ \"Colors\" ]  \n; white, as the old program wrote it\n"
         "\"Title Back\" = \"-1\"\n\t\"Title Fore\"=0   \r\n\n[\"Connections\"]\n"
         "\"Input Port\" = \"MPU Loopback\\x20                   \"\n; the end\n"},
        {"keys added, to the first and to the last application",
         [](IProfile& p) {
             // Several elements in one call: each new key goes right after the last entry line of
             // its application, before the blank line that separates applications.
             p.addOrReplaceElements(std::vector<IProfile::Element>{
                 IProfile::Element::ofInteger("Colors", "Vol Back", 5),
                 IProfile::Element::ofText("Connections", "Output Port", "MPU Sink")});
         },
         "# my settings\r\n; keep this\n\n  [ \"Colors\" ]  \n; white, as the old program wrote it\n"
         "\"Title Back\" = -1\n\t\"Title Fore\"=0   \r\n\"Vol Back\" = 5\n\n[\"Connections\"]\n"
         "\"Input Port\" = \"MPU Loopback\\x20                   \"\n\"Output Port\" = \"MPU Sink\"\n; the "
         "end\n"},
        {"an application added",
         [](IProfile& p) { p.addOrReplaceElementWithKey("Division", 480, "Advanced"); },
         original + "\n[\"Advanced\"]\n\"Division\" = 480\n"},
        {"a key removed: the comment above it stays",
         [](IProfile& p) { p.deleteElementWithKey("Title Back", "Colors"); },
         "# my settings\r\n; keep this\n\n  [ \"Colors\" ]  \n; white, as the old program wrote it\n"
         "\t\"Title Fore\"=0   \r\n\n[\"Connections\"]\n"
         "\"Input Port\" = \"MPU Loopback\\x20                   \"\n; the end\n"},
        {"an application removed: its comments stay",
         [](IProfile& p) { p.deleteElementWithApplication("Colors"); },
         "# my settings\r\n; keep this\n; white, as the old program wrote it\n\n[\"Connections\"]\n"
         "\"Input Port\" = \"MPU Loopback\\x20                   \"\n; the end\n"},
        {"an application given its texts again",
         [](IProfile& p) {
             // The value given for "Input Port" equals what its existing line already decodes to,
             // so that line keeps its escaped spelling even though "Output Port" is placed before
             // it.
             p.setApplicationTexts("Connections", {{"Output Port", "MPU Sink"},
                                                   {"Input Port", "MPU Loopback                    "}});
         },
         "# my settings\r\n; keep this\n\n  [ \"Colors\" ]  \n; white, as the old program wrote it\n"
         "\"Title Back\" = -1\n\t\"Title Fore\"=0   \r\n\n[\"Connections\"]\n\"Output Port\" = \"MPU Sink\"\n"
         "\"Input Port\" = \"MPU Loopback\\x20                   \"\n; the end\n"},
        {"an application replaced",
         [](IProfile& p) {
             // The old "Colors" entry lines go, its header too, while its comment lines stay; the
             // replacement is appended at the end after a blank line.
             p.replaceApplication("Colors", {{"Title Back", "x"}});
         },
         "# my settings\r\n; keep this\n; white, as the old program wrote it\n\n[\"Connections\"]\n"
         "\"Input Port\" = \"MPU Loopback\\x20                   \"\n; the end\n"
         "\n[\"Colors\"]\n\"Title Back\" = \"x\"\n"},
    };
    // Every case starts again from the original bytes, so cases cannot affect each other.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(original);
        {
            IProfile profile(m_Path);
            c.change(profile);
        }
        EXPECT_EQ(readFile(), c.expected);
        // A second write of what the file now holds changes nothing more.
        const std::string once = readFile();
        // Writing a value equal to the stored one must leave the file byte-identical, including
        // the escaped spelling of that line.
        IProfile(m_Path).addOrReplaceElementWithKey("Input Port", "MPU Loopback                    ",
                                                    "Connections");
        EXPECT_EQ(readFile(), once);
    }

    // A last line without its line end gets one when something comes after it.
    writeFile("[\"A\"]\n\"k\" = 1");
    // The program adds the missing line end to "k" before appending "n", so the two entries do not
    // run together.
    IProfile(m_Path).addOrReplaceElementWithKey("n", 2, "A");
    EXPECT_EQ(readFile(), "[\"A\"]\n\"k\" = 1\n\"n\" = 2\n");
    // A new file starts with the program's heading, which stays a single line.
    fs::remove(m_Path);
    IProfile(m_Path).addOrReplaceElementWithKey("k", 1, "A");
    IProfile(m_Path).addOrReplaceElementWithKey("k", 2, "A");
    // Two writes into a new file give one heading line followed by a blank line, and the second
    // write replaces the value of "k" in place.
    EXPECT_EQ(readFile(), "; Arvelo Sequencer profile\n\n[\"A\"]\n\"k\" = 2\n");
}

// Each case pairs a malformed file with the line the error must name; the message must hold both
// the file path and "line N,".
TEST_F(ProfileTest, UnreadableFileIsRefusedWithItsLineAndNeverOverwritten)
{
    struct Case {
        const char* text;
        int line;
    };
    const std::vector<Case> cases = {
        {"\"Key\" = 1\n", 1},                                // key before any application
        {"[\"A\"]\n\"Key\" = \"no end\n", 2},                // unterminated text
        {"[\"A\"]\n\"Key\" = \"bad \\q escape\"\n", 2},      // unknown escape
        {"[\"A\"]\n\"Key\" = \"\\x4\"\n", 2},                // short hexadecimal escape
        {"[\"A\"]\n\"Key\" = 1\n\"Key\" = 2\n", 3},          // duplicate key
        {"[\"A\"]\n[\"B\"]\n\n[\"A\"]\n", 4},                // duplicate application
        {"[\"A\"]\n\"Key\" = 2147483648\n", 2},              // integer beyond 32 bits
        {"[\"A\"]\n\"Key\" = 99999999999999999999999\n", 2}, // far beyond
        {"[\"A\"]\n\"Key\" 1\n", 2},                         // no '='
        {"[\"A\"] trailing\n", 1},                           // text after the header
        {"[A]\n", 1},                                        // unquoted application
        {"; fine\n[\"A\"]\n\"Key\" = 12abc\n", 3},           // integer with junk
        {"[\"A\"]\n\"Key\" = \"raw\ttab\"\n", 2},            // raw control byte
        {"[\"A\"]\n\"Key\" = -\n", 2},                       // sign without digits
        {"garbage", 1},
    };
    // Every case must throw from the constructor; a constructor that returns counts as a failure.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        writeFile(c.text);
        try {
            IProfile profile(m_Path);
            ADD_FAILURE() << "opened an unreadable profile";
        } catch (const IAccessError& error) {
            const std::string message = error.text();
            EXPECT_NE(message.find(m_Path), std::string::npos) << message;
            EXPECT_NE(message.find("line " + std::to_string(c.line) + ","), std::string::npos) << message;
        }
        // A refused file is left byte-for-byte as written, so a failed open did not rewrite or
        // truncate it.
        EXPECT_EQ(readFile(), c.text);
    }
}

// The object re-reads the file on each call, so a file spoilt after opening makes reads and writes
// alike throw; once the file is mended, both work again from the new contents.
TEST_F(ProfileTest, FileSpoiltAfterOpeningRefusesReadsAndWritesUntilItIsMended)
{
    IProfile profile(m_Path);
    profile.addOrReplaceElementWithKey("Width", 627, "WindowSize");

    const std::string spoilt = "[\"WindowSize\"]\n\"Width\" = \"627\n";
    writeFile(spoilt);
    EXPECT_THROW(profile.integerWithKey("Width", "WindowSize"), IAccessError);
    EXPECT_THROW(profile.addOrReplaceElementWithKey("Height", 568, "WindowSize"), IAccessError);
    EXPECT_THROW(profile.deleteElementWithApplication("WindowSize"), IAccessError);
    EXPECT_THROW(profile.numberOfApplications(), IAccessError);
    // None of the failed calls wrote anything over the spoilt file.
    EXPECT_EQ(readFile(), spoilt);

    writeFile("[\"WindowSize\"]\n\"Width\" = 700\n");
    EXPECT_EQ(profile.integerWithKey("Width", "WindowSize"), 700);
    profile.addOrReplaceElementWithKey("Height", 568, "WindowSize");
    // Height joins after the Width read from the mended file, showing the write started from what
    // was on disk.
    EXPECT_EQ(IProfile(m_Path).keyNames("WindowSize"), (std::vector<std::string>{"Width", "Height"}));
}

TEST_F(ProfileTest, FailedSaveLeavesTheOldFileWholeAndTheObjectUnchanged)
{
    IProfile profile(m_Path);
    profile.addOrReplaceElementWithKey("Wave File", "METNOME.WAV", "Metronome");
    ::chmod(m_Path.c_str(), 0640);
    const std::string before = readFile();

    // A file-size limit makes the write of the temporary file fail halfway, as a full disk
    // would; the limit is lifted again before anything else writes a file.
    const std::string large(std::size_t{64} * 1024, 'x');
    bool refused = false;
    {
        // The limit holds only inside this block; it is lifted when the object goes out of scope,
        // before any later write.
        const FileSizeLimit limit(4096);
        // Without a limit in place nothing would fail, and the test would prove nothing.
        ASSERT_TRUE(limit.isSet());
        try {
            profile.addOrReplaceElementWithKey("Wave File", large, "Metronome");
        } catch (const IAccessError& error) {
            refused = true;
            // The error names the profile's path even though it was the temporary file that
            // failed.
            EXPECT_NE(std::string(error.text()).find(m_Path), std::string::npos) << error.text();
        }
    }

    EXPECT_TRUE(refused);
    EXPECT_EQ(readFile(), before);
    EXPECT_EQ(folderEntries(), std::vector<std::string>{"SEQUENCE.INI"}); // no temporary file left
    // The object still reports the old value, so its view is not left holding the write that
    // failed.
    EXPECT_EQ(profile.elementWithKey("Wave File", "Metronome"), "METNOME.WAV");

    // With room again the same write goes through, and the file keeps its permissions.
    profile.addOrReplaceElementWithKey("Wave File", large, "Metronome");
    EXPECT_EQ(IProfile(m_Path).elementWithKey("Wave File", "Metronome"), large);
    struct stat info {
    };
    ASSERT_EQ(::stat(m_Path.c_str(), &info), 0);
    // The rewritten file keeps the 0640 mode set earlier, rather than the default mode a newly
    // created file would get.
    EXPECT_EQ(info.st_mode & 0777, 0640u);
}

// Two objects on one path: each call works from the file as it is on disk, so neither object's
// write loses the other's earlier one.
TEST_F(ProfileTest, TwoObjectsOnOneFileKeepEachOthersChanges)
{
    IProfile first(m_Path);
    IProfile second(m_Path);
    first.addOrReplaceElementWithKey("XValue", 30, "WindowPos");
    second.addOrReplaceElementWithKey("Width", 627, "WindowSize");
    first.addOrReplaceElementWithKey("YValue", 400, "WindowPos");
    // The second object deletes a key that only the first one wrote, which works only if it
    // re-read the file.
    second.deleteElementWithKey("XValue", "WindowPos");

    EXPECT_EQ(first.keyNames("WindowPos"), std::vector<std::string>{"YValue"});
    EXPECT_EQ(first.integerWithKey("Width", "WindowSize"), 627);
    EXPECT_EQ(second.integerWithKey("YValue", "WindowPos"), 400);

    // A change made outside the process is seen too.
    writeFile("[\"Other\"]\n\"k\" = \"written by hand\"\n");
    EXPECT_EQ(first.applicationNames(), std::vector<std::string>{"Other"});
    first.addOrReplaceElementWithKey("k2", 2, "Other");
    EXPECT_EQ(second.keyNames("Other"), (std::vector<std::string>{"k", "k2"}));
}

// Four threads each write 25 keys through their own object into their own application, while
// checking another thread's application to interleave reads with writes.
TEST_F(ProfileTest, ObjectsOnSeveralThreadsLoseNoChange)
{
    constexpr int threads = 4;
    constexpr int writesEach = 25;
    std::vector<std::thread> writers;
    writers.reserve(threads);
    for (int t = 0; t < threads; ++t) {
        writers.emplace_back([this, t] {
            IProfile own(m_Path);
            for (int i = 0; i < writesEach; ++i) {
                own.addOrReplaceElementWithKey(std::to_string(i), i, "Thread " + std::to_string(t));
                own.containsKeyName(std::to_string(i), "Thread " + std::to_string((t + 1) % threads));
            }
        });
    }
    for (auto& writer : writers)
        writer.join();

    IProfile result(m_Path);
    // Four applications with 25 keys each, holding their last values, show that no concurrent
    // write was lost.
    EXPECT_EQ(result.numberOfApplications(), static_cast<unsigned long>(threads));
    for (int t = 0; t < threads; ++t) {
        const std::string application = "Thread " + std::to_string(t);
        ASSERT_EQ(result.numberOfKeys(application), static_cast<unsigned long>(writesEach)) << application;
        EXPECT_EQ(result.integerWithKey(std::to_string(writesEach - 1), application), writesEach - 1);
    }
}
