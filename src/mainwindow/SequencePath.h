#pragma once
// The parts of a sequence file's path that the file commands look at. Paths stay as the user
// chose them: Linux file names are case-sensitive and '/' separates folders.
#include <string>

// The folder part: up to and including the last '/'; empty when there is none.
std::string folderOf(const std::string& path);
// The file name: what follows the last '/'.
std::string fileNameOf(const std::string& path);
// The name to write a sequence with the tag ("MThd" or the own tag) under: `.mid` (or `.arv`)
// appended unless the file name already contains either of them, in any case ("SONG.MID",
// "song.midi" and "song.arv" stay as they are). The folders of the path are not looked at.
std::string withSequenceExtension(const std::string& path, const std::string& tag);
// The tag a file of this name must be written with: "MThd" for a name ending in ".mid" or
// ".midi", the own tag for one ending in ".arv" (in any case); empty for any other name, which
// says nothing about its format.
std::string sequenceTagOfName(const std::string& path);
