#include "platform/midiservice/PortNames.h"

#include <algorithm>

namespace midiservice
{

std::vector<std::string> hardwareInstanceNames(const std::vector<std::string>& portNames)
{
    std::vector<std::string> names;
    for (const std::string& port : portNames) {
        std::string name = ("MPU " + port).substr(0, kInstanceNameLength);
        for (int n = 2; std::find(names.begin(), names.end(), name) != names.end(); ++n) {
            std::string suffix = "~" + std::to_string(n);
            name = ("MPU " + port).substr(0, kInstanceNameLength - suffix.size()) + suffix;
        }
        names.push_back(name);
    }
    return names;
}

} // namespace midiservice
