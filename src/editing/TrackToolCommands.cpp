#include "editing/TrackToolCommands.h"

#include "editing/IDataFilter.h"
#include "editing/IMergeTracks.h"
#include "editing/IRechannel.h"
#include "editing/ITrackCopy.h"
#include "model/IMidiTrack.h"
#include "model/Sequence.h"
#include "model/TrackTools.h"
#include "platform/ui/IMessageBox.h"
#include "platform/ui/IWaitPointer.h"
#include "services/ISongEditor.h"
#include "services/ITransportState.h"

#include <QDialog>

namespace
{

const QString productTitle = QStringLiteral("Arvelo Sequencer");

void refuse(const TrackToolContext& context, const char* text)
{
    showMessageBox(context.owner, productTitle, QString::fromLatin1(text), IMessageBoxKind::error);
}

bool confirmed(const TrackToolContext& context, const QString& title, const QString& text)
{
    return showMessageBox(context.owner, title, text, IMessageBoxKind::question) == IMessageBoxReply::yes;
}

bool transportRunning(const TrackToolContext& context)
{
    return context.transport != nullptr && context.transport->isTransportRunning();
}

int run(const TrackToolContext& context, QDialog& dialog)
{
    return context.runDialog ? context.runDialog(dialog) : dialog.exec();
}

const IMidiTrack* trackAt(const TrackToolContext& context, int position)
{
    if (context.song == nullptr || position < 1 ||
        static_cast<std::size_t>(position) > context.song->tracks().numberOfElements())
        return nullptr;
    return context.song->tracks().elementAtPosition(static_cast<std::size_t>(position));
}

// A type 0 sequence: its single track at position 1 stands for every row.
bool isType0(const TrackToolContext& context)
{
    return context.song != nullptr && context.song->sequence().fileType == 0;
}

} // namespace

bool copySelectedTrack(const TrackToolContext& context)
{
    if (context.selectedRow == -1) {
        refuse(context, "You must select a track to copy");
        return false;
    }
    // The single track of a type 0 sequence has no other track to go to.
    if (isType0(context)) {
        refuse(context, "Cannot copy track in Type 0 MIDI file");
        return false;
    }
    if (transportRunning(context) || context.song == nullptr)
        return false;

    int destination = 0;
    const int lastTrack = static_cast<int>(context.song->tracks().numberOfElements()) - 1;
    ITrackCopy dialog(15000, nullptr, context.owner, lastTrack, destination);
    dialog.initializePart();
    if (run(context, dialog) != 1)
        return false;

    const IMidiTrack* source = trackAt(context, context.selectedRow);
    const IMidiTrack* target = trackAt(context, destination + 1);
    if (source == nullptr || target == nullptr)
        return false;
    if (target->eventCount() > 0 &&
        !confirmed(context, productTitle,
                   QStringLiteral("     This track has events!!\nAre you sure you want to copy over them?")))
        return false;

    // A copy onto the track itself changes nothing, and counts as a change all the same.
    return context.song->edit([source, target](SongWriter& song) {
        IMidiTrack& copy = song.events(*target);
        if (target != source) {
            copyTrack(*source, copy);
            // The name as the file held it and the time the track ends after its last event go
            // with the content, so that a save writes the copy as the source would be written.
            copy.setNameBytes(source->nameBytes());
            copy.setEndTime(source->endTime());
        }
        // The settings the source's row shows go with it; the rows follow the song's notice.
        copy.setName(source->name());
        copy.setTransposition(source->transposition());
        copy.setPort(source->port());
        return true;
    });
}

bool rechannelSelectedTrack(const TrackToolContext& context)
{
    if (context.selectedRow == -1) {
        refuse(context, "You must select a track to re-channel");
        return false;
    }
    if (transportRunning(context))
        return false;
    const IMidiTrack* track = nullptr;
    if (!isType0(context)) {
        track = trackAt(context, context.selectedRow);
    } else {
        if (!confirmed(context, QStringLiteral("Rechannel"),
                       QStringLiteral("File is Type 0 - Rechannel will modify ALL events \n     Are you sure "
                                      "you want to continue?")))
            return false;
        track = trackAt(context, 1);
    }
    if (track == nullptr)
        return false;

    int newChannel = 0;
    IRechannel dialog(15000, nullptr, context.owner, track->channel() + 1, newChannel);
    dialog.initializePart();
    if (run(context, dialog) != 1)
        return false;

    IWaitPointer wait;
    // The channel the track already has is rechannelled too, and counts as a change.
    return context.song->edit([track, newChannel](SongWriter& song) {
        return rechannelTrack(song.events(*track), newChannel - 1);
    });
}

bool mergeSelectedTracks(const TrackToolContext& context)
{
    // A type 0 sequence has one track and nothing to merge it with. The item stays enabled after
    // a conversion to type 0, so the command says why it does nothing.
    if (isType0(context)) {
        refuse(context, "Cannot merge tracks in Type 0 MIDI file");
        return false;
    }
    if (context.song == nullptr || transportRunning(context))
        return false;
    // The dialog's Ok merges, in one edit of the song.
    IMergeTracks dialog(15700, nullptr, context.owner, context.song, context.screenWidth);
    dialog.initializePart();
    return run(context, dialog) == 1;
}

void editDataFilter(const TrackToolContext& context)
{
    EditFilters own;
    IDataFilter dialog(15350, nullptr, context.owner, context.filters != nullptr ? *context.filters : own,
                       context.screenWidth);
    dialog.initializePart();
    run(context, dialog);
}
