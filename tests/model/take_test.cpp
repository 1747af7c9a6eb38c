#include "model/Take.h"

#include "TrackEvents.h"
#include "model/IMidiTrack.h"
#include "support/EventBuilders.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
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

} // namespace
