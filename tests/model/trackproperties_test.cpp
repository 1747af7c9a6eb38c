// The window-free rules of the track properties dialog: program numbering, the program choices
// built from a patch list, the preview messages and the padded port names. The ports as the
// connection names and resolves them are tested with the engine (connectionports_test).
#include "model/TrackProperties.h"
#include "platform/IProfile.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace tp = trackproperties;

namespace
{

// Gives each test its own new folder under the system temp directory for a profile file, and
// deletes the folder with everything in it when the test ends.
class TempFolder
{
  public:
    TempFolder()
    {
        std::string pattern = (fs::temp_directory_path() / "arvelo-trackprops-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in the buffer with a unique suffix and creates the folder.
        // The path is kept only on success; after a failure m_Path stays empty, and file() returns
        // just the bare name.
        if (::mkdtemp(pattern.data()) != nullptr)
            m_Path = pattern;
    }
    ~TempFolder()
    {
        // The error_code overload of remove_all reports failure through the code instead of
        // throwing, which a destructor must not do.
        std::error_code ignored;
        fs::remove_all(m_Path, ignored);
    }
    std::string file(const std::string& name) const { return (m_Path / name).string(); }

  private:
    fs::path m_Path;
};

// The two conversions must undo each other in every case. Range type 0 shows programs exactly as
// stored, 0..127, and any non-zero type shows them one higher, 1..128; for example, stored 4 under
// type 5 shows as 5, and 5 stores back as 4.
TEST(ProgramNumbering, ShownAndStoredNumbersFollowTheRangeType)
{
    struct Case {
        int rangeType;
        int stored;
        int shown;
    };
    const Case cases[] = {
        {0, 0, 0}, {0, 127, 127}, {1, 0, 1}, {1, 127, 128}, {1, 4, 5}, {5, 4, 5}, // any non-zero is 1..128
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "range " << c.rangeType << " stored " << c.stored);
        EXPECT_EQ(tp::shownProgram(c.stored, c.rangeType), c.shown);
        EXPECT_EQ(tp::storedProgram(c.shown, c.rangeType), c.stored);
    }
    // These bounds give the spin range for each type: 0..127 for type 0 and 1..128 otherwise.
    EXPECT_EQ(tp::firstShownProgram(0), 0);
    EXPECT_EQ(tp::lastShownProgram(0), 127);
    EXPECT_EQ(tp::firstShownProgram(1), 1);
    EXPECT_EQ(tp::lastShownProgram(1), 128);
}

// The expected values follow one rule. Leading blanks are skipped, then an optional sign and
// digits are read, and reading stops at the first other character. Text with no digit gives 0, and
// overflow clamps to INT_MAX or INT_MIN; for example, "12 - Marimba" gives 12 and "3abc" gives 3.
TEST(ProgramNumbering, LeadingNumberReadsCellTextsWithoutOverflow)
{
    struct Case {
        const char* text;
        int value;
    };
    const Case cases[] = {
        {"", 0},
        {"   ", 0},
        {"-", 0},
        {"abc", 0},
        {"5", 5},
        {"  16", 16},
        {" -12", -12},
        {"+7", 7},
        {"12 - Marimba", 12},
        {"3abc", 3},
        {"99999999999999", INT_MAX},
        {"-99999999999999", INT_MIN},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(tp::leadingNumber(c.text), c.value);
    }
}

// Each test gets a fresh profile file holding a full "General MIDI" list, with keys 1..128 named
// "GM 1".."GM 128", and a partial "Studio" list.
class PatchChoicesTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        patches = std::make_unique<IProfile>(folder.file("PATCHES.INI"));
        std::vector<IProfile::TextElement> gm;
        for (int key = 1; key <= 128; ++key)
            gm.push_back({"General MIDI", std::to_string(key), "GM " + std::to_string(key)});
        patches->addOrReplaceElements(gm);
        // A list of the user's that lacks key "2" and holds a number under key "3".
        patches->addOrReplaceElementWithKey("1", "Grand", "Studio");
        // Key "3" holds the number 42 rather than text; the Studio test expects it to give an
        // empty name.
        patches->addOrReplaceElementWithKey("3", 42, "Studio");
        patches->addOrReplaceElementWithKey("128", "Last one", "Studio");
    }

    TempFolder folder;
    std::unique_ptr<IProfile> patches;
};

// Every range gives 129 choices. Index 0 is the "(none)" entry with spin item "-", and index k
// holds program key k, numbered for the range; for example, range 0 puts "0 - GM 1" at index 1 and
// "127 - GM 128" at index 128.
TEST_F(PatchChoicesTest, EveryRangeHasNoneFirstAnd128ProgramsNamedByKey)
{
    struct Case {
        int rangeType;
        const char* firstItem;
        const char* firstEntry;
        const char* lastItem;
        const char* lastEntry;
    };
    // Key "1" names the first program in both ranges; only the number in front differs.
    const Case cases[] = {
        {0, "0", "0 - GM 1", "127", "127 - GM 128"},
        {1, "1", "1 - GM 1", "128", "128 - GM 128"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.rangeType);
        const tp::PatchChoices choices = tp::patchChoices(patches.get(), c.rangeType, "General MIDI");
        ASSERT_EQ(choices.spinItems.size(), 129u);
        ASSERT_EQ(choices.listEntries.size(), 129u);
        EXPECT_EQ(choices.spinItems[0], "-");
        EXPECT_EQ(choices.listEntries[0], "(none)");
        EXPECT_EQ(choices.spinItems[1], c.firstItem);
        EXPECT_EQ(choices.listEntries[1], c.firstEntry);
        EXPECT_EQ(choices.spinItems[128], c.lastItem);
        EXPECT_EQ(choices.listEntries[128], c.lastEntry);
    }
}

// The "Numeric" list name ignores the profile. Even with a "Numeric" application written, and with
// no profile at all, each entry is just its number followed by " - ".
TEST_F(PatchChoicesTest, NumericShowsNumbersOnlyEvenWhenAListHasThatName)
{
    patches->addOrReplaceElementWithKey("1", "should not show", "Numeric");
    for (const IProfile* profile :
         {static_cast<const IProfile*>(patches.get()), static_cast<const IProfile*>(nullptr)}) {
        const tp::PatchChoices choices = tp::patchChoices(profile, 1, "Numeric");
        ASSERT_EQ(choices.listEntries.size(), 129u);
        EXPECT_EQ(choices.listEntries[1], "1 - ");
        EXPECT_EQ(choices.listEntries[64], "64 - ");
        EXPECT_EQ(choices.listEntries[128], "128 - ");
    }
}

// An application name the profile does not hold falls back to the "General MIDI" names.
TEST_F(PatchChoicesTest, AMissingListIsReadAsGeneralMidi)
{
    const tp::PatchChoices choices = tp::patchChoices(patches.get(), 0, "Korg Wavestation");
    EXPECT_EQ(choices.listEntries[1], "0 - GM 1");
    EXPECT_EQ(choices.listEntries[128], "127 - GM 128");
}

// A missing key "2" and a key "3" holding a number both leave an empty name after the number,
// while keys with text show that text.
TEST_F(PatchChoicesTest, MissingKeysAndNumbersLeaveTheNameEmpty)
{
    const tp::PatchChoices choices = tp::patchChoices(patches.get(), 1, "Studio");
    EXPECT_EQ(choices.listEntries[1], "1 - Grand");
    EXPECT_EQ(choices.listEntries[2], "2 - ");
    EXPECT_EQ(choices.listEntries[3], "3 - ");
    EXPECT_EQ(choices.listEntries[128], "128 - Last one");
}

// Once the General MIDI list is deleted, or with a null profile, the fallback has no names to
// give, so the entries carry only their numbers.
TEST_F(PatchChoicesTest, WithoutGeneralMidiOrWithoutAProfileOnlyNumbersShow)
{
    patches->deleteElementWithApplication("General MIDI");
    for (const IProfile* profile :
         {static_cast<const IProfile*>(patches.get()), static_cast<const IProfile*>(nullptr)}) {
        const tp::PatchChoices choices = tp::patchChoices(profile, 0, "Korg Wavestation");
        ASSERT_EQ(choices.listEntries.size(), 129u);
        EXPECT_EQ(choices.listEntries[1], "0 - ");
    }
}

// The expected item is the trimmed text before the first dash, so a dash inside a name such as
// "Sci-Fi" does not matter. Both "(none)" and a bare "-" map to the "-" item that stands for no
// program.
TEST(PatchChoices, AnEntryStandsForTheNumberBeforeItsFirstDash)
{
    struct Case {
        const char* entry;
        const char* item;
    };
    const Case cases[] = {
        {"(none)", "-"},   {"12 - Marimba", "12"}, {"104 - FX8 Sci-Fi", "104"},
        {"1 - ", "1"},     {"128 - ", "128"},      {"-", "-"},
        {" 7 -Tuba", "7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry);
        EXPECT_EQ(tp::spinItemOfEntry(c.entry), c.item);
    }
}

// Bank select is a control change on controller 0: status 0xB0 ORed with the channel, data1 0 and
// data2 the bank. Program change is 0xC0 ORed with the channel, with the program in data1 and
// data2 zero. Both carry the given instance, with time and flags set to zero.
TEST(PreviewMessages, BankSelectAndProgramChangeBytes)
{
    const MidiMessage bank = tp::bankSelectMessage(77, 9, 5);
    EXPECT_EQ(bank.instance, 77u);
    EXPECT_EQ(bank.time, 0u);
    EXPECT_EQ(bank.flags, 0u);
    EXPECT_EQ(bank.status, 0xB9);
    EXPECT_EQ(bank.data1, 0);
    EXPECT_EQ(bank.data2, 5);

    const MidiMessage program = tp::programChangeMessage(78, 0, 127);
    EXPECT_EQ(program.instance, 78u);
    EXPECT_EQ(program.status, 0xC0);
    EXPECT_EQ(program.data1, 127);
    EXPECT_EQ(program.data2, 0);

    // Values outside MIDI's ranges never spill into the status byte or the next data byte.
    const MidiMessage wild = tp::programChangeMessage(1, 20, 200);
    // Values are clamped, not masked. Channel 20 becomes 15, giving 0xCF rather than 0xC4, and
    // program 200 becomes 127. Negative values clamp to 0, so channel -1 keeps status 0xB0 and
    // bank -5 gives data2 0.
    EXPECT_EQ(wild.status, 0xCF);
    EXPECT_EQ(wild.data1, 127);
    EXPECT_EQ(tp::bankSelectMessage(1, -1, -5).status, 0xB0);
    EXPECT_EQ(tp::bankSelectMessage(1, -1, -5).data2, 0);
}

// Shorter names are padded on the right with spaces, longer ones are cut to their first 32
// characters, and an empty name becomes 32 spaces.
TEST(PortNames, PaddedInstanceNameIsExactly32Characters)
{
    EXPECT_EQ(tp::paddedInstanceName("MPU One"), "MPU One                         ");
    EXPECT_EQ(tp::paddedInstanceName(std::string(40, 'x')), std::string(32, 'x'));
    EXPECT_EQ(tp::paddedInstanceName("").size(), 32u);
}

} // namespace
