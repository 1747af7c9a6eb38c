#pragma once
// A main window started in a fresh working folder (the profiles are opened by bare name) over a
// virtual MIDI service of the test's choosing. Message boxes are answered by a script, and each
// MIDI error dialog is recorded and closed with its Ok button.
//
// The service's headers come first: its port driver has an operation named like Qt's `emit` macro.
#include "support/VirtualMidiRig.h"

#include "mainwindow/IError.h"
#include "mainwindow/IFileDialog.h"
#include "platform/ui/ICellGrid.h"
#include "platform/ui/IMessageBox.h"
#include "services/CommandIds.h"
#include "support/MainWindowDriver.h"

#include <QApplication>
#include <QDir>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

// One error dialog as the user saw it.
struct ShownError {
    int code = 0;
    std::string heading;
    std::string lines;
};

// Closes every error dialog that comes up while it exists, after noting its text.
class ErrorDialogWatcher
{
  public:
    ErrorDialogWatcher()
    {
        m_Timer.setInterval(5);
        QObject::connect(&m_Timer, &QTimer::timeout, [this] {
            auto* dialog = qobject_cast<IError*>(QApplication::activeModalWidget());
            if (dialog == nullptr)
                return;
            shown.push_back({dialog->errorCode(), dialog->heading()->text().toStdString(),
                             dialog->lines()->toPlainText().toStdString()});
            dialog->okButton()->click();
        });
        m_Timer.start();
    }
    std::vector<ShownError> shown;

  private:
    QTimer m_Timer;
};

class MainWindowTest : public ::testing::Test, protected VirtualMidiRig
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_Folder.isValid());
        m_Previous = QDir::currentPath();
        QDir::setCurrent(m_Folder.path());
    }
    void TearDown() override
    {
        window.reset();
        stopMidi();
        QDir::setCurrent(m_Previous);
    }

    // The virtual service on the real clock with its two "MPU" ports, or with the given ones (none:
    // no MIDI). The window opens its own connection on it.
    void useService(std::vector<midiservice::VirtualMidiService::Port> ports =
                        midiservice::VirtualMidiService::defaultPorts())
    {
        VirtualMidiSetup setup;
        setup.clock = midiservice::ClockMode::Real;
        setup.ports = std::move(ports);
        installMidiService(setup);
    }

    void start()
    {
        if (!service)
            useService();
        window = std::make_unique<IArveloSequencer>(CommandIds::windowId, nullptr, nullptr);
        window->initializePart();
    }

    // Delivers the commands posted to the window so far (grid clicks, the time-signature field).
    void deliverCommands() { QCoreApplication::sendPostedEvents(window.get(), ICommandEvent::eventType()); }
    // Runs `open`; once the modal dialog of type Dialog that it opens shows, `act` gets it.
    template <class Dialog, class Open, class Act> void actOnModal(Open open, Act act)
    {
        bool acted = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            acted = true;
            act(*dialog);
        });
        open();
        EXPECT_TRUE(acted);
    }

    // A menu or tool-bar command, handled at once.
    void command(unsigned long id)
    {
        sendCommand(window.get(), ICommand::plain(static_cast<std::uint32_t>(id)));
    }
    // The full path of a file in the test's folder, as the window shows and keeps it.
    static QString pathOf(const QString& name) { return QDir::current().absoluteFilePath(name); }
    static std::string stdPathOf(const QString& name) { return pathOf(name).toStdString(); }
    // File > Open, with the dialog answering the file of the test's folder.
    void openThroughDialog(const QString& name)
    {
        dialogs.choose(pathOf(name));
        command(CommandIds::openItem);
    }
    // The window's tracks, to tell which were kept and which replaced.
    std::vector<const IMidiTrack*> trackPointers()
    {
        std::vector<const IMidiTrack*> out;
        for (const IMidiTrack* track : drive(window).tracks())
            out.push_back(track);
        return out;
    }

    QPoint centreOf(int row, int column) const
    {
        const ICellGrid& grid = *drive(window).trackGrid();
        const IRectangle& box = grid.cellAt(row, column)->box();
        return QPoint((box.left + box.right) / 2, grid.toQtY((box.bottom + box.top) / 2));
    }
    void clickCell(int row, int column)
    {
        QTest::mouseClick(drive(window).trackGrid(), Qt::LeftButton, {}, centreOf(row, column));
        deliverCommands();
    }
    void doubleClickCell(int row, int column)
    {
        const QPoint at = centreOf(row, column);
        QTest::mouseClick(drive(window).trackGrid(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(drive(window).trackGrid(), Qt::LeftButton, {}, at);
        deliverCommands();
    }
    void showWindow()
    {
        window->show();
        QApplication::processEvents();
    }

    IMessageBoxScript boxes;
    // File dialogs are answered from a script too (cancelled once it is used up), so that no
    // test waits on a real dialog.
    IFileDialogScript dialogs;
    ErrorDialogWatcher errors;
    std::unique_ptr<IArveloSequencer> window;

  private:
    QTemporaryDir m_Folder;
    QString m_Previous;
};
