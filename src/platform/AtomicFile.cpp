#include "platform/AtomicFile.h"

#include "platform/IException.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

std::string systemReason(int error)
{
    return std::strerror(error);
}

[[noreturn]] void fail(const std::string& path, const std::string& what, int error)
{
    throw IAccessError("The file " + path + " cannot be written (" + what + ": " + systemReason(error) + ")");
}

// Closes a descriptor on every path out of a scope unless it was released.
class Descriptor
{
  public:
    explicit Descriptor(int fd) : m_Fd(fd) {}
    ~Descriptor()
    {
        if (m_Fd >= 0)
            ::close(m_Fd);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_Fd; }
    // Closes now and returns the result (a write error may only show here).
    int close()
    {
        const int result = ::close(m_Fd);
        m_Fd = -1;
        return result;
    }

  private:
    int m_Fd;
};

std::atomic<unsigned long> temporaryCounter{0};

} // namespace

void replaceFileAtomically(const std::string& path, std::string_view bytes)
{
    const std::string::size_type slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);

    // A name of our own in the same folder (so that the rename stays within one file system),
    // hidden, and unique in this process and among processes.
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = folder + "/." + base + ".tmp." + std::to_string(::getpid()) + "." +
                    std::to_string(temporaryCounter.fetch_add(1));
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt >= 100))
            fail(path, "creating " + temporary, errno);
    }
    Descriptor file(fd);
    auto abandon = [&](const std::string& what, int error) {
        ::unlink(temporary.c_str());
        fail(path, what, error);
    };

    struct stat old {
    };
    if (::stat(path.c_str(), &old) == 0 && ::fchmod(file.get(), old.st_mode & 07777) != 0)
        abandon("keeping the permissions", errno);

    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(file.get(), bytes.data() + written, bytes.size() - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            abandon("writing", errno);
        }
        written += static_cast<std::size_t>(n);
    }
    if (::fsync(file.get()) != 0)
        abandon("syncing", errno);
    if (file.close() != 0)
        abandon("closing", errno);
    if (::rename(temporary.c_str(), path.c_str()) != 0)
        abandon("renaming " + temporary, errno);

    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0)
        fail(path, "opening its folder to sync the rename", errno);
    if (::fsync(directory.get()) != 0)
        fail(path, "syncing its folder after the rename", errno);
}
