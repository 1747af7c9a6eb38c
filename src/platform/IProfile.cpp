#include "platform/IProfile.h"

#include "platform/AtomicFile.h"
#include "platform/IException.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_map>
#include <variant>

namespace
{

// Larger files are no profiles of ours; refusing them keeps a stray file from filling memory.
constexpr std::int64_t maximumFileSize = std::int64_t{16} * 1024 * 1024;

// Every profile object of the process goes through this lock, and every write of a file bumps its
// generation here, so that an object sees at once that another object of the process changed the
// file (file times may be too coarse to tell two quick writes apart).
struct ProfileRegistry {
    std::mutex mutex;
    std::unordered_map<std::string, std::uint64_t> generations;
};

ProfileRegistry& registry()
{
    static ProfileRegistry instance;
    return instance;
}

IProfile::FileSignature signatureOf(const struct stat& info)
{
    IProfile::FileSignature signature;
    signature.exists = true;
    signature.device = static_cast<std::uint64_t>(info.st_dev);
    signature.inode = static_cast<std::uint64_t>(info.st_ino);
    signature.size = static_cast<std::int64_t>(info.st_size);
    signature.modifiedNs = static_cast<std::int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec;
    signature.changedNs = static_cast<std::int64_t>(info.st_ctim.tv_sec) * 1000000000 + info.st_ctim.tv_nsec;
    return signature;
}

std::string quoted(const std::string& name)
{
    return "\"" + name + "\"";
}

[[noreturn]] void cannotRead(const std::string& path, const std::string& reason)
{
    throw IAccessError("The profile " + path + " cannot be read: " + reason);
}

// The signature of the file at the path now; a file that is not there has exists == false.
IProfile::FileSignature currentSignature(const std::string& path)
{
    struct stat info {
    };
    if (::stat(path.c_str(), &info) != 0) {
        if (errno == ENOENT)
            return {};
        cannotRead(path, std::strerror(errno));
    }
    return signatureOf(info);
}

std::string resolvePath(const std::string& fileName)
{
    if (fileName.empty())
        throw IInvalidParameter("A profile needs a file name");
    try {
        // Fixed now, so that a later change of the current directory does not move the profile;
        // a link is followed, so that a write replaces the file it points to and not the link.
        return std::filesystem::weakly_canonical(std::filesystem::absolute(fileName)).string();
    } catch (const std::filesystem::filesystem_error& error) {
        throw IAccessError("The profile " + fileName + " cannot be opened: " + error.what());
    }
}

} // namespace

IProfile::IProfile(const std::string& fileName) : m_Name(fileName), m_Path(resolvePath(fileName))
{
    std::lock_guard lock(registry().mutex);
    refresh();
}

void IProfile::refresh() const
{
    const FileSignature now = currentSignature(m_Path);
    const std::uint64_t generation = registry().generations[m_Path];
    if (m_Loaded && now == m_Signature && generation == m_Generation)
        return;

    // Until the file has been read whole and parsed, the object knows nothing of it: every read
    // and every write fails rather than act on an old or partial picture.
    m_Loaded = false;
    // Without O_NONBLOCK a FIFO of that name would hold the open until someone writes into it; a
    // regular file reads the same either way, and anything else is refused below.
    const int fd = ::open(m_Path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno != ENOENT)
            cannotRead(m_Path, std::strerror(errno));
        m_Contents = ProfileContents();
        m_Signature = FileSignature();
        m_Generation = generation;
        m_Loaded = true;
        return;
    }
    struct stat info {
    };
    std::string text;
    int error = 0;
    if (::fstat(fd, &info) != 0) {
        error = errno;
    } else if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        cannotRead(m_Path, "it is not a regular file");
    } else if (info.st_size > maximumFileSize) {
        ::close(fd);
        cannotRead(m_Path, "it is larger than a profile can be");
    } else {
        char buffer[16384];
        for (;;) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n < 0 && errno == EINTR)
                continue;
            if (n < 0) {
                error = errno;
                break;
            }
            if (n == 0)
                break;
            text.append(buffer, static_cast<std::size_t>(n));
            if (static_cast<std::int64_t>(text.size()) > maximumFileSize) {
                ::close(fd);
                cannotRead(m_Path, "it is larger than a profile can be");
            }
        }
    }
    ::close(fd);
    if (error != 0)
        cannotRead(m_Path, std::strerror(error));

    auto parsed = parseProfileText(text);
    if (auto* failure = std::get_if<ProfileParseError>(&parsed))
        cannotRead(m_Path, "line " + std::to_string(failure->line) + ", column " +
                               std::to_string(failure->column) + ": " + failure->reason);
    m_Contents = std::move(std::get<ProfileContents>(parsed));
    // The signature of what was read, not of what the name shows now: a replacement between the
    // stat above and the open is then seen as a change next time.
    m_Signature = signatureOf(info);
    m_Generation = generation;
    m_Loaded = true;
}

template <class Change> void IProfile::change(Change&& change)
{
    std::lock_guard lock(registry().mutex);
    refresh();
    ProfileContents changed = m_Contents;
    if (!change(changed))
        return;
    try {
        replaceFileAtomically(m_Path, formatProfileText(changed));
    } catch (...) {
        // The file may or may not have been replaced (a failed sync of the folder comes after
        // the rename): read it again before the next use.
        m_Loaded = false;
        throw;
    }
    m_Contents = std::move(changed);
    m_Generation = ++registry().generations[m_Path];
    try {
        m_Signature = currentSignature(m_Path);
    } catch (const IAccessError&) {
        m_Loaded = false;
    }
}

const ProfileApplication& IProfile::application(const std::string& name) const
{
    const ProfileApplication* found = m_Contents.find(name);
    if (found == nullptr)
        throw IAccessError("The profile " + m_Name + " has no application " + quoted(name));
    return *found;
}

const ProfileEntry& IProfile::entry(const std::string& key, const std::string& applicationName) const
{
    const ProfileEntry* found = application(applicationName).find(key);
    if (found == nullptr)
        throw IAccessError("The profile " + m_Name + " has no key " + describe(key, applicationName));
    return *found;
}

std::string IProfile::describe(const std::string& key, const std::string& application) const
{
    return quoted(key) + " in the application " + quoted(application);
}

unsigned long IProfile::numberOfApplications() const
{
    std::lock_guard lock(registry().mutex);
    refresh();
    return static_cast<unsigned long>(m_Contents.applications().size());
}

bool IProfile::containsApplication(const std::string& applicationName) const
{
    std::lock_guard lock(registry().mutex);
    refresh();
    return m_Contents.find(applicationName) != nullptr;
}

bool IProfile::containsKeyName(const std::string& key, const std::string& applicationName) const
{
    std::lock_guard lock(registry().mutex);
    refresh();
    const ProfileApplication* found = m_Contents.find(applicationName);
    return found != nullptr && found->find(key) != nullptr;
}

unsigned long IProfile::numberOfKeys(const std::string& applicationName) const
{
    std::lock_guard lock(registry().mutex);
    refresh();
    return static_cast<unsigned long>(application(applicationName).entries.size());
}

std::vector<std::string> IProfile::applicationNames() const
{
    std::lock_guard lock(registry().mutex);
    refresh();
    std::vector<std::string> names;
    for (const ProfileApplication& each : m_Contents.applications())
        names.push_back(each.name);
    return names;
}

std::vector<std::string> IProfile::keyNames(const std::string& applicationName) const
{
    std::lock_guard lock(registry().mutex);
    refresh();
    std::vector<std::string> names;
    for (const ProfileEntry& each : application(applicationName).entries)
        names.push_back(each.key);
    return names;
}

long IProfile::integerWithKey(const std::string& key, const std::string& applicationName) const
{
    std::lock_guard lock(registry().mutex);
    refresh();
    const ProfileEntry& found = entry(key, applicationName);
    if (!found.isInteger)
        throw IAccessError("The profile " + m_Name + " holds a text, not an integer, under the key " +
                           describe(key, applicationName));
    return found.integer;
}

std::string IProfile::elementWithKey(const std::string& key, const std::string& applicationName) const
{
    std::lock_guard lock(registry().mutex);
    refresh();
    const ProfileEntry& found = entry(key, applicationName);
    if (found.isInteger)
        throw IAccessError("The profile " + m_Name + " holds an integer, not a text, under the key " +
                           describe(key, applicationName));
    return found.text;
}

void IProfile::addOrReplaceElementWithKey(const std::string& key, long value,
                                          const std::string& applicationName)
{
    if (value < INT32_MIN || value > INT32_MAX)
        throw IInvalidParameter("The integer " + std::to_string(value) + " for the key " +
                                describe(key, applicationName) + " does not fit in 32 bits");
    change([&](ProfileContents& contents) {
        contents.setInteger(applicationName, key, static_cast<std::int32_t>(value));
        return true;
    });
}

void IProfile::addOrReplaceElementWithKey(const std::string& key, const std::string& value,
                                          const std::string& applicationName)
{
    change([&](ProfileContents& contents) {
        contents.setText(applicationName, key, value);
        return true;
    });
}

void IProfile::addOrReplaceElements(const std::vector<TextElement>& elements)
{
    if (elements.empty())
        return;
    change([&](ProfileContents& contents) {
        for (const TextElement& element : elements)
            contents.setText(element.application, element.key, element.value);
        return true;
    });
}

void IProfile::replaceApplication(const std::string& applicationName,
                                  const std::vector<std::pair<std::string, std::string>>& texts)
{
    change([&](ProfileContents& contents) {
        contents.removeApplication(applicationName);
        contents.addApplication(applicationName);
        for (const auto& [key, value] : texts)
            contents.setText(applicationName, key, value);
        return true;
    });
}

void IProfile::setApplicationTexts(const std::string& applicationName,
                                   const std::vector<std::pair<std::string, std::string>>& texts)
{
    change([&](ProfileContents& contents) {
        contents.setTexts(applicationName, texts);
        return true;
    });
}

void IProfile::addOrReplaceElements(const std::vector<Element>& elements)
{
    if (elements.empty())
        return;
    for (const Element& element : elements) {
        if (element.isInteger && (element.integer < INT32_MIN || element.integer > INT32_MAX))
            throw IInvalidParameter("The integer " + std::to_string(element.integer) + " for the key " +
                                    describe(element.key, element.application) + " does not fit in 32 bits");
    }
    change([&](ProfileContents& contents) {
        for (const Element& element : elements) {
            if (element.isInteger)
                contents.setInteger(element.application, element.key,
                                    static_cast<std::int32_t>(element.integer));
            else
                contents.setText(element.application, element.key, element.text);
        }
        return true;
    });
}

void IProfile::deleteElementWithKey(const std::string& key, const std::string& applicationName)
{
    change([&](ProfileContents& contents) { return contents.removeKey(applicationName, key); });
}

void IProfile::deleteElementWithApplication(const std::string& applicationName)
{
    change([&](ProfileContents& contents) { return contents.removeApplication(applicationName); });
}
