#pragma once
// The ways a profile file (DRUMS.INI, SEQUENCE.INI) can be there and yet unreadable, each made at a
// given path: a table for tests that every reader of the file refuses them with a reason, changes
// nothing and goes on.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace damaged
{

struct Kind {
    const char* name;
    std::function<void(const std::string& path)> make;
    // Permission bits do not stop the superuser: such a kind is left out when the tests run as root.
    bool needsNonRoot = false;
};

inline void writeBytes(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
}

inline std::vector<Kind> kinds()
{
    return {
        {"random bytes",
         [](const std::string& path) {
             std::mt19937 random(20261213);
             std::string bytes(4096, '\0');
             for (char& c : bytes)
                 c = static_cast<char>(random() & 0xFF);
             writeBytes(path, bytes);
         }},
        {"truncated file",
         [](const std::string& path) {
             writeBytes(
                 path,
                 "[\"MIDI Default Percussion List\"]\n\"35\" = \"Acoustic Bass Drum\"\n\"36\" = \"Bass Dr");
         }},
        {"duplicate key",
         [](const std::string& path) {
             writeBytes(path, "[\"Kit\"]\n\"35\" = \"Kick\"\n\"35\" = \"Snare\"\n");
         }},
        {"file over 16 MB",
         [](const std::string& path) {
             std::ofstream out(path, std::ios::binary | std::ios::trunc);
             const std::string line = "; " + std::string(1021, 'x') + "\n";
             for (int i = 0; i < 16 * 1024 + 1; ++i)
                 out << line;
         }},
        {"a folder", [](const std::string& path) { std::filesystem::create_directory(path); }},
        {"a FIFO", [](const std::string& path) { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
        {"a link round to itself",
         [](const std::string& path) {
             ASSERT_EQ(::symlink(std::filesystem::path(path).filename().c_str(), path.c_str()), 0);
         }},
        {"no read permission",
         [](const std::string& path) {
             writeBytes(path, "[\"Kit\"]\n\"35\" = \"Kick\"\n");
             ASSERT_EQ(::chmod(path.c_str(), 0), 0);
         },
         true},
    };
}

// Whether the kind can be made to fail for this process.
inline bool applies(const Kind& kind)
{
    return !kind.needsNonRoot || ::geteuid() != 0;
}

// Removes whatever the kind made.
inline void remove(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

// A snapshot of what is at the path, to show that a reader changed nothing: the kind of file and,
// for a regular file, its bytes.
inline std::string snapshot(const std::string& path)
{
    struct stat info {
    };
    if (::lstat(path.c_str(), &info) != 0)
        return "absent";
    if (!S_ISREG(info.st_mode))
        return "mode " + std::to_string(info.st_mode & S_IFMT);
    std::ifstream in(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return "file " + std::to_string(bytes.size()) + " " + std::to_string(std::hash<std::string>{}(bytes));
}

// Makes each kind that applies, in turn, at the path and runs `check` on it, in a trace that names
// the kind, with the snapshot taken before the check; the path is cleared after each kind.
inline void forEachKind(const std::string& path, const std::function<void(const std::string& before)>& check)
{
    for (const Kind& kind : kinds()) {
        if (!applies(kind))
            continue;
        SCOPED_TRACE(kind.name);
        remove(path);
        kind.make(path);
        check(snapshot(path));
    }
    remove(path);
}

} // namespace damaged
