#include "services/SongDocument.h"

#include "services/ITransportState.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

// --- SongWriter ---------------------------------------------------------------------------------

IMidiTrack& SongWriter::own(const IMidiTrack& track, bool playSettings)
{
    if (m_WhilePlaying && !playSettings)
        throw std::logic_error("an edit while playing changes a track's events or settings");
    IMidiTrack* owned = m_Document.ownTrack(track);
    if (owned == nullptr)
        throw std::invalid_argument("an edit names a track the song does not hold");
    return *owned;
}

void SongWriter::touch(IMidiTrack& track, Change change)
{
    for (Touched& touched : m_Touched) {
        if (touched.track == &track) {
            touched.change = std::max(touched.change, change);
            return;
        }
    }
    m_Touched.push_back({&track, change});
}

bool SongWriter::volumeChanged() const
{
    return std::any_of(m_VolumesBefore.begin(), m_VolumesBefore.end(),
                       [](const VolumeBefore& before) { return before.track->volume() != before.volume; });
}

void SongWriter::forget(const IMidiTrack& track)
{
    std::erase_if(m_Touched, [&track](const Touched& touched) { return touched.track == &track; });
    std::erase_if(m_VolumesBefore, [&track](const VolumeBefore& before) { return before.track == &track; });
    std::erase(m_Added, &track);
    std::erase(m_Renumbered, &track);
}

IMidiTrack& SongWriter::events(const IMidiTrack& track)
{
    IMidiTrack& owned = own(track, false);
    touch(owned, Change::events);
    m_Modifies = true;
    return owned;
}

TrackSettingsWriter SongWriter::settings(const IMidiTrack& track)
{
    IMidiTrack& owned = own(track, false);
    touch(owned, Change::settings);
    m_Modifies = true;
    return TrackSettingsWriter(owned, *this);
}

PlaySettingsWriter SongWriter::playSettings(const IMidiTrack& track)
{
    IMidiTrack& owned = own(track, true);
    touch(owned, Change::settings);
    if (std::none_of(m_VolumesBefore.begin(), m_VolumesBefore.end(),
                     [&owned](const VolumeBefore& before) { return before.track == &owned; }))
        m_VolumesBefore.push_back({&owned, owned.volume()});
    return PlaySettingsWriter(owned);
}

TrackPreviewWriter SongWriter::preview(const IMidiTrack& track)
{
    IMidiTrack& owned = own(track, false);
    touch(owned, Change::settings);
    return TrackPreviewWriter(owned);
}

void TrackSettingsWriter::setStartProgram(int program)
{
    m_Writer.touch(m_Track, SongWriter::Change::events);
    m_Track.setStartProgram(program);
}

void TrackSettingsWriter::setStartBank(int bank)
{
    m_Writer.touch(m_Track, SongWriter::Change::events);
    m_Track.setStartBank(bank);
}

IMidiTrack& SongWriter::addTrack(std::unique_ptr<IMidiTrack> track)
{
    if (m_WhilePlaying)
        throw std::logic_error("an edit while playing adds a track");
    IMidiTrack& added = *track;
    m_Document.m_Sequence.addTrack(std::move(track));
    m_Added.push_back(&added);
    return added;
}

void SongWriter::deleteTrack(const IMidiTrack& track)
{
    IMidiTrack& owned = own(track, false);
    // Every window on the track closes while it still exists.
    m_Document.m_Changes.trackDeleting(owned);
    forget(owned);
    ISequence<IMidiTrack*>& list = m_Document.m_Sequence.tracks();
    const std::size_t position = m_Document.m_Tracks.positionOf(owned);
    list.removeAtPosition(position);
    delete &owned;
    m_Deleted = true;
    // Position, number and grid row of a track are one value: the tracks after it move up.
    for (std::size_t at = position; at <= list.numberOfElements(); ++at) {
        IMidiTrack* moved = list.elementAtPosition(at);
        moved->setNumber(static_cast<int>(at));
        if (std::find(m_Renumbered.begin(), m_Renumbered.end(), moved) == m_Renumbered.end())
            m_Renumbered.push_back(moved);
    }
    m_Modifies = true;
}

void SongWriter::replaceTracks(const char* refusal)
{
    if (m_WhilePlaying)
        throw std::logic_error(refusal);
    if (!m_Replaced)
        m_Document.m_Changes.tracksReplaced();
    // Every track may go: what was asked of them so far is told as the whole song replaced.
    m_Touched.clear();
    m_VolumesBefore.clear();
    m_Added.clear();
    m_Renumbered.clear();
    m_Replaced = true;
}

void SongWriter::replaceSong(Sequence&& incoming)
{
    replaceTracks("an edit while playing replaces the song");
    m_Document.m_Sequence = std::move(incoming);
    m_Modifies = false;
    m_ResetsModified = true;
}

Sequence& SongWriter::restructure()
{
    replaceTracks("an edit while playing restructures the song");
    m_Modifies = true;
    m_ResetsModified = false;
    return m_Document.m_Sequence;
}

void SongWriter::setFileFormatTag(const std::string& tag)
{
    if (m_Document.m_Sequence.fileFormatTag == tag)
        return;
    m_Document.m_Sequence.fileFormatTag = tag;
    m_Modifies = true;
}

void SongWriter::setFileType(unsigned short type)
{
    // Types 0 and 1 are the only Standard MIDI File types written.
    if ((type != 0 && type != 1) || m_Document.m_Sequence.fileType == type)
        return;
    m_Document.m_Sequence.fileType = type;
    m_Modifies = true;
}

void SongWriter::textsChanged()
{
    m_Modifies = true;
}

// --- SongDocument -------------------------------------------------------------------------------

namespace
{

// Raises the document's editing flag for the length of one edit, whatever ends it.
class HeldWhileEditing
{
  public:
    explicit HeldWhileEditing(bool& editing) : m_Editing(editing) { m_Editing = true; }
    ~HeldWhileEditing() { m_Editing = false; }
    HeldWhileEditing(const HeldWhileEditing&) = delete;
    HeldWhileEditing& operator=(const HeldWhileEditing&) = delete;

  private:
    bool& m_Editing;
};

} // namespace

const IMidiTrack* SongDocument::conductor() const
{
    return m_Tracks.isEmpty() ? nullptr : m_Tracks.firstElement();
}

IMidiTrack* SongDocument::ownTrack(const IMidiTrack& track)
{
    const std::size_t position = m_Tracks.positionOf(track);
    return position == 0 ? nullptr : m_Sequence.tracks().elementAtPosition(position);
}

bool SongDocument::isConductor(const IMidiTrack& track) const
{
    return &track == conductor();
}

bool SongDocument::transportRunning() const
{
    return m_Transport != nullptr && m_Transport->isTransportRunning();
}

void SongDocument::setModified(int modified)
{
    const int flag = modified != 0 ? 1 : 0;
    if (flag == m_Modified)
        return;
    m_Modified = flag;
    m_Changes.modifiedChanged(flag);
}

bool SongDocument::apply(const Edit& change, ISongObserver* from, Scope scope)
{
    // An edit made from inside another (its function, the engine's link or an observer of its
    // notices) would see the song half done, or take away a track the other is still telling of:
    // the first edit holds the song until its last notice is sent.
    if (m_Editing || !change)
        return false;
    if (scope == Scope::song && transportRunning())
        return false;
    bool changed = false;
    bool told = false;
    {
        const HeldWhileEditing held(m_Editing);
        SongWriter writer(*this, scope == Scope::whilePlaying);
        changed = change(writer);
        // What the edit already told (a deletion, a replacement) happened whatever it answers.
        told = changed || writer.m_Replaced || writer.m_Deleted;
        if (told)
            finish(writer, from);
    }
    if (told)
        m_Changes.editDone();
    return changed;
}

void SongDocument::finish(SongWriter& writer, ISongObserver* from)
{
    bool mapsChanged = writer.m_Replaced;
    for (const SongWriter::Touched& touched : writer.m_Touched) {
        IMidiTrack& track = *touched.track;
        if (touched.change == SongWriter::Change::events) {
            if (track.isAbsolute() != 0)
                track.makeDelta();
            track.computeLength();
            // Time signatures and tempos live in the conductor track: the bars of the whole song
            // follow it.
            if (isConductor(track)) {
                track.buildMeterMap();
                track.buildTempoMap();
                mapsChanged = true;
            }
        }
    }
    if (writer.m_Replaced) {
        if (const IMidiTrack* first = conductor(); first != nullptr && first->isAbsolute() == 0) {
            IMidiTrack& own = *m_Sequence.tracks().firstElement();
            own.buildMeterMap();
            own.buildTempoMap();
        }
    }

    // What the engine plays: the whole song after a replacement, else the tracks that came or
    // went, each changed track (a port or echo setting is part of every message the engine sends
    // of it), and the maps when the conductor's changed.
    if (m_PlayLists != nullptr) {
        if (writer.m_Replaced) {
            m_PlayLists->reset(m_Sequence);
        } else {
            if (!writer.m_Added.empty() || !writer.m_Renumbered.empty() || writer.m_Deleted)
                m_PlayLists->followTracks();
            if (!writer.m_WhilePlaying)
                for (const SongWriter::Touched& touched : writer.m_Touched)
                    m_PlayLists->rebuild(*touched.track);
            if (mapsChanged)
                m_PlayLists->followMaps();
        }
    }

    if (writer.m_ResetsModified)
        setModified(writer.m_Modifies ? 1 : 0);
    else if (writer.m_Modifies || writer.volumeChanged())
        setModified(1);

    if (writer.m_Replaced) {
        m_Changes.songReplaced();
        return;
    }
    for (IMidiTrack* track : writer.m_Added)
        m_Changes.trackAdded(*track);
    for (IMidiTrack* track : writer.m_Renumbered)
        m_Changes.trackSettingsChanged(*track);
    for (const SongWriter::Touched& touched : writer.m_Touched) {
        if (touched.change == SongWriter::Change::events)
            m_Changes.trackChanged(*touched.track, from);
        else
            m_Changes.trackSettingsChanged(*touched.track, from);
    }
    if (mapsChanged)
        m_Changes.mapsChanged();
}
