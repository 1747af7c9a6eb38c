/*
 * Builds the names instances show: each whole name is cut to the instance length, and a cut name
 * equal to an earlier one gets the first free "~n" suffix.
 */
#include "platform/midiservice/PortNames.h"

#include <algorithm>

namespace midiservice
{

std::vector<std::string> uniqueInstanceNames(const std::vector<std::string>& wholeNames)
{
    std::vector<std::string> names;
    names.reserve(wholeNames.size());
    for (const std::string& full : wholeNames) {
        std::string name = full.substr(0, kInstanceNameLength);
        // Checks against every name chosen so far, suffixed ones included. Example: two
        // 40-character names sharing their first 32 give the first 32 characters, then the first
        // 30 plus "~2"; a third alike gets the first 30 plus "~3".
        for (int n = 2; std::find(names.begin(), names.end(), name) != names.end(); ++n) {
            const std::string suffix = "~" + std::to_string(n);
            name = full.substr(0, kInstanceNameLength - suffix.size());
            name += suffix;
        }
        names.push_back(name);
    }
    return names;
}

std::vector<std::string> hardwareInstanceNames(const std::vector<std::string>& portNames)
{
    std::vector<std::string> wholeNames;
    wholeNames.reserve(portNames.size());
    for (const std::string& port : portNames)
        wholeNames.push_back("MPU " + port);
    return uniqueInstanceNames(wholeNames);
}

} // namespace midiservice
