/*
 * Runs a modal dialog that asks for a bar and a beat. The caller passes two integer addresses: the
 * first holds the beats per bar on entry, which caps the Beat field. When Ok is clicked with valid
 * entries, both values are written back and the dialog ends with result 1. Cancel ends it with 0
 * and writes nothing. The buttons act only after initializePart has made the connections.
 */
#include "livetools/IGoTo.h"

#include "platform/IException.h"
#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/INumericSpinButton.h"
#include "platform/ui/IPartConnection.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

// What one button does when clicked, inside a handler that drops the library's exceptions.
class IGoTo::IGoToConnection : public IPartConnection<IGoTo>
{
  public:
    // Ties one button's clicked signal to one IGoTo action. The connection object must stay alive,
    // in m_Connections, for the link to hold.
    IGoToConnection(QPushButton* source, IGoTo* target, Action action)
        : IPartConnection<IGoTo>(source, &QPushButton::clicked, target, action)
    {
    }
};

IRectangle IGoTo::defaultFramingSpec()
{
    // The frame is 202 x 150 at x = 208, its top 75 pixels below the top of the desktop.
    return IRectangle::fromSize(208, desktop::height() - 75 - 150, 202, 150);
}

Qt::WindowFlags IGoTo::defaultStyle()
{
    return buttonDialogStyle();
}

QString IGoTo::defaultTitle()
{
    return QStringLiteral("Go To");
}

IGoTo::IGoTo(unsigned long id, QWidget* parent, QWidget* owner, int* bar, int* beat, const IRectangle& rect,
             Qt::WindowFlags style, const QString& title)
    : QDialog(owner != nullptr ? owner : parent, style), m_BarValue(bar), m_BeatValue(beat)
{
    setUpFrame(this, id, title, QStringLiteral("WarpSans"));
    // Returns the widget it names, so it can be used inside addWidget calls.
    auto named = [id](QWidget* widget, unsigned long offset) {
        setObjectId(widget, id + offset);
        return widget;
    };
    auto* grid = new QGridLayout(this);

    m_Bar = new INumericSpinButton(this);
    named(m_Bar, barSpinOffset);
    m_Bar->setRange(1, 999);
    m_Bar->setValue(1);
    m_Beat = new INumericSpinButton(this);
    named(m_Beat, beatSpinOffset);
    // The caller's bar integer holds the beats per bar on entry.
    m_Beat->setRange(1, std::clamp(bar != nullptr ? *bar : 1, 1, 99));
    m_Beat->setValue(1);

    auto* buttons = named(new QWidget(this), buttonCanvasOffset);
    buttons->setMinimumSize(76, 40);
    auto* row = new QHBoxLayout(buttons);
    m_Ok = new QPushButton(mnemonicText(QStringLiteral("~Ok")), buttons);
    named(m_Ok, okOffset);
    m_Cancel = new QPushButton(mnemonicText(QStringLiteral("~Cancel")), buttons);
    named(m_Cancel, cancelOffset);
    for (QPushButton* button : {m_Ok, m_Cancel}) {
        button->setFont(windowFont(QStringLiteral("WarpSans Bold"), 9));
        button->setMinimumSize(57, 28);
        // Only Ok is the default button, so Enter presses Ok and never Cancel.
        button->setAutoDefault(false);
        row->addWidget(button);
    }
    m_Ok->setDefault(true);

    grid->addWidget(named(new QLabel(QStringLiteral("Bar"), this), barLabelOffset), 0, 0);
    grid->addWidget(m_Bar, 0, 1);
    grid->addWidget(named(new QLabel(QStringLiteral("Beat"), this), beatLabelOffset), 1, 0);
    grid->addWidget(m_Beat, 1, 1);
    grid->addWidget(buttons, 2, 0, 1, 2);
    m_Bar->setFocus();
    desktop::placeFrame(this, rect);
}

IGoTo::~IGoTo()
{
    m_Connections.clear();
}

void IGoTo::initializePart()
{
    makeConnections();
    emit ready();
}

void IGoTo::makeConnections()
{
    m_Connections.push_back(std::make_unique<IGoToConnection>(m_Ok, this, &IGoTo::okPressed));
    m_Connections.push_back(std::make_unique<IGoToConnection>(m_Cancel, this, &IGoTo::cancelPressed));
}

void IGoTo::okPressed()
{
    // The bar is checked before the beat. When an entry is refused, the dialog stays open and
    // neither value is written.
    if (INumericSpinButton::tellFirstRefusedEntry({m_Bar, m_Beat}, this))
        return;
    if (m_BarValue != nullptr)
        *m_BarValue = m_Bar->value();
    if (m_BeatValue != nullptr)
        *m_BeatValue = m_Beat->value();
    // done(1) ends exec() with 1, which is how the caller tells Ok from Cancel.
    done(1);
}

void IGoTo::cancelPressed()
{
    done(0);
}
