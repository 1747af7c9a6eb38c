#include "mainwindow/SequenceDocument.h"

SequenceDocument::SequenceDocument()
{
    // Time signatures and tempos live in the conductor track; whatever edits it (an event list, a
    // bar range, a map, the tempo field) changes the bars of the whole song.
    changes.setTrackRule([this](IMidiTrack& track) { return rebuildMapsFrom(track); });
}

IMidiTrack* SequenceDocument::conductor() const
{
    return sequence.tracks().isEmpty() ? nullptr : sequence.tracks().elementAtPosition(1);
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
        sequence.fileType = type;
}

SequenceDocument::HistoryChange SequenceDocument::remember(const std::string& file)
{
    for (const std::string& entry : history) {
        if (entry == file)
            return {};
    }
    for (std::size_t i = 0; i < history.size(); ++i) {
        if (history[i].empty()) {
            history[i] = file;
            return {HistoryChange::filled, i};
        }
    }
    for (std::size_t i = history.size() - 1; i > 0; --i)
        history[i] = history[i - 1];
    history[0] = file;
    return {HistoryChange::shifted, 0};
}
