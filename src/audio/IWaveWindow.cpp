/*
 * Builds the widget for one loaded wave: a titled frame holding the left and right wave displays,
 * each beside its label, and turns mouse input on it into selection and replay. The selection
 * state lives only in colours: setSelected writes the background and text colours, and isSelected
 * reads the "Left" label's text colour back. A press packs the wave number and the select command
 * into one value and offers it to each ancestor in turn until one handles it. A double click
 * replays both displays.
 */
#include "audio/IWaveWindow.h"

#include "audio/IWaveDisplay.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/ICommandEvent.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QMouseEvent>

namespace
{

// Copies the widget's palette and changes only the WindowText role, so every other colour the
// widget carries stays as it was.
void setForeground(QWidget* widget, const QColor& color)
{
    QPalette colors = widget->palette();
    colors.setColor(QPalette::WindowText, color);
    widget->setPalette(colors);
}

} // namespace

IWaveWindow::IWaveWindow(unsigned long id, QWidget* parent, unsigned waveNumber)
    : QWidget(parent), m_WaveNumber(waveNumber)
{
    setObjectId(this, id);
    setFont(QFont(QStringLiteral("Helvetica"), 8));
    auto* outer = new QGridLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    m_Frame = new QGroupBox(this);
    // Each child's id is this window's id plus its ChildOffset, so all the ids follow from the one
    // passed in.
    setObjectId(m_Frame, id + frameOffset);
    outer->addWidget(m_Frame, 0, 0);

    auto* cells = new QGridLayout(m_Frame);
    // Narrow margins: the displays take all but 70 pixels of the wave bank's width.
    cells->setContentsMargins(3, 3, 3, 3);
    cells->setHorizontalSpacing(4);
    m_LeftLabel = new QLabel(QStringLiteral("Left"), m_Frame);
    setObjectId(m_LeftLabel, id + leftLabelOffset);
    m_RightLabel = new QLabel(QStringLiteral("Right"), m_Frame);
    setObjectId(m_RightLabel, id + rightLabelOffset);
    m_Left = new IWaveDisplay(id + leftDisplayOffset, m_Frame, 0);
    m_Right = new IWaveDisplay(id + rightDisplayOffset, m_Frame, 1);
    for (IWaveDisplay* display : {m_Left, m_Right})
        display->setMinimumSize(640, 40);
    // Row 1 is left empty as a spacer between the channels; setRowMinimumHeight keeps it at least
    // 4 pixels tall.
    cells->addWidget(m_LeftLabel, 0, 0);
    cells->addWidget(m_Left, 0, 1);
    cells->addWidget(m_RightLabel, 2, 0);
    cells->addWidget(m_Right, 2, 1);
    cells->setRowMinimumHeight(1, 4);
    // Only the display column stretches, so the displays take all spare width and the labels keep
    // their natural size.
    cells->setColumnStretch(1, 1);
    // A new window shows the unselected red text, but its background is not filled until
    // setSelected turns on autoFillBackground.
    setTextColor(unselectedText());
}

IWaveWindow::~IWaveWindow() = default;

void IWaveWindow::setFileName(const QString& name)
{
    m_Frame->setTitle(name);
}

void IWaveWindow::setTextColor(const QColor& color)
{
    // The casts give the initializer list one element type, because QLabel* and QGroupBox* differ.
    for (QWidget* widget : {static_cast<QWidget*>(m_LeftLabel), static_cast<QWidget*>(m_RightLabel),
                            static_cast<QWidget*>(m_Frame)})
        setForeground(widget, color);
}

void IWaveWindow::setSelected(bool selected)
{
    QPalette colors = palette();
    colors.setColor(QPalette::Window, selected ? selectedBackground() : unselectedBackground());
    setPalette(colors);
    // Without auto fill the Window colour set above would never be painted behind the children.
    setAutoFillBackground(true);
    setTextColor(selected ? selectedText() : unselectedText());
}

bool IWaveWindow::isSelected() const
{
    // The answer depends entirely on setTextColor having coloured this label, so any other code
    // recolouring it changes what isSelected reports.
    return m_LeftLabel->palette().color(QPalette::WindowText) == selectedText();
}

void IWaveWindow::replay()
{
    m_Left->replay();
    m_Right->replay();
}

void IWaveWindow::mousePressEvent(QMouseEvent* event)
{
    event->accept();
    // Sent, not posted: the wave bank selects the wave before the click returns.
    const ICommand select{((m_WaveNumber & 0xFFFFu) << 16) | static_cast<std::uint32_t>(selectCommand), 0};
    // The first ancestor whose sendCommand returns true ends the walk; if none handles it, the
    // click has no further effect.
    for (QObject* up = parent(); up != nullptr; up = up->parent()) {
        if (sendCommand(up, select))
            break;
    }
}

void IWaveWindow::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->accept();
    replay();
}
