#pragma once
// A small type 1 song at 96 ticks a quarter that touches every view an opened song fills: a
// conductor with tempo 120, meter 3/4, key C- (three flats, minor), the comments "Intro" and one
// system-exclusive message for the library, and one track "Piano" on channel 3 with bank 2,
// program 5, one note and a port record for port 3.
#include "model/SmfBuilder.h"

inline Bytes pianoSong()
{
    const Bytes conductor = cat({{0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20},       // 120 bpm
                                 {0x00, 0xFF, 0x58, 0x04, 0x03, 0x02, 0x18, 0x08}, // 3/4
                                 {0x00, 0xFF, 0x59, 0x02, 0xFD, 0x01},             // C- (3 flats minor)
                                 {0x00, 0xFF, 0x01, 0x05},
                                 text("Intro"),                        // comments
                                 {0x00, 0xF0, 0x03, 0x7E, 0x01, 0xF7}, // library message
                                 kEndOfTrack});
    const Bytes piano = cat({{0x00, 0xFF, 0x03, 0x05},
                             text("Piano"),
                             {0x00, 0xB2, 0x00, 0x02},       // bank select 2
                             {0x00, 0xC2, 0x05},             // program 5
                             {0x60, 0x92, 0x3C, 0x64},       // note-on
                             {0x00, 0xFF, 0x20, 0x01, 0x03}, // port 3
                             kEndOfTrack});
    return smf({conductor, piano}, 1, 96);
}
