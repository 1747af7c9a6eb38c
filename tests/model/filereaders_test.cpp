// The readers of the sequence, system-exclusive and drum pattern files take only regular files:
// a FIFO (which would keep the window waiting for a writer that never comes) or a folder chosen in
// their place is refused at once, with the system's reason after the path, and changes nothing.
#include "model/DrumPatternFile.h"
#include "model/MusicalTime.h"
#include "model/SequenceFile.h"
#include "model/SysExFile.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

namespace
{

class FileReaders : public InTempFolder
{
  protected:
    FileReaders() : InTempFolder("filereaders_test") {}
    void SetUp() override { InTempFolder::SetUp(); }
};

// Each reader on a path: the message the window shows, empty when the file was read.
struct Reader {
    const char* name;
    std::function<std::string(const std::string&)> messageFor;
};

const Reader readers[] = {
    {"sequence", [](const std::string& path) { return readSequenceFile(path).status.message; }},
    {"system-exclusive", [](const std::string& path) { return readSyxFile(path).error; }},
    {"drum pattern",
     [](const std::string& path) {
         IMidiTrack pattern(2, 480);
         DrumPatternHeader header;
         std::string reason;
         const DrumPatternError error = readDrumPatternFile(path, pattern, header, reason);
         if (pattern.eventCount() != 0)
             return std::string("a refused file left events in the pattern");
         return drumPatternMessage(error, path, reason);
     }},
};

TEST_F(FileReaders, WhatIsNotARegularFileIsRefusedAtOnceWithTheSystemsReason)
{
    ASSERT_EQ(::mkfifo("pipe", 0600), 0); // nobody ever writes into it
    std::filesystem::create_directory("folder");
    struct Case {
        const char* name;
        std::string path;
        std::string reason;
    };
    const Case cases[] = {
        {"a FIFO", "pipe", "not a regular file"},
        {"a folder", "folder", std::strerror(EISDIR)},
        {"a character device", "/dev/zero", "not a regular file"},
        {"a missing file", "absent", std::strerror(ENOENT)},
    };
    for (const Reader& reader : readers)
        for (const Case& c : cases)
            EXPECT_EQ(reader.messageFor(c.path), "Can't open file: " + c.path + ": " + c.reason)
                << reader.name << " reader, " << c.name;
}

} // namespace
