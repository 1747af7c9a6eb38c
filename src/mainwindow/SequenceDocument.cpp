#include "mainwindow/SequenceDocument.h"

SequenceDocument::SequenceDocument()
{
    // Time signatures and tempos live in the conductor track; whatever edits it (an event list, a
    // bar range, a map, the tempo field) changes the bars of the whole song.
    changes.setTrackRule([this](IMidiTrack& track) { return rebuildMapsFrom(track); });
}

IMidiTrack* SequenceDocument::conductor() const
{
    return m_Sequence.tracks().isEmpty() ? nullptr : m_Sequence.tracks().elementAtPosition(1);
}

bool SequenceDocument::rebuildMapsFrom(IMidiTrack& track)
{
    if (&track != conductor() || track.isAbsolute() != 0)
        return false;
    track.buildMeterMap();
    track.buildTempoMap();
    return true;
}

void SequenceDocument::setModified(int modified)
{
    const int flag = modified != 0 ? 1 : 0;
    if (flag == m_Modified)
        return;
    m_Modified = flag;
    changes.modifiedChanged(flag);
}

void SequenceDocument::setFileType(unsigned short type)
{
    if (type == 0 || type == 1)
        m_Sequence.fileType = type;
}

void SequenceDocument::startNewSong(const std::string& tag)
{
    m_Sequence.removeAllTracks();
    m_Sequence.startNewSong();
    m_Sequence.fileFormatTag = tag;
}

SequenceDocument::HistoryChange SequenceDocument::remember(const std::string& file)
{
    for (const std::string& entry : m_History) {
        if (entry == file)
            return {};
    }
    for (std::size_t i = 0; i < m_History.size(); ++i) {
        if (m_History[i].empty()) {
            m_History[i] = file;
            return {HistoryChange::filled, i};
        }
    }
    for (std::size_t i = m_History.size() - 1; i > 0; --i)
        m_History[i] = m_History[i - 1];
    m_History[0] = file;
    return {HistoryChange::shifted, 0};
}
