// The choice of the MIDI ports (PortChoice) through the main window: at the start the ports the
// settings chose, by their full names where the profile keeps them, else by the names the settings
// show, and a chosen port that is not there told once with the one taken instead; while the program
// runs, a port that goes away told once each time it goes, in a box that blocks no window.
#include "MainWindowFixture.h"
#include "services/CommandIds.h"

#include "engine/IMidiTimerServices.h"
#include "mainwindow/PortChoice.h"
#include "midi/IRealTimeMidi.h"
#include "platform/IProfile.h"
#include "support/SettleEvents.h"

#include <QMessageBox>
#include <QPointer>
#include <QToolButton>

#include <optional>

namespace
{

using Id = CommandIds::Id;
using Port = midiservice::VirtualMidiService::Port;

// Names whose first 32 characters, "MPU " and all, are the same: listed as "MPU
// StudioSynthesizerModuleNumbe" and "MPU StudioSynthesizerModuleNum~2", in the order found.
const std::string synthA = "MPU StudioSynthesizerModuleNumber_A";
const std::string synthB = "MPU StudioSynthesizerModuleNumber_B";
const std::string firstShown = "MPU StudioSynthesizerModuleNumbe";
const std::string secondShown = "MPU StudioSynthesizerModuleNum~2";

// How each message about a chosen port that is not there ends.
const std::string untilChosen =
    " until you choose another port on the Connections page of Settings > General, or "
    "start the program of that port and then the sequencer again.";

class PortChoiceTest : public MainWindowTest
{
  protected:
    // The full name of the port the window plays to (input: records from); empty for none.
    std::string chosenPort(bool input) const
    {
        const IRealTimeMidi& midi = *drive(window).realTimeMidi();
        const std::int64_t hardware =
            midi.hardwareInstanceFor(input ? midi.inputInstance() : midi.outputInstance());
        midiservice::PortState state;
        if (hardware < 0 || !midi.portState(static_cast<std::uint32_t>(hardware), state))
            return {};
        return state.fullName;
    }
};

// The ports the profile names are taken at the start, by the full name where it keeps one (the
// shown names number the ports in the order they were found, which may have changed); a chosen
// port that is not there is told in one box, with the port taken instead, and the texts that name
// no port ("N/A", "None Available") take the first port without a word.
TEST_F(PortChoiceTest, TheChosenPortsAreTakenAtTheStartAndAMissingOneIsTold)
{
    struct Case {
        const char* name;
        std::vector<Port> ports;
        // The profile's keys ("Input Port", "Input Port Full Name", "Output Port", "Output Port Full
        // Name"); a null full name is left out, as an older profile has none.
        const char* input;
        const char* inputFull;
        const char* output;
        const char* outputFull;
        std::string recordsFrom; // full names
        std::string playsTo;
        std::string told; // empty: nothing
    };
    const std::vector<Port> virtualPorts = midiservice::VirtualMidiService::defaultPorts();
    const Case cases[] = {
        {"by the names", virtualPorts, "MPU Virtual Loopback            ", nullptr,
         "MPU Virtual Sink                ", nullptr, "MPU Virtual Loopback", "MPU Virtual Sink", ""},
        {"by the full name, the ports found the other way round",
         {{synthB}, {synthA}},
         "N/A",
         nullptr,
         secondShown.c_str(),
         synthB.c_str(),
         synthB,
         synthB,
         ""},
        {"N/A", virtualPorts, "N/A", nullptr, "N/A", nullptr, "MPU Virtual Loopback", "MPU Virtual Loopback",
         ""},
        {"None Available", virtualPorts, "None Available", nullptr, "None Available", nullptr,
         "MPU Virtual Loopback", "MPU Virtual Loopback", ""},
        {"an output that is not there", virtualPorts, "N/A", nullptr, "MPU Gone Synth                  ",
         nullptr, "MPU Virtual Loopback", "MPU Virtual Loopback",
         "The output port chosen in the settings, MPU Gone Synth, is not there. The song plays to MPU "
         "Virtual "
         "Loopback instead" +
             untilChosen},
        {"a full name that is not there, its shown name now another port's",
         {{synthA}},
         "N/A",
         nullptr,
         firstShown.c_str(),
         synthB.c_str(),
         synthA,
         synthA,
         "The output port chosen in the settings, " + firstShown + " (" + synthB +
             "), is not there. The song plays to " + firstShown + " instead" + untilChosen},
        {"both not there, told in one box", virtualPorts, "MPU Gone Keys                   ", nullptr,
         "MPU Gone Synth                  ", nullptr, "MPU Virtual Loopback", "MPU Virtual Loopback",
         "The input port chosen in the settings, MPU Gone Keys, is not there. Recording takes MPU Virtual "
         "Loopback instead" +
             untilChosen +
             "\n\nThe output port chosen in the settings, MPU Gone Synth, is not there. The song plays to "
             "MPU "
             "Virtual Loopback instead" +
             untilChosen},
        {"no port that records",
         {{"MPU Only Out", midiservice::kAttributeOutput}},
         "MPU Gone Keys                   ",
         nullptr,
         "MPU Only Out                    ",
         nullptr,
         "",
         "MPU Only Out",
         "The input port chosen in the settings, MPU Gone Keys, is not there. Nothing is recorded" +
             untilChosen},
    };
    start(); // the first run writes the profile
    window.reset();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        stopMidi();
        useService(c.ports);
        {
            IProfile ini("SEQUENCE.INI");
            const auto keep = [&ini](const char* key, const char* value) {
                if (value != nullptr)
                    ini.addOrReplaceElementWithKey(key, std::string(value), "Connections");
                else if (ini.containsKeyName(key, "Connections"))
                    ini.deleteElementWithKey(key, "Connections");
            };
            keep("Input Port", c.input);
            keep("Input Port Full Name", c.inputFull);
            keep("Output Port", c.output);
            keep("Output Port Full Name", c.outputFull);
        }
        boxes.clear();
        start();
        ASSERT_EQ(drive(window).midiFailed(), 0);
        EXPECT_EQ(chosenPort(true), c.recordsFrom);
        EXPECT_EQ(chosenPort(false), c.playsTo);
        ASSERT_EQ(boxes.count(), c.told.empty() ? 0u : 1u);
        if (!c.told.empty()) {
            EXPECT_EQ(boxes.last().text.toStdString(), c.told);
            EXPECT_EQ(boxes.last().title, QStringLiteral("Arvelo Sequencer"));
            EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
        }
        window.reset();
    }
}

// Each port that goes away is told once, in a box of its own: the sink's going, then the
// loopback's alone; a change of the ports that takes no further port away tells nothing.
TEST_F(PortChoiceTest, APortThatGoesAwayIsToldOnce)
{
    start();
    ASSERT_EQ(boxes.count(), 0u);
    const auto told = [](const char* port) {
        return "The MIDI port " + std::string(port) +
               " went away.\n\nNothing reaches it until a port of that name comes back: the sequencer then "
               "connects to it again by itself.";
    };

    service->unplug(service->sinkInstance());
    ASSERT_TRUE(settle([this] { return boxes.count() == 1; }));
    EXPECT_EQ(boxes.last().text.toStdString(), told("MPU Virtual Sink"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Arvelo Sequencer"));

    service->unplug(service->loopbackInstance());
    ASSERT_TRUE(settle([this] { return boxes.count() == 2; }));
    EXPECT_EQ(boxes.last().text.toStdString(), told("MPU Virtual Loopback"));

    // The service says the ports changed, and none went that was not told.
    sendCommand(window.get(), ICommand::plain(PortChoice::portsChangedCommand));
    EXPECT_EQ(boxes.count(), 2u);
}

// A port that goes away while the song plays is told in a box that blocks no window: Stop is at
// hand while the message stands.
TEST_F(PortChoiceTest, APortGoneWhileTheSongPlaysIsToldWithoutStandingBeforeStop)
{
    start();
    showWindow();
    drive(window).button(Id::playButton)->click();
    ASSERT_TRUE(drive(window).engineFront()->status().playing);

    // The real boxes this time; a modal one is closed (and noted) so that the test cannot hang.
    struct RealBoxes {
        RealBoxes() : script(setMessageBoxAnswerer({})) {}
        ~RealBoxes() { setMessageBoxAnswerer(std::move(script)); }
        IMessageBoxAnswerer script;
    } realBoxes;
    bool modal = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&modal] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            modal = true;
            box->done(0);
        }
    });
    watch.start();

    service->unplug(service->sinkInstance());
    QPointer<QMessageBox> told;
    ASSERT_TRUE(settle([&] {
        for (QWidget* widget : QApplication::topLevelWidgets())
            if (auto* box = qobject_cast<QMessageBox*>(widget);
                box != nullptr && box->isVisible() && box->text().contains(QStringLiteral("went away")))
                told = box;
        return told != nullptr || modal;
    }));
    EXPECT_FALSE(modal) << "the message blocked the main window";
    ASSERT_NE(told, nullptr);
    EXPECT_EQ(told->windowTitle(), QStringLiteral("Arvelo Sequencer"));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    drive(window).button(Id::stopButton)->click();
    EXPECT_FALSE(drive(window).engineFront()->status().playing);
    EXPECT_TRUE(told->isVisible());
    told->button(QMessageBox::Ok)->click();
    EXPECT_TRUE(settle([&told] { return told == nullptr; }));
}

} // namespace
