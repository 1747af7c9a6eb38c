#pragma once
// A profile file of the class library stand-in: applications that hold keys, each key holding an
// integer or a text (the file's form is described in ProfileText.h).
//
// - Opened by name; a bare name lies in the current directory at the time of opening. A file that
//   does not exist yet is an empty profile and is created by the first write.
// - An integer is read back only as an integer and a text only as a text; reading an absent
//   application or key, or a value of the other kind, throws IAccessError, so readers test first.
// - Names and texts are kept exactly, and applications and keys enumerate in the order in which
//   they were first added. A write keeps the file's comment lines and the spelling of every line
//   whose value it does not change.
// - Every change is written to the disk at once and atomically (AtomicFile.h). A change that
//   cannot be written throws IAccessError and changes nothing.
// - A file that cannot be read as a profile throws IAccessError naming the file, line and column,
//   at opening or at the first use after the file was spoilt; such a file is never written over.
// - Before every operation the object looks whether the file changed since it last read it
//   (written by another profile object of this process or by anyone else) and reads it again, so
//   several objects on one file, also on several threads, never lose each other's changes.
//   One object is not meant to be shared between threads.
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "platform/ProfileText.h"

class IProfile
{
  public:
    // Throws IAccessError when the file exists and cannot be read or parsed.
    explicit IProfile(const std::string& fileName);
    IProfile(const IProfile&) = delete;
    IProfile& operator=(const IProfile&) = delete;

    // The name as given and the absolute path it stands for.
    const std::string& name() const { return m_Name; }
    const std::string& path() const { return m_Path; }

    unsigned long numberOfApplications() const;
    bool containsApplication(const std::string& application) const;
    bool containsKeyName(const std::string& key, const std::string& application) const;
    unsigned long numberOfKeys(const std::string& application) const;
    std::vector<std::string> applicationNames() const;
    std::vector<std::string> keyNames(const std::string& application) const;

    long integerWithKey(const std::string& key, const std::string& application) const;
    std::string elementWithKey(const std::string& key, const std::string& application) const;

    // A value outside the 32-bit range throws IInvalidParameter.
    void addOrReplaceElementWithKey(const std::string& key, long value, const std::string& application);
    void addOrReplaceElementWithKey(const std::string& key, const std::string& value,
                                    const std::string& application);
    // Removing an absent key or application does nothing. An application whose last key is
    // removed stays, empty, until it is removed itself.
    void deleteElementWithKey(const std::string& key, const std::string& application);
    void deleteElementWithApplication(const std::string& application);

    // Adds or replaces many texts, of one application or several, in one write of the file: either
    // all of them reach it or, when the write fails (IAccessError), none does.
    struct TextElement {
        std::string application;
        std::string key;
        std::string value;
    };
    void addOrReplaceElements(const std::vector<TextElement>& elements);
    // The same for values that are integers or texts, in the order given. An integer outside the
    // 32-bit range throws IInvalidParameter before anything is written.
    struct Element {
        std::string application;
        std::string key;
        bool isInteger = false;
        long integer = 0;
        std::string text;

        static Element ofInteger(std::string application, std::string key, long value)
        {
            return Element{std::move(application), std::move(key), true, value, {}};
        }
        static Element ofText(std::string application, std::string key, std::string value)
        {
            return Element{std::move(application), std::move(key), false, 0, std::move(value)};
        }
    };
    void addOrReplaceElements(const std::vector<Element>& elements);

    // Puts a new application of that name at the end, holding exactly the texts given (key, value)
    // in their order, in place of any application of that name, in one write of the file: either
    // the whole new application reaches it or, when the write fails (IAccessError), the old one
    // stays as it was.
    void replaceApplication(const std::string& application,
                            const std::vector<std::pair<std::string, std::string>>& texts);

    // Gives the application exactly the texts given (key, value), in their order, in one write of
    // the file: an application that exists keeps its place among the others, a new one goes at
    // the end. When the write fails (IAccessError) the old application stays as it was.
    void setApplicationTexts(const std::string& application,
                             const std::vector<std::pair<std::string, std::string>>& texts);

    // What identifies the version of the file that was read last.
    struct FileSignature {
        bool exists = false;
        std::uint64_t device = 0;
        std::uint64_t inode = 0;
        std::int64_t size = 0;
        std::int64_t modifiedNs = 0;
        std::int64_t changedNs = 0;
        bool operator==(const FileSignature&) const = default;
    };

  private:
    // Both run with the process-wide profile lock held.
    void refresh() const;
    template <class Change> void change(Change&& change);

    const ProfileApplication& application(const std::string& name) const;
    const ProfileEntry& entry(const std::string& key, const std::string& application) const;
    std::string describe(const std::string& key, const std::string& application) const;

    std::string m_Name;
    std::string m_Path;
    mutable ProfileContents m_Contents;
    mutable FileSignature m_Signature;
    mutable std::uint64_t m_Generation = 0;
    mutable bool m_Loaded = false;
};
