#pragma once
// A fixture whose tests each run in a fresh folder of their own, removed afterwards: the files
// they open by bare name (profiles, patch lists) start absent and leave nothing behind.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>

// A new empty folder named prefix-XXXXXX under the temporary directory. The name is unique to this
// call, so that tests running at the same time (in other processes or other checkouts) never share
// or remove each other's folders.
inline std::filesystem::path makeTempFolder(const std::string& prefix)
{
    std::string pattern = (std::filesystem::temp_directory_path() / (prefix + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr)
        throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
    return pattern;
}

class InTempFolder : public ::testing::Test
{
  protected:
    // `prefix` names the folder (prefix-XXXXXX under the temporary directory).
    explicit InTempFolder(std::string prefix) : m_Prefix(std::move(prefix)) {}

    void SetUp() override
    {
        m_Previous = std::filesystem::current_path();
        m_Folder = makeTempFolder(m_Prefix);
        std::filesystem::current_path(m_Folder);
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_Previous);
        std::error_code ignored;
        std::filesystem::remove_all(m_Folder, ignored);
    }

    // The whole of a file as bytes ("" when it does not exist).
    static std::string readWholeFile(const std::string& name)
    {
        std::ifstream in(name, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

  private:
    std::string m_Prefix;
    std::filesystem::path m_Previous;
    std::filesystem::path m_Folder;
};
