#pragma once
// Big-endian numbers on file streams, most significant byte first, for the headers of the files
// that keep their own header in front of a track chunk (drum patterns). A byte beyond the end of
// the stream reads as 0xFF and leaves the stream failed, so the caller checks the stream once.
#include <cstdint>
#include <iosfwd>

void readBE16(std::istream& in, std::uint16_t& value);
void readBE32(std::istream& in, std::uint32_t& value);
void writeBE16(std::ostream& out, std::uint16_t value);
void writeBE32(std::ostream& out, std::uint32_t value);
