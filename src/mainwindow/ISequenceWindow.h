#pragma once
// The main window as a sequence read from a file or written to one sees it: beside what the
// conversions need (ISequenceHost), the grid's cells, the key, tempo and time-signature fields,
// the comments, the system-exclusive librarian, the engine front and the MIDI output. The main
// window implements it; tests implement it with plain records. Every call is made on thread 1.
#include "midi/MidiMessage.h"
#include "model/CEvent.h"
#include "model/ISequenceHost.h"
#include "platform/ISequence.h"

#include <cstdint>
#include <string>

class IRealTimeMidi;

class ISequenceWindow : public virtual ISequenceHost
{
  public:
    // Cells of the track grid (see ISequenceHost::trackGrid for the rows).
    virtual void setCellText(int row, int column, const std::string& text) = 0;

    // Fields of the main window.
    virtual void setTempoField(int bpm) = 0;
    virtual std::string keyFieldText() const = 0;
    virtual void setKeyFieldText(const std::string& text) = 0;
    virtual void setMeterFieldText(const std::string& text) = 0;
    virtual std::string commentsText() const = 0;
    virtual void setCommentsText(const std::string& text) = 0;

    // The system-exclusive librarian. libraryEvents gives what the writer puts at tick 0 of track
    // 1, ahead of its events: for each message its description (a sequencer-specific meta event
    // FF 7F "SYSX" + text) when withDescriptions is set, then the message as a kind 2 event
    // holding 0xF0 and the bytes up to and including 0xF7, without a size (the writer adds it).
    // Empty when there is no librarian.
    virtual ILinkedSequence<CEvent> libraryEvents(bool withDescriptions) const = 0;
    // Hands the library the reader took out of an own-format file (each message after its "SYSX"
    // description, in file order) to the librarian: creates it when the list is not empty and it
    // does not exist yet, else empties it first. The file's other system-exclusive messages are
    // part of the song and stay in their tracks.
    virtual void loadLibrary(const ILinkedSequence<CEvent>& list) = 0;

    // The engine front; each call does nothing when MIDI could not be opened.
    virtual void setEngineDivision(int division) = 0;
    virtual void setEngineTempo(int bpm) = 0;
    virtual void setEngineMeter(int numerator, int denominator) = 0;

    // The connection the tracks' ports resolve through (may be null).
    virtual IRealTimeMidi* connection() const = 0;
    // The MIDI output: sends one message at once to the default output instance.
    virtual void sendNow(const MidiMessage& message) = 0;
    virtual std::uint32_t outputInstance() const = 0;
    // True when programs are shown from 1 (the settings' "Patch Range" is 1).
    virtual bool patchesFromOne() const = 0;
};
