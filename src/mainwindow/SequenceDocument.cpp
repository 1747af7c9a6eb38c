/*
 * Puts a path into the fixed list of recent files: a path already listed changes nothing,
 * otherwise it takes the first empty entry, otherwise it goes first.
 */
#include "mainwindow/SequenceDocument.h"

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
    // The oldest entry drops off the end.
    for (std::size_t i = m_History.size() - 1; i > 0; --i)
        m_History[i] = m_History[i - 1];
    m_History[0] = file;
    return {HistoryChange::shifted, 0};
}
