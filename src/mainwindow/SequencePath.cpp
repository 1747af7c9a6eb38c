/*
 * Splits a sequence path at its last '/' and matches its lowercased file name against the .mid,
 * .midi and .arv extensions, to choose a save name and the format a name demands.
 */
#include "mainwindow/SequencePath.h"

#include "model/Sequence.h"

#include <algorithm>
#include <cctype>

std::string folderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    // Keeping the slash lets a file name be appended directly; for example "a/b/song.mid" gives
    // "a/b/".
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string fileNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string withSequenceExtension(const std::string& path, const std::string& tag)
{
    const std::string extension = tag == Sequence::kMidiTag ? ".mid" : ".arv";
    std::string name = fileNameOf(path);
    // Lowercased only for the search; the path returned keeps its own case.
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // A name the user gave either extension keeps it: the reader tells the formats by their header.
    if (name.find(".mid") != std::string::npos || name.find(".arv") != std::string::npos)
        return path;
    return path + extension;
}

std::string sequenceTagOfName(const std::string& path)
{
    std::string name = fileNameOf(path);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto endsWith = [&name](const std::string& end) {
        // Strictly longer, so a bare ".mid" is not taken as a name with that extension.
        return name.size() > end.size() && name.compare(name.size() - end.size(), end.size(), end) == 0;
    };
    if (endsWith(".mid") || endsWith(".midi"))
        return Sequence::kMidiTag;
    if (endsWith(".arv"))
        return Sequence::kOwnTag;
    return {};
}
