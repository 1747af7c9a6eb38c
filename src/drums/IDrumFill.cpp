/*
 * Shows a modal dialog asking for a track and a bar range, with default placement, style and title
 * supplied by static helpers. The constructor builds three numeric spins and the OK and Cancel
 * buttons in a grid; initializePart wires the buttons and then emits ready. OK first asks each
 * spin whether it refused a typed entry, then copies the three values into the caller's
 * DrumFillRange and ends the dialog with 1; Cancel ends with 0. The range is read at construction
 * to bound the track spin and written only on a successful OK.
 */
#include "drums/IDrumFill.h"

#include "platform/IException.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/INumericSpinButton.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>

#include <algorithm>

IRectangle IDrumFill::defaultFramingSpec(int screenWidth)
{
    // Width is 287 on screens wider than 800 pixels, otherwise 257; the top edge follows the
    // desktop height, so a 768-pixel desktop gives 768 - 214 = 554.
    return IRectangle::fromSize(178, desktop::height() - 214, screenWidth > 800 ? 287 : 257, 145);
}

Qt::WindowFlags IDrumFill::defaultStyle()
{
    return buttonDialogStyle();
}

QString IDrumFill::defaultTitle()
{
    return QStringLiteral("Drum Fill");
}

IDrumFill::IDrumFill(unsigned long id, QWidget* parent, QWidget* owner, DrumFillRange* range, int screenWidth,
                     const IRectangle& rect, Qt::WindowFlags style, const QString& title)
    : QDialog(owner != nullptr ? owner : parent, style), m_Range(range)
{
    setObjectId(this, id);
    setWindowTitle(title);
    setFont(windowFont(QStringLiteral("WarpSans Bold"), 9));
    // An empty rectangle means the default framing for this screen width.
    desktop::placeFrame(this, rect.isEmpty() ? defaultFramingSpec(screenWidth) : rect);

    // Every spin accepts values from 1 up to its own maximum and gets the dialog's id plus its
    // offset.
    auto makeSpin = [this, id](int offset, int maximum, int value) {
        auto* spin = new INumericSpinButton(this);
        setObjectId(spin, id + static_cast<unsigned long>(offset));
        spin->setFont(windowFont(QStringLiteral("WarpSans"), 9));
        spin->setRange(1, maximum);
        spin->setValue(value);
        return spin;
    };
    m_FromBar = makeSpin(fromBarOffset, 999, 1);
    m_ToBar = makeSpin(toBarOffset, 999, 100);
    // The track spin's maximum is the range's track, but never below 1; with no range, or a track
    // of 0, only track 1 can be chosen.
    m_Track = makeSpin(trackOffset, std::max(1, range != nullptr ? range->track : 1), 1);
    m_Track->setMinimumSize(50, 21);

    auto* grid = new QGridLayout(this);
    auto* trackLabel = new QLabel(QStringLiteral("Track #:"), this);
    trackLabel->setMinimumSize(42, 19);
    grid->addWidget(trackLabel, 0, 0);
    grid->addWidget(m_Track, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("From Bar"), this), 1, 0);
    grid->addWidget(m_FromBar, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("To Bar"), this), 1, 2);
    grid->addWidget(m_ToBar, 1, 3);
    auto* buttons = new QHBoxLayout;
    m_Ok = new QPushButton(mnemonicText(QStringLiteral("~Ok")), this);
    setObjectId(m_Ok, id + okOffset);
    m_Cancel = new QPushButton(mnemonicText(QStringLiteral("~Cancel")), this);
    setObjectId(m_Cancel, id + cancelOffset);
    for (QPushButton* b : {m_Ok, m_Cancel}) {
        b->setMinimumSize(69, 28);
        buttons->addWidget(b);
    }
    m_Ok->setDefault(true);
    // The button row spans all four grid columns under the bar spins.
    grid->addLayout(buttons, 2, 0, 1, 4);
}

void IDrumFill::makeConnections()
{
    // Disconnecting first means a repeated call leaves exactly one click connection per button.
    disconnect(m_Ok, nullptr, this, nullptr);
    disconnect(m_Cancel, nullptr, this, nullptr);
    connect(m_Ok, &QPushButton::clicked, this, [this] {
        // A thrown IException is swallowed, so the dialog simply stays open.
        try {
            okPressed();
        } catch (const IException&) {
        }
    });
    connect(m_Cancel, &QPushButton::clicked, this, [this] {
        try {
            cancelPressed();
        } catch (const IException&) {
        }
    });
}

void IDrumFill::initializePart()
{
    makeConnections();
    emit ready();
}

void IDrumFill::okPressed()
{
    // Checked in the order track, from bar, to bar; the first spin that reports a refused entry
    // stops OK, leaving the range unwritten and the dialog open.
    for (INumericSpinButton* spin : {m_Track, m_FromBar, m_ToBar})
        if (spin->tellRefusedEntry(this))
            return;
    // With no range the dialog still ends with 1, only nothing is written.
    if (m_Range != nullptr) {
        m_Range->track = m_Track->value();
        m_Range->fromBar = m_FromBar->value();
        m_Range->toBar = m_ToBar->value();
    }
    done(1);
}

void IDrumFill::cancelPressed()
{
    done(0);
}
