#pragma once
// How the values of SEQUENCE.INI are taken, the same for each of its readers (the main window's
// start-up and the settings notebook), so that no value means one thing to one reader and another
// to the other.
namespace sequenceini
{

// A stored colour as 0xRRGGBB: its low 24 bits (red in bits 16 to 23, green in 8 to 15, blue in
// 0 to 7). The top byte is no part of the colour: -1 is white.
int colorOf(long stored);

} // namespace sequenceini
