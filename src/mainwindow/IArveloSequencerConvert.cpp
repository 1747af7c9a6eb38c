// File > Convert: the sequence in memory becomes type 0, type 1 or an own-format sequence. The
// conversions themselves belong to the model and run as one edit of the song; the window's views
// follow the song's notice, and the file's extension follows its format.
#include "mainwindow/IArveloSequencer.h"

#include "engine/IMidiTimerServices.h"
#include "model/Conversion.h"
#include "platform/ui/IMessageBox.h"
#include "platform/ui/IWaitPointer.h"

namespace
{

enum class Target { type0, type1, own };

// Whether the conversion will put new tracks in place of the current ones (and not only change
// the tag, refuse, or find nothing to convert).
bool replacesTracks(Target target, const Sequence& sequence)
{
    if (!sequence.hasEvents())
        return false;
    switch (target) {
    case Target::type0:
        return true;
    case Target::type1:
        return !sequence.isOwnFormat() && sequence.trackCount() == 1;
    case Target::own:
        return sequence.fileType == 0 && !sequence.isOwnFormat() && sequence.trackCount() == 1;
    }
    return false;
}

} // namespace

void IArveloSequencer::convertSequence(int target)
{
    const auto to = static_cast<Target>(target);
    const Sequence& song = m_Document.sequence();
    if (!song.hasEvents()) {
        showMessageBox(this, QStringLiteral("Arvelo Sequencer"), QString::fromLatin1(kEmptyText),
                       IMessageBoxKind::error);
        return;
    }
    IWaitPointer wait;
    if (replacesTracks(to, song)) {
        // The views learn that the tracks go before the conversion takes them, and take the new
        // song from its notice; the engine rewinds over the new tracks.
        m_Document.edit([to](SongWriter& writer) {
            Sequence& sequence = writer.restructure();
            switch (to) {
            case Target::type0:
                return ::convertToType0(sequence) == Conversion::Done;
            case Target::type1:
                return ::convertToType1(sequence) == Conversion::Done;
            case Target::own:
                return ::convertToOwnFormat(sequence) == Conversion::Done;
            }
            return false;
        });
    } else {
        // Only the tag changes: an own-format song saves as a Standard MIDI File with its tracks, a
        // type 1 one saves in the own format. Type 1 asked of a song of several tracks is refused.
        const bool own = song.isOwnFormat();
        const char* tag = to == Target::own ? Sequence::kOwnTag : own ? Sequence::kMidiTag : nullptr;
        if (tag == nullptr)
            return;
        m_Document.edit([tag](SongWriter& writer) {
            writer.setFileFormatTag(tag);
            return true;
        });
    }
    // The file's extension follows its new format.
    if (to == Target::own)
        m_Document.setPath(replaceExtension(m_Document.path(), ".mid", ".MID", ".arv"));
    else
        m_Document.setPath(replaceExtension(m_Document.path(), ".arv", ".ARV", ".mid"));
    refreshCommandStates();
}

void IArveloSequencer::convertToType0()
{
    convertSequence(static_cast<int>(Target::type0));
}

void IArveloSequencer::convertToType1()
{
    convertSequence(static_cast<int>(Target::type1));
}

void IArveloSequencer::convertToTypeA()
{
    convertSequence(static_cast<int>(Target::own));
}

bool IArveloSequencer::convertForSave(const std::string& tag)
{
    const Sequence& sequence = m_Document.sequence();
    const bool own = tag == Sequence::kOwnTag;
    const bool restructures = own && replacesTracks(Target::own, sequence);
    if (!sequence.hasEvents()) {
        // Nothing to convert: an empty sequence only takes the format it is saved in.
        m_Document.edit([&tag](SongWriter& writer) {
            writer.setFileFormatTag(tag);
            return true;
        });
        refreshCommandStates();
        return true;
    }
    if (restructures &&
        showMessageBox(
            this, QStringLiteral("Arvelo Sequencer"),
            QStringLiteral("The own format (.arv) holds type 1 sequences: saving converts this type 0 "
                           "sequence to type 1, one track per channel. Convert and save?"),
            IMessageBoxKind::question) != IMessageBoxReply::yes)
        return false;
    convertSequence(static_cast<int>(own ? Target::own : Target::type1));
    return m_Document.sequence().fileFormatTag == tag;
}
