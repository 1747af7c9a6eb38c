// The profile reader on any bytes: it reads them or refuses them with a line and column inside
// the text. A profile it reads writes back as the same text, and to the same contents; so does one
// with a key written into it, through the profile object on a file as the windows use it: the key
// holds the new value and every other key and application keeps its value and its place.
#include "platform/IException.h"
#include "platform/IProfile.h"
#include "platform/ProfileText.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <variant>

namespace
{

bool sameEntries(const ProfileEntry& a, const ProfileEntry& b)
{
    return a.key == b.key && a.isInteger == b.isInteger &&
           (a.isInteger ? a.integer == b.integer : a.text == b.text);
}

bool sameContents(const ProfileContents& a, const ProfileContents& b)
{
    const auto& x = a.applications();
    const auto& y = b.applications();
    if (x.size() != y.size())
        return false;
    for (std::size_t i = 0; i < x.size(); ++i) {
        if (x[i].name != y[i].name || x[i].entries.size() != y[i].entries.size())
            return false;
        for (std::size_t k = 0; k < x[i].entries.size(); ++k)
            if (!sameEntries(x[i].entries[k], y[i].entries[k]))
                return false;
    }
    return true;
}

// What a profile object on the file shows, taken back into contents.
ProfileContents contentsOf(const IProfile& profile)
{
    ProfileContents out;
    for (const std::string& application : profile.applicationNames()) {
        out.addApplication(application);
        for (const std::string& key : profile.keyNames(application)) {
            // A key holds one kind: asking for the other throws.
            try {
                out.setInteger(application, key,
                               static_cast<std::int32_t>(profile.integerWithKey(key, application)));
            } catch (const IAccessError&) {
                out.setText(application, key, profile.elementWithKey(key, application));
            }
        }
    }
    return out;
}

// A folder of the fuzzer's own, in memory where the system has one (every write is synced).
const std::filesystem::path& folder()
{
    static const std::filesystem::path path = [] {
        std::filesystem::path base = std::filesystem::exists("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        std::string pattern = (base / "profile_text_fuzz-XXXXXX").string();
        if (::mkdtemp(pattern.data()) == nullptr)
            std::abort();
        std::atexit([] { std::filesystem::remove_all(folder()); });
        return std::filesystem::path(pattern);
    }();
    return path;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto parsed = parseProfileText(text);
    const std::string file = (folder() / "FUZZ.INI").string();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(text.data(), static_cast<std::streamsize>(text.size()));
    }
    if (const auto* failure = std::get_if<ProfileParseError>(&parsed)) {
        if (failure->line == 0 || failure->column == 0 || failure->reason.empty())
            std::abort();
        // The profile object refuses the file too, and never writes over it.
        bool refused = false;
        try {
            IProfile profile(file);
            profile.addOrReplaceElementWithKey("Key", 1, "Application");
        } catch (const IAccessError&) {
            refused = true;
        }
        std::ifstream in(file, std::ios::binary);
        const std::string after((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (!refused || after != text)
            std::abort();
        return 0;
    }
    const ProfileContents& contents = std::get<ProfileContents>(parsed);
    if (formatProfileText(contents) != text)
        std::abort();
    auto again = parseProfileText(formatProfileText(contents));
    if (!std::holds_alternative<ProfileContents>(again) ||
        !sameContents(std::get<ProfileContents>(again), contents))
        std::abort();

    // The key to write: one that is there, a new one in an application that is there, or one in
    // a new application; an integer or a text of any bytes.
    const unsigned selector = size == 0 ? 0u : data[0];
    std::string application = "Fuzz application";
    std::string key = "Fuzz key";
    const auto& applications = contents.applications();
    if (!applications.empty() && selector % 4 != 0) {
        const ProfileApplication& chosen = applications[selector % applications.size()];
        application = chosen.name;
        if (!chosen.entries.empty() && selector % 3 != 0)
            key = chosen.entries[(selector / 3) % chosen.entries.size()].key;
    }
    const bool integer = (selector & 0x10) != 0;
    const auto value = static_cast<std::int32_t>(selector * 16777259u);
    const std::string textValue(text.substr(size / 2, 24));
    ProfileContents expected = contents;
    if (integer)
        expected.setInteger(application, key, value);
    else
        expected.setText(application, key, textValue);

    try {
        {
            IProfile profile(file);
            if (!sameContents(contentsOf(profile), contents))
                std::abort();
            if (integer)
                profile.addOrReplaceElementWithKey(key, static_cast<long>(value), application);
            else
                profile.addOrReplaceElementWithKey(key, textValue, application);
        }
        const IProfile reread(file);
        if (!sameContents(contentsOf(reread), expected))
            std::abort();
    } catch (const IException&) {
        std::abort(); // a file that parsed is read, and a folder of our own is written
    }
    return 0;
}
