#pragma once
// Taking a whole file into memory, the one way every reader of the system opens a file. Only a
// regular file is read: a FIFO, a device, a socket or a folder chosen by mistake is refused at
// once (the open never waits for a writer), and no file makes the reader take more than its cap.
// A refusal carries the system's own reason, so that a window can say why.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

enum class FileReadStatus {
    ok,
    cannotOpen, // missing, no permission, not a regular file, or a read that failed half way
    tooLarge,   // more bytes than the cap; nothing is kept
};

struct FileReadResult {
    FileReadStatus status = FileReadStatus::ok;
    std::string reason; // the system's words ("No such file or directory", "Is a directory", ...)
    std::vector<std::uint8_t> bytes;
    bool ok() const { return status == FileReadStatus::ok; }
};

// Reads the regular file at `path` whole when it holds at most `maxBytes` bytes.
FileReadResult readRegularFile(const std::string& path, std::size_t maxBytes);

// Room for a whole file that a reader keeps from one file to the next: a song opened after
// another takes its bytes into memory that is already there. Fresh room is mapped in before it is
// written, in large pages where the system gives them.
class FileBuffer
{
  public:
    std::span<const std::uint8_t> bytes() const { return {m_Data.get(), m_Size}; }
    std::size_t capacity() const { return m_Capacity; }
    // Gives the memory back; the next read takes fresh room.
    void release()
    {
        m_Data.reset();
        m_Capacity = 0;
        m_Size = 0;
    }

  private:
    friend FileReadStatus readRegularFileInto(const std::string&, std::size_t, FileBuffer&, std::string&);
    // Room for count bytes, the first `keep` of the present ones kept.
    std::uint8_t* room(std::size_t count, std::size_t keep);

    std::unique_ptr<std::uint8_t[]> m_Data;
    std::size_t m_Capacity = 0;
    std::size_t m_Size = 0;
};

// As readRegularFile, into `buffer` (whose earlier bytes are gone): the file is read in one call
// when its size holds while it is read. On a refusal the buffer is empty and `reason` says why.
FileReadStatus readRegularFileInto(const std::string& path, std::size_t maxBytes, FileBuffer& buffer,
                                   std::string& reason);

// A file descriptor that is closed when its owner goes.
class OwnedDescriptor
{
  public:
    explicit OwnedDescriptor(int fd = -1) : m_Fd(fd) {}
    ~OwnedDescriptor();
    OwnedDescriptor(OwnedDescriptor&& other) noexcept : m_Fd(other.m_Fd) { other.m_Fd = -1; }
    OwnedDescriptor& operator=(OwnedDescriptor&&) = delete;
    OwnedDescriptor(const OwnedDescriptor&) = delete;
    OwnedDescriptor& operator=(const OwnedDescriptor&) = delete;
    int get() const { return m_Fd; }
    bool valid() const { return m_Fd >= 0; }

  private:
    int m_Fd;
};

// Opens the regular file at `path` for reading without waiting on it: a descriptor (close-on-exec,
// in blocking mode again once it is known to be a regular file), or none with `reason` set. For
// readers that hand the descriptor on to a library.
OwnedDescriptor openRegularFile(const std::string& path, std::string& reason);
