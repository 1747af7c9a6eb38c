/*
 * Turns the service's buffer of fixed-width instance names into padded names, finds the user's
 * stored name for each in the profile, and writes names back. readPortRows pairs each instance
 * name with the full name at the same position and asks storedPortName, which reads "Port Full
 * Names" once the profile holds that application and "Ports" before then. writePortRows gathers
 * every key of both applications and hands them to the profile in a single addOrReplaceElements
 * call.
 */
#include "model/PortMap.h"

#include "model/SequenceIniValues.h"
#include "platform/IProfile.h"

#include <cstring>

namespace portmap
{

std::vector<std::string> instanceNamesFromFields(const char* buffer, int size, int count)
{
    std::vector<std::string> names;
    if (buffer == nullptr)
        return names;
    // A field is taken only when it ends inside the buffer: with size 350, field 10 would end at
    // byte 352, so ten fields are read; a count of 0 or less reads none.
    for (int i = 0; i < count && nameFieldSize * i + nameFieldSize <= size; ++i) {
        const char* field = buffer + static_cast<std::ptrdiff_t>(nameFieldSize) * i;
        // strnlen stops at 32, so a field with no zero byte is not read past its end; the padding
        // then makes the name match the "Ports" keys, whose trailing blanks count.
        std::string name(field, ::strnlen(field, nameFieldSize));
        name.resize(nameFieldSize, ' ');
        names.push_back(std::move(name));
    }
    return names;
}

std::optional<std::string> storedPortName(const IProfile& profile, const std::string& address,
                                          const std::string& fullName)
{
    // By full name once the profile keeps names so: the name under the address may have been given
    // to another port that was listed under it then.
    const bool byFullName = !fullName.empty() && profile.containsApplication(fullNamesApplication);
    // A row with no full name is looked up by its address even when the full-name application
    // exists.
    const std::string& key = byFullName ? fullName : address;
    const char* application = byFullName ? fullNamesApplication : portsApplication;
    return sequenceini::storedText(profile, key, application); // a number under the key is no name
}

std::vector<PortRow> readPortRows(const std::vector<std::string>& instanceNames,
                                  const std::vector<std::string>& fullNames, const IProfile& profile)
{
    std::vector<PortRow> rows;
    for (std::size_t i = 0; i < instanceNames.size(); ++i) {
        PortRow row{instanceNames[i], {}, i < fullNames.size() ? fullNames[i] : std::string()};
        row.name = storedPortName(profile, row.address, row.fullName).value_or(std::string());
        rows.push_back(std::move(row));
    }
    return rows;
}

std::vector<PortRow> readPortRows(const std::vector<std::string>& instanceNames, const IProfile& profile)
{
    return readPortRows(instanceNames, {}, profile);
}

void writePortRows(const std::vector<PortRow>& rows, IProfile& profile)
{
    std::vector<IProfile::TextElement> elements;
    elements.reserve(rows.size());
    for (const PortRow& row : rows)
        elements.push_back({portsApplication, row.address, row.name});
    // Full-name keys follow all the "Ports" keys in the same list, so both applications change in
    // the one call.
    for (const PortRow& row : rows)
        if (!row.fullName.empty())
            elements.push_back({fullNamesApplication, row.fullName, row.name});
    profile.addOrReplaceElements(elements);
}

} // namespace portmap
