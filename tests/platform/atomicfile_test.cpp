// Replacing a file atomically where the file is a link, belongs to someone else, is read-only, has
// a long name, or shares its folder with what a crashed save left behind.
#include "platform/AtomicFile.h"
#include "platform/IException.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

class AtomicFileTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "arvelo-atomic-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
    }
    void TearDown() override { fs::remove_all(m_Folder); }

    std::string at(const std::string& name) const { return (m_Folder / name).string(); }
    static std::string read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void write(const std::string& path, const std::string& text)
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << text;
    }
    std::vector<std::string> entries() const
    {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(m_Folder))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

    fs::path m_Folder;
};

TEST_F(AtomicFileTest, ALinkIsFollowedToTheFileItNames)
{
    fs::create_directory(m_Folder / "real");
    write(at("real/song.mid"), "old");
    fs::create_symlink("real/song.mid", m_Folder / "relative");
    fs::create_symlink(at("relative"), m_Folder / "chain"); // a link to a link, by absolute path

    replaceFileAtomically(at("chain"), "new");

    EXPECT_TRUE(fs::is_symlink(m_Folder / "chain"));
    EXPECT_TRUE(fs::is_symlink(m_Folder / "relative"));
    EXPECT_EQ(read(at("real/song.mid")), "new");
    // The temporary file lay beside the real file, and nothing is left of it.
    EXPECT_EQ(entries(), (std::vector<std::string>{"chain", "real", "relative"}));
    EXPECT_EQ(fs::directory_iterator(m_Folder / "real")->path().filename(), "song.mid");
}

TEST_F(AtomicFileTest, AReplacedFileKeepsItsOwnerAndMode)
{
    const std::string path = at("song.mid");
    write(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 02640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(path.c_str(), 1234, 2345), 0);
    }

    replaceFileAtomically(path, "new");

    struct stat info {
    };
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(read(path), "new");
    EXPECT_EQ(info.st_mode & 07777, 02640u);
    if (root) {
        EXPECT_EQ(info.st_uid, 1234u);
        EXPECT_EQ(info.st_gid, 2345u);
    }
}

TEST_F(AtomicFileTest, AReadOnlyFileIsRefusedWithItsReasonAndLeftAsItWas)
{
    // The check goes by the mode bits, so it holds for the superuser too.
    const std::string path = at("song.mid");
    write(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
    try {
        replaceFileAtomically(path, "new");
        ADD_FAILURE() << "a read-only file was replaced";
    } catch (const IAccessError& error) {
        const std::string text = error.text();
        EXPECT_NE(text.find(path), std::string::npos) << text;
        EXPECT_NE(text.find("read-only"), std::string::npos) << text;
    }
    EXPECT_EQ(read(path), "old");
    EXPECT_EQ(entries(), std::vector<std::string>{"song.mid"});
}

TEST_F(AtomicFileTest, TheLongestNamesAFolderTakesCanBeSaved)
{
    for (std::size_t length : {200u, 246u, 255u}) {
        SCOPED_TRACE(length);
        const std::string name = std::string(length - 4, 'n') + ".mid";
        replaceFileAtomically(at(name), "first");
        replaceFileAtomically(at(name), "second");
        EXPECT_EQ(read(at(name)), "second");
        EXPECT_EQ(entries(), std::vector<std::string>{name});
        fs::remove(at(name));
    }
}

TEST(TemporaryFileName, StaysWithinTheLimitAndCutsNoCharacterInTwo)
{
    EXPECT_EQ(temporaryFileName("song.mid", 42, 7), ".song.mid.tmp.42.7");
    const std::string longName = std::string(300, 'a');
    EXPECT_EQ(temporaryFileName(longName, 4194304, 123456).size(), 255u);
    // "é" is two bytes; a cut between them would leave half a character.
    const std::string accented = std::string(240, 'a') + "éééééééééé";
    const std::string made = temporaryFileName(accented, 4194304, 1);
    EXPECT_LE(made.size(), 255u);
    const std::string kept = made.substr(1, made.find(".tmp.") - 1);
    EXPECT_EQ(accented.compare(0, kept.size(), kept), 0);
    EXPECT_EQ((kept.size() - 240) % 2, 0u) << made;
}

TEST_F(AtomicFileTest, StaleTemporaryFilesOfEndedProcessesAreRemovedByTheNextSave)
{
    // A process number that no process has any more.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        ::_exit(0);
    ASSERT_EQ(::waitpid(child, nullptr, 0), child);
    const std::string gone = std::to_string(child);
    const std::string own = std::to_string(::getpid());

    const std::vector<std::string> stale = {".song.mid.tmp." + gone + ".0", ".other.arv.tmp." + gone + ".12"};
    const std::vector<std::string> kept = {
        ".song.mid.tmp.1.0",            // a running process: a save in progress
        ".song.mid.tmp." + own + ".99", // this process: another thread's save
        ".song.mid.tmp." + gone,        // not one of our names
        "song.mid.tmp." + gone + ".0",  // not hidden
        ".song.mid.tmp.x" + gone + ".0",
    };
    for (const std::string& name : stale)
        write(at(name), "half");
    for (const std::string& name : kept)
        write(at(name), "keep");

    replaceFileAtomically(at("third.mid"), "bytes");

    std::vector<std::string> expected = kept;
    expected.push_back("third.mid");
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(entries(), expected);
}

} // namespace
