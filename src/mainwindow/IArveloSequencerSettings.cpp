// Settings > General: the main window runs the settings notebook modally over its real-time MIDI
// connection, its engine front and its settings block; the dispatch takes the block over after
// Apply.
#include "mainwindow/IArveloSequencer.h"

#include "platform/IException.h"
#include "platform/ui/IMessageBox.h"
#include "settings/Settings.h"

namespace
{
constexpr unsigned long settingsNotebookId = 15200;
}

int IArveloSequencer::openSettings()
{
    try {
        Settings notebook(midiPorts(), engineControl(), &m_Settings, settingsNotebookId, nullptr, this);
        notebook.initializePart();
        return notebook.exec();
    } catch (const IException& error) {
        // A profile that cannot be read: the notebook does not open, and the user learns why.
        showMessageBox(
            this, QStringLiteral("Settings"),
            QStringLiteral("The settings cannot be opened.\n\n%1").arg(QString::fromStdString(error.text())),
            IMessageBoxKind::error);
        return 0;
    }
}
