#include "mainwindow/SequenceDocument.h"

void SequenceDocument::deleteTracks()
{
    for (IMidiTrack* track : tracks)
        delete track;
    tracks.removeAll();
}

void SequenceDocument::setFileType(unsigned short type)
{
    if (type == 0 || type == 1)
        fileType = type;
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
