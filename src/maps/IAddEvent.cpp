/*
 * Builds the event type dialog: six radio buttons, each with the dialog's id plus its offset as
 * its id, above a button canvas with OK and Cancel, and Note checked at the start. accept finds
 * the checked radio and writes its type code into the caller's byte before closing with 1.
 */
#include "maps/IAddEvent.h"

#include "platform/ui/Desktop.h"
#include "platform/ui/DialogFrame.h"
#include "platform/ui/Fonts.h"

#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

IRectangle IAddEvent::defaultFramingSpec()
{
    return IRectangle::fromSize(247, desktop::height() - 319, 184, 273);
}

Qt::WindowFlags IAddEvent::defaultStyle()
{
    return buttonDialogStyle();
}

QString IAddEvent::defaultTitle()
{
    return QStringLiteral("Event To Add");
}

IAddEvent::IAddEvent(unsigned long id, QWidget* parent, QWidget* owner, char* eventType, int screenWidth,
                     const IRectangle& rect, Qt::WindowFlags style, const QString& title)
    : IMapDialog(id, parent, owner, style, title, QStringLiteral("WarpSans Bold")), m_EventType(eventType)
{
    // Zeroed first so that Cancel, which never writes, leaves the byte at 0, the note type.
    if (m_EventType != nullptr)
        *m_EventType = 0;
    auto* column = new QVBoxLayout(this);
    const std::pair<ChildOffset, const char*> radios[] = {{noteOffset, "~Note"},
                                                          {aftertouchOffset, "~Aftertouch"},
                                                          {controllerOffset, "~Controller"},
                                                          {channelPressureOffset, "Cha~nnel Aftertouch"},
                                                          {programOffset, "~Program Change"},
                                                          {pitchBendOffset, "Pitch~bend"}};
    for (const auto& [offset, text] : radios) {
        auto* radio = new QRadioButton(mnemonicText(QString::fromUtf8(text)), this);
        setObjectId(radio, id + static_cast<unsigned long>(offset));
        column->addWidget(radio);
        m_Radios.emplace_back(offset, radio);
    }
    m_Radios.front().second->setChecked(true);
    column->addWidget(makeButtons({id + buttonCanvasOffset, id + okOffset, id + cancelOffset}, {58, 28},
                                  {.autoDefault = false, .boldFont = false}));
    IRectangle frame = rect;
    // On screens wider than 800 the given size is dropped for 184 by 282, built from rect.left and
    // rect.top minus 282.
    if (screenWidth > 800)
        frame = IRectangle::fromSize(rect.left, rect.top - 282, 184, 282);
    // The frame is narrow: wide enough at least for its title.
    frame.right = std::max(frame.right, frame.left + desktop::titleFrameWidth(title));
    desktop::placeFrame(this, frame);
}

IAddEvent::~IAddEvent() = default;

QRadioButton* IAddEvent::radio(ChildOffset offset) const
{
    // Linear search of the six radios; the button offsets and any other value give null.
    for (const auto& [at, radio] : m_Radios)
        if (at == offset)
            return radio;
    return nullptr;
}

void IAddEvent::accept()
{
    // Offsets and type codes do not run in the same order: channel pressure (offset 4) gives 5,
    // program (5) gives 4, and pitch bend (9) gives 3.
    static constexpr std::pair<ChildOffset, char> types[] = {
        {noteOffset, 0},    {aftertouchOffset, 1}, {controllerOffset, 2}, {channelPressureOffset, 5},
        {programOffset, 4}, {pitchBendOffset, 3}};
    for (const auto& [offset, type] : types) {
        if (radio(offset)->isChecked()) {
            if (m_EventType != nullptr)
                *m_EventType = type;
            break;
        }
    }
    // Answers 1 even if no radio is checked, which leaves the byte at 0.
    done(1);
}
