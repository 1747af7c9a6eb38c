// The table of the other clients' ports that the ALSA and JACK backends share.
#include "platform/midiservice/ExternalPorts.h"
#include "platform/midiservice/MidiServiceRecords.h"

#include <gtest/gtest.h>

#include <set>

using namespace midiservice;

namespace
{

std::vector<std::string> shownNames(const ExternalPorts& table)
{
    std::vector<std::string> names;
    for (const DriverPort& port : table.present())
        names.push_back(port.name);
    return names;
}

} // namespace

TEST(ExternalPorts, AVanishedPortIsReportedOnceAndAfterACloseComesBackUnderANewKey)
{
    ExternalPorts table;
    table.add({{"synth:in", kAttributeOutput}, {"keys:out", kAttributeInput}});
    const std::vector<DriverPort> first = table.present();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(shownNames(table), (std::vector<std::string>{"MPU synth:in", "MPU keys:out"}));
    EXPECT_EQ(first[0].attributes, kAttributeOutput);
    EXPECT_EQ(first[1].attributes, kAttributeInput);

    auto onlyKeys = [](const std::string& name) { return name == "keys:out"; };
    EXPECT_EQ(table.markVanished(onlyKeys), std::vector<std::uint64_t>{first[0].key});
    EXPECT_TRUE(table.markVanished(onlyKeys).empty());
    EXPECT_EQ(shownNames(table), std::vector<std::string>{"MPU keys:out"});
    // Gone for sending and enabling, still known for closing what met it.
    EXPECT_FALSE(table.layerName(first[0].key).has_value());
    EXPECT_EQ(table.layerName(first[0].key, true), "synth:in");
    EXPECT_EQ(table.layerName(first[1].key), "keys:out");
    EXPECT_FALSE(table.layerName(9999, true).has_value());

    // After a close and a new open the same port is a new one: no key is given twice.
    table.clear();
    EXPECT_FALSE(table.layerName(first[1].key, true).has_value());
    table.add({{"synth:in", kAttributeOutput}});
    std::set<std::uint64_t> keys{first[0].key, first[1].key};
    for (const DriverPort& port : table.present())
        EXPECT_TRUE(keys.insert(port.key).second);
    EXPECT_EQ(table.layerName(table.present().at(0).key), "synth:in");
}

TEST(ExternalPorts, AVanishedPortListedAgainReturnsUnderItsKeyWithItsFullName)
{
    ExternalPorts table;
    table.add({{"synth:in", kAttributeOutput}, {"keys:out", kAttributeInput}});
    const std::vector<DriverPort> first = table.present();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(first[0].layerName, "synth:in");
    table.markVanished([](const std::string& name) { return name == "keys:out"; });

    // Only a vanished port is found again, and only once it is listed.
    EXPECT_TRUE(table.listedAgain([](const std::string& name) { return name == "keys:out"; }).empty());
    const auto again = table.listedAgain([](const std::string&) { return true; });
    ASSERT_EQ(again.size(), 1u);
    EXPECT_EQ(again[0], first[0].key);

    EXPECT_TRUE(table.markReturned(first[0].key));
    EXPECT_FALSE(table.markReturned(first[0].key));
    EXPECT_FALSE(table.markReturned(first[1].key));
    EXPECT_EQ(table.present().size(), 2u);
    EXPECT_EQ(table.layerName(first[0].key), "synth:in");
    EXPECT_TRUE(table.listedAgain([](const std::string&) { return true; }).empty());
}
