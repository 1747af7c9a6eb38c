#include "model/FilterSettings.h"
#include "support/EventBuilders.h"

#include <gtest/gtest.h>

#include <vector>

namespace
{

std::vector<bool> decisions(const FilterSettings& primary, const FilterSettings& secondary,
                            const std::vector<CEvent>& events)
{
    const FilterTest test(primary, secondary, events);
    std::vector<bool> result;
    for (std::size_t p = 1; p <= events.size(); ++p)
        result.push_back(test.passes(p));
    return result;
}

const FilterSettings none = FilterSettings::selectingNothing();

TEST(FilterTest, DefaultsLetEveryEventPass)
{
    const std::vector<CEvent> events = {
        noteOn(0, 60),
        channelEvent(0, 0xA3, 60, 10),
        channelEvent(0, 0xB0, 7, 100),
        channelEvent(0, 0xC5, 3),
        channelEvent(0, 0xDF, 40),
        channelEvent(0, 0xE0, 0, 0),
        CEvent(0, CEvent::Meta, {0x51, 0x03, 0x07, 0xA1, 0x20}),
        CEvent(0, CEvent::SysEx, {0xF0, 0x7E, 0xF7}),
        CEvent(),
        noteOff(480, 60),
    };
    for (bool pass : decisions(FilterSettings{}, FilterSettings{}, events))
        EXPECT_TRUE(pass);
}

// One event of each kind against a primary filter that takes only part of each kind's range.
TEST(FilterTest, EachKindWithinItsRanges)
{
    FilterSettings primary;
    primary.keyNoteLow = 50;
    primary.keyPressureHigh = 20;
    primary.controllerLow = 7;
    primary.controllerHigh = 7;
    primary.controllerValueLow = 64;
    primary.programHigh = 9;
    primary.channelPressureLow = 30;
    primary.bendLow = 0;
    struct Case {
        CEvent event;
        bool pass;
    };
    const std::vector<Case> cases = {
        {channelEvent(0, 0xA0, 60, 10), true},      {channelEvent(0, 0xA0, 49, 10), false},
        {channelEvent(0, 0xA0, 60, 21), false},     {channelEvent(0, 0xB0, 7, 64), true},
        {channelEvent(0, 0xB0, 8, 64), false},      {channelEvent(0, 0xB0, 7, 63), false},
        {channelEvent(0, 0xC0, 9), true},           {channelEvent(0, 0xC0, 10), false},
        {channelEvent(0, 0xD0, 30), true},          {channelEvent(0, 0xD0, 29), false},
        {channelEvent(0, 0xE0, 0x00, 0x40), true},  // value 0
        {channelEvent(0, 0xE0, 0x7F, 0x7F), true},  // 8191
        {channelEvent(0, 0xE0, 0x7F, 0x3F), false}, // -1
        {channelEvent(0, 0xE0, 0x00, 0x00), false}, // -8192
    };
    for (const Case& c : cases) {
        EXPECT_EQ(decisions(primary, none, {c.event}), std::vector<bool>{c.pass})
            << "status " << int(c.event.firstByte()) << " data " << int(c.event.data()[1]);
    }
}

TEST(FilterTest, PitchBendValueCoversTheWholeRange)
{
    FilterSettings exact;
    const struct {
        unsigned char d1, d2;
        int value;
    } cases[] = {{0x00, 0x40, 0}, {0x7F, 0x7F, 8191}, {0x00, 0x00, -8192}, {0x01, 0x40, 1}};
    for (const auto& c : cases) {
        exact.bendLow = exact.bendHigh = c.value;
        EXPECT_TRUE(decisions(exact, none, {channelEvent(0, 0xE0, c.d1, c.d2)})[0]) << c.value;
        exact.bendLow = exact.bendHigh = c.value + 1;
        EXPECT_FALSE(decisions(exact, none, {channelEvent(0, 0xE0, c.d1, c.d2)})[0]) << c.value;
    }
}

TEST(FilterTest, EitherFilterSelectsButOnlyThePrimaryChannelRangeCounts)
{
    FilterSettings primary = FilterSettings::selectingNothing();
    primary.channelLow = 1;
    primary.channelHigh = 2;
    FilterSettings secondary;
    secondary.controllerLow = 10;
    const std::vector<CEvent> events = {
        channelEvent(0, 0xB1, 10, 0), // secondary selects, channel 1 in range
        channelEvent(0, 0xB1, 9, 0),  // below the secondary range, primary takes no controllers
        channelEvent(0, 0xB5, 10, 0), // channel 5 outside the primary range
        channelEvent(0, 0xC2, 0),     // programs: secondary only
        CEvent(0, CEvent::Meta, {0x01, 0x01, 'x'}),
        noteOff(0, 61, 2), // a note-off without a note-on: its channel decides
        noteOff(0, 61, 3),
    };
    EXPECT_EQ(decisions(primary, secondary, events),
              (std::vector<bool>{true, false, false, true, true, true, false}));
}

TEST(FilterTest, KindsNeitherFilterEnablesNeverPass)
{
    const std::vector<CEvent> events = {noteOn(0, 60), noteOff(10, 60), channelEvent(0, 0xB0, 1, 1),
                                        channelEvent(0, 0xE0, 0, 0x40)};
    EXPECT_EQ(decisions(none, none, events), (std::vector<bool>{false, false, false, false}));
}

TEST(FilterTest, LowBoundAboveHighBoundSelectsNothing)
{
    FilterSettings primary;
    primary.controllerLow = 100;
    primary.controllerHigh = 10;
    EXPECT_FALSE(decisions(primary, none, {channelEvent(0, 0xB0, 50, 0)})[0]);
}

TEST(FilterTest, NoteRangeDecidesTheNoteAndItsEnd)
{
    FilterSettings primary;
    primary.noteLow = 60;
    primary.noteHigh = 72;
    const std::vector<CEvent> events = {
        noteOn(0, 59),      noteOn(0, 60), noteOff(100, 59), noteOn(200, 60, 0), // velocity 0 ends key 60
        noteOff(300, 20),   // ends nothing: passes by its channel
        noteOn(400, 61, 0), // velocity 0 ending nothing: its key decides
        noteOn(500, 58, 0),
    };
    EXPECT_EQ(decisions(primary, none, events),
              (std::vector<bool>{false, true, false, true, true, true, false}));
}

TEST(FilterTest, DurationIsMeasuredToTheNextEndOfTheKey)
{
    const std::vector<CEvent> events = {
        noteOn(480, 60),  noteOn(500, 62),
        noteOff(600, 62), noteOff(960, 60, 5), // end on another channel counts
        noteOn(1000, 64),                      // never ends
    };
    const FilterTest index(FilterSettings{}, none, events);
    EXPECT_EQ(index.endOf(1), 4u);
    EXPECT_EQ(index.endOf(2), 3u);
    EXPECT_EQ(index.endOf(5), 0u);
    EXPECT_EQ(index.endOf(3), 0u);

    FilterSettings exact;
    exact.durationLow = exact.durationHigh = 480;
    // Key 60 lasts 480 and passes with its end; key 62 (100) fails with its end; the note that
    // never ends meets the duration condition.
    EXPECT_EQ(decisions(exact, none, events), (std::vector<bool>{true, false, false, true, true}));
    // The secondary filter compares the same duration.
    EXPECT_EQ(decisions(none, exact, events), (std::vector<bool>{true, false, false, true, true}));
}

TEST(FilterTest, OverlappingNotesOfOneKeyShareTheirEnd)
{
    FilterSettings shortNotes;
    shortNotes.durationHigh = 200;
    // Two note-ons of key 60 ended by one note-off: the first lasts 300, the second 100.
    const std::vector<CEvent> events = {noteOn(0, 60), noteOn(200, 60), noteOff(300, 60), noteOn(400, 60),
                                        noteOff(500, 60)};
    // The shared end stays with the note that stays; the later note is alone with its end.
    EXPECT_EQ(decisions(shortNotes, none, events), (std::vector<bool>{false, true, false, true, true}));
}

} // namespace
