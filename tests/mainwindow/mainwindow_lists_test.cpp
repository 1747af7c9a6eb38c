// The main window's Port Map and Product Information commands, on the virtual MIDI service and
// without one.
#include "MainWindowFixture.h"

#include "platform/IProfile.h"
#include "settings/IPortMapper.h"
#include "settings/IProductInfo.h"

#include <QLabel>
#include <QTableWidget>

namespace
{

// Acts on the modal window of type W once its loop runs.
template <class W> void actInModal(std::function<void(W&)> action)
{
    // The zero-delay timer queues the action until an event loop turns; the dialog's own modal
    // loop, started by the later sendCommand, runs it, so each test queues its action before
    // sending the command.
    QTimer::singleShot(0, [action] {
        // If no modal widget is active, or it is of another type, the cast gives null and the
        // action is skipped, leaving the test's captured values at their defaults.
        auto* modal = qobject_cast<W*>(QApplication::activeModalWidget());
        if (modal != nullptr)
            action(*modal);
    });
}

TEST_F(MainWindowTest, PortMapNamesTheServicesInstances)
{
    start();
    ASSERT_TRUE(drive(window).menuItem(CommandIds::portMapItem)->isEnabled());
    // -1 tells a dialog that never ran apart from one that listed no rows.
    int rows = -1;
    actInModal<IPortMapper>([&](IPortMapper& dialog) {
        rows = dialog.container()->rowCount();
        dialog.container()->item(0, IPortMapper::nameColumn)->setText(QStringLiteral("Loopback"));
        dialog.okButton()->click();
    });
    // sendCommand returns only after the modal dialog has closed, so rows is already set when it
    // is checked below.
    sendCommand(window.get(), ICommand::plain(CommandIds::portMapItem));
    EXPECT_GT(rows, 0);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    IProfile ini(SequencerProfile::fileName);
    ASSERT_TRUE(ini.containsApplication("Ports"));
    // OK writes one key to the Ports section for each row of the dialog.
    EXPECT_EQ(ini.numberOfKeys("Ports"), static_cast<unsigned long>(rows));
    EXPECT_EQ(ini.elementWithKey(ini.keyNames("Ports").front(), "Ports"), "Loopback");
    EXPECT_EQ(ini.keyNames("Ports").front().size(), 32u);
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(MainWindowTest, ProductInformationShowsTheServicesVersion)
{
    start();
    ASSERT_TRUE(drive(window).menuItem(CommandIds::productInformationItem)->isEnabled());
    QString line;
    actInModal<IProductInfo>([&](IProductInfo& dialog) {
        line = dialog.midiVersionLine()->text();
        dialog.okButton()->click();
    });
    sendCommand(window.get(), ICommand::plain(CommandIds::productInformationItem));
    EXPECT_TRUE(line.startsWith(QStringLiteral("Real Time MIDI Version: ")));
    // The line must carry some version text after its label.
    EXPECT_GT(line.size(), QStringLiteral("Real Time MIDI Version: ").size()) << line.toStdString();
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(MainWindowTest, WithoutMidiBothCommandsStillOpenTheirDialogs)
{
    useService({});
    start();
    // Without MIDI the start shows an error box; clearing the boxes keeps it out of this test's
    // checks.
    boxes.clear();
    int rows = -1;
    actInModal<IPortMapper>([&](IPortMapper& dialog) {
        rows = dialog.container()->rowCount();
        dialog.cancelButton()->click();
    });
    sendCommand(window.get(), ICommand::plain(CommandIds::portMapItem));
    EXPECT_EQ(rows, 0);
    QString line;
    actInModal<IProductInfo>([&](IProductInfo& dialog) {
        line = dialog.midiVersionLine()->text();
        dialog.okButton()->click();
    });
    sendCommand(window.get(), ICommand::plain(CommandIds::productInformationItem));
    // With no service there is no version, so only the label is shown.
    EXPECT_EQ(line, QStringLiteral("Real Time MIDI Version: "));
    // Cancel writes no Ports section to the profile.
    EXPECT_FALSE(IProfile(SequencerProfile::fileName).containsApplication("Ports"));
}

} // namespace
