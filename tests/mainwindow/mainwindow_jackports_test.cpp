// The main window's MIDI ports on a real JACK server (a private jackd on the dummy driver) with
// synthesizers that are real JACK clients: the output port the user chose stays on that
// synthesizer from one start to the next, whatever order the clients started in, and a synthesizer
// whose client stops and starts again while the song plays gets the song again. Skipped, with the
// reason, where jackd is not installed.
//
// The service's headers come first: its port driver has an operation named like Qt's `emit` macro.
#include "platform/midiservice/jack_test_support.h"

#include "MainWindowFixture.h"
#include "SequenceFiles.h"

#include "engine/IMidiTimerServices.h"
#include "platform/IProfile.h"
#include "platform/midiservice/MidiServiceStatus.h"
#include "platform/midiservice/PortNames.h"
#include "platform/midiservice/ServiceCore.h"
#include "settings/IPortMapper.h"
#include "settings/Settings.h"
#include "support/PollUntil.h"

#include <QCoreApplication>
#include <QListWidget>
#include <QPushButton>
#include <QTableWidget>
#include <QToolButton>

#include <algorithm>
#include <memory>

namespace
{

using Id = CommandIds::Id;
using jacktest::TestClient;

// Names whose first 32 characters, "MPU " and all, are the same: listed as "MPU
// StudioSynthesizerModuleNumbe" and "MPU StudioSynthesizerModuleNum~2", in the order found.
const std::string synthA = "StudioSynthesizerModuleNumber_A";
const std::string synthB = "StudioSynthesizerModuleNumber_B";

// One track on channel 1: a quarter note every quarter for `quarters` quarters at 120 beats per
// minute, keys 60, 61, ... 71 over and over.
std::string notesEveryQuarter(int quarters)
{
    std::vector<seqfile::Timed> notes;
    for (int i = 0; i < quarters; ++i) {
        const auto tick = static_cast<std::uint32_t>(i * 480);
        const int key = 60 + i % 12;
        notes.push_back({tick, {0x90, key, 100}});
        notes.push_back({tick + 240, {0x80, key, 0}});
    }
    return seqfile::file(1, {seqfile::events({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20, 0x00, 0xFF, 0x58,
                                              0x04, 0x04, 0x02, 0x18, 0x08}),
                             seqfile::body(notes)});
}

// Whether a client received a note-on of the song (the metronome's clicks are on channel 16).
bool gotSongNotes(const TestClient& client)
{
    const std::vector<jacktest::Event> received = client.received();
    return std::any_of(received.begin(), received.end(), [](const jacktest::Event& event) {
        return event.bytes[0] == 0x90 && event.bytes[2] != 0;
    });
}

std::size_t songNotesOf(const TestClient& client)
{
    const std::vector<jacktest::Event> received = client.received();
    return static_cast<std::size_t>(
        std::count_if(received.begin(), received.end(), [](const jacktest::Event& event) {
            return event.bytes[0] == 0x90 && event.bytes[2] != 0;
        }));
}

class JackPortsTest : public MainWindowTest
{
  protected:
    static void SetUpTestSuite() { s_Server = jacktest::startSuiteServer(256, s_Why); }
    static void TearDownTestSuite()
    {
        delete s_Server;
        s_Server = nullptr;
    }
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (s_Server == nullptr)
            GTEST_SKIP() << "no JACK server for these tests: " << s_Why;
    }
    void TearDown() override
    {
        closeWindow();
        MainWindowTest::TearDown();
    }

    // A synthesizer: a JACK client with one MIDI input.
    std::unique_ptr<TestClient> synthesizer(const std::string& name) const
    {
        auto client = std::make_unique<TestClient>(s_Server->name(), name, TestClient::kCapacity, true);
        EXPECT_TRUE(client->ok());
        EXPECT_EQ(client->name(), name);
        return client;
    }

    // The program as it starts: the JACK service of the moment (the application lists the ports once,
    // at start-up), then the main window on it, in the test's folder with its SEQUENCE.INI.
    void startOnJack()
    {
        m_Jack = std::make_shared<midiservice::ServiceCore>(
            std::make_unique<midiservice::JackPortDriver>("Arvelo Sequencer", s_Server->name()),
            midiservice::ClockMode::Real, 0);
        ASSERT_EQ(m_Jack->start(), midiservice::kOk);
        m_Scope = std::make_unique<midiservice::ScopedMidiService>(m_Jack);
        window = std::make_unique<IArveloSequencer>(CommandIds::windowId, nullptr, nullptr);
        window->initializePart();
        ASSERT_EQ(drive(window).midiFailed(), 0);
        showWindow();
    }
    // The program ends: the window writes its profile entries and goes, then its service.
    void closeWindow()
    {
        if (window) {
            window->close();
            window.reset();
        }
        m_Scope.reset();
        m_Jack.reset();
    }

    // Opens the song through File > Open and presses Play.
    void playSong(int quarters)
    {
        seqfile::write(pathOf("song.mid"), notesEveryQuarter(quarters));
        openThroughDialog("song.mid");
        ASSERT_EQ(drive(window).currentPath(), stdPathOf("song.mid"));
        drive(window).button(Id::playButton)->click();
    }
    void stop() { drive(window).button(Id::stopButton)->click(); }

    // Waits, with the window's events running, for a state.
    template <class Ready> bool pollWithEvents(Ready ready)
    {
        return pollUntil([&] {
            QCoreApplication::processEvents();
            return ready();
        });
    }

    // Settings > General: chooses the output item whose text begins with `shown`, then Apply.
    void chooseOutput(const std::string& shown)
    {
        actOnModal<Settings>(
            [this] { sendCommand(window.get(), ICommand::plain(CommandIds::generalSettingsItem)); },
            [&](Settings& s) {
                const QList<QListWidgetItem*> found =
                    s.outputList()->findItems(QString::fromStdString(shown), Qt::MatchStartsWith);
                ASSERT_EQ(found.size(), 1);
                s.outputList()->setCurrentItem(found.front());
                s.applyButton()->click();
            });
    }

    static inline jacktest::JackServer* s_Server = nullptr;
    static inline std::string s_Why;

  private:
    std::shared_ptr<midiservice::ServiceCore> m_Jack;
    std::unique_ptr<midiservice::ScopedMidiService> m_Scope;
};

// The two synthesizers: the user names them in the port map and chooses B, listed second
// as "...Num~2". After a restart with the clients started the other way round (B is now listed
// first, under the name A had), the song still goes to B, and nothing to A; the notebook shows B's
// item chosen, with the name the user gave B, and each item's tooltip names its port in full.
TEST_F(JackPortsTest, TheChosenOutputStaysOnItsSynthesizerWhenTheClientsStartTheOtherWayRound)
{
    const std::vector<std::string> shown =
        midiservice::hardwareInstanceNames({synthA + ":in", synthB + ":in"});
    ASSERT_EQ(shown, (std::vector<std::string>{"MPU StudioSynthesizerModuleNumbe",
                                               "MPU StudioSynthesizerModuleNum~2"}));
    auto a = synthesizer(synthA);
    auto b = synthesizer(synthB);
    ASSERT_NO_FATAL_FAILURE(startOnJack());
    actOnModal<IPortMapper>([this] { sendCommand(window.get(), ICommand::plain(CommandIds::portMapItem)); },
                            [&](IPortMapper& dialog) {
                                ASSERT_EQ(dialog.container()->rowCount(), 2);
                                dialog.container()->item(0, IPortMapper::nameColumn)->setText("Synth A");
                                dialog.container()->item(1, IPortMapper::nameColumn)->setText("Synth B");
                                dialog.okButton()->click();
                            });
    chooseOutput(shown[1]);
    ASSERT_NO_FATAL_FAILURE(playSong(8));
    EXPECT_TRUE(pollWithEvents([&] { return gotSongNotes(*b); }));
    stop();
    EXPECT_FALSE(gotSongNotes(*a)) << "the choice itself sent the song to A";
    closeWindow();

    a.reset();
    b.reset();
    b = synthesizer(synthB);
    a = synthesizer(synthA);
    ASSERT_NO_FATAL_FAILURE(startOnJack());
    ASSERT_NO_FATAL_FAILURE(playSong(8));
    EXPECT_TRUE(pollWithEvents([&] { return gotSongNotes(*b); }));
    stop();
    EXPECT_FALSE(gotSongNotes(*a)) << "after the restart the song went to A";
    EXPECT_EQ(boxes.count(), 0u);

    // The notebook shows B's item chosen, under the name it has now, with the name the user gave B.
    actOnModal<Settings>(
        [this] { sendCommand(window.get(), ICommand::plain(CommandIds::generalSettingsItem)); },
        [&](Settings& s) {
            ASSERT_EQ(s.outputList()->count(), 2);
            ASSERT_NE(s.outputList()->currentItem(), nullptr);
            EXPECT_EQ(s.outputList()->currentItem()->text().toStdString(), shown[0] + " - Synth B");
            EXPECT_EQ(s.outputList()->item(1)->text().toStdString(), shown[1] + " - Synth A");
            // Each item tells the full name of the port behind its cut one.
            EXPECT_EQ(s.outputList()->item(0)->toolTip().toStdString(), synthB + ":in");
            EXPECT_EQ(s.outputList()->item(1)->toolTip().toStdString(), synthA + ":in");
            s.cancelButton()->click();
        });
    // The profile keeps the choice by both names (the shown one as Apply writes a named port's).
    closeWindow();
    const IProfile ini(SequencerProfile::fileName);
    EXPECT_EQ(ini.elementWithKey("Output Port", "Connections"), shown[1] + " ");
    ASSERT_TRUE(ini.containsKeyName("Output Port Full Name", "Connections"));
    EXPECT_EQ(ini.elementWithKey("Output Port Full Name", "Connections"), synthB + ":in");
}

// B chosen, and not there at the next start while A is: the user is told which port is missing and
// where the song goes instead; the profile keeps the choice for a start with B there again.
TEST_F(JackPortsTest, AChosenOutputThatIsNotThereAtTheStartIsTold)
{
    const std::vector<std::string> shown =
        midiservice::hardwareInstanceNames({synthA + ":in", synthB + ":in"});
    auto a = synthesizer(synthA);
    auto b = synthesizer(synthB);
    ASSERT_NO_FATAL_FAILURE(startOnJack());
    chooseOutput(shown[1]);
    closeWindow();

    b.reset();
    ASSERT_NO_FATAL_FAILURE(startOnJack());
    ASSERT_EQ(boxes.count(), 1u);
    const std::string told = boxes.last().text.toStdString();
    EXPECT_NE(told.find(synthB + ":in"), std::string::npos) << told;
    EXPECT_NE(told.find("not there"), std::string::npos) << told;
    EXPECT_NE(told.find("plays to " + shown[0]), std::string::npos) << told;
    closeWindow();
    const IProfile ini(SequencerProfile::fileName);
    ASSERT_TRUE(ini.containsKeyName("Output Port Full Name", "Connections"));
    EXPECT_EQ(ini.elementWithKey("Output Port Full Name", "Connections"), synthB + ":in");
}

// The synthesizer's client is stopped while the song plays: the user is told once, however often
// the ports change while it is away; started again under its name, it gets the song again in the
// same play. A second going is told again.
TEST_F(JackPortsTest, ASynthesizerStartedAgainWhileTheSongPlaysGetsTheSongAndItsGoingIsToldOnce)
{
    auto synth = synthesizer("synth");
    ASSERT_NO_FATAL_FAILURE(startOnJack());
    ASSERT_NO_FATAL_FAILURE(playSong(400));
    ASSERT_TRUE(pollWithEvents([&] { return gotSongNotes(*synth); }));

    for (std::size_t going = 1; going <= 2; ++going) {
        SCOPED_TRACE("going " + std::to_string(going));
        synth->close();
        ASSERT_TRUE(pollWithEvents([&] { return boxes.count() == going; }));
        const std::string told = boxes.last().text.toStdString();
        EXPECT_NE(told.find("MPU synth:in"), std::string::npos) << told;
        EXPECT_NE(told.find("went away"), std::string::npos) << told;
        // Other clients come and go meanwhile: nothing more is told.
        for (int other = 0; other < 2; ++other) {
            auto passing = synthesizer("passing");
            passing.reset();
        }
        synth = synthesizer("synth");
        ASSERT_TRUE(pollWithEvents([&] { return songNotesOf(*synth) >= 2; }))
            << "the synthesizer started again got nothing";
        EXPECT_EQ(boxes.count(), going);
        EXPECT_TRUE(drive(window).engineFront()->status().playing);
    }
    stop();
}

} // namespace
