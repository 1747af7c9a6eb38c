/*
 * Builds the Merge Tracks dialog from labels, three track spins and Ok/Cancel buttons on a grid,
 * and places it with the given frame. initializePart wires the buttons once and emits ready. Ok
 * goes through accept to mergeProcedure, which checks and commits the typed numbers, asks
 * planMerge for a plan and either runs the merge inside a single song edit or shows the refusal
 * text. The dialog closes with 1 only after a merge, and Cancel closes it with 0.
 */
#include "editing/IMergeTracks.h"

#include "editing/DialogParts.h"
#include "model/IMidiTrack.h"
#include "model/TrackTools.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IMessageBox.h"
#include "platform/ui/INumericSpinButton.h"
#include "platform/ui/IPartConnection.h"
#include "platform/ui/IWaitPointer.h"
#include "services/ISongEditor.h"

#include <QGridLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

IRectangle IMergeTracks::defaultFramingSpec()
{
    return IRectangle::fromSize(130, desktop::height() - 267, 248, 210);
}

Qt::WindowFlags IMergeTracks::defaultStyle()
{
    return closableDialogStyle();
}

QString IMergeTracks::defaultTitle()
{
    return QStringLiteral("Merge Tracks");
}

IMergeTracks::IMergeTracks(unsigned long id, QWidget* parent, QWidget* owner, ISongEditor* song,
                           int screenWidth, const IRectangle& rect, Qt::WindowFlags style,
                           const QString& title)
    : QDialog(owner != nullptr ? owner : parent, style), m_Song(song), m_ScreenWidth(screenWidth)
{
    m_Client = makeDialogClient(this, id, title, clientId, {.flush = true});

    // Without a song the count is 0. lastTrack is never below 1, so the spin range stays valid: 5
    // tracks give 1..4, while 0 or 1 track give 1..1.
    const int count = song != nullptr ? static_cast<int>(song->tracks().numberOfElements()) : 0;
    const int lastTrack = std::max(1, count - 1);
    auto label = [&](ChildOffset offset, const char* text) {
        auto* widget = new QLabel(QString::fromLatin1(text), m_Client);
        setObjectId(widget, id + static_cast<unsigned long>(offset));
        widget->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        return widget;
    };
    auto spin = [&](ChildOffset offset, int value) {
        auto* widget = new INumericSpinButton(m_Client);
        setObjectId(widget, id + static_cast<unsigned long>(offset));
        // The range is set before the value, so the value is clamped. With lastTrack 1, the
        // target's starting 2 becomes 1.
        widget->setRange(1, lastTrack);
        widget->setValue(value);
        return widget;
    };
    m_FirstLabel = label(firstLabelOffset, "Merge Track:");
    m_FirstTrack = spin(firstTrackOffset, 1);
    m_SecondLabel = label(secondLabelOffset, "Track:");
    m_SecondTrack = spin(secondTrackOffset, 1);
    m_JoiningWord = label(joiningWordOffset, "With");
    m_TargetLabel = label(targetLabelOffset, "Move to Track:");
    m_TargetTrack = spin(targetTrackOffset, 2);

    const QFont buttonFont = windowFont(QStringLiteral("WarpSans Bold"), 9);
    m_Ok = new QPushButton(mnemonicText(QStringLiteral("~Ok")), m_Client);
    setObjectId(m_Ok, id + okOffset);
    m_Ok->setFont(buttonFont);
    // Enter presses Ok. Cancel is kept from becoming the default when it has focus.
    m_Ok->setDefault(true);
    m_Cancel = new QPushButton(mnemonicText(QStringLiteral("~Cancel")), m_Client);
    setObjectId(m_Cancel, id + cancelOffset);
    m_Cancel->setFont(buttonFont);
    m_Cancel->setAutoDefault(false);

    // The canvas's cells count from 1; the layout's from 0.
    auto* cells = new QGridLayout(m_Client);
    cells->addWidget(m_FirstLabel, 1, 3);
    cells->addWidget(m_FirstTrack, 1, 5);
    cells->addWidget(m_JoiningWord, 3, 3, 1, 3);
    cells->addWidget(m_SecondLabel, 5, 3);
    cells->addWidget(m_SecondTrack, 5, 5);
    cells->addWidget(m_TargetLabel, 7, 3);
    cells->addWidget(m_TargetTrack, 7, 5);
    cells->addWidget(m_Ok, 9, 3);
    cells->addWidget(m_Cancel, 9, 5, 1, 2);
    // The even rows and the outer columns 0 and 7 take the spare space. This leaves equal gaps
    // between the widget rows and centres the block.
    for (int gap : {0, 2, 4, 6, 8, 10})
        cells->setRowStretch(gap, 1);
    cells->setColumnStretch(0, 1);
    cells->setColumnStretch(7, 1);

    desktop::placeFrame(this, rect);
}

IMergeTracks::~IMergeTracks()
{
    // The connections to the buttons are released first, ahead of the other members and the child
    // widgets.
    m_Connections.clear();
}

void IMergeTracks::initializePart()
{
    makeConnections();
    emit ready();
}

void IMergeTracks::makeConnections()
{
    // Repeated calls to initializePart do not connect the buttons twice.
    if (!m_Connections.empty())
        return;
    connectOkCancel(m_Connections, this, m_Ok, &IMergeTracks::okClicked, m_Cancel,
                    &IMergeTracks::cancelClicked);
}

int IMergeTracks::mergeProcedure()
{
    if (m_Song == nullptr)
        return 0;
    // All three fields are checked before any of them is committed. A refused entry therefore
    // returns 0 with every spin and the song unchanged.
    for (INumericSpinButton* spin : {m_FirstTrack, m_SecondTrack, m_TargetTrack})
        if (spin->tellRefusedEntry(this))
            return 0;
    for (INumericSpinButton* spin : {m_FirstTrack, m_SecondTrack, m_TargetTrack})
        spin->interpretText();
    const MergePlan plan =
        planMerge(m_Song->tracks(), m_FirstTrack->value(), m_SecondTrack->value(), m_TargetTrack->value());
    if (plan.outcome == MergeOutcome::Merged) {
        // The wait pointer lasts for the whole edit and is restored when this block ends.
        IWaitPointer wait;
        const bool merged = m_Song->edit([&plan](SongWriter& song) {
            IMidiTrack& target = song.events(*plan.target);
            mergeInto(*plan.first, *plan.second, target);
            // The merged track ends where the later of its sources ends, also after their last
            // events.
            target.setEndTime(std::max(plan.first->endTime(), plan.second->endTime()));
            return true;
        });
        // A failing edit also gives 0, and no message is shown for it.
        return merged ? 1 : 0;
    }
    const std::string refusal = mergeRefusalText(plan.outcome);
    // When the outcome has no refusal text, the dialog stays open without a message.
    if (!refusal.empty())
        showMessageBox(this, QString(), QString::fromStdString(refusal), IMessageBoxKind::error);
    return 0;
}

void IMergeTracks::accept()
{
    // On 0 the dialog stays open, so the user can correct the numbers.
    if (mergeProcedure() == 1)
        done(1);
}

void IMergeTracks::reject()
{
    done(0);
}
