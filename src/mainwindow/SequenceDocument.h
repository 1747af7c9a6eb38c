#pragma once
// The open song as the main window's document: the song itself with its one edit call
// (services/SongDocument.h), and around it where the song lives, the files opened recently and
// the format and division a new song starts with.
#include "mainwindow/SequencerProfile.h"
#include "services/SongDocument.h"

#include <cstddef>
#include <string>

class SequenceDocument final : public SongDocument
{
  public:
    static constexpr unsigned short startDivision = 480;

    SequenceDocument() = default;

    // What recording a path in the file history did: nothing (already listed), filled the empty
    // entry at the index, or shifted every entry down to put it first.
    struct HistoryChange {
        enum Kind { alreadyListed, filled, shifted } kind = alreadyListed;
        std::size_t index = 0;
    };
    HistoryChange remember(const std::string& file);
    // The files opened recently, newest first, as the profile keeps them.
    const SequencerProfile::FileHistory& history() const { return m_History; }
    void setHistory(const SequencerProfile::FileHistory& history) { m_History = history; }

    // Where the song was read from or last saved; empty for a new one.
    const std::string& path() const { return m_Path; }
    void setPath(const std::string& path) { m_Path = path; }
    // The format and division a new song starts with.
    const std::string& defaultTag() const { return m_DefaultTag; }
    void setDefaultTag(const std::string& tag) { m_DefaultTag = tag; }
    int defaultDivision() const { return m_DefaultDivision; }
    void setDefaultDivision(int division) { m_DefaultDivision = division; }

  private:
    SequencerProfile::FileHistory m_History;
    std::string m_Path;
    std::string m_DefaultTag;
    int m_DefaultDivision = startDivision;
};
