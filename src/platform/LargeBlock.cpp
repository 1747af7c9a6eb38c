#include "platform/LargeBlock.h"

#include <cstdint>
#include <mutex>
#include <new>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

// The block's mapping: its size rounded to whole large pages when that adds at most an eighth
// (the last large page is then taken whole, untouched part and all), else to small pages.
std::size_t mappedSize(std::size_t bytes)
{
    const std::size_t large = (bytes + kLargeBlockBytes - 1) & ~(kLargeBlockBytes - 1);
    if (large - bytes <= bytes / 8)
        return large;
    static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    return (bytes + page - 1) & ~(page - 1);
}

} // namespace

void* allocateLargeBlock(std::size_t bytes)
{
    const std::size_t size = mappedSize(bytes);
    // Room for the block and a boundary inside it; the slack on both sides is given back.
    const std::size_t reserved = size + kLargeBlockBytes;
    void* mapped = mmap(nullptr, reserved, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapped == MAP_FAILED)
        throw std::bad_alloc();
    auto* base = static_cast<char*>(mapped);
    const auto address = reinterpret_cast<std::uintptr_t>(base);
    const std::size_t head = ((address + kLargeBlockBytes - 1) & ~(kLargeBlockBytes - 1)) - address;
    char* block = base + head;
    if (head != 0)
        munmap(base, head);
    if (const std::size_t tail = reserved - head - size; tail != 0)
        munmap(block + size, tail);
#ifdef MADV_HUGEPAGE
    madvise(block, size & ~(kLargeBlockBytes - 1), MADV_HUGEPAGE);
#endif
    return block;
}

void releaseLargeBlock(void* block, std::size_t bytes) noexcept
{
    munmap(block, mappedSize(bytes));
}

namespace
{

// The shared large page that blocks are cut from now, and how much of it is cut. Each page starts
// with the count of its blocks still in use.
constexpr std::size_t kPageHeader = kLargeBlockBytes - kLargestSharedBlock;

struct SharedPages {
    std::mutex lock;
    char* current = nullptr;
    std::size_t used = 0;
};

SharedPages& sharedPages()
{
    // Never destroyed: blocks held by objects that outlive every static may still come back.
    static auto* pages = new SharedPages;
    return *pages;
}

std::size_t& blocksInUse(char* page)
{
    return *reinterpret_cast<std::size_t*>(page);
}

char* pageOf(void* block)
{
    auto* bytes = static_cast<char*>(block);
    return bytes - (reinterpret_cast<std::uintptr_t>(bytes) & (kLargeBlockBytes - 1));
}

} // namespace

void* allocateSharedBlock(std::size_t bytes)
{
    const std::size_t size = (bytes + 63) & ~std::size_t{63};
    SharedPages& pages = sharedPages();
    const std::lock_guard guard(pages.lock);
    if (pages.current == nullptr || pages.used + size > kLargeBlockBytes) {
        // The page given up stays while blocks of it are in use; one without any went back to
        // the start of its room when its last block came back, so it always has room.
        auto* page = static_cast<char*>(allocateLargeBlock(kLargeBlockBytes));
        new (page) std::size_t(0);
        pages.current = page;
        pages.used = kPageHeader;
    }
    char* block = pages.current + pages.used;
    pages.used += size;
    ++blocksInUse(pages.current);
    return block;
}

void releaseSharedBlock(void* block) noexcept
{
    char* page = pageOf(block);
    SharedPages& pages = sharedPages();
    const std::lock_guard guard(pages.lock);
    if (--blocksInUse(page) != 0)
        return;
    if (page == pages.current)
        pages.used = kPageHeader; // cut again from its start
    else
        releaseLargeBlock(page, kLargeBlockBytes);
}
