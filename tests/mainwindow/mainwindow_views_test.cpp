// The windows beside the main window as a user works them on a real song, through the menus and
// buttons: an event list keeps up with its track's number and shows every column whole, the
// mixer's echo boxes show the tracks' echo and a song of thousands of tracks makes only the strips
// in sight, each tool window has its Window-menu item, and every window opens inside the screen.
#include "MainWindowFixture.h"

#include "editing/ITrackEdit.h"
#include "livetools/IMixer.h"
#include "livetools/IMixerStrip.h"
#include "livetools/ISysExWindow.h"
#include "maps/IBarsWindow.h"
#include "maps/IColumnListBox.h"
#include "maps/IComments.h"
#include "maps/IEventList.h"
#include "maps/IMapWindowsOpener.h"
#include "model/IMidiTrack.h"
#include "model/Sequence.h"
#include "model/SequenceFile.h"
#include "model/SmfBuilder.h"
#include "support/SettleEvents.h"

#include <QAction>
#include <QCheckBox>
#include <QDial>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMenu>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSet>
#include <QToolButton>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>

namespace
{

using Id = CommandIds::Id;

// The column of an event list line that names the event's type.
constexpr qsizetype typeColumn = 4;

// A song of another program: twelve tracks of division 480, each on a channel of its own.
const char* const realSong = "/usr/share/games/openttd/baseset/openmsx/keep_on_rolling.mid";

// The Track column of every line of a list.
QStringList trackColumn(const IEventList& list)
{
    QStringList column;
    for (int i = 0; i < list.listBox()->count(); ++i)
        column << list.listBox()->item(i)->text().section(QStringLiteral(" ~ "), 1, 1).trimmed();
    column.removeDuplicates();
    return column;
}

class ViewsTest : public MainWindowTest
{
  protected:
    void SetUp() override
    {
        MainWindowTest::SetUp();
        if (!std::filesystem::exists(realSong))
            GTEST_SKIP() << "no " << realSong << " (Debian package openttd-openmsx)";
        start();
        showWindow();
        dialogs.choose(QString::fromLatin1(realSong));
        command(CommandIds::openItem);
        ASSERT_EQ(drive(window).currentPath(), realSong);
        ASSERT_EQ(drive(window).tracks().numberOfElements(), 12u);
    }

    const IMidiTrack& track(std::size_t position)
    {
        return *drive(window).tracks().elementAtPosition(position);
    }

    // View > Event List on a grid row.
    IEventList* openListOfRow(int row)
    {
        clickCell(row, 1);
        command(CommandIds::eventListItem);
        const auto lists = static_cast<IMapWindowsOpener&>(drive(window).mapWindows()).eventLists();
        if (lists.empty())
            return nullptr;
        IEventList* list = lists.back();
        EXPECT_TRUE(settle([list] { return !list->isLoading(); }));
        return list;
    }

    ITrackMixer* mixer() const { return dynamic_cast<ITrackMixer*>(drive(window).mixerWindow()); }
};

} // namespace

// Deleting a track renumbers the tracks after it, in the grid and in every list that shows one of
// them; a list of a track before it keeps its number.
TEST_F(ViewsTest, AnEventListShowsItsTracksNewNumberAfterAnEarlierTrackIsDeleted)
{
    IEventList* later = openListOfRow(5);
    IEventList* earlier = openListOfRow(2);
    ASSERT_NE(later, nullptr);
    ASSERT_NE(earlier, nullptr);
    ASSERT_EQ(trackColumn(*later), QStringList{QStringLiteral("4")});
    const IMidiTrack* shown = later->track();

    clickCell(3, 1);
    boxes.then(IMessageBoxReply::yes);
    command(CommandIds::deleteTrackItem);
    ASSERT_EQ(drive(window).tracks().numberOfElements(), 11u);
    ASSERT_EQ(&track(4), shown);
    EXPECT_EQ(drive(window).trackGrid()->cellText(4, 1), "3");

    EXPECT_TRUE(settle([later] { return !later->isLoading() && trackColumn(*later) == QStringList{"3"}; }))
        << trackColumn(*later).join(QLatin1Char(',')).toStdString();
    EXPECT_EQ(trackColumn(*earlier), QStringList{QStringLiteral("1")});
}

// The echo boxes show the tracks' own echo after Track > Add and after the mixer was closed and
// shown again, so one click turns an echo off.
TEST_F(ViewsTest, TheMixersEchoBoxesShowTheTracksEchoAfterAddAndAfterHideAndShow)
{
    command(CommandIds::mixerItem);
    ASSERT_NE(mixer(), nullptr);
    mixer()->strip(2)->echoBox()->click();
    mixer()->strip(5)->echoBox()->click();
    ASSERT_EQ(track(3).echo(), 1);
    ASSERT_EQ(track(6).echo(), 1);

    const std::function<void()> steps[] = {
        [this] { command(CommandIds::addTrackItem); },
        [this] {
            mixer()->close();
            drive(window).button(Id::mixerButton)->click();
        },
    };
    for (const auto& step : steps) {
        step();
        QApplication::processEvents();
        ASSERT_EQ(mixer()->numberOfStrips(), static_cast<int>(drive(window).tracks().numberOfElements()) - 1);
        for (int n = 1; n <= mixer()->numberOfStrips(); ++n)
            EXPECT_EQ(mixer()->strip(n)->echoBox()->isChecked(),
                      mixer()->strip(n)->drivenTrack()->echo() != 0)
                << "strip " << n;
    }
    mixer()->strip(2)->echoBox()->click();
    EXPECT_EQ(track(3).echo(), 0);
    EXPECT_EQ(track(6).echo(), 1);
}

namespace
{

// The Window menu's item that carries a command id, null when there is none.
QAction* windowItem(IArveloSequencer& window, unsigned long id)
{
    for (QAction* item : drive(window).menuItem(CommandIds::windowMenu)->menu()->actions()) {
        if (item->data().toULongLong() == id)
            return item;
    }
    return nullptr;
}

} // namespace

// Each tool window, once made, has its item in the Window menu, which shows it again after it was
// closed; the librarian as the bar counter, the controller panel and the mixer.
TEST_F(ViewsTest, EveryToolWindowMadeHasItsWindowMenuItemThatShowsItAgain)
{
    struct ToolWindow {
        unsigned long command;
        const char* item;
        std::function<QWidget*()> window;
    };
    const ToolWindow tools[] = {
        {CommandIds::barsItem, "&Bars Window",
         [this] { return dynamic_cast<QWidget*>(drive(window).barsWindow()); }},
        {CommandIds::controllersItem, "&Controllers", [this] { return drive(window).controllersWindow(); }},
        {CommandIds::sysExItem, "System E&xclusive",
         [this] { return dynamic_cast<QWidget*>(drive(window).sysExLibrary()); }},
        {CommandIds::mixerItem, "&Mixer", [this] { return drive(window).mixerWindow(); }},
    };
    for (const ToolWindow& tool : tools) {
        SCOPED_TRACE(tool.item);
        command(tool.command);
        QWidget* made = tool.window();
        ASSERT_NE(made, nullptr);
        QAction* item = windowItem(*window, tool.command);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text(), QString::fromLatin1(tool.item));
        EXPECT_TRUE(item->isEnabled());
        made->close();
        ASSERT_FALSE(made->isVisible());
        item->trigger();
        EXPECT_EQ(tool.window(), made);
        EXPECT_TRUE(made->isVisible());
        // Shown again, the window gets no second item.
        command(tool.command);
        int items = 0;
        for (QAction* entry : drive(window).menuItem(CommandIds::windowMenu)->menu()->actions())
            items += entry->data().toULongLong() == tool.command ? 1 : 0;
        EXPECT_EQ(items, 1);
    }
}

namespace
{

// Every field of every line of a list, in the list's font, fits the column it is drawn in (the first
// `columns` columns); gives the texts its Type column showed.
QSet<QString> expectEveryFieldWhole(IEventList& list, std::size_t columns = SIZE_MAX)
{
    QSet<QString> types;
    IColumnListBox* box = list.listBox();
    EXPECT_GT(box->count(), 0);
    if (box->count() == 0)
        return types;
    const QFontMetrics metrics(box->font());
    const QRect item = box->visualItemRect(box->item(0));
    for (int i = 0; i < box->count(); ++i) {
        const QStringList fields = IColumnListBox::fieldsOf(box->item(i)->text(), box->columns().size());
        types.insert(fields.at(typeColumn).trimmed());
        for (std::size_t column = 0; column < std::min(columns, box->columns().size()); ++column) {
            const QRect field = box->fieldRect(column, item);
            if (field.isEmpty())
                continue; // the index, never drawn
            const QString& text = fields.at(static_cast<qsizetype>(column));
            EXPECT_LE(metrics.horizontalAdvance(text), field.width())
                << "column " << column << ": \"" << text.toStdString() << "\"";
        }
    }
    return types;
}

} // namespace

// At the list's default size every column shows its text whole: the fields of every line of a real
// song, in the list's font, fit the columns they are drawn in.
TEST_F(ViewsTest, AnEventListAtItsDefaultSizeShowsEveryColumnWhole)
{
    for (int row : {2, 3, 6}) {
        SCOPED_TRACE(row);
        IEventList* list = openListOfRow(row);
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(settle([list] { return list->isVisible(); }));
        QApplication::processEvents();
        expectEveryFieldWhole(*list);
        list->close();
    }
}

// A type 0 song holds in its one track what other songs keep apart: track names, markers, cue
// points, every kind of event. Each type shows whole, the longest ("Sequence/track name") too; the
// data of seven bytes and more may end in an ellipsis at the default size (its tip shows it).
TEST_F(ViewsTest, AnEventListShowsEveryKindOfEventWhole)
{
    Bytes events{0x00, 0x90, 0x3C, 0x64, 0x00, 0x80, 0x3C, 0x00};
    for (unsigned status : {0xA0u, 0xB0u, 0xC0u, 0xD0u, 0xE0u}) {
        const bool twoBytes = status != 0xC0 && status != 0xD0;
        events.insert(events.end(), {0x00, static_cast<std::uint8_t>(status), 0x01});
        if (twoBytes)
            events.push_back(0x02);
    }
    events.insert(events.end(), {0x00, 0xF0, 0x03, 0x7E, 0x09, 0xF7});
    for (unsigned type = 0; type <= 0x7F; ++type) {
        if (type == 0x2F)
            continue; // the end of the track
        // The lengths the standard gives; one text byte for the rest.
        const std::size_t length = type == 0x00   ? 2
                                   : type == 0x51 ? 3
                                   : type == 0x54 ? 5
                                   : type == 0x58 ? 4
                                   : type == 0x59 ? 2
                                                  : 1;
        events.insert(events.end(),
                      {0x00, 0xFF, static_cast<std::uint8_t>(type), static_cast<std::uint8_t>(length)});
        events.insert(events.end(), length, type == 0x59 ? 0x00 : 0x41);
    }
    events.insert(events.end(), kEndOfTrack.begin(), kEndOfTrack.end());
    const QString path = QDir::current().absoluteFilePath(QStringLiteral("every-kind.mid"));
    const Bytes file = smf({events}, 0);
    std::ofstream(path.toStdString(), std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    dialogs.choose(path);
    command(CommandIds::openItem);
    ASSERT_EQ(drive(window).currentPath(), path.toStdString());

    IEventList* list = openListOfRow(2); // the first row under the headings
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(settle([list] { return list->isVisible(); }));
    QApplication::processEvents();
    const QSet<QString> types = expectEveryFieldWhole(*list, typeColumn + 2);
    EXPECT_TRUE(types.contains(QStringLiteral("Sequence/track name")))
        << QStringList(types.begin(), types.end()).join(QStringLiteral(", ")).toStdString();
}

// Every window the user opens from the main window lies inside the screen's available area.
TEST_F(ViewsTest, EveryWindowOpensInsideTheScreensAvailableArea)
{
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    const auto inside = [&area](QWidget* shown, const char* name) {
        ASSERT_NE(shown, nullptr) << name;
        QApplication::processEvents();
        EXPECT_TRUE(shown->isVisible()) << name;
        const QRect frame = shown->frameGeometry();
        EXPECT_TRUE(area.contains(frame))
            << name << ": " << frame.x() << "," << frame.y() << " " << frame.width() << "x" << frame.height()
            << " on " << area.width() << "x" << area.height();
    };
    inside(window.get(), "main window");
    command(CommandIds::mixerItem);
    inside(drive(window).mixerWindow(), "mixer");
    command(CommandIds::controllersItem);
    inside(drive(window).controllersWindow(), "controllers");
    command(CommandIds::barsItem);
    inside(dynamic_cast<QWidget*>(drive(window).barsWindow()), "bar counter");
    command(CommandIds::sysExItem);
    inside(dynamic_cast<QWidget*>(drive(window).sysExLibrary()), "librarian");
    command(CommandIds::commentsItem);
    inside(dynamic_cast<QWidget*>(drive(window).comments()), "comments");
    inside(openListOfRow(2), "event list");
    doubleClickCell(3, 3);
    inside(dynamic_cast<QWidget*>(drive(window).trackEdit()), "track properties");
}

// A song of thousands of tracks opens with the mixer shown without a set of widgets per track:
// the mixer makes the strips in sight, and those that come into sight as it is scrolled.
TEST_F(ViewsTest, TheMixerMakesOnlyTheStripsInSightOfASongOfThousandsOfTracks)
{
    constexpr int tracks = 2000;
    const std::string path = QDir::current().absoluteFilePath(QStringLiteral("many.mid")).toStdString();
    {
        Sequence sequence;
        for (int n = 1; n <= tracks; ++n)
            sequence.addTrack(std::make_unique<IMidiTrack>(n, 480));
        std::vector<std::uint8_t> bytes;
        writeSequence(sequence, SequenceTexts{}, bytes);
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    command(CommandIds::mixerItem);
    ASSERT_TRUE(mixer()->isVisible());
    dialogs.choose(QString::fromStdString(path));
    command(CommandIds::openItem);
    ASSERT_EQ(drive(window).tracks().numberOfElements(), static_cast<std::size_t>(tracks));
    ASSERT_TRUE(settle([this] { return mixer()->numberOfStrips() == tracks - 1; }));
    QApplication::processEvents();

    const auto made = [this] { return mixer()->findChildren<IMixerStrip*>(); };
    const QList<IMixerStrip*> first = made();
    EXPECT_GT(first.size(), 0);
    EXPECT_LT(first.size(), 200) << "a strip for every track";
    QScrollArea* view = mixer()->findChild<QScrollArea*>();
    ASSERT_NE(view, nullptr);
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QApplication::processEvents();
    IMixerStrip* last = nullptr;
    for (IMixerStrip* strip : made()) {
        if (strip->number() == tracks - 1)
            last = strip;
    }
    ASSERT_NE(last, nullptr) << "the last strip did not come into sight";
    EXPECT_TRUE(last->isVisible());
    EXPECT_EQ(last->drivenTrack(), &track(tracks));
    EXPECT_EQ(last->volumeKnob()->value(), track(tracks).volume());
    EXPECT_LT(made().size(), 400);
}
