#include "model/Take.h"

#include "TrackEvents.h"
#include "model/IMidiTrack.h"
#include "support/EventBuilders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace
{

using Events = std::vector<std::pair<int, std::vector<std::uint8_t>>>;

// A take kept in the only track of a type 0 song, recorded on the track's channel: that channel's
// notes give way to the take's, its program change only to one the take brings; every other event
// stays, and at a tick that holds both the song's events come before the take's, which keep their
// order.
TEST(KeepTake, InATypeZeroSongTheTakeComesInAfterTheSongsEventsAtEachTick)
{
    const std::vector<std::uint8_t> meter{0x58, 0x04, 4, 2, 24, 8};
    const std::vector<std::uint8_t> tempo120{0x51, 0x03, 0x07, 0xA1, 0x20};
    const std::vector<std::uint8_t> oldProgram{0xC0, 5};
    const std::vector<std::uint8_t> newProgram{0xC0, 9};
    const std::vector<std::uint8_t> on40{0x91, 40, 100};
    const std::vector<std::uint8_t> off40{0x81, 40, 64};
    const std::vector<std::uint8_t> on41{0x91, 41, 100};
    const std::vector<std::uint8_t> off41{0x81, 41, 64};
    const std::vector<std::uint8_t> on62{0x90, 62, 90};
    const std::vector<std::uint8_t> off62{0x80, 62, 0};
    const std::vector<std::uint8_t> on64{0x90, 64, 90};
    const std::vector<std::uint8_t> off64{0x80, 64, 0};
    const std::vector<std::uint8_t> volume{0xB0, 7, 80};
    // The take's times are deltas: notes at 0, 240, 480 and 960, the volume with the note at 480.
    const std::vector<MidiMessage> notes = {midiMessage(0, 0x90, 62, 90), midiMessage(240, 0x80, 62, 0),
                                            midiMessage(240, 0x90, 64, 90), midiMessage(0, 0xB0, 7, 80),
                                            midiMessage(480, 0x80, 64, 0)};
    struct Case {
        std::string name;
        std::vector<MidiMessage> take;
        Events expected;
    };
    std::vector<MidiMessage> withProgram = notes;
    withProgram.insert(withProgram.begin(), midiMessage(0, 0xC0, 9));
    const Case cases[] = {
        {"notes only",
         notes,
         {{0, meter},
          {0, tempo120},
          {0, oldProgram},
          {0, on40},
          {0, on62},
          {240, off40},
          {0, off62},
          {240, on41},
          {0, on64},
          {0, volume},
          {480, off41},
          {0, off64}}},
        {"with a program change",
         withProgram,
         {{0, meter},
          {0, tempo120},
          {0, on40},
          {0, newProgram},
          {0, on62},
          {240, off40},
          {0, off62},
          {240, on41},
          {0, on64},
          {0, volume},
          {480, off41},
          {0, off64}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IMidiTrack song(1, 480);
        song.setChannel(0);
        for (const CEvent& event :
             {timeSignature(0, 4, 2), tempo(0), programChange(0, 5), noteOn(0, 60), noteOn(0, 40, 100, 1),
              noteOff(240, 40, 1), noteOff(240, 60), noteOn(0, 41, 100, 1), noteOff(480, 41, 1)})
            song.addEvent(event);
        Take take;
        take.messages = c.take;
        keepTake(song, song, take);
        EXPECT_EQ(song.isAbsolute(), 0);
        EXPECT_EQ(eventsOf(song), c.expected);
    }
}

// A take's notes still sounding at its end end there: one note-off for each note-on no note-off
// followed (a note-on of velocity 0 ends a note too), on the note-on's instance, at the end or at
// the last message when that lies later, in channel and key order.
TEST(KeepTake, NotesStillSoundingEndWhereTheTakeEnds)
{
    // (delta time, status, key, velocity, instance)
    using Message = std::tuple<std::uint32_t, int, int, int, std::uint32_t>;
    struct Case {
        std::string name;
        std::vector<Message> take;
        std::uint64_t end;
        std::vector<Message> added;
    };
    const Case cases[] = {
        {"every note ended", {{0, 0x90, 60, 90, 7}, {100, 0x80, 60, 0, 7}}, 400, {}},
        {"a key held",
         {{10, 0x90, 60, 90, 7}, {100, 0x90, 62, 90, 7}, {5, 0x80, 62, 0, 7}},
         400,
         {{285, 0x80, 60, 0, 7}}},
        {"a key struck twice and ended once",
         {{0, 0x91, 60, 90, 7}, {10, 0x91, 60, 80, 7}, {10, 0x81, 60, 0, 7}},
         50,
         {{30, 0x81, 60, 0, 7}}},
        {"a note-on of velocity 0 ends its note", {{0, 0x90, 60, 90, 7}, {10, 0x90, 60, 0, 7}}, 50, {}},
        {"the end before the last message",
         {{0, 0x90, 60, 90, 7}, {300, 0xB0, 7, 100, 7}},
         200,
         {{0, 0x80, 60, 0, 7}}},
        {"held on two channels and instances",
         {{0, 0x91, 40, 90, 8}, {0, 0x90, 70, 90, 7}, {0, 0x90, 50, 90, 7}},
         96,
         {{96, 0x80, 50, 0, 7}, {0, 0x80, 70, 0, 7}, {0, 0x81, 40, 0, 8}}},
    };
    const auto toMessage = [](const Message& m) {
        MidiMessage message = midiMessage(std::get<0>(m), std::get<1>(m), std::get<2>(m), std::get<3>(m));
        message.instance = std::get<4>(m);
        return message;
    };
    const auto fromMessage = [](const MidiMessage& message) {
        return Message{message.time, message.status, message.data1, message.data2, message.instance};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MidiMessage> take;
        for (const Message& m : c.take)
            take.push_back(toMessage(m));
        endSoundingNotes(take, c.end);
        std::vector<Message> expected = c.take;
        expected.insert(expected.end(), c.added.begin(), c.added.end());
        std::vector<Message> got;
        got.reserve(take.size());
        for (const MidiMessage& message : take)
            got.push_back(fromMessage(message));
        EXPECT_EQ(got, expected);
    }
}

} // namespace
