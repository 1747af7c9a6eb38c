// The sequence reader on any bytes: it reads them or refuses them with a message and a code, and
// never reads outside the input, hangs or allocates without bound. A file it reads must save and
// read back to the same events.
#include "model/MusicalTime.h"
#include "model/ReadBack.h"
#include "model/SequenceFile.h"

#include <cstdint>
#include <cstdlib>
#include <span>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    SequenceReadResult read = readSequence(std::span<const std::uint8_t>(data, size));
    if (!read.status.ok()) {
        if (read.status.code >= 0 || read.status.message.empty())
            std::abort();
        return 0;
    }
    ReadBack first = takeRead(std::move(read), true);
    const Sequence& sequence = first.sequence;
    std::vector<std::uint8_t> saved;
    if (!writeSequence(sequence, first.texts, saved))
        std::abort();
    const ReadBack second = readBack(saved, true);
    const Sequence& reread = second.sequence;
    if (!second.status.ok() || reread.trackCount() != sequence.trackCount())
        std::abort();
    for (std::size_t n = 1; n <= sequence.trackCount(); ++n)
        if (!(reread.track(n).events() == sequence.track(n).events()))
            std::abort();
    return 0;
}
