#include "platform/FileRead.h"

#include "platform/Prefault.h"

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

std::uint8_t* FileBuffer::room(std::size_t count, std::size_t keep)
{
    if (count <= m_Capacity)
        return m_Data.get();
    // Not zeroed: the file's bytes are written over it.
    auto fresh = std::make_unique_for_overwrite<std::uint8_t[]>(count);
    prefaultForWrite(fresh.get(), count);
    std::copy_n(m_Data.get(), std::min(keep, m_Size), fresh.get());
    m_Data = std::move(fresh);
    m_Capacity = count;
    return m_Data.get();
}

FileReadStatus readRegularFileInto(const std::string& path, std::size_t maxBytes, FileBuffer& buffer,
                                   std::string& reason)
{
    buffer.m_Size = 0;
    reason.clear();
    const OwnedDescriptor file = openRegularFile(path, reason);
    if (!file.valid())
        return FileReadStatus::cannotOpen;
    struct stat info {
    };
    if (::fstat(file.get(), &info) != 0) {
        reason = std::strerror(errno);
        return FileReadStatus::cannotOpen;
    }
    auto tooLarge = [&reason, maxBytes] {
        reason = "larger than " + std::to_string(maxBytes) + " bytes";
        return FileReadStatus::tooLarge;
    };
    if (info.st_size > 0 && static_cast<std::uintmax_t>(info.st_size) > maxBytes)
        return tooLarge();
    // The size is only a hint (the file may grow or shrink while it is read): one byte more is
    // asked for, so that a file read whole is seen to end, and reading stops one byte past the cap
    // whatever it says.
    const std::size_t cap = maxBytes + 1;
    std::size_t want = std::min(cap, static_cast<std::size_t>(std::max<off_t>(info.st_size, 0)) + 1);
    std::uint8_t* data = buffer.room(want, 0);
    std::size_t got = 0;
    for (;;) {
        if (got == want) {
            if (got >= cap)
                return tooLarge();
            want = std::min(cap, std::max<std::size_t>(want * 2, 65536));
            data = buffer.room(want, got);
        }
        const ssize_t n = ::read(file.get(), data + got, want - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            reason = std::strerror(errno);
            return FileReadStatus::cannotOpen;
        }
        if (n == 0)
            break;
        got += static_cast<std::size_t>(n);
    }
    if (got > maxBytes)
        return tooLarge();
    buffer.m_Size = got;
    return FileReadStatus::ok;
}

FileReadResult readRegularFile(const std::string& path, std::size_t maxBytes)
{
    FileReadResult result;
    FileBuffer buffer;
    result.status = readRegularFileInto(path, maxBytes, buffer, result.reason);
    if (result.ok())
        result.bytes.assign(buffer.bytes().begin(), buffer.bytes().end());
    return result;
}
