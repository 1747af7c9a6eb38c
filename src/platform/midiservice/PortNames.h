#pragma once
// Names of external ports as hardware instances show them: "MPU " and the port's own name (so
// that the connection makes a port of it), cut to 32 characters and made unique.
#include <string>
#include <vector>

namespace midiservice
{

constexpr std::size_t kInstanceNameLength = 32;

// One display name per port name, in the same order. A name that would repeat an earlier one
// after the cut ends in "~2", "~3", ... instead.
std::vector<std::string> hardwareInstanceNames(const std::vector<std::string>& portNames);

} // namespace midiservice
