#pragma once
// The main window as the sequence reader, the writer and the conversions see it.
//
// The window's document owns the Sequence (its track list is the one the engine front and the
// tool windows hold on to for the window's whole life): the writer and the conversions work on it
// directly. A read goes into a sequence of its own, which adopt() then moves into the document.
//
// Before the first change a read or a conversion makes to the window, the window is told that its
// tracks are about to go (aboutToReplaceTracks), while they are all still there.
#include "mainwindow/IArveloSequencer.h"
#include "mainwindow/ISequenceWindow.h"
#include "model/Sequence.h"

class IArveloSequencer::SequenceHost final : public ISequenceWindow
{
  public:
    explicit SequenceHost(IArveloSequencer& window);
    ~SequenceHost() override = default;
    SequenceHost(const SequenceHost&) = delete;
    SequenceHost& operator=(const SequenceHost&) = delete;

    // After a conversion: the window shows the sequence's file type and track count.
    void sequenceChanged();
    // Replaces the document's sequence by one that was read: tracks, file type, tag, division and
    // song.
    void adopt(Sequence&& incoming);
    // Tells the window before the first change that its tracks go (a read, a conversion).
    void announceReplacement(bool on) { m_Announce = on; }
    // Whether the operation asked for the mixer and the bar counter to be brought up to date.
    bool refreshAsked() const { return m_Refresh; }

    // --- ISequenceHost ---
    ITrackGrid* trackGrid() override;
    void layOutGrid(int rows) override;
    void setUpTrackGrid(int trackRows) override;
    void enableMenuItem(FileTypeItem item, bool enabled) override;
    IRealTimeMidi* connection() const override;
    std::string currentPath() const override;
    void setCurrentPath(const std::string& path) override;
    void setModified(bool modified) override;
    void showMessage(const std::string& text) override;
    void tracksReplaced() override;

    // --- ISequenceWindow ---
    void setCellText(int row, int column, const std::string& text) override;
    void setTempoField(int bpm) override;
    std::string keyFieldText() const override;
    void setKeyFieldText(const std::string& text) override;
    void setMeterFieldText(const std::string& text) override;
    std::string commentsText() const override;
    void setCommentsText(const std::string& text) override;
    ILinkedSequence<CEvent> libraryEvents(bool withDescriptions) const override;
    void loadLibrary(const ILinkedSequence<CEvent>& list) override;
    void setEngineDivision(int division) override;
    void setEngineTempo(int bpm) override;
    void setEngineMeter(int numerator, int denominator) override;
    void sendNow(const MidiMessage& message) override;
    std::uint32_t outputInstance() const override;
    bool patchesFromOne() const override;

  private:
    // Runs before every change to the window.
    void changing();

    IArveloSequencer& m_Window;
    bool m_Announce = false;
    bool m_Refresh = false;
    bool m_LibraryTaken = false;
};
