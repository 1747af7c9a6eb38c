#pragma once
// A small file system mounted over a folder for one test, in a mount namespace of the test's own
// thread so that nothing outside the test sees it. Tests run as root, to whom a read-only folder
// is no obstacle: a read-only or a full mount is.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sched.h>
#include <string>
#include <sys/mount.h>
#include <unistd.h>
#include <vector>

// The two ways a folder refuses every write, and the error each gives: mounted read-only, or full.
struct UnwritableFolder {
    const char* name;
    bool readOnly;
    int error;
};
inline constexpr UnwritableFolder kUnwritableFolders[] = {{"read-only folder", true, EROFS},
                                                          {"full disk", false, ENOSPC}};

class ScratchMount
{
  public:
    // Empty when the mount was made; else why it could not be. A current directory inside the
    // folder stays in the folder beneath the mount (enter() moves onto the mount).
    std::string mount(const std::string& folder, bool readOnly, const char* size)
    {
        if (::unshare(CLONE_NEWNS) != 0)
            return std::string("unshare: ") + std::strerror(errno);
        if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return std::string("private mounts: ") + std::strerror(errno);
        const std::string options = std::string("size=") + size;
        if (::mount("tmpfs", folder.c_str(), "tmpfs", readOnly ? MS_RDONLY : 0, options.c_str()) != 0)
            return std::string("tmpfs: ") + std::strerror(errno);
        m_Folder = folder;
        return {};
    }
    // Makes the mount the current directory, so that names relative to it reach the mount; the
    // folder beneath becomes the current directory again when the mount goes.
    void enter() { m_Entered = ::chdir(m_Folder.c_str()) == 0; }
    // Makes the mounted folder read-only, with what was written into it so far.
    std::string makeReadOnly() const
    {
        if (::mount(nullptr, m_Folder.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            return std::string("remount: ") + std::strerror(errno);
        return {};
    }
    // Writes into the folder until nothing more fits.
    void fill() const
    {
        const std::string path = m_Folder + "/filler";
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        const std::vector<char> block(4096, 'x');
        while (::write(fd, block.data(), block.size()) > 0) {
        }
        ::close(fd);
    }
    ~ScratchMount()
    {
        if (!m_Folder.empty()) {
            const bool leave = m_Entered && ::chdir("/") == 0;
            ::umount2(m_Folder.c_str(), MNT_DETACH);
            if (leave && ::chdir(m_Folder.c_str()) != 0)
                ADD_FAILURE() << "cannot return to " << m_Folder;
        }
    }

  private:
    std::string m_Folder;
    bool m_Entered = false;
};
