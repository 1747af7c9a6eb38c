#pragma once
// SEQUENCE.INI: the sequencer's profile, and the names of its applications (its [sections]). The
// main window's start-up and close, the settings notebook, the port map and the drum lists each
// read or write some of them; they are named only here so that no two readers can drift apart.
namespace sequenceini
{

inline constexpr const char* fileName = "SEQUENCE.INI";

inline constexpr const char* connections = "Connections";
inline constexpr const char* patchNames = "Patch Names";
inline constexpr const char* windowPos = "WindowPos";
inline constexpr const char* windowSize = "WindowSize";
inline constexpr const char* mixerPos = "MixerPos";
inline constexpr const char* mixerSize = "MixerSize";
inline constexpr const char* metronome = "Metronome";
inline constexpr const char* colors = "Colors";
inline constexpr const char* drumGrid = "Drum Grid";
inline constexpr const char* fileHistory = "File History";
inline constexpr const char* advanced = "Advanced";
inline constexpr const char* autostart = "Autostart";
inline constexpr const char* midiThru = "MIDI Thru";
// The user's names of the real-time MIDI instances, keyed by the padded instance name.
inline constexpr const char* ports = "Ports";
// The same names keyed by the full name of each port, which names the same port at the next start
// where the padded instance name may name another; the port map writes both.
inline constexpr const char* portFullNames = "Port Full Names";

// Keys of "Connections" beside "Input Port" and "Output Port": the full name of the port each names.
// A shown name is cut to 32 characters and, where cut names meet, numbered in the order the ports
// were found, so at the next start it can name another port; the full name cannot. A profile
// without them (an older one, or a first run) selects by the shown names alone.
inline constexpr const char* inputPortFullName = "Input Port Full Name";
inline constexpr const char* outputPortFullName = "Output Port Full Name";

} // namespace sequenceini
