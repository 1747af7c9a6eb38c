#pragma once
// What the sequence reader, the writer and the conversions need of the windows around the
// sequence: the track grid, the key, tempo and time-signature fields, the comments, the menu
// items whose state follows the file type, the system-exclusive librarian, the engine front and
// the MIDI output. The main window implements it; tests implement it with plain records.
// Every call is made on thread 1.
#include "midi/MidiMessage.h"
#include "model/CEvent.h"
#include "platform/ISequence.h"
#include "platform/ITrackGrid.h"

#include <cstdint>
#include <string>

class IRealTimeMidi;

class ISequenceHost
{
  public:
    // Menu items whose state the file type decides; the window knows their command ids.
    enum class FileTypeItem { convertType0, convertType1, convertOwn, trackMerge };

    virtual ~ISequenceHost() = default;

    // The track grid. Rows: 1 the titles, row r >= 2 the track at position r (track 1 in row 2).
    // The grid that new tracks write their channel and volume cells into (may be null).
    virtual ITrackGrid* trackGrid() = 0;
    // Empties the grid and lays it out with `rows` rows of 12 columns.
    virtual void layOutGrid(int rows) = 0;
    // Fills the default cells of the track rows 2 .. trackRows + 1.
    virtual void setUpTrackGrid(int trackRows) = 0;
    virtual std::string cellText(int row, int column) const = 0;
    virtual void setCellText(int row, int column, const std::string& text) = 0;

    // Fields of the main window.
    virtual void setTempoField(int bpm) = 0;
    virtual std::string keyFieldText() const = 0;
    virtual void setKeyFieldText(const std::string& text) = 0;
    virtual void setMeterFieldText(const std::string& text) = 0;
    virtual std::string commentsText() const = 0;
    virtual void setCommentsText(const std::string& text) = 0;
    virtual void enableMenuItem(FileTypeItem item, bool enabled) = 0;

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

    // The connection new tracks send through (may be null).
    virtual IRealTimeMidi* connection() const = 0;
    // The MIDI output: sends one message at once to the default output instance.
    virtual void sendNow(const MidiMessage& message) = 0;
    virtual std::uint32_t outputInstance() const = 0;
    // True when programs are shown from 1 (the settings' "Patch Range" is 1).
    virtual bool patchesFromOne() const = 0;

    // For the conversions.
    virtual std::string currentPath() const = 0;
    virtual void setCurrentPath(const std::string& path) = 0;
    virtual void setModified(bool modified) = 0;
    // A message box owned by the main window.
    virtual void showMessage(const std::string& text) = 0;
    // Brings the mixer's strips and the bar counter up to date, each when it exists.
    virtual void tracksReplaced() = 0;
};
