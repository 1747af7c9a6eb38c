// The song's edit call and its own rules: an edit of the song waits while the transport runs; an
// edit made while another runs (from its function, the engine's link or a notice) is refused, and
// one made once it says it is done runs; an edit tells each change once, after it, and marks the
// song modified as a save would see it; a track that goes is told of while it still exists.
#include "model/IMidiTrack.h"
#include "model/Sequence.h"
#include "services/ArrangedSong.h"
#include "services/RecordedPlayLists.h"
#include "services/SongDocument.h"
#include "services/SongWriter.h"
#include "support/EventBuilders.h"
#include "support/ServiceFakes.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Edit = std::function<bool(SongWriter&)>;

// A song as a file gives it: a conductor in 3/4, then two tracks of one note each.
Sequence threeTracks()
{
    Sequence song;
    auto conductor = std::make_unique<IMidiTrack>(1, 480);
    conductor->setChannel(-1);
    conductor->addEvent(timeSignature(0, 3, 2));
    song.addTrack(std::move(conductor));
    for (int number = 2; number <= 3; ++number) {
        auto track = std::make_unique<IMidiTrack>(number, 480);
        track->setChannel(number - 2);
        track->setName("Track " + std::to_string(number));
        track->addEvent(noteOn(0));
        track->addEvent(noteOff(480, 60));
        song.addTrack(std::move(track));
    }
    return song;
}

// Tries an edit of its own, which would delete the song's last track, from inside one notice of
// another edit or one call of the engine's link.
class NestedEditor : public ISongObserver, public SongDocument::IPlayLists
{
  public:
    NestedEditor(SongDocument& document, std::string where) : m_Document(document), m_Where(std::move(where))
    {
    }

    void tracksReplaced() override { tryAt("tracksReplaced"); }
    void songReplaced() override { tryAt("songReplaced"); }
    void trackAdded(const IMidiTrack&) override { tryAt("trackAdded"); }
    void trackDeleting(const IMidiTrack&) override { tryAt("trackDeleting"); }
    void trackChanged(const IMidiTrack&) override { tryAt("trackChanged"); }
    void trackSettingsChanged(const IMidiTrack&) override { tryAt("trackSettingsChanged"); }
    void mapsChanged() override { tryAt("mapsChanged"); }
    void modifiedChanged(int) override { tryAt("modifiedChanged"); }
    void rebuild(const IMidiTrack&) override { tryAt("rebuild"); }
    void followTracks() override { tryAt("followTracks"); }
    void followMaps() override { tryAt("followMaps"); }
    void reset(const Sequence&) override { tryAt("reset"); }

    // What each try answered, and how often its function ran.
    std::vector<bool> answers;
    int ran = 0;

  private:
    void tryAt(const char* where)
    {
        if (m_Where != where)
            return;
        answers.push_back(m_Document.edit([this](SongWriter& writer) {
            ++ran;
            writer.deleteTrack(*m_Document.tracks().lastElement());
            return true;
        }));
    }

    SongDocument& m_Document;
    std::string m_Where;
};

// Whether each track a notice names still belongs to the song, and its name then.
class TrackWitness : public ISongObserver
{
  public:
    explicit TrackWitness(const SongDocument& document) : m_Document(document) {}

    void tracksReplaced() override
    {
        for (const IMidiTrack* track : m_Document.tracks())
            seen(*track);
    }
    void trackDeleting(const IMidiTrack& track) override { seen(track); }

    std::vector<std::string> told;

  private:
    void seen(const IMidiTrack& track)
    {
        told.push_back(m_Document.tracks().contains(track) ? track.name() : "gone");
    }

    const SongDocument& m_Document;
};

// The notices in order, "done" for editDone; at its first editDone it renames the song's last
// track, and notes whether the song took that edit.
class EditAfterDone : public fakes::NoticeLog
{
  public:
    explicit EditAfterDone(SongDocument& document) : m_Document(document) {}
    void editDone() override
    {
        lines.emplace_back("done");
        if (m_Edited)
            return;
        m_Edited = true;
        answers.push_back(m_Document.edit([this](SongWriter& writer) {
            writer.settings(*m_Document.tracks().lastElement()).setName("After");
            return true;
        }));
    }
    std::vector<bool> answers;

  private:
    SongDocument& m_Document;
    bool m_Edited = false;
};

class SongDocumentTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        arrangeSong(document, threeTracks());
        document.setTransport(&transport);
        document.setPlayLists(&playLists);
        document.changes().subscribe(notices);
        playLists.rebuilt.clear();
    }
    void TearDown() override
    {
        document.changes().unsubscribe(notices);
        document.setPlayLists(nullptr);
        document.setTransport(nullptr);
    }

    const IMidiTrack& track(std::size_t position) const
    {
        return *document.tracks().elementAtPosition(position);
    }
    std::vector<int> rebuiltNumbers() const
    {
        std::vector<int> numbers;
        for (const IMidiTrack* rebuilt : playLists.rebuilt)
            numbers.push_back(rebuilt->number());
        return numbers;
    }

    SongDocument document;
    fakes::FakeTransport transport;
    fakes::RecordedPlayLists playLists;
    fakes::NoticeLog notices;
};

} // namespace

// An edit of the song waits while the transport runs (the engine plays its lists of the tracks);
// an edit while playing runs at any time, and its writer refuses what it may not touch, after
// which the document takes the next edit as before.
TEST_F(SongDocumentTest, AnEditOfTheSongWaitsWhileTheTransportRuns)
{
    struct Case {
        const char* name;
        bool running;
        bool whilePlaying;
        bool runs;
    };
    for (const Case& c :
         {Case{"song, stopped", false, false, true}, Case{"song, running", true, false, false},
          Case{"while playing, stopped", false, true, true},
          Case{"while playing, running", true, true, true}}) {
        SCOPED_TRACE(c.name);
        transport.running = c.running;
        notices.lines.clear();
        int ran = 0;
        const Edit louder = [&](SongWriter& writer) {
            ++ran;
            writer.playSettings(track(2)).setVolume(track(2).volume() + 1);
            return true;
        };
        const int volume = track(2).volume();
        const bool answer = c.whilePlaying ? document.editWhilePlaying(louder) : document.edit(louder);
        EXPECT_EQ(answer, c.runs);
        EXPECT_EQ(ran, c.runs ? 1 : 0);
        EXPECT_EQ(track(2).volume(), c.runs ? volume + 1 : volume);
        EXPECT_EQ(notices.lines,
                  c.runs ? std::vector<std::string>{"settings 2"} : std::vector<std::string>{});
    }

    transport.running = true;
    const std::vector<std::pair<const char*, Edit>> refused{
        {"events", [this](SongWriter& writer) { return writer.events(track(2)).repeat() > 0; }},
        {"settings",
         [this](SongWriter& writer) {
             writer.settings(track(2)).setName("Bass");
             return true;
         }},
        {"preview",
         [this](SongWriter& writer) {
             writer.preview(track(2)).setChannel(5);
             return true;
         }},
        {"add",
         [](SongWriter& writer) {
             writer.addTrack(std::make_unique<IMidiTrack>(4, 480));
             return true;
         }},
        {"delete",
         [this](SongWriter& writer) {
             writer.deleteTrack(track(3));
             return true;
         }},
        {"replace",
         [](SongWriter& writer) {
             writer.replaceSong(Sequence());
             return true;
         }},
        {"restructure",
         [](SongWriter& writer) {
             writer.restructure();
             return true;
         }},
    };
    for (const auto& [name, change] : refused) {
        SCOPED_TRACE(name);
        notices.lines.clear();
        EXPECT_THROW(document.editWhilePlaying(change), std::logic_error);
        EXPECT_EQ(document.tracks().numberOfElements(), 3u);
        EXPECT_EQ(track(2).name(), "Track 2");
        EXPECT_EQ(track(2).channel(), 0);
        EXPECT_TRUE(notices.lines.empty());
        // The refusal leaves the document free for the next edit.
        EXPECT_TRUE(document.editWhilePlaying([this](SongWriter& writer) {
            writer.playSettings(track(2)).setMute(track(2).isMuted() != 0 ? 0 : 1);
            return true;
        }));
    }
}

// An edit made from inside another's notices or the engine's link while the first one tells what
// it changed is refused, and the first edit's notices go on, each once, to every view.
TEST_F(SongDocumentTest, AnEditMadeWhileAnotherRunsIsRefused)
{
    const Edit addTrack = [](SongWriter& writer) {
        auto added = std::make_unique<IMidiTrack>(4, 480);
        added->addEvent(noteOn(0));
        writer.addTrack(std::move(added));
        return true;
    };
    const Edit changeConductor = [this](SongWriter& writer) {
        writer.events(track(1)).addEvent(timeSignature(960, 4, 2));
        return true;
    };
    const Edit renameSecond = [this](SongWriter& writer) {
        writer.settings(track(2)).setName("Bass");
        return true;
    };
    const Edit deleteSecond = [this](SongWriter& writer) {
        writer.deleteTrack(track(2));
        return true;
    };
    const Edit replace = [](SongWriter& writer) {
        writer.replaceSong(threeTracks());
        return true;
    };
    struct Case {
        const char* where;
        Edit change;
        std::vector<std::string> told;
        std::size_t tracksAfter;
    };
    const std::vector<Case> cases{
        {"tracksReplaced", replace, {"replaced", "maps"}, 3},
        {"reset", replace, {"replaced", "maps"}, 3},
        {"songReplaced", replace, {"replaced", "maps"}, 3},
        {"trackAdded", addTrack, {"added 4"}, 4},
        {"followTracks", addTrack, {"added 4"}, 4},
        {"trackDeleting", deleteSecond, {"deleting 2", "settings 2"}, 2},
        {"trackChanged", changeConductor, {"changed 1", "maps"}, 3},
        {"rebuild", changeConductor, {"changed 1", "maps"}, 3},
        {"followMaps", changeConductor, {"changed 1", "maps"}, 3},
        {"mapsChanged", changeConductor, {"changed 1", "maps"}, 3},
        {"trackSettingsChanged", renameSecond, {"settings 2"}, 3},
        {"modifiedChanged", renameSecond, {"settings 2"}, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.where);
        arrangeSong(document, threeTracks());
        NestedEditor nested(document, c.where);
        document.setPlayLists(&nested);
        document.changes().subscribe(nested);
        // The log hears after the nested editor: it sees what the rest of the walk tells.
        document.changes().unsubscribe(notices);
        document.changes().subscribe(notices);
        notices.lines.clear();

        EXPECT_TRUE(document.edit(c.change));
        EXPECT_EQ(nested.answers, std::vector<bool>{false}) << "tried once, refused";
        EXPECT_EQ(nested.ran, 0);
        EXPECT_EQ(notices.lines, c.told);
        EXPECT_EQ(document.tracks().numberOfElements(), c.tracksAfter);
        document.changes().unsubscribe(nested);
        document.setPlayLists(&playLists);
        // Once the edit has told everything, the next one runs.
        EXPECT_TRUE(document.edit(renameSecond));
    }

    // The edit's own function cannot start another either.
    bool inner = true;
    EXPECT_TRUE(document.edit([&](SongWriter& writer) {
        inner = document.edit(renameSecond);
        writer.settings(track(3)).setName("Lead");
        return true;
    }));
    EXPECT_FALSE(inner);
    EXPECT_EQ(track(3).name(), "Lead");
}

// Each track an edit asked for is told once, by the most it asked for, and rebuilt once for the
// engine; the window that made the change is not told. The song is marked modified by what a save
// keeps (not by mute, echo, a preview, an added track or an edit that changed nothing); a new song
// is not modified.
TEST_F(SongDocumentTest, AnEditTellsEachChangeOnceAndMarksWhatASaveKeeps)
{
    struct Case {
        const char* name;
        Edit change;
        bool fromTheLog;
        std::vector<std::string> told;
        std::vector<int> rebuilt;
        int modified;
    };
    const std::vector<Case> cases{
        {"settings twice",
         [this](SongWriter& writer) {
             writer.settings(track(2)).setName("Bass");
             writer.settings(track(2)).setLoopCount(2);
             return true;
         },
         false,
         {"settings 2"},
         {2},
         1},
        {"settings, then events",
         [this](SongWriter& writer) {
             writer.settings(track(2)).setName("Bass");
             writer.events(track(2)).addEvent(noteOn(0, 64));
             return true;
         },
         false,
         {"changed 2"},
         {2},
         1},
        {"events, then play settings",
         [this](SongWriter& writer) {
             writer.events(track(3)).addEvent(noteOn(0, 64));
             writer.playSettings(track(3)).setMute(1);
             return true;
         },
         false,
         {"changed 3"},
         {3},
         1},
        {"a start program",
         [this](SongWriter& writer) {
             writer.settings(track(2)).setStartProgram(5);
             return true;
         },
         false,
         {"changed 2"},
         {2},
         1},
        {"the conductor's events",
         [this](SongWriter& writer) {
             writer.events(track(1)).addEvent(timeSignature(960, 4, 2));
             return true;
         },
         false,
         {"changed 1", "maps"},
         {1},
         1},
        {"two tracks, from the window that shows them",
         [this](SongWriter& writer) {
             writer.settings(track(3)).setName("Lead");
             writer.settings(track(2)).setName("Bass");
             return true;
         },
         true,
         {},
         {3, 2},
         1},
        {"a new volume",
         [this](SongWriter& writer) {
             writer.playSettings(track(2)).setVolume(80);
             return true;
         },
         false,
         {"settings 2"},
         {2},
         1},
        {"the same volume, mute and echo",
         [this](SongWriter& writer) {
             PlaySettingsWriter played = writer.playSettings(track(2));
             played.setVolume(90);
             played.setVolume(100);
             played.setMute(1);
             played.setEcho(1);
             return true;
         },
         false,
         {"settings 2"},
         {2},
         0},
        {"a preview",
         [this](SongWriter& writer) {
             writer.preview(track(2)).setPort(1);
             return true;
         },
         false,
         {"settings 2"},
         {2},
         0},
        {"nothing changed",
         [this](SongWriter& writer) {
             writer.settings(track(2));
             return false;
         },
         false,
         {},
         {},
         0},
        {"a text a save writes",
         [](SongWriter& writer) {
             writer.textsChanged();
             return true;
         },
         false,
         {},
         {},
         1},
        {"an added track",
         [](SongWriter& writer) {
             writer.addTrack(std::make_unique<IMidiTrack>(4, 480));
             return true;
         },
         false,
         {"added 4"},
         {},
         0},
        {"a track deleted after a change of it",
         [this](SongWriter& writer) {
             writer.events(track(2)).addEvent(noteOn(0, 64));
             writer.deleteTrack(track(2));
             return true;
         },
         false,
         {"deleting 2", "settings 2"},
         {},
         1},
        {"a new song",
         [](SongWriter& writer) {
             writer.replaceSong(threeTracks());
             return true;
         },
         false,
         {"replaced", "maps"},
         {},
         0},
        {"a restructured song",
         [](SongWriter& writer) {
             writer.restructure();
             return true;
         },
         false,
         {"replaced", "maps"},
         {},
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arrangeSong(document, threeTracks());
        ASSERT_EQ(document.isModified(), 0);
        notices.lines.clear();
        playLists.rebuilt.clear();
        document.edit(c.change, c.fromTheLog ? &notices : nullptr);
        EXPECT_EQ(notices.lines, c.told);
        EXPECT_EQ(rebuiltNumbers(), c.rebuilt);
        EXPECT_EQ(document.isModified(), c.modified);
    }
}

// A deleted track, and every track of a song replaced or restructured, is told of while the song
// still holds it: a view that reads it then reads the track, not what is left of it.
TEST_F(SongDocumentTest, TracksThatGoAreToldWhileTheyExist)
{
    struct Case {
        const char* name;
        Edit change;
        std::vector<std::string> told;
    };
    const std::vector<Case> cases{
        {"delete",
         [this](SongWriter& writer) {
             writer.deleteTrack(track(2));
             return true;
         },
         {"Track 2"}},
        {"delete two in one edit",
         [this](SongWriter& writer) {
             writer.deleteTrack(track(3));
             writer.deleteTrack(track(2));
             return true;
         },
         {"Track 3", "Track 2"}},
        {"replace",
         [](SongWriter& writer) {
             writer.replaceSong(Sequence());
             return true;
         },
         {"", "Track 2", "Track 3"}},
        {"restructure",
         [](SongWriter& writer) {
             writer.restructure().removeAllTracks();
             return true;
         },
         {"", "Track 2", "Track 3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arrangeSong(document, threeTracks());
        TrackWitness witness(document);
        const SongSubscription subscription(&document.changes(), witness);
        document.edit(c.change);
        EXPECT_EQ(witness.told, c.told);
    }
}

// Once an edit has told everything it says so, once; an edit started then runs, and is told like
// any other. An edit that tells nothing (refused, or one that changed nothing) is not done either.
TEST_F(SongDocumentTest, AnEditSaysOnceThatItIsDoneAndTheSongTakesAnEditThen)
{
    struct Case {
        const char* name;
        bool running;
        Edit change;
        std::vector<std::string> told;
    };
    const std::vector<Case> cases{
        {"rename",
         false,
         [this](SongWriter& writer) {
             writer.settings(track(2)).setName("Bass");
             return true;
         },
         {"settings 2", "done", "settings 3", "done"}},
        {"delete",
         false,
         [this](SongWriter& writer) {
             writer.deleteTrack(track(2));
             return true;
         },
         {"deleting 2", "settings 2", "done", "settings 2", "done"}},
        {"replace",
         false,
         [](SongWriter& writer) {
             writer.replaceSong(threeTracks());
             return true;
         },
         {"replaced", "maps", "done", "settings 3", "done"}},
        {"nothing changed", false, [](SongWriter&) { return false; }, {}},
        {"refused while running",
         true,
         [this](SongWriter& writer) {
             writer.settings(track(2)).setName("Bass");
             return true;
         },
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arrangeSong(document, threeTracks());
        EditAfterDone finisher(document);
        const SongSubscription subscription(&document.changes(), finisher);
        transport.running = c.running;
        document.edit(c.change);
        transport.running = false;
        EXPECT_EQ(finisher.lines, c.told);
        if (!c.told.empty()) {
            EXPECT_EQ(finisher.answers, std::vector<bool>{true});
            EXPECT_EQ(document.tracks().lastElement()->name(), "After");
        }
    }
}
