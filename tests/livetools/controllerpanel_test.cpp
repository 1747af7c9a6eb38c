// The controller panel on the virtual MIDI service: what "Transmit" sends for each kind of
// controller (bytes, port and time from the service's log), what a selection does to the Value
// field and the help text, and that nothing is sent without a selection.
#include "LiveToolsFixture.h"

#include "livetools/IControllerPanel.h"

#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>

#include <set>

namespace
{

class ControllerPanelTest : public LiveToolsTest
{
  protected:
    void SetUp() override
    {
        LiveToolsTest::SetUp();
        panel = std::make_unique<IMIDIControllers>(15850, nullptr, nullptr, ports.get(), 1024);
        panel->initializePart();
    }
    void TearDown() override
    {
        panel.reset();
        LiveToolsTest::TearDown();
    }
    // Selects the controller of that name as a click in the list would.
    void select(const char* name)
    {
        const auto found = panel->controllerList()->findItems(QString::fromLatin1(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << name;
        panel->controllerList()->setCurrentItem(found.front());
    }
    std::vector<Bytes> sentBytes() const
    {
        std::vector<Bytes> bytes;
        for (const auto& message : sent())
            bytes.push_back(message.bytes);
        return bytes;
    }

    std::unique_ptr<IMIDIControllers> panel;
};

TEST_F(ControllerPanelTest, TransmitWithNothingSelectedSendsNothing)
{
    EXPECT_EQ(panel->controllerList()->count(), 51);
    EXPECT_TRUE(panel->controllerList()->selectedItems().isEmpty());
    EXPECT_EQ(panel->helpField()->toPlainText(), QStringLiteral("Controllers"));
    panel->transmitButton()->click();
    EXPECT_TRUE(sent().empty());
    // A selection taken away again: still nothing.
    select("Volume (coarse)");
    panel->controllerList()->clearSelection();
    panel->transmitButton()->click();
    EXPECT_TRUE(sent().empty());
}

TEST_F(ControllerPanelTest, TransmitSendsTheSelectedControllerOnTheChosenChannelAtOnce)
{
    struct Case {
        const char* name;
        int channel;
        int typed; // typed into the Value field after the selection; -1: none
        Bytes bytes;
        bool valueEnabled;
    };
    const Case cases[] = {
        // The value goes to 63 on selection.
        {"Volume (coarse)", 1, -1, {0xB0, 0x07, 0x3F}, true},
        {"Pan position (coarse)", 16, 100, {0xBF, 0x0A, 100}, true},
        {"Local Keyboard (on/off)", 3, 0, {0xB2, 122, 0}, true},
        {"Mono Operation", 2, 4, {0xB1, 126, 4}, true},
        // No value: 0 whatever the field shows.
        {"All Notes Off", 5, -1, {0xB4, 0x7B, 0x00}, false},
        {"Data Button increment", 1, -1, {0xB0, 96, 0}, false},
        {"Poly Operation", 10, -1, {0xB9, 127, 0}, false},
        {"Volume (fine)", 1, 127, {0xB0, 39, 127}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        select(c.name);
        panel->channelSpin()->setValue(c.channel);
        if (c.typed >= 0)
            panel->valueSpin()->setValue(c.typed);
        EXPECT_EQ(panel->valueSpin()->isEnabled(), c.valueEnabled);
        service->clearEmitted();
        service->advanceClock(40);
        const std::uint32_t now = service->now();
        panel->transmitButton()->click();
        const auto log = sent();
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].bytes, c.bytes);
        EXPECT_EQ(log[0].instance, service->sinkInstance());
        EXPECT_EQ(log[0].time, now);
    }
}

TEST_F(ControllerPanelTest, FineControllersKeepTheValueAndEveryValueIsADataByte)
{
    select("Volume (coarse)");
    panel->valueSpin()->setValue(100);
    select("Volume (fine)");
    EXPECT_EQ(panel->valueSpin()->value(), 100);
    // No value above 127 can be set, so none can be sent.
    EXPECT_EQ(panel->valueSpin()->maximum(), 127);
    panel->valueSpin()->setValue(16383);
    EXPECT_EQ(panel->valueSpin()->value(), 127);
    select("Registered Parameter (fine)");
    panel->transmitButton()->click();
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].bytes, (Bytes{0xB0, 100, 127}));

    // Every controller at the top of its range sends data bytes only.
    for (int row = 0; row < panel->controllerList()->count(); ++row) {
        panel->controllerList()->setCurrentRow(row);
        panel->valueSpin()->setValue(panel->valueSpin()->maximum());
        service->clearEmitted();
        panel->transmitButton()->click();
        ASSERT_EQ(sent().size(), 1u) << row;
        EXPECT_LT(sent()[0].bytes[1], 0x80) << row;
        EXPECT_LT(sent()[0].bytes[2], 0x80) << row;
    }
}

TEST_F(ControllerPanelTest, SelectionShowsTheControllersHelp)
{
    select("Expression (fine)");
    EXPECT_TRUE(panel->helpField()->toPlainText().startsWith(QStringLiteral("Expression is used for doing")));
    EXPECT_TRUE(panel->helpField()->toPlainText().endsWith(QStringLiteral("from the volume - fine control")));
    select("Hold Pedal (on/off)");
    EXPECT_TRUE(panel->helpField()->toPlainText().contains(
        QStringLiteral("The Note-Off effect is postponed until this parameter")));
    // Every controller of the list has a help text, and the numbers are distinct.
    std::set<int> numbers;
    for (const auto& controller : IMIDIControllers::controllerNumbers()) {
        EXPECT_FALSE(IMIDIControllers::helpText(controller.number).isEmpty()) << controller.number;
        numbers.insert(controller.number);
    }
    EXPECT_EQ(numbers.size(), 51u);
}

TEST_F(ControllerPanelTest, ClosingHidesAndKeepsTheSettings)
{
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Controllers"));
    panel->show();
    select("Chorus Level");
    panel->channelSpin()->setValue(7);
    panel->valueSpin()->setValue(12);
    panel->close();
    EXPECT_FALSE(panel->isVisible());
    panel->show();
    EXPECT_EQ(panel->controllerList()->currentItem()->text(), QStringLiteral("Chorus Level"));
    EXPECT_EQ(panel->channelSpin()->value(), 7);
    EXPECT_EQ(panel->valueSpin()->value(), 12);
}

TEST_F(ControllerPanelTest, WithoutMidiTransmitSendsNothing)
{
    IMIDIControllers offline(15850, nullptr, nullptr, nullptr, 800);
    offline.initializePart();
    offline.controllerList()->setCurrentRow(6);
    offline.transmitButton()->click();
    EXPECT_TRUE(sent().empty());
}

} // namespace
