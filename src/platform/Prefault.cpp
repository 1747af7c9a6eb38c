#include "platform/Prefault.h"

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>

namespace
{

// Below this, the pages are few and the faults cheaper than the system call.
constexpr std::size_t kSmallest = std::size_t{1} << 20;

} // namespace

void prefaultForWrite(void* begin, std::size_t bytes)
{
#ifdef MADV_POPULATE_WRITE
    if (begin == nullptr || bytes < kSmallest)
        return;
    static const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const auto from = reinterpret_cast<std::uintptr_t>(begin);
    const std::uintptr_t to = from + bytes;
    // An address inside the block as a pointer derived from the block's own.
    auto at = [begin, from](std::uintptr_t address) { return static_cast<char*>(begin) + (address - from); };
    // Whole pages inside the range only, so that no byte outside it is touched. Populating
    // writes nothing the program can see: the pages read as they did (untouched memory reads
    // as zero).
    const std::uintptr_t pageFrom = (from + page - 1) & ~(page - 1);
    const std::uintptr_t pageTo = to & ~(page - 1);
    if (pageTo <= pageFrom)
        return;
#ifdef MADV_HUGEPAGE
    // Large pages for the whole 2 MiB pages inside the range: one fault maps 512 small pages'
    // worth, and on a virtual machine each first touch of a small page costs microseconds.
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    const std::uintptr_t largeFrom = (from + kLargePage - 1) & ~(kLargePage - 1);
    const std::uintptr_t largeTo = to & ~(kLargePage - 1);
    if (largeTo > largeFrom)
        madvise(at(largeFrom), largeTo - largeFrom, MADV_HUGEPAGE);
#endif
    madvise(at(pageFrom), pageTo - pageFrom, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)bytes;
#endif
}
