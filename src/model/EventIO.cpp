#include "model/EventIO.h"

#include "model/MidiUtil.h"

#include <istream>
#include <ostream>
#include <vector>

int channelDataBytes(std::uint8_t status)
{
    return kChannelDataBytes[status];
}

namespace
{

// The byte sources an event can be read from: a chunk cursor, or a file stream that counts what it
// gives. Both answer nothing once they have run out.
struct CursorSource {
    ByteCursor& in;
    std::optional<std::uint8_t> byte() { return in.byte(); }
    std::optional<std::uint32_t> varLen() { return in.varLen(); }
    bool appendTo(CEvent& event, std::uint32_t count)
    {
        const auto data = in.bytes(count);
        if (!data)
            return false;
        event.appendBytes(data->data(), data->size());
        return true;
    }
};

struct StreamSource {
    std::istream& in;
    int consumed = 0;
    std::optional<std::uint8_t> byte()
    {
        const int c = in.get();
        if (c == std::char_traits<char>::eof())
            return std::nullopt;
        ++consumed;
        return static_cast<std::uint8_t>(c);
    }
    std::optional<std::uint32_t> varLen()
    {
        return readVarLen([this] { return byte(); });
    }
    bool appendTo(CEvent& event, std::uint32_t count)
    {
        std::vector<std::uint8_t> bytes;
        const std::size_t got = appendStreamBytes(in, count, bytes);
        consumed += static_cast<int>(got);
        event.appendBytes(bytes.data(), got);
        return got == count;
    }
};

template <class Source> bool readFrom(Source& in, RunningStatus& status, CEvent& event)
{
    event.clear();
    const auto delta = in.varLen();
    if (!delta)
        return false;
    event.setTime(static_cast<int>(*delta));
    const auto first = in.byte();
    if (!first)
        return false;
    const std::uint8_t b = *first;
    const bool running = b < 0x80;
    if (!running)
        status.last = b;

    const int dataBytes = channelDataBytes(status.last);
    if (dataBytes > 0) {
        unsigned char bytes[3] = {status.last, 0, 0};
        int n = 1;
        if (running) {
            bytes[n++] = b;
        } else {
            const auto d = in.byte();
            if (!d)
                return false;
            bytes[n++] = *d;
        }
        if (dataBytes == 2) {
            const auto d = in.byte();
            if (!d)
                return false;
            bytes[n++] = *d;
        }
        // A status byte where a data byte belongs: the chunk is corrupt.
        if ((bytes[1] | bytes[2]) & 0x80)
            return false;
        event.setKind(CEvent::Channel);
        event.setBytes(bytes, static_cast<std::size_t>(n));
        return true;
    }

    if (b == 0xF0 || b == 0xF7) {
        const auto size = in.varLen();
        if (!size)
            return false;
        event.setKind(b == 0xF0 ? CEvent::SysEx : CEvent::SysExEscape);
        event.setBytes(&b, 1);
        return in.appendTo(event, *size);
    }
    if (b == 0xFF) {
        const auto type = in.byte();
        if (!type)
            return false;
        const auto size = in.varLen();
        if (!size)
            return false;
        unsigned char head[5] = {*type};
        const int n = encodeVarLen(*size, head + 1);
        event.setKind(CEvent::Meta);
        event.setBytes(head, 1 + static_cast<std::size_t>(n));
        return in.appendTo(event, *size);
    }
    event.setKind(CEvent::Empty);
    return true;
}

// The writer's and the stream reader's running status for the stream forms below, which carry it
// from call to call as a file stream gives no chunk to keep it in.
RunningStatus& streamReadStatus()
{
    static RunningStatus status;
    return status;
}

RunningStatus& streamWriteStatus()
{
    static RunningStatus status;
    return status;
}

} // namespace

bool readEvent(ByteCursor& in, RunningStatus& status, CEvent& event)
{
    CursorSource source{in};
    return readFrom(source, status, event);
}

namespace
{

// Moves `at` past a variable-length number in bytes[0, size); the value when it fits there, else
// none (the number runs past the end or needs a fifth byte).
std::optional<std::uint32_t> skipVarLen(const std::uint8_t* bytes, std::size_t size, std::size_t& at)
{
    std::uint32_t value = 0;
    for (int n = 0; n < 4 && at < size; ++n) {
        const std::uint8_t b = bytes[at++];
        value = (value << 7) | (b & 0x7Fu);
        if ((b & 0x80u) == 0)
            return value;
    }
    return std::nullopt;
}

} // namespace

std::size_t countEvents(ByteCursor in)
{
    // Straight over the bytes, as readEvent reads them: this pass runs over every chunk before its
    // events are built, so it reads no byte twice and makes nothing.
    const std::span<const std::uint8_t> rest = in.rest();
    const std::uint8_t* bytes = rest.data();
    const std::size_t size = rest.size();
    std::size_t at = 0;
    std::size_t count = 0;
    std::uint8_t last = 0;
    while (at < size) {
        if (!skipVarLen(bytes, size, at) || at >= size)
            return count;
        const std::uint8_t b = bytes[at++];
        if (b >= 0x80)
            last = b;
        if (const std::uint8_t dataBytes = kChannelDataBytes[last]; dataBytes > 0) {
            at += b >= 0x80 ? dataBytes : dataBytes - 1u;
        } else if (b == 0xF0 || b == 0xF7 || b == 0xFF) {
            const bool meta = b == 0xFF;
            if (meta && at >= size)
                return count;
            const std::uint8_t type = meta ? bytes[at++] : 0;
            const auto length = skipVarLen(bytes, size, at);
            if (!length || *length > size - at)
                return count;
            at += *length;
            if (meta && type == 0x2F)
                return count + 1;
        }
        if (at > size)
            return count;
        ++count;
    }
    return count;
}

bool writeEvent(ByteWriter& out, RunningStatus& status, const CEvent& event, std::uint32_t delta)
{
    const unsigned char* bytes = event.data();
    const std::size_t size = event.size();
    switch (event.kind()) {
    case CEvent::Channel: {
        if (size == 0)
            return false;
        const std::uint8_t s = bytes[0];
        const int dataBytes = channelDataBytes(s);
        if (dataBytes == 0 || size < 1 + static_cast<std::size_t>(dataBytes))
            return false;
        out.varLen(delta);
        if (s != status.last)
            out.byte(s);
        status.last = s;
        // Data bytes are 7-bit; a set top bit would read back as a status byte.
        for (int i = 1; i <= dataBytes; ++i)
            out.byte(bytes[i] & 0x7F);
        return true;
    }
    case CEvent::Meta: {
        if (size == 0)
            return false;
        const std::size_t offset = size >= 2 ? event.metaDataOffset() : 1;
        const std::size_t dataSize = size - offset;
        out.varLen(delta);
        out.byte(0xFF);
        out.byte(bytes[0]);
        out.varLen(static_cast<std::uint32_t>(dataSize));
        out.bytes({bytes + offset, dataSize});
        status.last = 0;
        return true;
    }
    case CEvent::SysEx:
    case CEvent::SysExEscape: {
        if (size == 0)
            return false;
        out.varLen(delta);
        out.byte(event.kind() == CEvent::SysEx ? 0xF0 : 0xF7);
        out.varLen(static_cast<std::uint32_t>(size - 1));
        out.bytes({bytes + 1, size - 1});
        status.last = 0;
        return true;
    }
    default:
        return false;
    }
}

int CEvent::read(std::istream& in)
{
    StreamSource source{in};
    if (!readFrom(source, streamReadStatus(), *this)) {
        in.setstate(std::ios::failbit);
        if (kind() != Empty)
            clear();
    }
    return source.consumed;
}

void CEvent::write(std::ostream& out) const
{
    ByteWriter bytes;
    if (writeEvent(bytes, streamWriteStatus(), *this, utime()))
        out.write(reinterpret_cast<const char*>(bytes.data().data()),
                  static_cast<std::streamsize>(bytes.size()));
}
