#pragma once
// What a save must keep of a sequence file, read straight from its bytes (not through the
// sequence reader, so a fault of the reader cannot hide one of the writer): for each track chunk
// the tick of its End of track, and every system-exclusive message (F0, F7), text event (meta
// types 0x01 to 0x0F), port record (meta type 0x20) and sequencer-specific event of another
// program (meta type 0x7F, but for the system's own settings records, its library descriptions
// and empty fillers) with its tick and bytes.
#include "model/SmfBuilder.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

struct KeptEvent {
    std::uint32_t tick;
    Bytes bytes; // the status byte (0xFF and the type for a meta event) and the data, without the size
    bool operator<(const KeptEvent& o) const { return std::tie(tick, bytes) < std::tie(o.tick, o.bytes); }
    bool operator==(const KeptEvent&) const = default;
};

struct KeptTrack {
    std::uint32_t end = 0;
    std::vector<KeptEvent> events; // by tick, then bytes: the order inside one tick is not kept
    bool operator==(const KeptTrack&) const = default;
};

// The data of a sequencer-specific event that the system writes for itself: a settings record
// (seven bytes: "LOOP", "VOLM" or four capitals beginning with B, C or P, then three digits), a
// library description ("SYSX" and its text) or an empty filler.
inline bool isOwnSequencerSpecific(const std::uint8_t* data, std::size_t size)
{
    if (size == 0 || (size >= 4 && std::equal(data, data + 4, "SYSX")))
        return true;
    if (size != 7)
        return false;
    const bool capitals = std::all_of(data, data + 4, [](std::uint8_t c) { return c >= 'A' && c <= 'Z'; });
    const bool digits = std::all_of(data + 4, data + 7, [](std::uint8_t c) { return c >= '0' && c <= '9'; });
    const std::string id(data, data + 4);
    return capitals && digits &&
           (id == "LOOP" || id == "VOLM" || id[0] == 'B' || id[0] == 'C' || id[0] == 'P');
}

// Nothing when the bytes are no sequence file this scanner understands.
inline std::optional<std::vector<KeptTrack>> keptEvents(const Bytes& file)
{
    std::size_t at = 0;
    auto pos = [&](std::size_t i) { return file.begin() + static_cast<std::ptrdiff_t>(i); };
    auto be = [&](int n) -> std::optional<std::uint32_t> {
        if (at + static_cast<std::size_t>(n) > file.size())
            return std::nullopt;
        std::uint32_t v = 0;
        for (int i = 0; i < n; ++i)
            v = (v << 8) | file[at++];
        return v;
    };
    if (file.size() < 14)
        return std::nullopt;
    at = 10;
    const auto count = be(2);
    at = 14;
    std::vector<KeptTrack> tracks;
    for (std::uint32_t n = 0; n < *count; ++n) {
        if (at + 8 > file.size() || std::string(pos(at), pos(at + 4)) != "MTrk")
            return std::nullopt;
        at += 4;
        const std::uint32_t length = *be(4);
        const std::size_t end = at + length;
        if (end > file.size())
            return std::nullopt;
        auto byte = [&]() -> std::optional<std::uint8_t> {
            if (at >= end)
                return std::nullopt;
            return file[at++];
        };
        auto varLen = [&]() -> std::optional<std::uint32_t> {
            std::uint32_t v = 0;
            for (int i = 0; i < 4; ++i) {
                const auto b = byte();
                if (!b)
                    return std::nullopt;
                v = (v << 7) | (*b & 0x7F);
                if ((*b & 0x80) == 0)
                    return v;
            }
            return std::nullopt;
        };
        KeptTrack track;
        std::uint32_t tick = 0;
        std::uint8_t running = 0;
        bool ended = false;
        while (at < end && !ended) {
            const auto delta = varLen();
            if (!delta)
                return std::nullopt;
            tick += *delta;
            const auto first = byte();
            if (!first)
                return std::nullopt;
            std::uint8_t status = *first;
            if (status < 0x80) {
                status = running;
                --at;
            }
            if (status >= 0x80 && status < 0xF0) {
                running = status;
                at += (status & 0xE0) == 0xC0 ? 1 : 2;
            } else if (status == 0xF0 || status == 0xF7) {
                const auto size = varLen();
                if (!size || at + *size > end)
                    return std::nullopt;
                Bytes bytes{status};
                bytes.insert(bytes.end(), pos(at), pos(at + *size));
                at += *size;
                track.events.push_back({tick, std::move(bytes)});
            } else if (status == 0xFF) {
                const auto type = byte();
                const auto size = varLen();
                if (!type || !size || at + *size > end)
                    return std::nullopt;
                const bool foreign = *type == 0x7F && !isOwnSequencerSpecific(file.data() + at, *size);
                if ((*type >= 0x01 && *type <= 0x0F) || *type == 0x20 || foreign) {
                    Bytes bytes{0xFF, *type};
                    bytes.insert(bytes.end(), pos(at), pos(at + *size));
                    track.events.push_back({tick, std::move(bytes)});
                }
                at += *size;
                ended = *type == 0x2F;
            } else {
                return std::nullopt; // nothing this scanner needs to understand
            }
        }
        at = end;
        track.end = tick;
        std::sort(track.events.begin(), track.events.end());
        tracks.push_back(std::move(track));
    }
    return tracks;
}
