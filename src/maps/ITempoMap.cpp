/*
 * Fills the tempo list from the conductor track, lets each row open an editor on a record built
 * from it, and on Apply writes all rows back in one song edit. Between these steps the rows are
 * the state: the track is read when the list is filled and written by applyTempoMap.
 */
#include "maps/ITempoMap.h"

#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "platform/ui/IWaitPointer.h"
#include "services/ISongEditor.h"

#include <QTreeWidget>

ITempoMapRow::ITempoMapRow(const TempoRow& row)
{
    setRow(row);
}

void ITempoMapRow::setRow(const TempoRow& row)
{
    m_Row = row;
    setText(0, QStringLiteral("%1").arg(row.bar, 4));
    setText(1, QString::number(row.bpm));
    setTextAlignment(0, Qt::AlignRight);
    setTextAlignment(1, Qt::AlignRight);
}

void ITempoMapRow::openEditor(QTreeWidget* container)
{
    auto* window = qobject_cast<ITempoMap*>(container->window());
    if (window == nullptr)
        return;
    int numerator = 4;
    int denominator = 4;
    // The lookup fills numerator and denominator; a nonzero answer puts both back to 4/4, whatever
    // the lookup left in them.
    if (window->conductor() != nullptr && window->conductor()->findMeta(0x58, numerator, denominator) != 0) {
        numerator = 4;
        denominator = 4;
    }
    BarStruct record{m_Row.bar, m_Row.bpm, window->division(), numerator, denominator};
    // Only an answer of 1 changes the row; Cancel's 0 leaves it as it was.
    if (window->runEditor(record) != 1)
        return;
    TempoRow row = m_Row;
    // With no conductor the row is edited against an empty meter map, declared here so that it
    // lives through the call.
    const MeterMap noMeters;
    const MeterMap& meters = window->conductor() != nullptr ? window->conductor()->song().meterMap : noMeters;
    editTempoRow(row, record.bar, record.tempo, meters, window->division());
    setRow(row);
}

QString ITempoMap::defaultTitle()
{
    return QStringLiteral("Tempo Map");
}

ITempoMap::ITempoMap(unsigned long id, QWidget* parent, QWidget* owner, ISongEditor& song, int division,
                     const IRectangle& rect, Qt::WindowFlags style, const QString& title)
    : IMapListWindow(id, parent, owner, song, division, QStringLiteral("Tempo "), rect, style, title)
{
}

int ITempoMap::runEditor(BarStruct& record)
{
    if (m_Editor)
        return m_Editor(record);
    ITempoChange dialog(15000, nullptr, this, &record);
    dialog.initializePart();
    return dialog.exec();
}

void ITempoMap::fillList()
{
    if (conductor() == nullptr)
        return;
    for (const TempoRow& row : readTempoRows(*conductor(), conductor()->song().meterMap, division()))
        container()->addTopLevelItem(new ITempoMapRow(row));
}

std::vector<TempoRow> ITempoMap::rows() const
{
    std::vector<TempoRow> result;
    result.reserve(static_cast<std::size_t>(container()->topLevelItemCount()));
    for (int i = 0; i < container()->topLevelItemCount(); ++i)
        result.push_back(static_cast<ITempoMapRow*>(container()->topLevelItem(i))->row());
    return result;
}

void ITempoMap::addTempo()
{
    container()->addTopLevelItem(new ITempoMapRow(TempoRow{}));
}

void ITempoMap::openRow(QTreeWidgetItem* row)
{
    static_cast<ITempoMapRow*>(row)->openEditor(container());
}

void ITempoMap::applyTempoMap()
{
    const IMidiTrack* track = conductor();
    bool applied = true;
    // With no conductor nothing is written and the window still closes with 1. The rows are copied
    // out before the edit begins, and the wait pointer lasts through it.
    if (track != nullptr) {
        IWaitPointer wait;
        const std::vector<TempoRow> written = rows();
        // Every row is written, also one that stands as it was: Apply is a change of the song.
        applied = song().edit([&](SongWriter& writer) {
            applyTempoRows(writer.events(*track), written);
            return true;
        });
    }
    done(applied ? 1 : 0);
}
