/*
 * Pushes Qt's wait cursor override while a GUI application exists, and pops it once, through
 * restore or the destructor.
 */
#include "platform/ui/IWaitPointer.h"

#include <QCursor>
#include <QGuiApplication>

IWaitPointer::IWaitPointer()
{
    if (qGuiApp != nullptr) {
        QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
        m_Shown = true;
    }
}

IWaitPointer::~IWaitPointer()
{
    restore();
}

void IWaitPointer::restore()
{
    if (m_Shown) {
        QGuiApplication::restoreOverrideCursor();
        m_Shown = false;
    }
}
