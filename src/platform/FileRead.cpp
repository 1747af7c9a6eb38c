#include "platform/FileRead.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

OwnedDescriptor::~OwnedDescriptor()
{
    if (m_Fd >= 0)
        ::close(m_Fd);
}

namespace
{

// Why a file of this type is not read; empty for a regular file.
std::string refusedType(const struct stat& info)
{
    if (S_ISREG(info.st_mode))
        return {};
    if (S_ISDIR(info.st_mode))
        return std::strerror(EISDIR);
    return "not a regular file";
}

} // namespace

OwnedDescriptor openRegularFile(const std::string& path, std::string& reason)
{
    // A device is not even opened (opening one may rewind a tape or wait for a line).
    struct stat info {
    };
    if (::stat(path.c_str(), &info) == 0) {
        reason = refusedType(info);
        if (!reason.empty())
            return OwnedDescriptor();
    }
    // Non-blocking, so that a FIFO put in the file's place after the look above does not make the
    // open wait for a writer; the type is looked at again on the open file.
    OwnedDescriptor file(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid()) {
        reason = std::strerror(errno);
        return OwnedDescriptor();
    }
    if (::fstat(file.get(), &info) != 0) {
        reason = std::strerror(errno);
        return OwnedDescriptor();
    }
    reason = refusedType(info);
    if (!reason.empty())
        return OwnedDescriptor();
    const int flags = ::fcntl(file.get(), F_GETFL);
    if (flags < 0 || ::fcntl(file.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) {
        reason = std::strerror(errno);
        return OwnedDescriptor();
    }
    return file;
}

FileReadResult readRegularFile(const std::string& path, std::size_t maxBytes)
{
    FileReadResult result;
    auto refuse = [&result](FileReadStatus status, std::string reason) {
        result.status = status;
        result.reason = std::move(reason);
        result.bytes = {};
        return std::move(result);
    };
    std::string reason;
    const OwnedDescriptor file = openRegularFile(path, reason);
    if (!file.valid())
        return refuse(FileReadStatus::cannotOpen, reason);
    struct stat info {
    };
    if (::fstat(file.get(), &info) != 0)
        return refuse(FileReadStatus::cannotOpen, std::strerror(errno));
    const std::string tooLarge = "larger than " + std::to_string(maxBytes) + " bytes";
    if (info.st_size > 0 && static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        return refuse(FileReadStatus::tooLarge, tooLarge);
    // The size is only a hint (the file may grow while it is read): reading stops one byte past
    // the cap whatever it says.
    result.bytes.reserve(static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)));
    char piece[65536];
    for (;;) {
        const std::size_t room = maxBytes + 1 - result.bytes.size();
        const ssize_t n = ::read(file.get(), piece, std::min(room, sizeof piece));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return refuse(FileReadStatus::cannotOpen, std::strerror(errno));
        if (n == 0)
            break;
        result.bytes.insert(result.bytes.end(), piece, piece + n);
        if (result.bytes.size() > maxBytes)
            return refuse(FileReadStatus::tooLarge, tooLarge);
    }
    return result;
}
