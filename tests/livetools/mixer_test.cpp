// The mixer on the virtual MIDI service with a fake engine and the real song document: its strips
// and the tracks they drive, what the knobs and boxes change, what the pan knob sends (bytes, port
// and time from the service's log), the level bars and the echo panel.
#include "LiveToolsFixture.h"

#include "livetools/IMixer.h"
#include "livetools/IMixerStrip.h"
#include "livetools/IMixerVolumeBar.h"
#include "model/IMidiTrack.h"
#include "support/ServiceFakes.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDial>
#include <QSpinBox>

#include <functional>

namespace
{

class MixerTest : public LiveToolsTest
{
  protected:
    void TearDown() override
    {
        mixer.reset();
        LiveToolsTest::TearDown();
    }

    // Track 1 the conductor track (channel -1), the others on channels 0, 1, 2, ...
    static std::unique_ptr<IMidiTrack> newTrack(int number)
    {
        auto track = std::make_unique<IMidiTrack>(number, 480);
        track->setChannel(number == 1 ? -1 : (number - 2) % 16);
        return track;
    }
    static Sequence songOf(int count)
    {
        Sequence sequence;
        for (int number = 1; number <= count; ++number)
            sequence.addTrack(newTrack(number));
        return sequence;
    }
    void makeTracks(int count) { arrangeSong(song, songOf(count)); }
    // Tracks from `first` to `last` after the others, in one edit.
    void addTracks(int first, int last)
    {
        song.edit([&](SongWriter& writer) {
            for (int number = first; number <= last; ++number)
                writer.addTrack(newTrack(number));
            return true;
        });
    }
    // The tracks after the first `count` go, in one edit.
    void keepTracks(std::size_t count)
    {
        song.edit([&](SongWriter& writer) {
            while (song.tracks().numberOfElements() > count)
                writer.deleteTrack(*song.tracks().lastElement());
            return true;
        });
    }
    // A change of a track's settings as another window makes it.
    void setTrack(std::size_t position, const std::function<void(TrackSettingsWriter)>& change)
    {
        song.edit([&](SongWriter& writer) {
            change(writer.settings(track(position)));
            return true;
        });
    }
    void setPlay(std::size_t position, const std::function<void(PlaySettingsWriter)>& change)
    {
        song.editWhilePlaying([&](SongWriter& writer) {
            change(writer.playSettings(track(position)));
            return true;
        });
    }
    void open(IMidiPorts* midi, IEngineControl* withEngine)
    {
        mixer = std::make_unique<ITrackMixer>(midi, 15625, nullptr, nullptr, &song, withEngine);
        mixer->initializePart();
        mixer->updateVolumeList();
    }
    void open() { open(ports.get(), &engine); }
    const IMidiTrack& track(std::size_t position) const { return *song.tracks().elementAtPosition(position); }
    // A knob turned and let go: the knob acts once, on release.
    static void turn(QDial* knob, int value)
    {
        knob->setSliderDown(true);
        knob->setSliderPosition(value);
        knob->setSliderDown(false);
    }

    FakeEngine engine;
    // What the mixer shows and changes; it goes after the mixer.
    SongDocument song;
    std::unique_ptr<ITrackMixer> mixer;
};

TEST_F(MixerTest, StripsFollowTheTrackListAndDriveTheTrackAfterTheConductor)
{
    struct Case {
        int tracks;
        int strips;
        int firstDriven; // the track position strip 1 drives
    };
    for (const Case& c : {Case{33, 32, 2}, Case{2, 1, 2}, Case{1, 1, 1}, Case{35, 34, 2}}) {
        SCOPED_TRACE(c.tracks);
        makeTracks(c.tracks);
        open();
        ASSERT_EQ(mixer->numberOfStrips(), c.strips);
        EXPECT_EQ(mixer->strip(1)->drivenTrack(), &track(static_cast<std::size_t>(c.firstDriven)));
        EXPECT_EQ(mixer->strip(c.strips)->number(), c.strips);
        EXPECT_EQ(mixer->strip(c.strips)->drivenTrack(), &track(song.tracks().numberOfElements()));
        EXPECT_EQ(mixer->strip(1)->label()->text(), QStringLiteral("Track 1"));
        // Bars belong to the first 32 strips; the others have none, and bars beyond the strips
        // are disabled.
        for (int n = 1; n <= c.strips; ++n)
            EXPECT_EQ(mixer->strip(n)->bar(), n <= 32 ? mixer->bar(n) : nullptr) << n;
        for (int n = 1; n <= 32; ++n)
            EXPECT_EQ(mixer->bar(n)->isEnabled(), n <= c.strips) << n;
        mixer.reset();
    }
}

TEST_F(MixerTest, AShorterOrLongerTrackListTrimsOrAddsStrips)
{
    makeTracks(33);
    open();
    keepTracks(32);
    mixer->updateVolumeList();
    EXPECT_EQ(mixer->numberOfStrips(), 31);
    EXPECT_FALSE(mixer->bar(32)->isEnabled());
    song.edit([](SongWriter& writer) {
        auto added = std::make_unique<IMidiTrack>(33, 480);
        added->setVolume(40);
        writer.addTrack(std::move(added));
        return true;
    });
    mixer->updateVolumeList();
    ASSERT_EQ(mixer->numberOfStrips(), 32);
    EXPECT_EQ(mixer->strip(32)->bar(), mixer->bar(32));
    EXPECT_EQ(mixer->strip(32)->volumeKnob()->value(), 40);
}

// Strips in track order, `decks` to a row, however many there are; a shorter list gives back the
// room of the strips it drops.
TEST_F(MixerTest, ManyStripsFillTheRowsInTrackOrderAndAShorterListShrinksTheCanvas)
{
    const auto inOrder = [this] {
        const int decks = mixer->decks();
        for (int n = 2; n <= mixer->numberOfStrips(); ++n) {
            const QPoint previous = mixer->strip(n - 1)->mapTo(mixer.get(), QPoint());
            const QPoint here = mixer->strip(n)->mapTo(mixer.get(), QPoint());
            const QPoint rowStart = mixer->strip(n - (n - 1) % decks)->mapTo(mixer.get(), QPoint());
            if ((n - 1) % decks != 0) {
                EXPECT_EQ(here.y(), previous.y()) << "strip " << n;
                EXPECT_GT(here.x(), previous.x()) << "strip " << n;
            } else {
                const QPoint above = mixer->strip(n - decks)->mapTo(mixer.get(), QPoint());
                EXPECT_EQ(here.x(), above.x()) << "strip " << n;
                EXPECT_GT(here.y(), previous.y()) << "strip " << n;
            }
            EXPECT_EQ(here.y(), rowStart.y()) << "strip " << n;
        }
    };
    const auto canvasHeight = [this] {
        for (QWidget* child : mixer->findChildren<QWidget*>()) {
            if (child->objectName().startsWith(QStringLiteral("setCanvas")))
                return child->height();
        }
        return -1;
    };
    makeTracks(601);
    open();
    mixer->show();
    QApplication::processEvents();
    ASSERT_EQ(mixer->numberOfStrips(), 600);
    inOrder();
    const int full = canvasHeight();

    keepTracks(101);
    mixer->updateVolumeList();
    ASSERT_EQ(mixer->numberOfStrips(), 100);
    // The scroll area takes the canvas's new size over a few rounds of events.
    const QDeadlineTimer deadline(10000);
    while (canvasHeight() >= full / 3 && !deadline.hasExpired())
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_LT(canvasHeight(), full / 3);
    EXPECT_GE(canvasHeight(), mixer->strip(100)->mapTo(mixer.get(), QPoint()).y() -
                                  mixer->strip(1)->mapTo(mixer.get(), QPoint()).y() +
                                  mixer->strip(100)->height());

    addTracks(102, 301);
    mixer->updateVolumeList();
    QApplication::processEvents();
    ASSERT_EQ(mixer->numberOfStrips(), 300);
    inOrder();
    EXPECT_EQ(mixer->strip(300)->drivenTrack(), &track(301));
}

TEST_F(MixerTest, PanKnobSendsAPanChangeToTheTracksOutputAtOnce)
{
    struct Case {
        const char* name;
        int channel;
        int port;
        bool sends;
        bool toLoopback; // else the default output, the sink
    };
    const Case cases[] = {
        {"default output", 2, -1, true, false},
        {"port 0", 5, 0, true, true},
        {"port 1", 15, 1, true, false},
        // A port number from a file that names no port here: the default output.
        {"no such port", 3, 5, true, false},
        {"far beyond the port table", 3, 200, true, false},
        // The conductor track has no channel to send on.
        {"channel -1", -1, -1, false, false},
    };
    makeTracks(2);
    open();
    IMixerStrip& strip = *mixer->strip(1);
    int value = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setTrack(2, [&c](TrackSettingsWriter t) {
            t.setChannel(c.channel);
            t.setPort(c.port);
        });
        service->clearEmitted();
        service->advanceClock(250);
        const std::uint32_t now = service->now();
        turn(strip.panKnob(), ++value);
        const auto log = sent();
        if (!c.sends) {
            EXPECT_TRUE(log.empty());
            continue;
        }
        ASSERT_EQ(log.size(), 1u);
        EXPECT_EQ(log[0].bytes,
                  (Bytes{static_cast<std::uint8_t>(0xB0 + c.channel), 10, static_cast<std::uint8_t>(value)}));
        EXPECT_EQ(log[0].instance, c.toLoopback ? service->loopbackInstance() : service->sinkInstance());
        EXPECT_EQ(log[0].time, now);
    }
    // The pan is kept nowhere.
    EXPECT_EQ(track(2).eventCount(), 0u);
}

TEST_F(MixerTest, PanKnobActsOnceWhenLetGoAndAStripOfTheConductorAloneSendsNothing)
{
    makeTracks(2);
    open();
    QDial* pan = mixer->strip(1)->panKnob();
    pan->setSliderDown(true);
    for (int position = 70; position <= 90; position += 5)
        pan->setSliderPosition(position);
    EXPECT_TRUE(sent().empty());
    pan->setSliderDown(false);
    ASSERT_EQ(sent().size(), 1u);
    EXPECT_EQ(sent()[0].bytes, (Bytes{0xB0, 10, 90}));

    // A list of the conductor track alone: its one strip drives it, and it has no channel.
    mixer.reset();
    makeTracks(1);
    open();
    service->clearEmitted();
    turn(mixer->strip(1)->panKnob(), 30);
    EXPECT_TRUE(sent().empty());
}

TEST_F(MixerTest, VolumeKnobSetsTheTrackAndItsBarAndTheEchoBoxSetsTheTracksEcho)
{
    makeTracks(33);
    open();
    IMixerStrip& strip = *mixer->strip(3);
    turn(strip.volumeKnob(), 55);
    EXPECT_EQ(track(4).volume(), 55);
    EXPECT_EQ(mixer->bar(3)->level(), 55);
    EXPECT_EQ(track(3).volume(), 100);
    strip.echoBox()->click();
    EXPECT_EQ(track(4).echo(), 1);
    strip.echoBox()->click();
    EXPECT_EQ(track(4).echo(), 0);
    // Nothing of this goes out.
    EXPECT_TRUE(sent().empty());

    // A new sequence: the knobs take the tracks' volumes and the echo boxes the tracks' echo.
    strip.echoBox()->click();
    setPlay(4, [](PlaySettingsWriter t) { t.setVolume(80); });
    setPlay(10, [](PlaySettingsWriter t) {
        t.setVolume(20);
        t.setEcho(1);
    });
    setPlay(5, [](PlaySettingsWriter t) { t.setEcho(0); });
    mixer->updateVolumeList();
    EXPECT_TRUE(strip.echoBox()->isChecked());
    EXPECT_EQ(track(4).echo(), 1);
    EXPECT_TRUE(mixer->strip(9)->echoBox()->isChecked());
    EXPECT_FALSE(mixer->strip(4)->echoBox()->isChecked());
    EXPECT_EQ(strip.volumeKnob()->value(), 80);
    EXPECT_EQ(mixer->strip(9)->volumeKnob()->value(), 20);
    EXPECT_EQ(mixer->bar(9)->level(), 20);
    // One click turns a shown echo off.
    strip.echoBox()->click();
    EXPECT_EQ(track(4).echo(), 0);
}

TEST_F(MixerTest, TheMixerFollowsTheSongAndTellsItOfWhatAStripChanged)
{
    makeTracks(4);
    open();
    fakes::NoticeLog other;
    song.changes().subscribe(other);

    // A knob let go and an echo box clicked tell the song; the mixer is not told back.
    turn(mixer->strip(1)->volumeKnob(), 70);
    mixer->strip(2)->echoBox()->click();
    EXPECT_EQ(other.lines, (std::vector<std::string>{"settings 2", "settings 3"}));

    // Another window changed a volume, or erased a track and its volume with it: the knob follows
    // and tells no one.
    other.lines.clear();
    setPlay(3, [](PlaySettingsWriter t) { t.setVolume(30); });
    EXPECT_EQ(mixer->strip(2)->volumeKnob()->value(), 30);
    EXPECT_EQ(mixer->bar(2)->level(), 30);
    song.edit([this](SongWriter& writer) {
        writer.events(track(2)).clear();
        return true;
    });
    EXPECT_EQ(mixer->strip(1)->volumeKnob()->value(), 100);
    EXPECT_EQ(other.lines, (std::vector<std::string>{"settings 3", "changed 2"}));

    // A track added gets its strip at once; a deleted one takes its strip with it once the list
    // is shorter, and the strips after it drive the tracks that moved up.
    song.edit([](SongWriter& writer) {
        auto added = std::make_unique<IMidiTrack>(5, 480);
        added->setVolume(60);
        writer.addTrack(std::move(added));
        return true;
    });
    ASSERT_EQ(mixer->numberOfStrips(), 4);
    EXPECT_EQ(mixer->strip(4)->volumeKnob()->value(), 60);
    song.edit([this](SongWriter& writer) {
        writer.deleteTrack(track(3));
        return true;
    });
    QCoreApplication::processEvents();
    ASSERT_EQ(mixer->numberOfStrips(), 3);
    EXPECT_EQ(mixer->strip(2)->drivenTrack(), &track(3));
    EXPECT_EQ(mixer->strip(2)->volumeKnob()->value(), track(3).volume());

    // A replaced song: the strips follow the new one.
    Sequence next = songOf(3);
    next.track(3).setVolume(10);
    arrangeSong(song, std::move(next));
    QCoreApplication::processEvents();
    ASSERT_EQ(mixer->numberOfStrips(), 2);
    EXPECT_EQ(mixer->strip(2)->volumeKnob()->value(), 10);

    // A mixer that goes leaves the song: what it is told after would reach a freed window.
    song.changes().unsubscribe(other);
    mixer.reset();
    setPlay(2, [](PlaySettingsWriter t) { t.setVolume(20); });
}

// The knobs and the echo boxes change the track also while the transport runs (when the song
// takes no other edit). A save keeps the volume, so a new one marks the song modified at once; the
// echo is how the song is heard now and marks nothing.
TEST_F(MixerTest, KnobsAndEchoBoxesWorkWhilePlayingAndOnlyTheVolumeMarksTheSong)
{
    FakeTransport transport;
    song.setTransport(&transport);
    makeTracks(4);
    open();
    fakes::NoticeLog other;
    song.changes().subscribe(other);
    for (const bool running : {true, false}) {
        SCOPED_TRACE(running ? "playing" : "stopped");
        transport.running = running;
        song.setModified(0);
        other.lines.clear();
        mixer->strip(3)->echoBox()->click();
        EXPECT_EQ(track(4).echo(), running ? 1 : 0);
        EXPECT_EQ(other.lines, (std::vector<std::string>{"settings 4"}));
        EXPECT_EQ(song.isModified(), 0);

        const int volume = running ? 45 : 55;
        turn(mixer->strip(3)->volumeKnob(), volume);
        EXPECT_EQ(track(4).volume(), volume);
        EXPECT_EQ(other.lines, (std::vector<std::string>{"settings 4", "settings 4"}));
        EXPECT_EQ(song.isModified(), 1);
    }
    song.changes().unsubscribe(other);
    mixer.reset();
    song.setTransport(nullptr);
}

TEST_F(MixerTest, LevelBarsDrawOneBandPerStepUpToTheLevel)
{
    const auto coloured = [](const std::vector<VolumeBand>& bands) {
        return std::count_if(bands.begin(), bands.end(),
                             [](const VolumeBand& band) { return band.color != QColor(Qt::black); });
    };
    EXPECT_EQ(volumeBands(100, 60), volumeBands(85, 60));
    EXPECT_EQ(coloured(volumeBands(85, 60)), 21);
    EXPECT_EQ(coloured(volumeBands(84, 60)), 20);
    const std::vector<VolumeBand> silent = volumeBands(0, 60);
    ASSERT_EQ(coloured(silent), 1);
    EXPECT_EQ(silent.front().color, QColor(0, 255, 0));
    EXPECT_EQ(volumeBands(100, 60)[20].color, QColor(255, 0, 0));
    EXPECT_TRUE(volumeBands(-1, 60).empty());

    // What the bar shows: green at the bottom, black above the level.
    IVolumeBar bar(1, nullptr, nullptr);
    bar.resize(10, 60);
    bar.setLevel(40);
    const QImage image = bar.grab().toImage();
    EXPECT_EQ(image.pixelColor(5, 59), QColor(0, 255, 0));
    EXPECT_EQ(image.pixelColor(5, 1), QColor(Qt::black));
}

TEST_F(MixerTest, EchoPanelShowsAndWritesTheEnginesValues)
{
    makeTracks(3);
    engine.echo = {450, 50, 20};
    open();
    EXPECT_EQ(mixer->delaySpin()->value(), 450);
    EXPECT_EQ(mixer->highDamperSpin()->value(), 50);
    EXPECT_EQ(mixer->decaySpin()->value(), 20);
    EXPECT_EQ(engine.parameterWrites, 0);
    EXPECT_TRUE(mixer->echoPanel()->isEnabled());

    // Each spin writes its own value and leaves the others as the engine has them.
    mixer->delaySpin()->setValue(120);
    EXPECT_EQ(engine.echo.delayMs, 120);
    EXPECT_EQ(engine.echo.highDamperPercent, 50);
    mixer->highDamperSpin()->setValue(70);
    mixer->decaySpin()->setValue(35);
    EXPECT_EQ(engine.echo.highDamperPercent, 70);
    EXPECT_EQ(engine.echo.decayPercent, 35);
    EXPECT_EQ(engine.echo.delayMs, 120);
    EXPECT_EQ(engine.parameterWrites, 3);

    mixer->enableBox()->click();
    mixer->enableBox()->click();
    EXPECT_EQ(engine.echoCalls, (std::vector<int>{1, 0}));
}

TEST_F(MixerTest, WithoutEngineOrPortsTheEchoPanelIsDisabledAndThePanSendsNothing)
{
    makeTracks(3);
    open(nullptr, nullptr);
    EXPECT_FALSE(mixer->echoPanel()->isEnabled());
    EXPECT_EQ(mixer->delaySpin()->value(), IEngineControl::EchoParameters{}.delayMs);
    // Changed anyway (a script, a test), nothing breaks and nothing is sent.
    mixer->delaySpin()->setValue(99);
    mixer->enableBox()->click();
    turn(mixer->strip(1)->panKnob(), 20);
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(mixer->setDefaultPort(), 0u);
    EXPECT_EQ(song.isModified(), 0);
    // The volumes are still the tracks', and a new one is a change a save keeps.
    turn(mixer->strip(2)->volumeKnob(), 33);
    EXPECT_EQ(track(3).volume(), 33);
    EXPECT_EQ(song.isModified(), 1);
}

TEST_F(MixerTest, ClosingOnlyHidesAndTheDefaultPortIsTheOutput)
{
    makeTracks(3);
    open();
    EXPECT_EQ(mixer->windowTitle(), QStringLiteral("Mixer"));
    mixer->show();
    turn(mixer->strip(1)->panKnob(), 20);
    EXPECT_TRUE(mixer->close() == false || !mixer->isVisible());
    EXPECT_FALSE(mixer->isVisible());
    ASSERT_NE(mixer->strip(1), nullptr);
    EXPECT_EQ(mixer->strip(1)->panKnob()->value(), 20);
    EXPECT_EQ(mixer->setDefaultPort(), connection->outputInstance());
}

} // namespace
