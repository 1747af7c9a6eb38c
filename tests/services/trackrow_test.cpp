// The cells of a track's row in the track grid: what a file's chunk said of the track, as the
// track reader and the read result's apply both show it.
#include "services/TrackRow.h"

#include "model/IMidiTrack.h"
#include "model/TrackChunk.h"
#include "services/GridColumns.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace
{

// The grid as a plain record of the cells written into it.
struct RecordingGrid : ITrackGrid {
    std::map<std::pair<int, int>, std::string> cells;
    void setCellText(int row, int column, const std::string& text) override { cells[{row, column}] = text; }
    std::string cell(int row, int column) const
    {
        const auto it = cells.find({row, column});
        return it == cells.end() ? std::string("(none)") : it->second;
    }
};

// One "MTrk" chunk around the events, with its End of track.
std::string chunkOf(std::vector<std::uint8_t> events)
{
    events.insert(events.end(), {0x00, 0xFF, 0x2F, 0x00});
    const auto size = static_cast<std::uint32_t>(events.size());
    std::string chunk = "MTrk";
    for (int shift : {24, 16, 8, 0})
        chunk.push_back(static_cast<char>((size >> shift) & 0xFF));
    chunk.append(events.begin(), events.end());
    return chunk;
}

void append(std::vector<std::uint8_t>& bytes, const std::string& text)
{
    bytes.insert(bytes.end(), text.begin(), text.end());
}

// A chunk with a name, loop and volume records, a note on channel 10 and a port record: the row
// shows each, and the cells the chunk said nothing of keep what they showed.
TEST(TrackRow, ACellForEverySettingTheChunkGave)
{
    std::vector<std::uint8_t> events = {0x00, 0xFF, 0x03, 0x04};
    append(events, "Lead");
    events.insert(events.end(), {0x00, 0xFF, 0x7F, 0x07});
    append(events, "LOOP002");
    events.insert(events.end(), {0x00, 0xFF, 0x7F, 0x07});
    append(events, "VOLM090");
    events.insert(events.end(),
                  {0x00, 0x99, 0x24, 0x64, 0x60, 0x89, 0x24, 0x00, 0x00, 0xFF, 0x20, 0x01, 0x04});
    std::istringstream in(chunkOf(events));

    IMidiTrack track(4, 480);
    TrackSettings settings;
    ASSERT_EQ(track.read(in, &settings), 0);
    ASSERT_TRUE(settings.loopCell && settings.channelCell);
    EXPECT_FALSE(settings.bankCell || settings.programCell);
    RecordingGrid grid;
    grid.setCellText(4, GridColumn::Bank, "3");
    grid.setCellText(4, GridColumn::Program, "17");
    trackrow::showReadSettings(grid, track, settings);

    EXPECT_EQ(grid.cell(4, GridColumn::Name), "Lead");
    EXPECT_EQ(grid.cell(4, GridColumn::Loop), *settings.loopCell);
    EXPECT_EQ(grid.cell(4, GridColumn::Volume), "90");
    EXPECT_EQ(track.volume(), 90);
    EXPECT_EQ(grid.cell(4, GridColumn::Channel), *settings.channelCell);
    EXPECT_EQ(track.channel(), 9);
    EXPECT_EQ(grid.cell(4, GridColumn::Port), "5");
    EXPECT_EQ(track.port(), 4);
    EXPECT_EQ(grid.cell(4, GridColumn::Bank), "3");
    EXPECT_EQ(grid.cell(4, GridColumn::Program), "17");
}

// Track 1 shares row 2 with track 2: a name given for it never reaches the row.
TEST(TrackRow, TheConductorTrackLeavesTheNameCell)
{
    TrackSettings settings;
    settings.name = "Tempo";
    settings.bankCell = "2";
    settings.programCell = "5";
    settings.port = 0;
    RecordingGrid grid;
    trackrow::showReadSettings(grid, IMidiTrack(1, 480), settings);
    EXPECT_EQ(grid.cell(2, GridColumn::Name), "(none)");
    EXPECT_EQ(grid.cell(2, GridColumn::Bank), "2");
    EXPECT_EQ(grid.cell(2, GridColumn::Program), "5");
    EXPECT_EQ(grid.cell(2, GridColumn::Port), "1");
    trackrow::showReadSettings(grid, IMidiTrack(2, 480), settings);
    EXPECT_EQ(grid.cell(2, GridColumn::Name), "Tempo");
}

} // namespace
