// The main window as the windows of the later subsystems see it: only through the services.
#include "MainWindowFixture.h"

#include "mainwindow/IArveloSequencerHosts.h"

#include "engine/IMidiTimerServices.h"
#include "midi/IRealTimeMidi.h"
#include "services/IEngineControl.h"
#include "services/IMidiPorts.h"
#include "services/ISettingsHost.h"
#include "services/ITransportState.h"

#include <QToolButton>

namespace
{

using Id = CommandIds::Id;

TEST_F(MainWindowTest, WithMidiTheConnectionAndTheEngineAreOffered)
{
    start();
    IMidiPorts* ports = drive(window).midiPorts();
    ASSERT_NE(ports, nullptr);
    EXPECT_EQ(drive(window).midiPorts(), ports);
    EXPECT_EQ(ports->portCount(), drive(window).realTimeMidi()->portCount());
    EXPECT_EQ(ports->instanceForPort(-1), drive(window).realTimeMidi()->outputInstance());

    IEngineControl* engine = drive(window).engineControl();
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(drive(window).engineControl(), engine);
    const IEngineControl::EchoParameters before = engine->echoParameters();
    engine->setEchoParameters({120, 40, 10});
    EXPECT_EQ(engine->echoParameters().delayMs, 120);
    EXPECT_EQ(engine->echoParameters().highDamperPercent, 40);
    EXPECT_EQ(engine->echoParameters().decayPercent, 10);
    engine->setEchoParameters(before); // the engine's echo fields are shared by the process

    // Of the later subsystems' windows only the mixer exists: a first start (no "Autostart")
    // opens it.
    const WindowServices& later = drive(window).windowServices();
    EXPECT_NE(later.mixer, nullptr);
    EXPECT_EQ(later.sysExLibrary, nullptr);
    EXPECT_EQ(later.maps, nullptr);
    EXPECT_EQ(later.settings, nullptr);
}

TEST_F(MainWindowTest, WithoutMidiNeitherTheConnectionNorTheEngineIsOffered)
{
    useService({});
    start();
    EXPECT_EQ(drive(window).midiPorts(), nullptr);
    EXPECT_EQ(drive(window).engineControl(), nullptr);
}

TEST_F(MainWindowTest, TheSongAndTheTransportAsWindowsSeeThem)
{
    start();
    ISongEditor& song = drive(window).song();
    ITransportState& transport = drive(window).hosts().transportState();
    EXPECT_EQ(song.isModified(), 0);
    song.edit([](SongWriter& writer) {
        writer.textsChanged();
        return true;
    });
    EXPECT_EQ(drive(window).modified(), 1);

    EXPECT_FALSE(transport.isTransportRunning());
    drive(window).button(Id::playButton)->click();
    EXPECT_TRUE(transport.isTransportRunning());
    drive(window).button(Id::stopButton)->click();
    EXPECT_FALSE(transport.isTransportRunning());
}

TEST_F(MainWindowTest, TheSettingsBlockIsTheOneTheWindowApplies)
{
    start();
    ISettingsHost& host = drive(window).hosts().settingsHost();
    EXPECT_EQ(host.settingsBlock(), &drive(window).settings());
    // A notebook that changed no colour leaves the grid as it is; its defaults are taken over.
    host.settingsBlock()->fileFormat = "Arvq";
    host.settingsBlock()->division = 96;
    host.applySettings();
    EXPECT_EQ(drive(window).defaultFileTag(), "Arvq");
    EXPECT_EQ(drive(window).defaultDivision(), 96);
}

} // namespace
