// Settings > General from the main window: the notebook opens modally over the window's
// connection, engine and settings block; after Apply the window takes the block over (the grid's
// colours, the defaults for new sequences) and the engine runs with the new settings.
#include "MainWindowFixture.h"
#include "services/CommandIds.h"

#include "engine/IMidiTimerEngine.h"
#include "engine/IMidiTimerServices.h"
#include "platform/IProfile.h"
#include "platform/ui/IListSpinButton.h"
#include "settings/IColorWheel.h"
#include "settings/Settings.h"

#include <QAction>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <fstream>

namespace
{

class SettingsCommandTest : public MainWindowTest
{
  protected:
    // Sends Settings > General and, once the notebook runs, lets `act` work on it.
    template <class Act> void runSettings(Act act)
    {
        bool seen = false;
        QTimer::singleShot(0, [&] {
            auto* notebook = qobject_cast<Settings*>(QApplication::activeModalWidget());
            ASSERT_NE(notebook, nullptr);
            seen = true;
            act(*notebook);
        });
        sendCommand(window.get(), ICommand::plain(CommandIds::generalSettingsItem));
        EXPECT_TRUE(seen);
    }
};

TEST_F(SettingsCommandTest, ApplyReachesTheProfileTheGridAndTheEngine)
{
    start();
    showWindow();
    ASSERT_TRUE(window->menuItem(CommandIds::generalSettingsItem)->isEnabled());
    runSettings([](Settings& s) {
        s.countoffSpin()->setValue(2);
        s.timerSpin()->setValue(8);
        s.divisionSpin()->spinTo("96");
        s.colorItem(0)->click(); // Title, background
        s.colorWheel()->pick(0x336699);
        s.applyButton()->click();
    });
    const IProfile ini(SequencerProfile::fileName);
    EXPECT_EQ(ini.integerWithKey("Countoff", "Metronome"), 2);
    EXPECT_EQ(ini.integerWithKey("Timer Sensitivity", "Advanced"), 8);
    EXPECT_EQ(ini.integerWithKey("Title Back", "Colors"), 0x336699);
    EXPECT_EQ(window->settings().color(SequencerSettings::TitleBack), 0x336699);
    // The grid took the colours over, and the block's flag is down again.
    EXPECT_EQ(window->trackGrid()->cellBackgroundColor(1, 1), IColor(0x336699UL));
    EXPECT_EQ(window->settings().colorsChanged, 0);
    EXPECT_EQ(window->defaultDivision(), 96);
    EXPECT_EQ(window->engineFront()->engine().status().period, 8);
    EXPECT_EQ(boxes.count(), 0u);
}

TEST_F(SettingsCommandTest, AProfileThatCannotBeReadIsReportedInsteadOfTheNotebook)
{
    start();
    {
        std::ofstream broken(SequencerProfile::fileName, std::ios::app);
        broken << "this is no profile line\n";
    }
    sendCommand(window.get(), ICommand::plain(CommandIds::generalSettingsItem));
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
    EXPECT_TRUE(boxes.last().text.contains("SEQUENCE.INI"));
}

} // namespace
