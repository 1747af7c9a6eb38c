#pragma once
// The columns of the main window's track grid, counted from 1 as the grid counts them (row 1 holds
// their headings). Every reader and writer of a track's row names its cells by these.
namespace GridColumn
{
constexpr int Number = 1; // the track's number
constexpr int Arm = 2;    // the record-target mark
constexpr int Name = 3;
constexpr int Channel = 4; // the channel + 1
constexpr int Program = 5;
constexpr int Bank = 6;
constexpr int Transpose = 7;
constexpr int Mute = 8;
constexpr int Loop = 9;
constexpr int Port = 10;
// Column 11 is a narrow spacer without a heading.
constexpr int Volume = 12;
constexpr int Count = 12;
} // namespace GridColumn
