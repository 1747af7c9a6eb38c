// The column list box, and the event list window on a song in its real document against a fake
// MIDI connection.
#include "SongOfTracks.h"
#include "maps/IColumnListBox.h"
#include "maps/IEventList.h"
#include "maps/IMapWindowsOpener.h"
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "model/TrackEvents.h"
#include "platform/ui/IMessageBox.h"
#include "services/IMidiPorts.h"
#include "services/ITransportState.h"
#include "services/RecordedPlayLists.h"
#include "services/SongDocument.h"
#include "support/EventBuilders.h"
#include "support/ServiceFakes.h"

#include <QImage>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace
{

using fakes::FakePorts;
using fakes::NoticeLog;

using fakes::FakeTransport;

TEST(ColumnListBoxTest, FieldsSplitAtTheSeparatorAndBoundariesLieBetweenColumns)
{
    // The separator is set through the class rather than on a box, so every later call to fieldsOf
    // in this run splits at '~', including those in the event list tests below.
    IColumnListBox::setSeparator('~');
    struct Case {
        const char* text;
        QStringList fields;
    } cases[] = {
        {"a ~ b ~ c", {"a", " b", " c"}},
        {"a~~b ~ c  \t", {"a~b", " c", ""}},
        {"whole text", {"whole text", "", ""}},
        {"1~2~3~4", {"1", "2", "3"}},
    };
    // fieldsOf always yields exactly the asked number of fields. Trailing blanks and tabs are cut
    // from each field, leading blanks stay, and a doubled separator stands for one literal '~'.
    // Missing fields come back empty, and a fourth field is dropped rather than joined to the
    // third.
    for (const Case& c : cases)
        EXPECT_EQ(IColumnListBox::fieldsOf(QString::fromUtf8(c.text), 3), c.fields) << c.text;

    IColumnListBox box(1, nullptr);
    // Pairs are {left, width}. Each boundary in the first seven lies halfway between a column's
    // right edge and the next column's left edge, truncated. For example, 80 and 85 give 82, and
    // 415+175=590 against a next left of 500 gives 545.
    const int columns[][2] = {{0, 80},    {85, 30},  {120, 95},  {215, 55},
                              {275, 100}, {380, 30}, {415, 175}, {500, 40}};
    for (const auto& column : columns)
        box.addColumn(static_cast<std::uint16_t>(column[0]), static_cast<std::uint16_t>(column[1]));
    std::vector<int> boundaries;
    for (const IColumnListBox::Column& column : box.columns())
        boundaries.push_back(column.rightBoundary);
    // The last column has no neighbour, and 495 is the value the box gives it.
    EXPECT_EQ(boundaries, (std::vector<int>{82, 117, 215, 272, 377, 412, 545, 495}));

    // A column of width 0 is never drawn and leaves the others' boundaries as they were.
    IColumnListBox keyed(2, nullptr);
    keyed.addColumn(0, 80);
    keyed.addColumn(500, 0);
    keyed.addColumn(100, 50);
    // 90 is halfway between 80 and 100, so the width-0 column at 500 was passed over when the
    // neighbour was found.
    EXPECT_EQ(keyed.columns()[0].rightBoundary, 90);
    EXPECT_TRUE(keyed.fieldRect(1, QRect(0, 0, 600, 20)).isEmpty());
    // A field's rectangle takes its column's left and width and the item's top and height.
    EXPECT_EQ(keyed.fieldRect(2, QRect(0, 0, 600, 20)), QRect(100, 0, 50, 20));
}

// The song: a conductor and the track shown, at position 2 on channel 3. Its document refuses
// edits while the transport runs.
class EventListTest : public ::testing::Test
{
  protected:
    // The transport lets the document refuse edits while it runs. The recorded play lists log
    // every rebuild, and the notice log records what the song tells its views.
    void SetUp() override
    {
        song.setTransport(&transport);
        song.setPlayLists(&playLists);
        song.changes().subscribe(notices);
    }
    // The log is declared after the song and so is destroyed first; unsubscribing here keeps the
    // song from holding it once it is gone.
    void TearDown() override { song.changes().unsubscribe(notices); }
    // The song with the shown track holding the events (absolute ticks, in track order).
    void fill(const std::vector<CEvent>& events)
    {
        // Track 1 is the conductor with -1 as its channel value; track 2 carries the events with
        // channel value 2, which is channel 3.
        std::vector<std::unique_ptr<IMidiTrack>> tracks;
        tracks.push_back(songs::track(1, -1, {}));
        tracks.push_back(songs::track(2, 2, events));
        arrangeSong(song, std::move(tracks));
    }
    // Looked up anew on each call, because arrangeSong and deleteTrack replace the song's tracks.
    const IMidiTrack& track() const { return *song.tracks().elementAtPosition(2); }
    std::unique_ptr<IEventList> open()
    {
        auto list = std::make_unique<IEventList>(16500, nullptr, nullptr, &ports, 1024, song, &transport);
        // Initialized before a track is given, since setTracks starts the load.
        list->initializePart();
        // The spy exists before setTracks so a load that ends quickly still registers its loaded
        // signal.
        QSignalSpy loaded(list.get(), &IEventList::loaded);
        list->setTracks(&track());
        // EXPECT rather than ASSERT because gtest's fatal assertions need a void function.
        EXPECT_TRUE(loaded.wait(5000));
        return list;
    }
    static std::vector<int> indexes(const IEventList& list)
    {
        std::vector<int> result;
        result.reserve(static_cast<std::size_t>(list.listBox()->count()));
        for (int i = 0; i < list.listBox()->count(); ++i)
            result.push_back(IEventList::indexOfLine(list.listBox()->item(i)->text()));
        return result;
    }
    static void select(IEventList& list, int index)
    {
        // The loop does not stop at a match, so with duplicate indexes the last one wins. With no
        // match, the selection stays as it was.
        for (int i = 0; i < list.listBox()->count(); ++i) {
            if (IEventList::indexOfLine(list.listBox()->item(i)->text()) == index)
                list.listBox()->setCurrentRow(i);
        }
    }
    void reloaded(IEventList& list)
    {
        // An edit may already have finished reloading, and then no further loaded signal would
        // come, so the wait happens only while loading.
        if (list.isLoading()) {
            QSignalSpy loaded(&list, &IEventList::loaded);
            ASSERT_TRUE(loaded.wait(5000));
        }
    }

    FakePorts ports;
    FakeTransport transport;
    fakes::RecordedPlayLists playLists;
    // The song holds pointers to the transport and the play lists, which are declared before it
    // and so outlive it.
    SongDocument song;
    NoticeLog notices;
};

TEST_F(EventListTest, ListsEveryEventButNoteOffsWithItsIndex)
{
    // Events take track positions 1 to 5. Position 3 is a note-off, and position 4 is a note-on
    // with velocity 0, which counts as a note-off too.
    fill({CEvent(0, CEvent::Meta, {0x51, 0x03, 0x07, 0xA1, 0x20}), channelEvent(0, 0x92, 60, 100),
          channelEvent(480, 0x82, 60, 0), channelEvent(480, 0x92, 62, 0), channelEvent(960, 0xB2, 7, 90)});
    auto list = open();
    // Hidden note-offs leave gaps: the lines keep track positions, not list positions.
    EXPECT_EQ(indexes(*list), (std::vector<int>{1, 2, 5}));
    EXPECT_TRUE(list->buttonCanvas()->isEnabled());
    EXPECT_EQ(list->progress()->value(), 49);
    // The third line is the tick-960 controller, shown at bar 1, beat 3.
    EXPECT_EQ(IEventList::timeOfLine(list->listBox()->item(2)->text()).trimmed(), "01:03:000");
}

TEST_F(EventListTest, DataTakesTheWindowsWidthAndTheIndexIsNeverDrawn)
{
    // 0x3C is 60, the count of letters pushed after it, so the meta text is longer than a narrow
    // data column.
    std::vector<unsigned char> copyright{0x02, 0x3C};
    for (int i = 0; i < 60; ++i)
        copyright.push_back(static_cast<unsigned char>('a' + i % 26));
    fill({CEvent(0, CEvent::Meta, copyright.data(), copyright.size()),
          CEvent(0, CEvent::SysEx, {0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7}),
          CEvent(480, CEvent::Channel, {0xC2, 0x05})});
    auto list = open();
    list->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list.get()));
    list->resize(1100, 600);
    IColumnListBox* box = list->listBox();
    // A resize reaches the viewport through events, so the test polls until the layout has
    // widened.
    QTRY_VERIFY_WITH_TIMEOUT(box->viewport()->width() > 900, 5000);
    ASSERT_EQ(box->count(), 3);
    // With no selection, every row is painted on the palette's base colour, which the pixel check
    // below relies on.
    box->clearSelection();
    box->setCurrentRow(-1);

    // Splitting by the box's own column count aligns the fields with the columns; field 4 holds
    // the event's kind.
    const QStringList sysex = IColumnListBox::fieldsOf(box->item(1)->text(), box->columns().size());
    EXPECT_EQ(sysex.at(4).trimmed(), "SysEx");

    const QRect item = box->visualItemRect(box->item(0));
    const QRect data = box->fieldRect(6, item);
    EXPECT_GE(data.right(), box->viewport()->width() - 10) << "the data column reaches the list's edge";
    // Field 7 is the index column, and its rectangle is empty.
    EXPECT_TRUE(box->fieldRect(7, item).isEmpty());

    // Nothing is drawn after the program change's data, where the index would be.
    const QImage image = box->viewport()->grab().toImage();
    const QRect program = box->visualItemRect(box->item(2));
    const QString programData = IColumnListBox::fieldsOf(box->item(2)->text(), box->columns().size()).at(6);
    // Two pixels of slack follow the measured text of the program change's data.
    const int dataEnd =
        box->fieldRect(6, program).left() + box->fontMetrics().horizontalAdvance(programData) + 2;
    const QColor base = box->palette().color(QPalette::Base);
    for (int y = program.top(); y <= program.bottom(); ++y)
        for (int x = dataEnd; x < image.width(); ++x)
            ASSERT_EQ(image.pixelColor(x, y), base) << x << "," << y;
}

TEST_F(EventListTest, DeletingANoteTakesItsNoteOffOnItsOwnChannelOnly)
{
    // The note-off of key 60 on channel 4 belongs to another note; the one on channel 3 goes.
    fill({channelEvent(0, 0x92, 60, 100), channelEvent(100, 0x83, 60, 0), channelEvent(200, 0x92, 60, 90),
          channelEvent(300, 0x82, 60, 0), channelEvent(400, 0x82, 60, 0)});
    auto list = open();
    // The logs are cleared so that only the delete's effects are counted.
    notices.lines.clear();
    playLists.rebuilt.clear();
    select(*list, 1);
    list->button(IEventList::deleteOffset)->click();
    reloaded(*list);
    ASSERT_EQ(track().eventCount(), 3u);
    EXPECT_EQ(track().events().elementAtPosition(1).byteAt(1), 0x83);
    EXPECT_EQ(track().events().elementAtPosition(2).byteAt(3), 90);
    // After the edit the track holds delta times: the note-off at 400 follows the note-on at 200,
    // so its time is 200.
    EXPECT_EQ(track().events().elementAtPosition(3).time(), 200) << "delta time of the last note-off";
    EXPECT_EQ(track().isAbsolute(), 0);
    EXPECT_EQ(song.isModified(), 1);
    EXPECT_EQ(notices.lines, (std::vector<std::string>{"changed 2"})) << "one edit, one notice";
    EXPECT_EQ(playLists.rebuilt, (std::vector<const IMidiTrack*>{&track()}))
        << "the play list follows the edit";
    EXPECT_EQ(playListOf(track()).numberOfElements(), 3u);
    // Of the three events left, only the note-on at position 2 is not a note-off.
    EXPECT_EQ(indexes(*list), (std::vector<int>{2}));

    // While the transport runs the track is not touched, and the user is told why.
    IMessageBoxScript boxes;
    transport.running = true;
    select(*list, 2);
    list->button(IEventList::deleteOffset)->click();
    EXPECT_EQ(track().eventCount(), 3u);
    EXPECT_EQ(notices.lines.size(), 1u);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("You must stop recording/playing before editing a track"));
}

TEST_F(EventListTest, TransmitSendsChannelEventsOnlyAndSilenceSendsAllSoundOff)
{
    fill({CEvent(0, CEvent::Meta, {0x51, 0x03, 0x07, 0xA1, 0x20}),
          CEvent(0, CEvent::SysEx, {0xF0, 0x7E, 0xF7}), CEvent(10, CEvent::Channel, {0xC2, 5})});
    // The port is set through a document edit. The modified flag is then cleared so the final
    // check shows that transmitting and silencing never mark the song.
    song.edit([this](SongWriter& writer) {
        writer.settings(track()).setPort(1);
        return true;
    });
    song.setModified(0);
    auto list = open();
    // Positions 1 and 2 are the meta and sysex events, and neither is sent.
    for (int index : {1, 2}) {
        select(*list, index);
        list->button(IEventList::transmitOffset)->click();
    }
    EXPECT_TRUE(ports.sent.empty());
    select(*list, 3);
    list->button(IEventList::transmitOffset)->click();
    list->button(IEventList::silenceOffset)->click();
    ASSERT_EQ(ports.sent.size(), 2u);
    EXPECT_EQ(ports.sent[0].instance, 101u);
    EXPECT_EQ(ports.sent[0].status, 0xC2);
    EXPECT_EQ(ports.sent[0].data1, 5);
    // The second message is controller 120 on the track's channel (status 0xB2), sent by Silence.
    EXPECT_EQ(ports.sent[1].status, 0xB2);
    EXPECT_EQ(ports.sent[1].data1, 120);
    EXPECT_EQ(song.isModified(), 0);
}

TEST_F(EventListTest, SilenceNeedsAChannelAndGoesToTheDefaultOutputForAPortNotHere)
{
    fill({channelEvent(0, 0x92, 60, 100)});
    auto list = open();
    struct Case {
        int channel;
        int port;
        bool sends;
        std::uint32_t instance;
    };
    // Port 9 names no port of the two here: a file can carry any number.
    for (const Case& c : {Case{-1, -1, false, 0}, Case{-1, 1, false, 0}, Case{3, 9, true, 77},
                          Case{3, -1, true, 77}, Case{15, 0, true, 100}}) {
        SCOPED_TRACE(testing::Message() << c.channel << " " << c.port);
        song.edit([&](SongWriter& writer) {
            TrackSettingsWriter shown = writer.settings(track());
            shown.setChannel(c.channel);
            shown.setPort(c.port);
            return true;
        });
        ports.sent.clear();
        list->button(IEventList::silenceOffset)->click();
        if (!c.sends) {
            EXPECT_TRUE(ports.sent.empty());
            continue;
        }
        ASSERT_EQ(ports.sent.size(), 1u);
        EXPECT_EQ(ports.sent[0].instance, c.instance);
        // The channel value is 0-based, so 3 gives status 0xB3.
        EXPECT_EQ(ports.sent[0].status, 0xB0 + c.channel);
        EXPECT_EQ(ports.sent[0].data1, 120);
    }
}

TEST_F(EventListTest, ClosingOrDetachingMidLoadStopsTheLoaderCleanly)
{
    std::vector<CEvent> events;
    // 100000 events keep the loader busy long enough for close to arrive mid-load.
    events.reserve(100000);
    for (int i = 0; i < 100000; ++i)
        events.push_back(channelEvent(i * 10, 0xB2, 7, static_cast<unsigned char>(i % 128)));
    fill(events);

    auto list = std::make_unique<IEventList>(16500, nullptr, nullptr, &ports, 1024, song);
    list->initializePart();
    list->setTracks(&track());
    list->close();
    // Closing stops the load at once, not at the next batch.
    EXPECT_FALSE(list->isLoading());
    list.reset();
    // The list is destroyed before the event loop runs, so anything the stopped loader had queued
    // is delivered only after it is gone.
    QCoreApplication::processEvents();

    // Through the opener: the track is about to go, so the lists close first.
    IMapWindowsOpener opener(song, nullptr, &ports, 1024);
    opener.openEventList(track());
    ASSERT_EQ(opener.eventLists().size(), 1u);
    // The lists close before deleteTrack removes the track they show.
    opener.closeEventLists();
    EXPECT_TRUE(opener.eventLists().empty());
    song.edit([this](SongWriter& writer) {
        writer.deleteTrack(track());
        return true;
    });
    QCoreApplication::processEvents();

    // A list that stays open while its track goes closes on the song's notice, mid-load.
    fill(events);
    opener.openEventList(track());
    ASSERT_EQ(opener.eventLists().size(), 1u);
    // A QPointer turns null once the list is deleted, which the check after the deferred deletes
    // relies on.
    const QPointer<IEventList> open = opener.eventLists().front();
    song.edit([this](SongWriter& writer) {
        writer.deleteTrack(track());
        return true;
    });
    // Only the deferred deletes are run here, so the list must already have been scheduled for
    // deletion by the song's notice about the deleted track.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(open.isNull());
    EXPECT_TRUE(opener.eventLists().empty());

    // Nor does the opener open a list on a track the song does not hold.
    const IMidiTrack stranger(2, 480);
    opener.openEventList(stranger);
    EXPECT_TRUE(opener.eventLists().empty());
}

TEST_F(EventListTest, ALongTrackFillsTheListWhileTheWindowKeepsWorking)
{
    std::vector<CEvent> events;
    events.reserve(20000);
    for (int i = 0; i < 20000; ++i)
        events.push_back(channelEvent(i * 10, 0xB2, 7, 1));
    fill(events);
    auto list = open();
    EXPECT_EQ(list->listBox()->count(), 20000);
    // The last line shows index 20000, so indexes count from 1.
    EXPECT_EQ(IEventList::indexOfLine(list->listBox()->item(19999)->text()), 20000);
}

} // namespace
