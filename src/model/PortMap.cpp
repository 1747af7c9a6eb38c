#include "model/PortMap.h"

#include "platform/IException.h"
#include "platform/IProfile.h"

#include <cstring>

namespace portmap
{

std::vector<std::string> instanceNamesFromFields(const char* buffer, int size, int count)
{
    std::vector<std::string> names;
    if (buffer == nullptr)
        return names;
    for (int i = 0; i < count && nameFieldSize * i + nameFieldSize <= size; ++i) {
        const char* field = buffer + static_cast<std::ptrdiff_t>(nameFieldSize) * i;
        std::string name(field, ::strnlen(field, nameFieldSize));
        name.resize(nameFieldSize, ' ');
        names.push_back(std::move(name));
    }
    return names;
}

std::vector<PortRow> readPortRows(const std::vector<std::string>& instanceNames, const IProfile& profile)
{
    const bool stored = profile.containsApplication(portsApplication);
    std::vector<PortRow> rows;
    for (const std::string& address : instanceNames) {
        PortRow row{address, {}};
        if (stored && profile.containsKeyName(address, portsApplication)) {
            try {
                row.name = profile.elementWithKey(address, portsApplication);
            } catch (const IAccessError&) {
                // A number under the key is no name: the row starts unnamed.
            }
        }
        rows.push_back(std::move(row));
    }
    return rows;
}

void writePortRows(const std::vector<PortRow>& rows, IProfile& profile)
{
    std::vector<IProfile::TextElement> elements;
    elements.reserve(rows.size());
    for (const PortRow& row : rows)
        elements.push_back({portsApplication, row.address, row.name});
    profile.addOrReplaceElements(elements);
}

} // namespace portmap
