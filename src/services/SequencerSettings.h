#pragma once
// The main window's settings block: the track grid's colours and the defaults for new sequences.
// The settings notebook receives its address and fills it when the user applies; the main window
// reads it back (recolouring the grid only when the colours changed).
#include <array>
#include <string>

struct SequencerSettings {
    // The 22 colours (0xRRGGBB), each grid item's background before its foreground.
    enum Color {
        TitleBack,
        TitleFore,
        NoBack,
        NoFore,
        PunchBack,
        PunchFore,
        TNameBack,
        TNameFore,
        ChannelBack,
        ChannelFore,
        BankBack,
        BankFore,
        TransBack,
        TransFore,
        MuteBack,
        MuteFore,
        LoopBack,
        LoopFore,
        PortBack,
        PortFore,
        VolBack,
        VolFore,
        ColorCount
    };

    std::array<int, ColorCount> colors{};
    // 1 once the user changed a colour in the notebook; whoever applies the block clears it.
    int colorsChanged = 0;
    // Header tag for new sequences: "MThd" (Standard MIDI File) or "Arvq" (own format).
    std::string fileFormat;
    // Ticks per quarter note for new sequences.
    int division = 0;

    int color(Color which) const { return colors[which]; }
    void setColor(Color which, int rgb) { colors[which] = rgb; }
};
