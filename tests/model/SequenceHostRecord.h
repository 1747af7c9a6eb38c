#pragma once
// A plain record standing in for the windows around the sequence as the conversions see them: it
// keeps what they tell it, and answers from fields the test sets. Its grid is the track grid the
// conversions lay out and the read result's rows are shown in.
#include "model/ISequenceHost.h"
#include "platform/ITrackGrid.h"

#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class SequenceHostRecord : public virtual ISequenceHost, public ITrackGrid
{
  public:
    // Grid.
    int rows = 0;
    int trackRows = 0;
    std::map<std::pair<int, int>, std::string> cells;
    std::map<ISequenceHost::FileTypeItem, bool> menus;
    // Conversions.
    std::string path;
    bool modified = false;
    std::vector<std::string> messages;
    int refreshes = 0;
    // Every call that changed something, in order, so a test can see that nothing happened.
    int calls = 0;

    std::string cell(int row, int column) const
    {
        const auto it = cells.find({row, column});
        return it == cells.end() ? std::string() : it->second;
    }

    ITrackGrid* trackGrid() override { return this; }
    void layOutGrid(int r) override
    {
        ++calls;
        rows = r;
        cells.clear();
    }
    void setUpTrackGrid(int n) override
    {
        ++calls;
        trackRows = n;
        for (int row = 2; row <= n + 1; ++row) {
            char number[16];
            std::snprintf(number, sizeof number, "%d", row - 1);
            cells[{row, 1}] = number;
            cells[{row, 12}] = "100";
            cells[{row, 9}] = "0";
        }
    }
    void setCellText(int row, int column, const std::string& text) override
    {
        ++calls;
        cells[{row, column}] = text;
    }
    void enableMenuItem(FileTypeItem item, bool enabled) override
    {
        ++calls;
        menus[item] = enabled;
    }
    std::string currentPath() const override { return path; }
    void setCurrentPath(const std::string& p) override
    {
        ++calls;
        path = p;
    }
    void setModified(bool m) override
    {
        ++calls;
        modified = m;
    }
    void showMessage(const std::string& text) override
    {
        ++calls;
        messages.push_back(text);
    }
    void tracksReplaced() override
    {
        ++calls;
        ++refreshes;
    }
};
