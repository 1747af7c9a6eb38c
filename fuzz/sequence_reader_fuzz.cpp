// The sequence reader on any bytes: it reads them or refuses them with a message and a code, and
// never reads outside the input, hangs or allocates without bound. What it left out gives a notice
// (and only then). A file it reads must save and read back to the same events, with nothing left
// out.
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
    const std::vector<LeftOut> leftOut = std::move(read.leftOut);
    ReadBack first = takeRead(std::move(read), true);
    const Sequence& sequence = first.sequence;
    if (leftOutNotice(leftOut, sequence).empty() != leftOut.empty())
        std::abort();
    std::vector<std::uint8_t> saved;
    if (!writeSequence(sequence, first.texts, saved))
        std::abort();
    SequenceReadResult again = readSequence(saved);
    if (!again.leftOut.empty())
        std::abort();
    const ReadBack second = takeRead(std::move(again), true);
    const Sequence& reread = second.sequence;
    if (!second.status.ok() || reread.trackCount() != sequence.trackCount())
        std::abort();
    for (std::size_t n = 1; n <= sequence.trackCount(); ++n)
        if (!(reread.track(n).events() == sequence.track(n).events()))
            std::abort();
    return 0;
}
