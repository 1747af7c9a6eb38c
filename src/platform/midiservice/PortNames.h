#pragma once
// Names of ports as hardware instances show them, the one rule of every backend: cut to 32
// characters and made unique. An external port's name is "MPU " and the port's own name (so that
// the connection makes a port of it); a virtual port is given its whole name.
#include <string>
#include <vector>

namespace midiservice
{

constexpr std::size_t kInstanceNameLength = 32;

// One instance name per whole name, in the same order: the name cut to 32 characters; one that
// would repeat an earlier one after the cut ends in "~2", "~3", ... instead (the first free one).
std::vector<std::string> uniqueInstanceNames(const std::vector<std::string>& wholeNames);

// The same for external ports, each name after "MPU ".
std::vector<std::string> hardwareInstanceNames(const std::vector<std::string>& portNames);

} // namespace midiservice
