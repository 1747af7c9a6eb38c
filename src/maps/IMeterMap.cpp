/*
 * Fills the meter map's list from the conductor track, keeps the rows in step while they are
 * edited, and writes them into the song on Apply. Each IMeterMapRow holds one MeterRow and shows
 * its bar padded and its meter as numerator/denominator. The window reads every row into a vector,
 * lets the retime and edit helpers recompute it, and writes it back item by item through setRows.
 * A row is edited through an IMeterChange dialog, or through m_Editor when one is set, and only an
 * answer of 1 changes the rows.
 */
#include "maps/IMeterMap.h"

#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "platform/ui/IWaitPointer.h"
#include "services/ISongEditor.h"

#include <QTreeWidget>

IMeterMapRow::IMeterMapRow(const MeterRow& row)
{
    setRow(row);
}

void IMeterMapRow::setRow(const MeterRow& row)
{
    m_Row = row;
    setText(0, QStringLiteral("%1").arg(row.bar, 4));
    setText(1, QStringLiteral("%1/%2").arg(row.numerator).arg(row.denominator));
    setTextAlignment(0, Qt::AlignRight);
}

void IMeterMapRow::openEditor(QTreeWidget* container)
{
    // The row finds its window as the tree's top-level window and does nothing when that is not an
    // IMeterMap.
    auto* window = qobject_cast<IMeterMap*>(container->window());
    if (window == nullptr)
        return;
    // The division fills the record's ticksPerQuarter, which the dialog leaves unchanged.
    MeterStruct record{m_Row.bar, m_Row.numerator, m_Row.denominator, window->division()};
    if (window->runEditor(record) != 1)
        return;
    std::vector<MeterRow> rows = window->rows();
    const auto index = static_cast<std::size_t>(container->indexOfTopLevelItem(this));
    // editMeterRow is given the whole vector and this row's index, and setRows then writes every
    // row back, not just this one.
    editMeterRow(rows, index, record.bar, record.numerator, record.denominator, window->division());
    window->setRows(rows);
}

QString IMeterMap::defaultTitle()
{
    return QStringLiteral("Meter Map");
}

IMeterMap::IMeterMap(unsigned long id, QWidget* parent, QWidget* owner, ISongEditor& song, int division,
                     const IRectangle& rect, Qt::WindowFlags style, const QString& title)
    : IMapListWindow(id, parent, owner, song, division, QStringLiteral("Meter"), rect, style, title)
{
}

int IMeterMap::runEditor(MeterStruct& record)
{
    // A set m_Editor takes the dialog's place, and its answer is used in the same way.
    if (m_Editor)
        return m_Editor(record);
    IMeterChange dialog(15000, nullptr, this, &record);
    dialog.initializePart();
    return dialog.exec();
}

void IMeterMap::fillList()
{
    // Without a conductor (a song with no tracks) the list stays empty.
    if (conductor() == nullptr)
        return;
    for (const MeterRow& row : readMeterRows(*conductor(), conductor()->song().meterMap, division()))
        container()->addTopLevelItem(new IMeterMapRow(row));
}

std::vector<MeterRow> IMeterMap::rows() const
{
    std::vector<MeterRow> result;
    result.reserve(static_cast<std::size_t>(container()->topLevelItemCount()));
    for (int i = 0; i < container()->topLevelItemCount(); ++i)
        result.push_back(static_cast<IMeterMapRow*>(container()->topLevelItem(i))->row());
    return result;
}

void IMeterMap::setRows(const std::vector<MeterRow>& rows)
{
    // Only existing items are rewritten, up to the shorter of the two counts; no item is added or
    // removed here.
    for (int i = 0; i < container()->topLevelItemCount() && i < static_cast<int>(rows.size()); ++i)
        static_cast<IMeterMapRow*>(container()->topLevelItem(i))->setRow(rows[static_cast<std::size_t>(i)]);
}

void IMeterMap::addMeter()
{
    // The new row starts as a default MeterRow at the end of the list.
    container()->addTopLevelItem(new IMeterMapRow(MeterRow{}));
    // A second row at bar 1 may change the meter of the first bars: the bars after it follow.
    std::vector<MeterRow> all = rows();
    retimeMeterRows(all, 2, division());
    setRows(all);
}

void IMeterMap::rowsDeleted(int lowestBar)
{
    std::vector<MeterRow> all = rows();
    // Rows from the bar after the lowest deleted one are retimed: deleting bars 3 and 9 retimes
    // from bar 4.
    retimeMeterRows(all, lowestBar + 1, division());
    setRows(all);
}

void IMeterMap::openRow(QTreeWidgetItem* row)
{
    static_cast<IMeterMapRow*>(row)->openEditor(container());
}

void IMeterMap::applyMeterMap()
{
    const IMidiTrack* track = conductor();
    bool applied = true;
    if (track != nullptr) {
        IWaitPointer wait;
        const std::vector<MeterRow> written = rows();
        // Every row is written, also one that stands as it was: Apply is a change of the song.
        applied = song().edit([&](SongWriter& writer) {
            applyMeterRows(writer.events(*track), written);
            return true;
        });
    }
    // A refused edit closes with 0, as Cancel does; without a conductor nothing is written and the
    // answer is 1.
    done(applied ? 1 : 0);
}
