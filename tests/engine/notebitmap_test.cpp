// The record of sounding notes that Stop turns off: per sending instance and channel.
#include "engine/NoteBitmap.h"

#include <gtest/gtest.h>

namespace
{

MidiMessage message(std::uint32_t instance, int status, int note, int velocity)
{
    return MidiMessage{instance,
                       0,
                       0,
                       static_cast<std::uint8_t>(status),
                       static_cast<std::uint8_t>(note),
                       static_cast<std::uint8_t>(velocity),
                       0};
}

} // namespace

TEST(NoteBitmap, FollowsNoteOnsAndOffsPerInstanceAndChannel)
{
    NoteBitmap bitmap;
    bitmap.track(message(7, 0x90, 60, 100));
    bitmap.track(message(7, 0x99, 60, 100));
    bitmap.track(message(8, 0x90, 60, 100));
    bitmap.track(message(7, 0x90, 61, 0));   // velocity 0: an off for a note not sounding
    bitmap.track(message(8, 0x80, 60, 64));  // off on instance 8 only
    bitmap.track(message(7, 0xB0, 60, 100)); // a controller changes nothing
    EXPECT_TRUE(bitmap.isSounding(7, 0, 60));
    EXPECT_TRUE(bitmap.isSounding(7, 9, 60));
    EXPECT_FALSE(bitmap.isSounding(8, 0, 60));
    EXPECT_EQ(bitmap.word(7, 60), 0x0201);

    const std::vector<MidiMessage> offs = bitmap.takeNoteOffs();
    ASSERT_EQ(offs.size(), 2u);
    EXPECT_EQ(offs[0], message(7, 0x80, 60, 0));
    EXPECT_EQ(offs[1], message(7, 0x89, 60, 0));
    EXPECT_TRUE(bitmap.isEmpty());
    EXPECT_TRUE(bitmap.takeNoteOffs().empty());
}

TEST(NoteBitmap, EveryInstanceGetsItsOwnNoteOffs)
{
    NoteBitmap bitmap;
    for (std::uint32_t instance = 1; instance <= NoteBitmap::kInstances + 3; ++instance)
        bitmap.track(message(instance, 0x90, 40, 100));
    const std::vector<MidiMessage> offs = bitmap.takeNoteOffs();
    ASSERT_EQ(offs.size(), NoteBitmap::kInstances + 3);
    for (std::size_t i = 0; i < offs.size(); ++i)
        EXPECT_EQ(offs[i], message(static_cast<std::uint32_t>(i + 1), 0x80, 40, 0));
    EXPECT_TRUE(bitmap.isEmpty());
}

// Two note-ons of one key (two tracks on the same channel and port): one note-off leaves the
// other sounding, and Stop's note-offs end each note-on still counted.
TEST(NoteBitmap, CountsEachNoteOnOfAKey)
{
    NoteBitmap bitmap;
    bitmap.track(message(7, 0x90, 60, 100));
    bitmap.track(message(7, 0x90, 60, 90));
    bitmap.track(message(7, 0x80, 60, 0));
    EXPECT_TRUE(bitmap.isSounding(7, 0, 60));
    EXPECT_EQ(bitmap.count(7, 0, 60), 1);
    bitmap.track(message(7, 0x90, 60, 0));
    bitmap.track(message(7, 0x80, 60, 0)); // one note-off too many counts nothing below 0
    EXPECT_TRUE(bitmap.isEmpty());

    bitmap.track(message(7, 0x93, 61, 100));
    bitmap.track(message(7, 0x93, 61, 100));
    bitmap.track(message(7, 0x93, 61, 100));
    bitmap.track(message(9, 0x93, 61, 100));
    const std::vector<MidiMessage> offs = bitmap.takeNoteOffs();
    std::vector<MidiMessage> expected(3, message(7, 0x83, 61, 0));
    expected.push_back(message(9, 0x83, 61, 0));
    EXPECT_EQ(offs, expected);
    EXPECT_TRUE(bitmap.isEmpty());
}
