// The `.syx` reader on any bytes: every byte is either in a message it kept or counted as skipped,
// every kept message runs from F0 to its F7 with data bytes below 0x80 and within the length
// limit, and writing the kept messages and reading them again gives the same messages.
#include "model/SysExFile.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const SyxReadResult read = parseSyx(std::span<const std::uint8_t>(data, size));
    std::size_t kept = 0;
    for (const SysExBytes& m : read.messages) {
        if (m.size() < 2 || m.size() > kMaxSysExMessageBytes || m.front() != 0xF0 || m.back() != 0xF7)
            std::abort();
        for (std::size_t i = 1; i + 1 < m.size(); ++i)
            if (m[i] >= 0x80)
                std::abort();
        kept += m.size();
    }
    if (kept + read.skippedBytes != size || read.report().empty() != (read.skippedBytes == 0))
        std::abort();
    const SyxReadResult again = parseSyx(syxBytes(read.messages));
    if (again.messages != read.messages || again.skippedAny())
        std::abort();
    return 0;
}
