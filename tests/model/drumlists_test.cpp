/*
 * Tests the drum list helpers on INI profiles in a temporary folder. They cover seeding DRUMS.INI
 * with the built-in list when it has no list at all, reading a list as key and name rows, and
 * picking the list the drum grid shows from SEQUENCE.INI. They also cover falling back to the
 * built-in rows with a reason when a file cannot be read. The fixture makes a fresh folder before
 * each test and removes it after, so each test starts with no files.
 */
#include "model/DrumLists.h"

#include "support/DamagedProfiles.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

class DrumLists : public ::testing::Test
{
  protected:
    void SetUp() override { m_Dir = makeTempFolder("drumlists_test"); }
    void TearDown() override { std::filesystem::remove_all(m_Dir); }
    // Builds a path inside the test's folder; the file itself need not exist.
    std::string file(const char* name) const { return (m_Dir / name).string(); }
    std::filesystem::path m_Dir;
};

TEST_F(DrumLists, AnEmptyFileGetsTheBuiltInList)
{
    IProfile drums(file("DRUMS.INI"));
    // True the first time, when the list is written; the second call returns false because the
    // default list is now there.
    EXPECT_TRUE(drumlists::ensureDefaultList(drums));
    const auto rows = drumlists::readList(drums, drumlists::kDefaultListName);
    ASSERT_EQ(rows.size(), 47u);
    EXPECT_EQ(rows.front(), (drumlists::Row{"35", "Acoustic Bass Drum"}));
    // The rows run in key order from 35, so row 11 holds key 46 and the 47th holds 81.
    EXPECT_EQ(rows[11], (drumlists::Row{"46", "Open High-Hat"}));
    EXPECT_EQ(rows.back(), (drumlists::Row{"81", "Open Triangle"}));
    EXPECT_FALSE(drumlists::ensureDefaultList(drums));
}

TEST_F(DrumLists, AFileWithAnyListIsLeftAlone)
{
    IProfile drums(file("DRUMS.INI"));
    drums.addOrReplaceElementWithKey("35", "Kick", "Kit 2");
    // Deleting the only key still leaves the empty Kit 2 section, and that alone counts as a list.
    drums.deleteElementWithKey("35", "Kit 2"); // an application without keys
    EXPECT_FALSE(drumlists::ensureDefaultList(drums));
    EXPECT_FALSE(drums.containsApplication(drumlists::kDefaultListName));
    EXPECT_TRUE(drumlists::readList(drums, "Kit 2").empty());
}

TEST_F(DrumLists, TheGridShowsTheDefaultWhileItExists)
{
    IProfile drums(file("DRUMS.INI"));
    IProfile sequence(file("SEQUENCE.INI"));
    drumlists::ensureDefaultList(drums);
    EXPECT_EQ(drumlists::gridListName(sequence, drums), drumlists::kDefaultListName);
    drums.addOrReplaceElementWithKey("36", "Kick", "Kit 2");
    // The Default key of the Drum Grid section in SEQUENCE.INI names the list to show; it is used
    // only while DRUMS.INI has that list.
    sequence.addOrReplaceElementWithKey("Default", "Kit 2", "Drum Grid");
    EXPECT_EQ(drumlists::gridListName(sequence, drums), "Kit 2");
    EXPECT_EQ(drumlists::readList(drums, "Kit 2"), (std::vector<drumlists::Row>{{"36", "Kick"}}));
    // A deleted default falls back to the built-in list.
    drums.deleteElementWithApplication("Kit 2");
    EXPECT_EQ(drumlists::gridListName(sequence, drums), drumlists::kDefaultListName);
}

// An unreadable DRUMS.INI gives no profile and says what is wrong; the grid then shows the
// built-in names, and nothing is written over the file.
TEST_F(DrumLists, AnUnreadableFileIsRefusedWithItsReasonAndTheBuiltInRowsAreOffered)
{
    const std::string path = file("DRUMS.INI");
    // The callback runs once per kind of damage and is given the file's bytes from before; the
    // last check proves nothing was written.
    damaged::forEachKind(path, [&](const std::string& before) {
        const drumlists::OpenedLists opened = drumlists::openLists(path);
        EXPECT_EQ(opened.drums, nullptr);
        EXPECT_NE(opened.problem.find(path), std::string::npos) << opened.problem;
        const drumlists::GridRows shown = drumlists::gridRows(opened, file("SEQUENCE.INI"));
        EXPECT_EQ(shown.rows, drumlists::builtInRows());
        EXPECT_EQ(shown.problem, opened.problem);
        // With no profile, rowsOf still returns the built-in rows for the default name and nothing
        // for any other.
        EXPECT_EQ(drumlists::rowsOf(nullptr, drumlists::kDefaultListName), drumlists::builtInRows());
        EXPECT_TRUE(drumlists::rowsOf(nullptr, "Kit").empty());
        EXPECT_EQ(damaged::snapshot(path), before);
    });
}

// A folder that cannot take the built-in list (here one that is not there) still shows it.
TEST_F(DrumLists, TheBuiltInListIsShownWhenItCannotBeWritten)
{
    const drumlists::OpenedLists opened = drumlists::openLists(file("gone/DRUMS.INI"));
    ASSERT_NE(opened.drums, nullptr);
    EXPECT_EQ(opened.drums->numberOfApplications(), 0u);
    const drumlists::GridRows shown = drumlists::gridRows(opened, file("gone/SEQUENCE.INI"));
    EXPECT_EQ(shown.rows, drumlists::builtInRows());
    // A failed write of the built-in list is not reported as a problem.
    EXPECT_EQ(shown.problem, "");
}

// A SEQUENCE.INI that cannot be read leaves the grid on the built-in list, and says why.
TEST_F(DrumLists, AnUnreadableSequenceProfileShowsTheBuiltInListWithItsReason)
{
    IProfile(file("DRUMS.INI")).addOrReplaceElementWithKey("35", "Kick", "Kit");
    // The quoted value is never closed, so this SEQUENCE.INI cannot be parsed.
    damaged::writeBytes(file("SEQUENCE.INI"), "[\"Drum Grid\"]\n\"Default\" = \"Kit");
    const drumlists::GridRows shown =
        drumlists::gridRows(drumlists::openLists(file("DRUMS.INI")), file("SEQUENCE.INI"));
    EXPECT_EQ(shown.rows, drumlists::builtInRows());
    EXPECT_NE(shown.problem.find("SEQUENCE.INI"), std::string::npos) << shown.problem;
}

} // namespace
