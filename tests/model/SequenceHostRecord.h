#pragma once
// A plain record standing in for the windows around the sequence: it keeps what the file reader,
// the writer and the conversions tell it, and answers from fields the test sets.
#include "model/ISequenceHost.h"
#include "platform/ITrackGrid.h"

#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <utility>
#include <vector>

class SequenceHostRecord : public ISequenceHost, public ITrackGrid
{
  public:
    // Grid.
    int rows = 0;
    int trackRows = 0;
    std::map<std::pair<int, int>, std::string> cells;
    // Fields.
    int tempoField = 0;
    std::string keyField = "C+ ";
    std::string meterField;
    std::string comments;
    std::map<ISequenceHost::FileTypeItem, bool> menus;
    // Librarian: what the reader handed over, and what the writer gets.
    std::vector<CEvent> loadedLibrary;
    int libraryLoads = 0;
    std::vector<std::pair<std::string, CEvent>> library; // description, message (F0 .. F7)
    // Engine and MIDI.
    int engineDivision = 0;
    int engineTempo = 0;
    std::pair<int, int> engineMeter{0, 0};
    std::vector<MidiMessage> sent;
    bool fromOne = false;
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
    std::string cellText(int row, int column) const override { return cell(row, column); }
    void setCellText(int row, int column, const std::string& text) override
    {
        ++calls;
        cells[{row, column}] = text;
    }
    void setTempoField(int bpm) override
    {
        ++calls;
        tempoField = bpm;
    }
    std::string keyFieldText() const override { return keyField; }
    void setKeyFieldText(const std::string& text) override
    {
        ++calls;
        keyField = text;
    }
    void setMeterFieldText(const std::string& text) override
    {
        ++calls;
        meterField = text;
    }
    std::string commentsText() const override { return comments; }
    void setCommentsText(const std::string& text) override
    {
        ++calls;
        comments = text;
    }
    void enableMenuItem(FileTypeItem item, bool enabled) override
    {
        ++calls;
        menus[item] = enabled;
    }
    ILinkedSequence<CEvent> libraryEvents(bool withDescriptions) const override
    {
        ILinkedSequence<CEvent> events;
        for (const auto& [description, message] : library) {
            if (withDescriptions) {
                std::string data = "SYSX" + description;
                std::vector<unsigned char> bytes{0x7F, static_cast<unsigned char>(data.size())};
                for (char c : data)
                    bytes.push_back(static_cast<unsigned char>(c));
                events.add(CEvent(0, CEvent::Meta, bytes.data(), bytes.size()));
            }
            events.add(message);
        }
        return events;
    }
    void loadLibrary(const ILinkedSequence<CEvent>& list) override
    {
        ++calls;
        ++libraryLoads;
        loadedLibrary.assign(list.begin(), list.end());
    }
    void setEngineDivision(int division) override
    {
        ++calls;
        engineDivision = division;
    }
    void setEngineTempo(int bpm) override
    {
        ++calls;
        engineTempo = bpm;
    }
    void setEngineMeter(int numerator, int denominator) override
    {
        ++calls;
        engineMeter = {numerator, denominator};
    }
    IRealTimeMidi* connection() const override { return nullptr; }
    void sendNow(const MidiMessage& message) override
    {
        ++calls;
        sent.push_back(message);
    }
    std::uint32_t outputInstance() const override { return 77; }
    bool patchesFromOne() const override { return fromOne; }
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
