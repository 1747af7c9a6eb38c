#pragma once
// The one way to change the song. A window reads the song through tracks() and sequence(), which
// are read-only, and changes it with one call of edit(): it describes its change as a function
// that gets the song for writing (a SongWriter) and returns whether it changed anything. The
// song's document then does the rest in one place: it brings each changed track's length and the
// tempo and meter maps up to date, rebuilds what the engine plays, marks the song modified and
// tells every view what changed (SongChanges). A window never does any of that itself.
//
//     song.edit([&](SongWriter& writer) {
//         writer.settings(track).setLoopCount(2); // asks for the track by what it changes
//         return true;                            // false: nothing changed, nothing is told
//     }, this);                                   // the window that already shows the change
//
// Thread 1 only.
#include "model/Sequence.h"
#include "model/SongTracks.h"
#include "services/SongChanges.h"
#include "services/SongWriter.h"

#include <functional>

class ISongEditor
{
  public:
    // Changes the song through the writer; true when it changed anything.
    using Edit = std::function<bool(SongWriter&)>;
    // What an edit may touch. An edit of the song is refused (false, nothing is called) while the
    // transport runs: the engine plays its play lists of the tracks, which the edit has rebuilt. An
    // edit while playing changes nothing those lists hold, and runs at any time: the play settings
    // the engine reads note by note (SongWriter::playSettings: volume, mute, echo) and the texts a
    // save takes from the windows (SongWriter::textsChanged).
    enum class Scope { song, whilePlaying };

    virtual ~ISongEditor() = default;

    // The song as it is: its tracks, and its file type, division, tag and maps.
    virtual const SongTracks& tracks() const = 0;
    virtual const Sequence& sequence() const = 0;
    // Where the views subscribe to the song's notices.
    virtual SongChanges& changes() = 0;
    // 1 while the song has changes not yet saved.
    virtual int isModified() const = 0;

    // Runs the edit. `from` (may be null) is the window that made the change and already shows it:
    // it is not told. An edit made while another runs (from inside its function or an observer of
    // its notices) is refused: false, and nothing is called; one made from editDone runs.
    bool edit(const Edit& change, ISongObserver* from = nullptr) { return apply(change, from, Scope::song); }
    bool editWhilePlaying(const Edit& change, ISongObserver* from = nullptr)
    {
        return apply(change, from, Scope::whilePlaying);
    }

  protected:
    virtual bool apply(const Edit& change, ISongObserver* from, Scope scope) = 0;
};
