// Taking a whole file into memory: only a regular file is read, nothing past the cap, and every
// refusal says why in the system's words without waiting on the file.
#include "platform/FileRead.h"
#include "support/TempFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

class FileRead : public InTempFolder
{
  protected:
    FileRead() : InTempFolder("fileread_test") {}

    // Writes the bytes and returns the name so a case can create its file inline; the temporary
    // stream is closed at the end of the statement, so the file is complete before it is read.
    static std::string file(const std::string& name, const std::string& bytes)
    {
        std::ofstream(name, std::ios::binary) << bytes;
        return name;
    }
};

// An empty text gives an empty vector, which is what every refused read must leave in its bytes.
std::vector<std::uint8_t> bytesOf(const std::string& text)
{
    return {text.begin(), text.end()};
}

TEST_F(FileRead, ReadsARegularFileWithinItsCapAndRefusesEverythingElseWithTheReason)
{
    std::filesystem::create_directory("folder.mid");
    ASSERT_EQ(::mkfifo("pipe.mid", 0600), 0); // no writer: opening it for reading would wait
    // The link points at four.bin before that file exists; the case table below creates it before
    // the loop reads the link.
    ASSERT_EQ(::symlink("four.bin", "link.bin"), 0);
    struct Case {
        const char* name;
        std::string path;
        FileReadStatus status;
        std::string reason;
        std::string bytes;
    };
    // All cases read with a cap of 8: eight bytes still pass, nine are refused with no bytes kept.
    // A missing file and a folder give the system's own error text, while a FIFO and a character
    // device are refused as not regular before any read could wait.
    const Case cases[] = {
        {"a regular file", file("four.bin", "MThd"), FileReadStatus::ok, "", "MThd"},
        {"an empty file", file("empty.bin", ""), FileReadStatus::ok, "", ""},
        {"a link to a file", "link.bin", FileReadStatus::ok, "", "MThd"},
        {"exactly the cap", file("cap.bin", "12345678"), FileReadStatus::ok, "", "12345678"},
        {"one byte over the cap", file("over.bin", "123456789"), FileReadStatus::tooLarge,
         "larger than 8 bytes", ""},
        {"missing", "absent.bin", FileReadStatus::cannotOpen, std::strerror(ENOENT), ""},
        {"a folder", "folder.mid", FileReadStatus::cannotOpen, std::strerror(EISDIR), ""},
        {"a FIFO", "pipe.mid", FileReadStatus::cannotOpen, "not a regular file", ""},
        {"a character device", "/dev/null", FileReadStatus::cannotOpen, "not a regular file", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const FileReadResult read = readRegularFile(c.path, 8);
        EXPECT_EQ(read.status, c.status);
        EXPECT_EQ(read.reason, c.reason);
        EXPECT_EQ(read.bytes, bytesOf(c.bytes));
    }
}

TEST_F(FileRead, AFileWithoutReadPermissionIsRefusedWithTheReason)
{
    // The superuser ignores permission bits, so the locked file would be read and the test would
    // fail for no fault of the reader.
    if (::geteuid() == 0)
        GTEST_SKIP() << "the superuser reads any file";
    file("locked.bin", "MThd");
    // Mode 0200 leaves the owner write permission only, so opening for reading fails with EACCES.
    ASSERT_EQ(::chmod("locked.bin", 0200), 0);
    const FileReadResult read = readRegularFile("locked.bin", 8);
    EXPECT_EQ(read.status, FileReadStatus::cannotOpen);
    EXPECT_EQ(read.reason, std::strerror(EACCES));
}

TEST_F(FileRead, ADescriptorIsOpenedOnlyOnARegularFile)
{
    ASSERT_EQ(::mkfifo("pipe.wav", 0600), 0);
    std::string reason;
    // The FIFO has no writer, so this returning at all shows the refusal comes without waiting on
    // it.
    EXPECT_FALSE(openRegularFile("pipe.wav", reason).valid());
    EXPECT_EQ(reason, "not a regular file");
    file("tone.wav", "RIFF");
    const OwnedDescriptor open = openRegularFile("tone.wav", reason);
    ASSERT_TRUE(open.valid());
    char head[4] = {};
    EXPECT_EQ(::read(open.get(), head, sizeof head), 4); // blocking again, reads as any file
    EXPECT_EQ(std::string(head, 4), "RIFF");
}

// A reader that keeps its room from one file to the next sees only the file it read last: a
// shorter file after a longer one, an empty one, one refused, one that outgrows the room.
TEST_F(FileRead, RoomKeptFromOneFileToTheNextHoldsOnlyTheLastFile)
{
    // Sizes are set against the cap of 200000 used below: over.bin is one byte past it, and
    // longer.bin outgrows the room long.bin left.
    file("long.bin", std::string(100000, 'x'));
    file("short.bin", "MThd");
    file("empty.bin", "");
    file("over.bin", std::string(200001, 'y'));
    file("longer.bin", std::string(150000, 'z'));
    struct Step {
        const char* path;
        FileReadStatus status;
        std::string bytes;
    };
    const Step steps[] = {
        {"long.bin", FileReadStatus::ok, std::string(100000, 'x')},
        {"short.bin", FileReadStatus::ok, "MThd"},
        {"empty.bin", FileReadStatus::ok, ""},
        {"long.bin", FileReadStatus::ok, std::string(100000, 'x')},
        {"over.bin", FileReadStatus::tooLarge, ""},
        {"absent.bin", FileReadStatus::cannotOpen, ""},
        {"longer.bin", FileReadStatus::ok, std::string(150000, 'z')},
        {"short.bin", FileReadStatus::ok, "MThd"},
    };
    // One buffer serves every step, so each step checks that nothing from an earlier, longer file
    // shows through.
    FileBuffer buffer;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.path);
        std::string reason;
        EXPECT_EQ(readRegularFileInto(step.path, 200000, buffer, reason), step.status);
        // After a refusal the buffer must read as empty, not as the file before it.
        EXPECT_EQ(std::string(buffer.bytes().begin(), buffer.bytes().end()), step.bytes);
        // The reason is empty exactly when the read succeeds.
        EXPECT_EQ(reason.empty(), step.status == FileReadStatus::ok);
    }
}

} // namespace
