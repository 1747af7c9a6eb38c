#pragma once
// A plain record standing in for the windows a sequence is read into and written from: beside the
// grid, the menus and the rest the conversions see (SequenceHostRecord), it keeps what the window
// side of the reader tells the fields, the librarian, the engine and the MIDI output, and answers
// the writer from fields the test sets.
#include "mainwindow/ISequenceWindow.h"
#include "mainwindow/SequenceApply.h"
#include "model/SequenceFile.h"
#include "model/SequenceHostRecord.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>
#include <vector>

class SequenceWindowRecord : public SequenceHostRecord, public ISequenceWindow
{
  public:
    // Fields.
    int tempoField = 0;
    std::string keyField = "C+ ";
    std::string meterField;
    std::string comments;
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

    IRealTimeMidi* connection() const override { return nullptr; }
    void setCellText(int row, int column, const std::string& text) override
    {
        SequenceHostRecord::setCellText(row, column, text);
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
    void sendNow(const MidiMessage& message) override
    {
        ++calls;
        sent.push_back(message);
    }
    std::uint32_t outputInstance() const override { return 77; }
    bool patchesFromOne() const override { return fromOne; }
};

// Reads a sequence file held in `bytes` and, when it is read, shows it in `window` as opening a
// file does; a refusal changes neither.
inline FileStatus readAndShow(std::span<const std::uint8_t> bytes, ISequenceWindow& window,
                              Sequence& sequence)
{
    SequenceReadResult read = readSequence(bytes);
    FileStatus status = read.status;
    if (status.ok())
        applySequence(std::move(read), window, sequence);
    return status;
}
