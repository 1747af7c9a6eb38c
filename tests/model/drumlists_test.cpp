#include "model/DrumLists.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace
{

class DrumLists : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_Dir = std::filesystem::temp_directory_path() /
                ("drumlists_test_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        std::filesystem::remove_all(m_Dir);
        std::filesystem::create_directories(m_Dir);
    }
    void TearDown() override { std::filesystem::remove_all(m_Dir); }
    std::string file(const char* name) const { return (m_Dir / name).string(); }
    std::filesystem::path m_Dir;
};

TEST_F(DrumLists, AnEmptyFileGetsTheBuiltInList)
{
    IProfile drums(file("DRUMS.INI"));
    EXPECT_TRUE(drumlists::ensureDefaultList(drums));
    const auto rows = drumlists::readList(drums, drumlists::kDefaultListName);
    ASSERT_EQ(rows.size(), 47u);
    EXPECT_EQ(rows.front(), (drumlists::Row{"35", "Acoustic Bass Drum"}));
    EXPECT_EQ(rows[11], (drumlists::Row{"46", "Open High-Hat"}));
    EXPECT_EQ(rows.back(), (drumlists::Row{"81", "Open Triangle"}));
    EXPECT_FALSE(drumlists::ensureDefaultList(drums));
}

TEST_F(DrumLists, AFileWithAnyListIsLeftAlone)
{
    IProfile drums(file("DRUMS.INI"));
    drums.addOrReplaceElementWithKey("35", "Kick", "Kit 2");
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
    sequence.addOrReplaceElementWithKey("Default", "Kit 2", "Drum Grid");
    EXPECT_EQ(drumlists::gridListName(sequence, drums), "Kit 2");
    EXPECT_EQ(drumlists::readList(drums, "Kit 2"), (std::vector<drumlists::Row>{{"36", "Kick"}}));
    // A deleted default falls back to the built-in list.
    drums.deleteElementWithApplication("Kit 2");
    EXPECT_EQ(drumlists::gridListName(sequence, drums), drumlists::kDefaultListName);
}

} // namespace
