// The main window with the system-exclusive librarian: the song's messages listed from the tracks
// and saved where they were, the library stored with the sequence and given back on open.
#include "MainWindowFixture.h"
#include "SequenceFiles.h"
#include "services/CommandIds.h"

#include "livetools/ISysExEvent.h"
#include "livetools/ISysExWindow.h"
#include "model/FileEvents.h"
#include "platform/ui/Desktop.h"

#include <QAction>
#include <QMenu>
#include <QTreeView>

namespace
{

class SysExMainWindowTest : public MainWindowTest
{
  protected:
    void open(const QString& name)
    {
        openThroughDialog(name);
        QApplication::processEvents(); // the librarian reads the new tracks
    }
    ISysExWindow* librarian() const
    {
        return static_cast<ISysExWindow*>(static_cast<ISysExLibrary*>(drive(window).sysExLibrary()));
    }
    QStringList descriptions() const
    {
        QStringList out;
        const QAbstractItemModel* list = librarian()->container()->model();
        for (int i = 0; i < list->rowCount(); ++i)
            out << list->index(i, 1).data().toString();
        return out;
    }
    static Bytes bytesOf(const std::string& s) { return Bytes(s.begin(), s.end()); }
};

std::string songWithMessages()
{
    using seqfile::events;
    const std::string conductor = events({0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7}) +
                                  events({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    const std::string piano = events({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0}) +
                              events({0x81, 0x38, 0xF0, 0x03, 0x41, 0x10, 0xF7}); // at tick 280
    return seqfile::file(1, {conductor, piano});
}

TEST_F(SysExMainWindowTest, TheSongsMessagesAreListedEditedAndSavedInTheirTracks)
{
    seqfile::write(pathOf("song.mid"), songWithMessages());
    start();
    open("song.mid");
    ASSERT_NE(librarian(), nullptr);
    command(CommandIds::sysExItem);
    EXPECT_TRUE(librarian()->isVisible());
    EXPECT_EQ(descriptions(), (QStringList{"Track 0 at tick 0", "Track 1 at tick 280"}));

    // An edit of the second message, then a message of the library, then Save As in the own format.
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<ISysExEvent*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        editor->bytesField()->setPlainText("F0 41 11 F7");
        editor->okButton()->click();
    });
    librarian()->openMessage(1);
    EXPECT_EQ(drive(window).modified(), 1);
    librarian()->addMessage();
    QTimer::singleShot(0, [] {
        auto* editor = qobject_cast<ISysExEvent*>(QApplication::activeModalWidget());
        ASSERT_NE(editor, nullptr);
        editor->bytesField()->setPlainText("F0 43 10 4C 00 00 7E 00 F7");
        editor->descriptionField()->setText("XG on");
        editor->okButton()->click();
    });
    librarian()->openMessage(0);
    EXPECT_EQ(descriptions(), (QStringList{"XG on", "Track 0 at tick 0", "Track 1 at tick 280"}));

    // The own format keeps the descriptions.
    command(CommandIds::convertOwnItem);
    QApplication::processEvents();
    EXPECT_EQ(descriptions(), (QStringList{"XG on", "Track 0 at tick 0", "Track 1 at tick 280"}));
    dialogs.choose(pathOf("song.arv"));
    command(CommandIds::saveAsItem);
    const auto kept = keptEvents(bytesOf(seqfile::read(pathOf("song.arv"))));
    ASSERT_TRUE(kept.has_value());
    const auto before = keptEvents(bytesOf(songWithMessages()));
    EXPECT_EQ((*kept)[1].events, (std::vector<KeptEvent>{{280, {0xF0, 0x41, 0x11, 0xF7}}}));
    EXPECT_EQ((*kept)[0].events,
              (std::vector<KeptEvent>{{0, {0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}},
                                      (*before)[0].events[0]}));

    // A new sequence empties the library; reading the saved file gives it back with its
    // description, and the song's messages from their tracks.
    command(CommandIds::newItem);
    QApplication::processEvents();
    EXPECT_EQ(librarian()->library().count(), 0u);
    open("song.arv");
    EXPECT_EQ(descriptions(), (QStringList{"XG on", "Track 0 at tick 0", "Track 1 at tick 280"}));
    EXPECT_EQ(librarian()->library().at(0).bytes,
              (Bytes{0xF0, 0x43, 0x10, 0x4C, 0x00, 0x00, 0x7E, 0x00, 0xF7}));
    EXPECT_EQ(drive(window).modified(), 0);
}

// A song that carries system-exclusive messages in its tracks brings the librarian up when it is
// opened, listing those messages as the librarian lists them when the user opens it; a song
// without any leaves it unmade.
TEST_F(SysExMainWindowTest, OpeningASongWithSystemExclusiveMessagesShowsThemInTheLibrarian)
{
    using seqfile::events;
    const std::string notes = events({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0});
    const std::string tempo = events({0x00, 0xFF, 0x51, 0x03, 0x07, 0xA1, 0x20});
    const std::string reset = events({0x00, 0xF0, 0x05, 0x7E, 0x7F, 0x09, 0x01, 0xF7});
    struct Case {
        const char* what;
        std::string file;
        QStringList listed; // empty: no librarian
    };
    const Case cases[] = {
        {"in the conductor track", seqfile::file(1, {reset + tempo, notes}), {"Track 0 at tick 0"}},
        {"in a track of notes, after them",
         seqfile::file(1, {tempo, notes + events({0x10, 0xF0, 0x02, 0x41, 0xF7})}),
         {"Track 1 at tick 112"}},
        {"in a type 0 song", seqfile::file(0, {tempo + reset + notes}), {"Track 1 at tick 0"}},
        {"nowhere", seqfile::file(1, {tempo, notes}), {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        seqfile::write(pathOf("song.mid"), c.file);
        window.reset();
        start();
        open("song.mid");
        ASSERT_EQ(boxes.count(), 0u);
        if (c.listed.isEmpty()) {
            EXPECT_EQ(drive(window).sysExLibrary(), nullptr);
            continue;
        }
        ASSERT_NE(librarian(), nullptr);
        EXPECT_TRUE(librarian()->isVisible());
        EXPECT_EQ(descriptions(), c.listed);
        EXPECT_EQ(librarian()->libraryModified(), 0);
        EXPECT_EQ(drive(window).modified(), 0);
        // Its Window menu item is there, as after opening it by hand.
        QStringList windowItems;
        for (QAction* item : drive(window).menuItem(CommandIds::windowMenu)->menu()->actions())
            windowItems << item->text();
        EXPECT_TRUE(windowItems.contains(QStringLiteral("System E&xclusive")))
            << windowItems.join(", ").toStdString();
    }
}

TEST_F(SysExMainWindowTest, AnOwnFormatFileWithALibraryOpensTheLibrarian)
{
    using seqfile::events;
    const std::string conductor = events({0x00, 0xFF, 0x7F, 0x07, 'S', 'Y', 'S', 'X', 'G', 'S', '!'}) +
                                  events({0x00, 0xF0, 0x02, 0x41, 0xF7});
    seqfile::write(pathOf("library.arv"), seqfile::file(1, {conductor}, 480, "Arvq"));
    start();
    open("library.arv");
    ASSERT_NE(librarian(), nullptr);
    EXPECT_TRUE(librarian()->isVisible());
    EXPECT_EQ(descriptions(), (QStringList{"GS!"}));
    EXPECT_EQ(librarian()->libraryModified(), 0);
}

// A file with library messages brings the librarian up beside the main window, not over it, and
// the main window keeps the focus.
TEST_F(SysExMainWindowTest, TheLibrarianAFileOpensStandsBesideTheMainWindow)
{
    using seqfile::events;
    const std::string conductor = events({0x00, 0xFF, 0x7F, 0x05, 'S', 'Y', 'S', 'X', 'A'}) +
                                  events({0x00, 0xF0, 0x03, 0x43, 0x10, 0xF7});
    const std::string piano = events({0x00, 0x90, 60, 100, 0x60, 0x80, 60, 0});
    seqfile::write(pathOf("library.arv"), seqfile::file(1, {conductor, piano}, 480, "Arvq"));
    start();
    // A small main window at the top left leaves the screen room beside and below it.
    desktop::placeFrame(window.get(),
                        IRectangle::fromSize(0, desktop::height() - 200, desktop::width() / 3, 200));
    showWindow();
    window->activateWindow();
    QApplication::processEvents();
    ASSERT_EQ(QApplication::activeWindow(), window.get());
    ASSERT_EQ(drive(window).sysExLibrary(), nullptr);

    open("library.arv");
    ASSERT_NE(librarian(), nullptr);
    ASSERT_EQ(librarian()->library().count(), 1u);
    EXPECT_TRUE(librarian()->isVisible());
    EXPECT_FALSE(librarian()->frameGeometry().intersects(window->frameGeometry()))
        << "librarian " << librarian()->frameGeometry().x() << "," << librarian()->frameGeometry().y();
    EXPECT_EQ(QApplication::activeWindow(), window.get());
}

} // namespace
