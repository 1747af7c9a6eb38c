// The program's entry: builds the main window (with Retry and Cancel when its start-up fails) and
// runs the event loop of thread 1 until the window closes.
#include "mainwindow/IArveloSequencer.h"

#include <QApplication>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    IArveloSequencer* window = IArveloSequencer::startUp();
    if (window == nullptr)
        return 0;
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->show();
    // The tool windows the start-up opened stand beside the main window; the focus is its own.
    window->activateWindow();
    application.exec();
    return 0;
}
