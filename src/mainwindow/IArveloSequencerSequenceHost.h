#pragma once
// The main window as the sequence writer sees it: the key field, the comments and the librarian,
// which hold what a save writes beside the song's tracks.
#include "mainwindow/IArveloSequencer.h"
#include "mainwindow/ISequenceWindow.h"

class IArveloSequencer::SequenceHost final : public ISequenceWindow
{
  public:
    explicit SequenceHost(const IArveloSequencer& window) : m_Window(window) {}

    std::string keyFieldText() const override;
    std::string commentsText() const override;
    ILinkedSequence<CEvent> libraryEvents(bool withDescriptions) const override;

  private:
    const IArveloSequencer& m_Window;
};
