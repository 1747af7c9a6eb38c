// The writer on every sequence the reader accepts: read -> write -> read gives the same tracks and
// events, and write -> read -> write gives the same bytes (a file saved once is byte-stable). Then
// the bar arithmetic, the play lists, the event list text and the conversions run over what was
// read, so a degenerate meter or tempo that would make them loop or crash shows here.
#include "model/Conversion.h"
#include "model/EventText.h"
#include "model/MusicalTime.h"
#include "model/PlayList.h"
#include "model/ReadBack.h"
#include "model/SequenceFile.h"

#include <cstdint>
#include <cstdlib>
#include <span>

namespace
{

// The messages of the library the windows would hand back to the writer.
std::size_t libraryMessages(const SequenceTexts& texts)
{
    std::size_t count = 0;
    for (const CEvent& e : texts.library)
        count += e.kind() == CEvent::SysEx ? 1 : 0;
    return count;
}

class NullSink : public IEventTextSink
{
  public:
    void addLine(const std::string& line) override { m_Chars += line.size(); }
    int progress() const override { return m_Progress; }
    void setProgress(int position) override
    {
        if (position < 0 || position > 49)
            std::abort();
        m_Progress = position;
    }

  private:
    std::size_t m_Chars = 0;
    int m_Progress = 0;
};

void exercise(Sequence& sequence)
{
    NullSink sink;
    for (IMidiTrack* t : sequence.tracks()) {
        PlayList list(*t);
        list.build(0);
        const int bars = t->barCount();
        if (bars < 0 || t->ticksInBar(bars) < 1)
            std::abort();
        const MeterMap& meters = t->song().meterMap;
        list.seekBar(meters, bars);
        list.rewind();
        list.startAt(meters);
        MidiMessage m;
        for (int i = 0; i < 4 && list.nextMessage(m) != 0; ++i)
            list.advance();
        list.isFinished(bars);
        t->eventText(sink);
    }
    if (sequence.fileType == 0)
        convertToType1(sequence);
    else
        convertToType0(sequence);
    for (IMidiTrack* t : sequence.tracks())
        t->barCount();
}

bool sameEvents(const Sequence& a, const Sequence& b)
{
    if (a.trackCount() != b.trackCount() || a.division != b.division || a.fileType != b.fileType ||
        a.fileFormatTag != b.fileFormatTag)
        return false;
    // Events and port travel for every track; loop count and volume for tracks 2..n only.
    for (std::size_t n = 1; n <= a.trackCount(); ++n) {
        const IMidiTrack& x = a.track(n);
        const IMidiTrack& y = b.track(n);
        if (!(x.events() == y.events()) || x.port() != y.port())
            return false;
        if (n != 1 && (x.loopCount() != y.loopCount() || x.volume() != y.volume()))
            return false;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    ReadBack first = readBack(std::span<const std::uint8_t>(data, size), true);
    if (!first.status.ok())
        return 0;
    std::vector<std::uint8_t> saved;
    if (!writeSequence(first.sequence, first.texts, saved))
        std::abort();

    ReadBack second = readBack(saved, true);
    if (!second.status.ok() || !sameEvents(first.sequence, second.sequence))
        std::abort();
    if (second.texts.comments != first.texts.comments || second.texts.key != first.texts.key)
        std::abort();
    if (libraryMessages(second.texts) != libraryMessages(first.texts))
        std::abort();
    std::vector<std::uint8_t> savedAgain;
    if (!writeSequence(second.sequence, second.texts, savedAgain) || savedAgain != saved)
        std::abort();
    exercise(second.sequence);
    return 0;
}
