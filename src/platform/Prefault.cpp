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
    // Whole pages inside the range only, so that no byte outside it is touched. Populating
    // writes nothing the program can see: the pages read as they did (untouched memory reads
    // as zero).
    const std::uintptr_t pageFrom = (from + page - 1) & ~(page - 1);
    const std::uintptr_t pageTo = to & ~(page - 1);
    if (pageTo > pageFrom)
        madvise(reinterpret_cast<void*>(pageFrom), pageTo - pageFrom, MADV_POPULATE_WRITE);
#else
    (void)begin;
    (void)bytes;
#endif
}
