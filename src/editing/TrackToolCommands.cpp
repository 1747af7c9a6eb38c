#include "editing/TrackToolCommands.h"

#include "editing/IDataFilter.h"
#include "editing/IMergeTracks.h"
#include "editing/IRechannel.h"
#include "editing/ITrackCopy.h"
#include "model/IMidiTrack.h"
#include "model/TrackTools.h"
#include "platform/ui/ICellGrid.h"
#include "platform/ui/IMessageBox.h"
#include "platform/ui/IWaitPointer.h"
#include "services/IModifiedFlag.h"
#include "services/ITrackPropertiesWindow.h"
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

IMidiTrack* trackAt(const TrackToolContext& context, int position)
{
    if (context.tracks == nullptr || position < 1 ||
        static_cast<std::size_t>(position) > context.tracks->numberOfElements())
        return nullptr;
    return context.tracks->elementAtPosition(static_cast<std::size_t>(position));
}

void letGoOf(const TrackToolContext& context, const IMidiTrack* track)
{
    if (context.trackEdit != nullptr && context.trackEdit->track() == track)
        context.trackEdit->reset();
}

void markModified(const TrackToolContext& context)
{
    if (context.modified != nullptr)
        context.modified->markModified();
}

} // namespace

bool copySelectedTrack(const TrackToolContext& context)
{
    if (context.selectedRow == -1) {
        refuse(context, "You must select a track to copy");
        return false;
    }
    // The single track of a type 0 sequence has no other track to go to.
    if (context.fileType == 0) {
        refuse(context, "Cannot copy track in Type 0 MIDI file");
        return false;
    }
    if (transportRunning(context) || context.tracks == nullptr)
        return false;

    int destination = 0;
    const int lastTrack = static_cast<int>(context.tracks->numberOfElements()) - 1;
    ITrackCopy dialog(15000, nullptr, context.owner, lastTrack, destination);
    dialog.initializePart();
    if (run(context, dialog) != 1)
        return false;

    IMidiTrack* source = trackAt(context, context.selectedRow);
    IMidiTrack* target = trackAt(context, destination + 1);
    if (source == nullptr || target == nullptr)
        return false;
    if (target->eventCount() > 0 &&
        !confirmed(context, productTitle,
                   QStringLiteral("     This track has events!!\nAre you sure you want to copy over them?")))
        return false;

    if (target != source) {
        letGoOf(context, target);
        copyTrack(*source, *target);
        // The name as the file held it and the time the track ends after its last event go with
        // the content, so that a save writes the copy as the source would be written.
        target->setNameBytes(source->nameBytes());
        target->setEndTime(source->endTime());
    } else {
        copyTrack(*source, *target);
    }
    // The settings the source's row shows go with it; the rows follow the song's notice.
    target->setName(source->name());
    target->setTransposition(source->transposition());
    target->setPort(source->port(), source->portInstance());
    markModified(context);
    return true;
}

bool rechannelSelectedTrack(const TrackToolContext& context)
{
    if (context.selectedRow == -1) {
        refuse(context, "You must select a track to re-channel");
        return false;
    }
    if (transportRunning(context))
        return false;
    IMidiTrack* track = nullptr;
    if (context.fileType != 0) {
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
    letGoOf(context, track);
    if (!rechannelTrack(*track, newChannel - 1))
        return false;
    markModified(context);
    return true;
}

bool mergeSelectedTracks(const TrackToolContext& context)
{
    // A type 0 sequence has one track and nothing to merge it with. The item stays enabled after
    // a conversion to type 0, so the command says why it does nothing.
    if (context.fileType == 0) {
        refuse(context, "Cannot merge tracks in Type 0 MIDI file");
        return false;
    }
    if (context.tracks == nullptr || transportRunning(context))
        return false;
    IMergeTracks dialog(15700, nullptr, context.owner, context.tracks, context.screenWidth);
    dialog.initializePart();
    if (run(context, dialog) != 1)
        return false;
    markModified(context);
    return true;
}

void editDataFilter(const TrackToolContext& context)
{
    EditFilters own;
    IDataFilter dialog(15350, nullptr, context.owner, context.filters != nullptr ? *context.filters : own,
                       context.screenWidth);
    dialog.initializePart();
    run(context, dialog);
}
