#pragma once
// The rules of the track properties dialog that need no window: how program numbers are shown,
// the program choices built from a patch list of PATCHES.INI, the bank and program messages sent
// while the user picks, and the names shown for the output ports. What needs the real-time MIDI
// connection (a port's instance, sending, the instances' names) is in engine/ConnectionPorts.h.
//
// Program numbering: with range type 1 the stored program p (0..127) is shown as p + 1 (1..128);
// with range type 0 it is shown as p. Key "k" of a patch list always names stored program k - 1.
#include "midi/MidiMessage.h"

#include <cstdint>
#include <string>
#include <vector>

class IProfile;

namespace trackproperties
{

// The list that shows only numbers; it is never read from the profile.
inline constexpr const char* numericList = "Numeric";
// The list read in place of a missing one.
inline constexpr const char* fallbackList = "General MIDI";
// The first spin item and list entry: no program (or bank, or port).
inline constexpr const char* noneItem = "-";
inline constexpr const char* noneEntry = "(none)";

// 1 for any non-zero range type, else 0.
int normalRangeType(int rangeType);
int shownProgram(int stored, int rangeType);
int storedProgram(int shown, int rangeType);
// The first and last shown program number of a range type.
int firstShownProgram(int rangeType);
int lastShownProgram(int rangeType);

// The number at the start of a text as the grid cells and spin items hold it: leading blanks, an
// optional sign, then digits; 0 when there are none. Values beyond the int range are clamped.
int leadingNumber(const std::string& text);

struct PatchChoices {
    // "-" and then the shown program numbers in increasing order.
    std::vector<std::string> spinItems;
    // "(none)" and then "<shown number> - <name>" for each spin item after the first.
    std::vector<std::string> listEntries;
};

// The program choices of a range type from a patch list. "Numeric" gives no names; any other
// name missing from the profile is read as "General MIDI". A key the list lacks, or holds as a
// number, leaves the entry's name empty ("<n> - "). A null profile is one without lists.
PatchChoices patchChoices(const IProfile* patches, int rangeType, const std::string& listName);

// The spin item a program list entry stands for: the text before its first '-' without the
// blanks around it; "-" for "(none)" (and for an entry that begins with '-').
std::string spinItemOfEntry(const std::string& entry);

// A bank select (controller 0) and a program change for a 0-based channel; data bytes are cut to
// 0..127 and the channel to 0..15.
MidiMessage bankSelectMessage(std::uint32_t instance, int channel, int bank);
MidiMessage programChangeMessage(std::uint32_t instance, int channel, int program);

// An instance name as the profiles key it: left-aligned in exactly 32 characters.
std::string paddedInstanceName(const std::string& name);
// The names shown for ports 1..n from the names of their instances (in port order, as the
// service lists them): the instance's name without the blanks around it, or the user's name for
// it that the port map stored (portmap::storedPortName of the padded instance name and the port's
// full name, `fullNames` holding one per port where known) when that holds more than blanks.
std::vector<std::string> portDisplayNames(const std::vector<std::string>& instanceNames,
                                          const IProfile* sequencerProfile,
                                          const std::vector<std::string>& fullNames = {});

} // namespace trackproperties
