#include "platform/AtomicFile.h"

#include "platform/IException.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace
{

constexpr std::string_view temporaryMarker = ".tmp.";
// As many links as the system itself follows before it gives up with ELOOP.
constexpr int maximumLinkHops = 40;

[[noreturn]] void fail(const std::string& path, const std::string& what, int error)
{
    // The system's error number goes with the text, so that a window can say why in its own words.
    throw IAccessError("The file " + path + " cannot be written (" + what + ": " + std::strerror(error) + ")",
                       static_cast<unsigned long>(error));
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

std::string folderOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? "." : (slash == 0 ? "/" : path.substr(0, slash));
}

std::string baseOf(const std::string& path)
{
    const std::string::size_type slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file a path names once its links are followed (a link to a file that does not exist yet
// names that file). Replacing the link itself would leave the real file as it was.
std::string followLinks(const std::string& path)
{
    std::string target = path;
    for (int hops = 0;; ++hops) {
        struct stat info {
        };
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return target;
        if (hops >= maximumLinkHops)
            fail(path, "following its links", ELOOP);
        std::vector<char> buffer(static_cast<std::size_t>(info.st_size > 0 ? info.st_size : 255) + 1);
        const ssize_t length = ::readlink(target.c_str(), buffer.data(), buffer.size());
        if (length < 0)
            fail(path, "reading the link " + target, errno);
        if (static_cast<std::size_t>(length) >= buffer.size())
            continue; // the link changed while it was read: read it again
        const std::string link(buffer.data(), static_cast<std::size_t>(length));
        if (!link.empty() && link.front() == '/') {
            target = link;
        } else {
            target = folderOf(target);
            target += '/';
            target += link;
        }
    }
}

// Whether this process may write the file by its permission bits. The superuser may write any
// file, but a file that nobody may write is one its owner meant to keep: it is refused too.
bool mayWrite(const std::string& path, const struct stat& info)
{
    if (::geteuid() == 0)
        return (info.st_mode & 0222) != 0;
    return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0;
}

// The process number of a temporary name of ours (".<name>.tmp.<process>.<number>"), or -1.
long temporaryOwner(std::string_view name)
{
    if (name.size() < 2 || name.front() != '.')
        return -1;
    const std::string_view::size_type marker = name.rfind(temporaryMarker);
    if (marker == std::string_view::npos || marker == 0)
        return -1;
    const std::string_view tail = name.substr(marker + temporaryMarker.size());
    const std::string_view::size_type dot = tail.find('.');
    if (dot == std::string_view::npos || dot == 0 || dot > 9 || dot + 1 == tail.size())
        return -1;
    long process = 0;
    for (std::string_view::size_type i = 0; i < tail.size(); ++i) {
        if (i == dot)
            continue;
        if (tail[i] < '0' || tail[i] > '9')
            return -1;
        if (i < dot)
            process = process * 10 + (tail[i] - '0');
    }
    return process;
}

bool processIsGone(long process)
{
    return ::kill(static_cast<pid_t>(process), 0) != 0 && errno == ESRCH;
}

// Removes the temporary files that processes which no longer run left in the folder (they ended
// between creating and renaming one). Files of running processes, this one included, may be
// saves in progress and stay; so do files of other users. A failure here costs nothing but space.
void removeStaleTemporaries(const std::string& folder)
{
    Descriptor directory(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (directory.get() < 0)
        return;
    const int listed = ::dup(directory.get());
    if (listed < 0)
        return;
    DIR* entries = ::fdopendir(listed);
    if (entries == nullptr) {
        ::close(listed);
        return;
    }
    std::vector<std::string> stale;
    while (const dirent* entry = ::readdir(entries)) {
        const long process = temporaryOwner(entry->d_name);
        if (process <= 0 || process == ::getpid() || !processIsGone(process))
            continue;
        struct stat info {
        };
        if (::fstatat(directory.get(), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(info.st_mode) && info.st_uid == ::geteuid())
            stale.emplace_back(entry->d_name);
    }
    ::closedir(entries);
    for (const std::string& name : stale)
        ::unlinkat(directory.get(), name.c_str(), 0);
}

std::size_t nameLimit(const std::string& folder)
{
    const long limit = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return limit > 0 ? static_cast<std::size_t>(limit) : 255;
}

} // namespace

std::string temporaryFileName(std::string_view base, long processId, unsigned long number,
                              std::size_t nameMax)
{
    const std::string suffix =
        std::string(temporaryMarker) + std::to_string(processId) + "." + std::to_string(number);
    const std::size_t room = nameMax > suffix.size() + 1 ? nameMax - suffix.size() - 1 : 0;
    std::size_t kept = std::min(base.size(), room);
    // A name cut short must not end inside a UTF-8 character.
    if (kept < base.size())
        while (kept > 0 && (static_cast<unsigned char>(base[kept]) & 0xC0) == 0x80)
            --kept;
    return "." + std::string(base.substr(0, kept)) + suffix;
}

void replaceFileAtomically(const std::string& givenPath, std::string_view bytes)
{
    const std::string path = followLinks(givenPath);
    const std::string folder = folderOf(path);
    const std::string base = baseOf(path);

    struct stat old {
    };
    const bool replacing = ::stat(path.c_str(), &old) == 0;
    if (replacing && !mayWrite(path, old))
        fail(givenPath, "it is read-only", EACCES);

    removeStaleTemporaries(folder);

    // A name of our own in the same folder (so that the rename stays within one file system),
    // hidden, and unique in this process and among processes.
    const std::size_t limit = nameLimit(folder);
    std::string temporary;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temporary = folder + "/" + temporaryFileName(base, ::getpid(), temporaryCounter.fetch_add(1), limit);
        fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && (errno != EEXIST || attempt >= 100))
            fail(givenPath, "creating " + temporary, errno);
    }
    Descriptor file(fd);
    auto abandon = [&](const std::string& what, int error) {
        ::unlink(temporary.c_str());
        fail(givenPath, what, error);
    };

    if (replacing) {
        // The owner first: changing it clears the set-user and set-group bits, which the mode
        // then puts back.
        struct stat made {
        };
        if (::fstat(file.get(), &made) != 0)
            abandon("reading the temporary file's owner", errno);
        // A file of another user that cannot be given back to that user is refused. The user's own
        // file in a group the user no longer belongs to cannot keep that group: it is saved with
        // the user's group rather than not at all.
        if ((made.st_uid != old.st_uid || made.st_gid != old.st_gid) &&
            ::fchown(file.get(), old.st_uid, old.st_gid) != 0 && old.st_uid != made.st_uid)
            abandon("keeping its owner", errno);
        if (::fchmod(file.get(), old.st_mode & 07777) != 0)
            abandon("keeping its permissions", errno);
    }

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
        fail(givenPath, "opening its folder to sync the rename", errno);
    if (::fsync(directory.get()) != 0)
        fail(givenPath, "syncing its folder after the rename", errno);
}
