#pragma once
// The main window's file commands: a new song (File > New and File > Close), opening a song through
// the dialog, a history item or a file dropped on the grid, saving it under its name or another,
// the save question before anything ends the song (these commands and the window's close), File >
// Convert, and the files used last at the foot of the File menu.
//
// A song is replaced only when its replacement is complete: a refused file leaves the current
// song, its path, title and modified flag as they were, and a save that did not happen (the dialog
// cancelled, the write failed) keeps the changes the save question was about. A file is written
// through a temporary file in its folder, so the old file stays whole until the new one is
// complete. Once a file is read, what the song left out of it is said once, the librarian opens
// for the messages it brought, each track's bank and program go to the default output, and a key
// the user chose in the key field goes with the old song.
//
// The song itself is the document's (SequenceDocument.h): the commands change it through its edit
// call, and the window's views follow its notices. What else of the window they reach, they reach
// through FileCommandsHost. Thread 1 only.
#include "mainwindow/ISequenceWindow.h"
#include "mainwindow/SequencerProfile.h"

#include <array>
#include <cstddef>
#include <string>

class ICommentsText;
class IMidiPorts;
class ISysExLibrary;
class QAction;
class QWidget;
class SequenceDocument;
class Sequence;

// The main window as its file commands see it, beside the texts a save writes (ISequenceWindow).
class FileCommandsHost : public ISequenceWindow
{
  public:
    // The key field lets go of a key the user chose in it: the next song's key shows.
    virtual void forgetChosenKey() = 0;
    // The comments window; null until it exists.
    virtual ICommentsText* comments() = 0;
    // The librarian; null until it exists, unless `open`: then it is made when need be, and shown
    // beside the window when it is hidden.
    virtual ISysExLibrary* sysExLibrary(bool open) = 0;
    // The real-time MIDI connection as the windows use it; null without MIDI.
    virtual IMidiPorts* midiPorts() = 0;
    // Options > Endless Loop off, its check mark and the engine's loop.
    virtual void endlessLoopOff() = 0;
    // An item at the end of the File menu (after a separator when `separated`) whose selection
    // sends `id` to the window, enabled as the window's commands are now.
    virtual QAction* addFileMenuItem(unsigned long id, bool separated) = 0;
    // The menus and buttons enabled as the song's format now allows.
    virtual void refreshCommandStates() = 0;
};

class FileCommands
{
  public:
    enum class SaveType { save, saveAs };

    // `window` owns the dialogs and message boxes and carries the song's path in its title;
    // `presetTracks` is the number of tracks (the conductor among them) a new song has.
    FileCommands(QWidget& window, SequenceDocument& document, FileCommandsHost& host, int presetTracks);
    FileCommands(const FileCommands&) = delete;
    FileCommands& operator=(const FileCommands&) = delete;

    // --- The File menu's commands ---
    // File > New and File > Close: after the save question, a new song of the default format and
    // division; the comments and the library go with the old one.
    void newSong();
    // File > Open: the save question, then the dialog; the file read goes into the history.
    void open();
    // A history item or a dropped file: the save question, then the read without the dialog; the
    // history stays as it is.
    void open(const std::string& path);
    // A File-menu history item (0 the newest); an empty entry does nothing.
    void openHistoryItem(std::size_t entry);
    // File > Save and Save As; false when nothing was saved (the dialog cancelled, the overwrite
    // declined, a failed write).
    bool save(SaveType type);
    // File > Convert.
    void convertToType0();
    void convertToType1();
    void convertToOwnFormat();

    // The save question (Yes, No, Cancel) when the song has changed; false when the user
    // cancelled, or wanted the changes saved and they were not: the command that asked (the
    // closing of the window among them) must then leave the song alone.
    bool querySaveChanges();

    // The history the profile kept, shown at the foot of the File menu.
    void setHistory(const SequencerProfile::FileHistory& history);

    // --- Reading and writing without the dialogs ---
    // 0 when the file was read and is now the song; else its refusal, already shown. What the song
    // could not use and left out goes into `leftOut`, when given, for the open to tell.
    int read(const std::string& path, std::string* leftOut = nullptr);
    // False (after saying so) when the file could not be written; the old file is then whole.
    bool write(const std::string& path);

  private:
    enum class Target { type0, type1, own };
    // Whether the conversion will put new tracks in place of the current ones (and not only change
    // the tag, refuse, or find nothing to convert).
    static bool replacesTracks(Target target, const Sequence& sequence);

    // The song read from `path` is the window's now, under its name.
    bool openFile(const std::string& path);
    // Enters the song's path into the history and its File-menu items.
    void addToHistory();
    // The File-menu item of history entry `entry`, made when it has none, shows the entry.
    void showHistoryItem(std::size_t entry);
    // The library a read brought to the librarian, opened for it when need be; an empty list
    // empties an existing librarian.
    void loadLibrary();
    // Each track's bank and program, sent at once to the default output.
    void sendTrackPrograms();
    void convert(Target target);
    // Makes the song one that saves with `tag`, as File > Convert does; a type 0 song that the own
    // format restructures is converted only when the user agrees. False when the song is not of
    // that format afterwards (declined, or the conversion refused).
    bool convertForSave(const std::string& tag);

    QWidget& m_Window;
    SequenceDocument& m_Document;
    FileCommandsHost& m_Host;
    const int m_PresetTracks;
    // The history's File-menu items, by entry; null until an entry first holds a file.
    std::array<QAction*, SequencerProfile::historySize> m_HistoryItems{};
};
