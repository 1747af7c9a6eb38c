/*
 * Every press, release, double click and move on the field is accepted here, so the line edit's
 * own cursor and selection handling never runs; only a double click posts the Meter Map command,
 * and only while an owner is set.
 */
#include "mainwindow/IMeterField.h"

#include "platform/ui/ICommandEvent.h"

#include <QMouseEvent>

IMeterField::IMeterField(unsigned long id, QWidget* parent) : QLineEdit(parent), m_Id(id)
{
    setReadOnly(true);
    setAlignment(Qt::AlignCenter);
    setFocusPolicy(Qt::NoFocus);
    setContextMenuPolicy(Qt::NoContextMenu);
}

IMeterField::~IMeterField() = default;

bool IMeterField::mouseClicked(bool doubleClick)
{
    // The owner is held by a QPointer, so an owner that has been destroyed reads as null and
    // nothing is posted.
    if (doubleClick && m_Owner)
        postCommand(m_Owner, ICommand::plain(meterMapCommand));
    return true;
}

void IMeterField::mousePressEvent(QMouseEvent* event)
{
    event->setAccepted(mouseClicked(false));
}

void IMeterField::mouseReleaseEvent(QMouseEvent* event)
{
    event->setAccepted(mouseClicked(false));
}

void IMeterField::mouseDoubleClickEvent(QMouseEvent* event)
{
    event->setAccepted(mouseClicked(true));
}

void IMeterField::mouseMoveEvent(QMouseEvent* event)
{
    // A drag would select text.
    event->accept();
}
