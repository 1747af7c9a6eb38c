// The port names of SEQUENCE.INI's "Ports": the instance names as the service hands them over,
// keyed padded to 32 characters, read back per row and written in one go.
#include "model/PortMap.h"
#include "platform/IException.h"
#include "platform/IProfile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

constexpr const char* profileName = "SEQUENCE.INI";

std::string padded(const std::string& name)
{
    std::string key = name;
    key.resize(32, ' ');
    return key;
}

// The buffer as the service fills it: "%-32.32s" per name while the field fits.
std::vector<char> fields(const std::vector<std::string>& names, int size = portmap::nameBufferSize)
{
    std::vector<char> buffer(static_cast<std::size_t>(size), '\0');
    for (std::size_t i = 0; i < names.size() && 32 * i + 32 < buffer.size(); ++i) {
        char field[33];
        std::snprintf(field, sizeof field, "%-32.32s", names[i].c_str());
        std::copy(field, field + 32, buffer.begin() + static_cast<std::ptrdiff_t>(32 * i));
    }
    return buffer;
}

TEST(PortMapFields, EachFieldIsOneInstanceNameOf32Characters)
{
    std::vector<std::string> many;
    for (int i = 1; i <= 12; ++i)
        many.push_back("Port " + std::to_string(i));
    const std::vector<char> full = fields(many);
    const std::vector<std::string> names = portmap::instanceNamesFromFields(full.data(), 350, 12);
    ASSERT_EQ(names.size(), 10u);
    EXPECT_EQ(names.front(), padded("Port 1"));
    EXPECT_EQ(names.back(), padded("Port 10"));

    const std::vector<char> longName = fields({"An instance name far longer than thirty-two characters"});
    EXPECT_EQ(portmap::instanceNamesFromFields(longName.data(), 350, 1),
              std::vector<std::string>{"An instance name far longer than"});

    // A field the service ended with a zero byte is padded all the same.
    std::vector<char> unpadded(350, '\0');
    std::string("MPU-401").copy(unpadded.data(), 7);
    EXPECT_EQ(portmap::instanceNamesFromFields(unpadded.data(), 350, 1),
              std::vector<std::string>{padded("MPU-401")});

    EXPECT_TRUE(portmap::instanceNamesFromFields(full.data(), 350, -1).empty());
    EXPECT_TRUE(portmap::instanceNamesFromFields(full.data(), 350, 0).empty());
}

class PortMapProfileTest : public InTempFolder
{
  protected:
    PortMapProfileTest() : InTempFolder("arvelo-portmap") {}

    static std::string fileText() { return readWholeFile(profileName); }
};

TEST_F(PortMapProfileTest, RowsTakeTheNamesStoredUnderTheirPaddedKeys)
{
    {
        IProfile ini(profileName);
        ini.addOrReplaceElementWithKey(padded("Synth"), "Lead synth", "Ports");
        ini.addOrReplaceElementWithKey(padded("Empty"), "", "Ports");
        ini.addOrReplaceElementWithKey(padded("Number"), 4L, "Ports");
        // Unpadded: not the key of the instance "Synth".
        ini.addOrReplaceElementWithKey("Drums", "Not mine", "Ports");
    }
    const IProfile ini(profileName);
    const std::vector<portmap::PortRow> rows =
        portmap::readPortRows({padded("Synth"), padded("Empty"), padded("Number"), padded("Drums")}, ini);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].name, "Lead synth");
    EXPECT_EQ(rows[1].name, "");
    EXPECT_EQ(rows[2].name, "");
    EXPECT_EQ(rows[3].name, "");
    EXPECT_EQ(rows[3].address, padded("Drums"));
}

TEST_F(PortMapProfileTest, WritingStoresEveryRowAndKeepsKeysOfAbsentInstances)
{
    IProfile ini(profileName);
    ini.addOrReplaceElementWithKey(padded("Gone"), "Old synth", "Ports");
    portmap::writePortRows({{padded("Synth"), "Lead"}, {padded("Drums"), ""}}, ini);

    const IProfile after(profileName);
    EXPECT_EQ(after.keyNames("Ports"),
              (std::vector<std::string>{padded("Gone"), padded("Synth"), padded("Drums")}));
    EXPECT_EQ(after.elementWithKey(padded("Synth"), "Ports"), "Lead");
    EXPECT_EQ(after.elementWithKey(padded("Drums"), "Ports"), "");
    EXPECT_EQ(after.elementWithKey(padded("Gone"), "Ports"), "Old synth");
}

// Two ports whose padded names swap between two starts (their clients started the other way
// round): a profile the port map wrote with full names names each port by its full name, wherever it
// is listed now; a port the port map never saw there is unnamed, even under a key another port had.
// An older profile, without full names, is read by the padded keys as before.
TEST_F(PortMapProfileTest, NamesFollowTheFullNameOnceTheProfileKeepsThem)
{
    IProfile ini(profileName);
    ini.addOrReplaceElementWithKey(padded("MPU Synth"), "Old name", "Ports");
    EXPECT_EQ(portmap::readPortRows({padded("MPU Synth")}, {"b:in"}, ini).at(0).name, "Old name");

    portmap::writePortRows(
        {{padded("MPU Synth"), "Synth A", "a:in"}, {padded("MPU Synth~2"), "Synth B", "b:in"}}, ini);
    EXPECT_EQ(ini.elementWithKey("a:in", "Port Full Names"), "Synth A");
    EXPECT_EQ(ini.elementWithKey(padded("MPU Synth~2"), "Ports"), "Synth B");

    const std::vector<portmap::PortRow> swapped = portmap::readPortRows(
        {padded("MPU Synth"), padded("MPU Synth~2"), padded("MPU Synth~3")}, {"b:in", "a:in", "c:in"}, ini);
    EXPECT_EQ(swapped.at(0).name, "Synth B");
    EXPECT_EQ(swapped.at(0).fullName, "b:in");
    EXPECT_EQ(swapped.at(1).name, "Synth A");
    EXPECT_EQ(swapped.at(2).name, "");
    // A port whose full name is not known is still named by its padded key.
    EXPECT_EQ(portmap::storedPortName(ini, padded("MPU Synth~2"), ""), "Synth B");
    ini.addOrReplaceElementWithKey("c:in", 7L, "Port Full Names");
    EXPECT_FALSE(portmap::storedPortName(ini, padded("MPU Synth~3"), "c:in").has_value());
}

TEST_F(PortMapProfileTest, NoRowsWriteNothingAndAFailedWriteChangesNothing)
{
    {
        IProfile ini(profileName);
        portmap::writePortRows({}, ini);
    }
    EXPECT_FALSE(fs::exists(profileName));

    IProfile ini(profileName);
    ini.addOrReplaceElementWithKey(padded("Synth"), "Lead", "Ports");
    const std::string before = fileText();
    ASSERT_EQ(::chmod(profileName, 0444), 0);
    EXPECT_THROW(portmap::writePortRows({{padded("Synth"), "Pad"}, {padded("Drums"), "Kit"}}, ini),
                 IAccessError);
    EXPECT_EQ(fileText(), before);
}

} // namespace
