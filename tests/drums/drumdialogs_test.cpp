// The drum fill dialog and the drum map editor, in a scratch folder that holds their profiles.
#include "drums/IDrumFill.h"
#include "drums/IDrumMapper.h"

#include "drums/DrumFakes.h"
#include "model/DrumLists.h"
#include "platform/IProfile.h"
#include "platform/ui/IMessageBox.h"

#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>

namespace
{

using namespace drumtest;

TEST(DrumFill, OffersBarsOneToHundredAndWritesTheRangeOnOk)
{
    // The dialog opens at bars 1 to 100 and track 1, whatever the range held when it was passed
    // in.
    DrumFillRange range{32, 40, 50};
    IDrumFill dialog(16250, nullptr, nullptr, &range, 1024);
    dialog.initializePart();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Drum Fill"));
    EXPECT_EQ(dialog.fromBar()->value(), 1);
    EXPECT_EQ(dialog.toBar()->value(), 100);
    EXPECT_EQ(dialog.track()->value(), 1);
    EXPECT_EQ(dialog.track()->maximum(), 32);
    // A to-bar before the from-bar is accepted, and the values are written exactly as given.
    dialog.fromBar()->setValue(10);
    dialog.toBar()->setValue(5);
    dialog.track()->setValue(3);
    // exec() blocks, so the OK click is queued to run once its event loop has started.
    QTimer::singleShot(0, &dialog, [&] { dialog.okButton()->click(); });
    // exec() returns 1 for OK and 0 for Cancel. Only OK writes the range.
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_EQ(range.track, 3);
    EXPECT_EQ(range.fromBar, 10);
    EXPECT_EQ(range.toBar, 5);

    DrumFillRange untouched{4, 7, 9};
    IDrumFill cancelled(16250, nullptr, nullptr, &untouched, 800);
    cancelled.initializePart();
    QTimer::singleShot(0, &cancelled, [&] { cancelled.cancelButton()->click(); });
    EXPECT_EQ(cancelled.exec(), 0);
    // After Cancel, the range keeps the 7 it was built with.
    EXPECT_EQ(untouched.fromBar, 7);
}

// Opens a fresh drum map editor in the scratch folder before each test.
class DrumMapperTest : public MapperFixture
{
  protected:
    void SetUp() override { openMapper(); }
};

TEST_F(DrumMapperTest, StartsIdleOnTheBuiltInList)
{
    EXPECT_EQ(m_Mapper->windowTitle(), QStringLiteral("Drum Map"));
    EXPECT_EQ(listNames(), QStringList{QString::fromLatin1(drumlists::kDefaultListName)});
    EXPECT_TRUE(m_Mapper->nameField()->isReadOnly());
    EXPECT_FALSE(m_Mapper->button(IDrumMapper::saveOffset)->isEnabled());
    EXPECT_EQ(m_Mapper->mode(), IDrumMapper::idle);
}

TEST_F(DrumMapperTest, AddAndSaveMakesANewList)
{
    click(IDrumMapper::addOffset);
    EXPECT_EQ(m_Mapper->mode(), IDrumMapper::newList);
    // A new list has 47 rows. Row n has key 35 + n, so row 25 is key 60, shown as C5.
    ASSERT_EQ(m_Mapper->container()->topLevelItemCount(), 47);
    EXPECT_EQ(m_Mapper->container()->topLevelItem(0)->text(0), QStringLiteral("(Empty)"));
    EXPECT_EQ(m_Mapper->container()->topLevelItem(25)->text(1), QStringLiteral("60"));
    EXPECT_EQ(m_Mapper->container()->topLevelItem(25)->text(2), QStringLiteral("C5"));
    EXPECT_FALSE(m_Mapper->nameField()->isReadOnly());
    m_Mapper->container()->topLevelItem(1)->setText(0, QStringLiteral("Kick"));
    m_Mapper->nameField()->setText(QStringLiteral("Kit 2"));
    // Saves to DRUMS.INI in the scratch folder, which is the current directory for the whole test.
    click(IDrumMapper::saveOffset);
    EXPECT_EQ(listNames().back(), QStringLiteral("Kit 2"));
    const auto rows = drumlists::readList(IProfile("DRUMS.INI"), "Kit 2");
    ASSERT_EQ(rows.size(), 47u);
    EXPECT_EQ(rows[1], (drumlists::Row{"36", "Kick"}));
    // Rows whose names were not changed are saved with the "(Empty)" name.
    EXPECT_EQ(rows[0], (drumlists::Row{"35", "(Empty)"}));
    // After Save the editor goes back to idle: the name is read-only, the rows are cleared and
    // Save is disabled.
    EXPECT_TRUE(m_Mapper->nameField()->isReadOnly());
    EXPECT_EQ(m_Mapper->container()->topLevelItemCount(), 0);
    EXPECT_FALSE(m_Mapper->button(IDrumMapper::saveOffset)->isEnabled());
}

TEST_F(DrumMapperTest, EditingKeepsTheListsName)
{
    IMessageBoxScript boxes;
    // Edit with no list selected only tells the user so.
    click(IDrumMapper::editOffset);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Nothing selected"));
    select(QString::fromLatin1(drumlists::kDefaultListName));
    click(IDrumMapper::editOffset);
    EXPECT_EQ(m_Mapper->mode(), IDrumMapper::editing);
    EXPECT_EQ(m_Mapper->nameField()->text(), QString::fromLatin1(drumlists::kDefaultListName));
    // The name left as it was: Save writes the rows back under the list's own name.
    m_Mapper->container()->topLevelItem(0)->setText(0, QStringLiteral("Big Kick"));
    click(IDrumMapper::saveOffset);
    const auto rows = drumlists::readList(IProfile("DRUMS.INI"), drumlists::kDefaultListName);
    ASSERT_EQ(rows.size(), 47u);
    EXPECT_EQ(rows[0], (drumlists::Row{"35", "Big Kick"}));
    // Saving under the list's unchanged name rewrites it in place and adds no second entry.
    EXPECT_EQ(listNames().size(), 1);
}

TEST_F(DrumMapperTest, KeysAreCheckedAfterAnEdit)
{
    IMessageBoxScript boxes;
    click(IDrumMapper::addOffset);
    QTreeWidgetItem* row = m_Mapper->container()->topLevelItem(0);
    // The key is checked as soon as the cell is set. Both a value out of range and text that is
    // not a number raise a box.
    row->setText(1, QStringLiteral("200"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("Key range is 0 - 127"));
    row->setText(1, QStringLiteral("3a"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("Key must be numeric"));
    row->setText(1, QStringLiteral("60"));
    EXPECT_EQ(row->text(2), QStringLiteral("C5"));
    // The valid 60 raised no third box and renamed its key.
    EXPECT_EQ(boxes.count(), 2u);
}

TEST_F(DrumMapperTest, DeleteRefusesTheBuiltInListAndMovesTheDefaultBackToIt)
{
    IMessageBoxScript boxes;
    select(QString::fromLatin1(drumlists::kDefaultListName));
    click(IDrumMapper::deleteOffset);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Cannot delete default patch list"));
    // The list is written straight into the profile. A new editor is then built so that its list
    // box holds Kit 2.
    IProfile("DRUMS.INI").addOrReplaceElementWithKey("36", "Kick", "Kit 2");
    m_Mapper = std::make_unique<IDrumMapper>(16200, nullptr, nullptr, &m_Ports, 1024);
    m_Mapper->initializePart();
    select(QStringLiteral("Kit 2"));
    click(IDrumMapper::defaultOffset);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Kit 2 is now the default drum list"));
    // Making a list the default writes its name under Default, Drum Grid in SEQUENCE.INI.
    EXPECT_EQ(IProfile("SEQUENCE.INI").elementWithKey("Default", "Drum Grid"), "Kit 2");
    // The delete question that comes next is answered yes.
    boxes.then(IMessageBoxReply::yes);
    click(IDrumMapper::deleteOffset);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Patch removed"));
    EXPECT_FALSE(IProfile("DRUMS.INI").containsApplication("Kit 2"));
    // Deleting the default list moves the default back to the built-in one.
    EXPECT_EQ(IProfile("SEQUENCE.INI").elementWithKey("Default", "Drum Grid"), drumlists::kDefaultListName);
    EXPECT_EQ(listNames(), QStringList{QString::fromLatin1(drumlists::kDefaultListName)});
}

TEST_F(DrumMapperTest, TransmitSendsTheSelectedKeyOnChannelEleven)
{
    click(IDrumMapper::addOffset);
    // With no row selected, Transmit sends nothing.
    click(IDrumMapper::transmitOffset);
    EXPECT_TRUE(m_Ports.sent.empty());
    // Row 3 holds key 38, since 35 + 3 = 38.
    m_Mapper->container()->setCurrentItem(m_Mapper->container()->topLevelItem(3));
    click(IDrumMapper::transmitOffset);
    ASSERT_EQ(m_Ports.sent.size(), 1u);
    // 0x9A is a MIDI note-on (0x90) on channel index 10, which is channel eleven when counting
    // from one. It is sent at the full velocity of 127.
    EXPECT_EQ(m_Ports.sent[0].status, 0x9A);
    EXPECT_EQ(m_Ports.sent[0].data1, 38);
    EXPECT_EQ(m_Ports.sent[0].data2, 127);
    // Cancel leaves the edit, going back to idle with no rows.
    click(IDrumMapper::cancelOffset);
    EXPECT_EQ(m_Mapper->mode(), IDrumMapper::idle);
    EXPECT_EQ(m_Mapper->container()->topLevelItemCount(), 0);
}

// The upper Edit opens the list's name with its rows, right after the editor opened too: a changed
// name renames the list on Save: the rows go under the new name, the old one goes, and the rhythm
// editor's default follows it. The built-in list is never removed: saved under a new name it stays
// as well.
TEST_F(DrumMapperTest, EditOpensTheNameAndSaveRenamesTheList)
{
    IMessageBoxScript boxes;
    IProfile("DRUMS.INI").setApplicationTexts("Kit 2", {{"35", "Kick"}, {"38", "Snare"}});
    IProfile("SEQUENCE.INI").addOrReplaceElementWithKey("Default", std::string("Kit 2"), "Drum Grid");
    // Reopening builds the editor again, so it reads the Kit 2 list and the default just written.
    openMapper();
    EXPECT_TRUE(m_Mapper->nameField()->isReadOnly()) << "nothing to name before a list is chosen";
    select(QStringLiteral("Kit 2"));
    click(IDrumMapper::editOffset);
    ASSERT_FALSE(m_Mapper->nameField()->isReadOnly()) << "the name opens with the rows";
    EXPECT_EQ(m_Mapper->nameField()->text(), QStringLiteral("Kit 2"));
    m_Mapper->nameField()->setText(QStringLiteral("House Kit"));
    m_Mapper->container()->topLevelItem(0)->setText(0, QStringLiteral("Big Kick"));
    click(IDrumMapper::saveOffset);
    {
        // The scope makes a fresh read of DRUMS.INI after the save.
        const IProfile drums("DRUMS.INI");
        EXPECT_FALSE(drums.containsApplication("Kit 2"));
        EXPECT_EQ(drumlists::readList(drums, "House Kit"),
                  (std::vector<drumlists::Row>{{"35", "Big Kick"}, {"38", "Snare"}}));
    }
    EXPECT_EQ(listNames(), (QStringList{QString::fromLatin1(drumlists::kDefaultListName), "House Kit"}));
    // The rhythm editor's default follows the list to its new name.
    EXPECT_EQ(IProfile("SEQUENCE.INI").elementWithKey("Default", "Drum Grid"), "House Kit");

    // The built-in list renamed to My Kit is saved under the new name, and the built-in list stays
    // with its 47 rows.
    select(QString::fromLatin1(drumlists::kDefaultListName));
    click(IDrumMapper::editOffset);
    m_Mapper->nameField()->setText(QStringLiteral("My Kit"));
    click(IDrumMapper::saveOffset);
    const IProfile drums("DRUMS.INI");
    EXPECT_EQ(drumlists::readList(drums, "My Kit").size(), 47u);
    EXPECT_EQ(drumlists::readList(drums, drumlists::kDefaultListName).size(), 47u);
    EXPECT_EQ(listNames(),
              (QStringList{QString::fromLatin1(drumlists::kDefaultListName), "House Kit", "My Kit"}));
    EXPECT_EQ(boxes.count(), 0u);
}

// The instrument names of the rows open for editing in place through either Edit: the upper one
// makes the column editable (a double click or F2 opens a name), the lower one opens the selected
// row's name. The key names follow the keys and do not open.
TEST_F(DrumMapperTest, TheInstrumentNameOpensThroughEitherEdit)
{
    IMessageBoxScript boxes;
    // The editor is shown so that its rows have real positions for clicks and its cell editors can
    // become visible.
    m_Mapper->show();
    select(QString::fromLatin1(drumlists::kDefaultListName));
    click(IDrumMapper::editOffset);
    QTreeWidget* rows = m_Mapper->container();
    ASSERT_GT(rows->topLevelItemCount(), 4);
    // The editor open on a cell now (a closed one lingers, hidden, until it is deleted).
    const auto openedEditor = [rows]() -> QLineEdit* {
        // Only an editor that is visible is the one open now. A closed editor can still be found
        // among the children until it is deleted.
        for (QLineEdit* editor : rows->viewport()->findChildren<QLineEdit*>())
            if (editor->isVisible())
                return editor;
        return nullptr;
    };
    const auto typeIntoEditor = [&](const QString& text) {
        QLineEdit* editor = openedEditor();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
        // Return commits the text. The delegate takes it only after the key is handled, hence the
        // event processing that follows.
        QTest::keyClick(editor, Qt::Key_Return);
        QApplication::processEvents(); // the delegate takes the text after the key
    };
    const auto cellCentre = [rows](int row, int column) {
        const QHeaderView* header = rows->header();
        // The point lies at the middle of the column's header section, on the vertical middle of
        // the row's rectangle.
        return QPoint(header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                      rows->visualItemRect(rows->topLevelItem(row)).center().y());
    };
    // A double click as the window system delivers it: press, release, double click, release.
    const auto doubleClick = [rows](QPoint at) {
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease,
                                  QEvent::MouseButtonDblClick, QEvent::MouseButtonRelease}) {
            // A release carries no held buttons, while the press and the double click carry the
            // left button.
            QMouseEvent event(type, at, rows->viewport()->mapToGlobal(at), Qt::LeftButton,
                              type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                              Qt::NoModifier);
            // sendEvent delivers the events one at a time, in order, without waiting for the event
            // loop.
            QApplication::sendEvent(rows->viewport(), &event);
        }
    };

    struct Way {
        const char* name;
        std::function<void(int row)> open;
    };
    const Way ways[] = {
        {"a double click after the upper Edit",
         [&](int row) { doubleClick(cellCentre(row, IDrumMapper::nameColumn)); }},
        {"F2 after the upper Edit",
         [&](int row) {
             rows->setCurrentItem(rows->topLevelItem(row), 0);
             QTest::keyClick(rows, Qt::Key_F2);
         }},
        {"the lower Edit",
         [&](int row) {
             rows->setCurrentItem(rows->topLevelItem(row), 0);
             click(IDrumMapper::rowEditOffset);
         }},
    };
    // Each way edits its own row, 1 to 3, so every saved name can be told apart.
    int row = 1;
    for (const Way& way : ways) {
        SCOPED_TRACE(way.name);
        way.open(row);
        typeIntoEditor(QStringLiteral("Tom %1").arg(row));
        EXPECT_EQ(rows->topLevelItem(row)->text(IDrumMapper::nameColumn), QStringLiteral("Tom %1").arg(row));
        ++row;
    }
    // After the loop, row is 4. A double click on that row's key name must open no editor.
    doubleClick(cellCentre(row, IDrumMapper::keyNameColumn));
    EXPECT_EQ(openedEditor(), nullptr) << "the key name does not open";
    click(IDrumMapper::saveOffset);
    const auto saved = drumlists::readList(IProfile("DRUMS.INI"), drumlists::kDefaultListName);
    ASSERT_GT(saved.size(), 3u);
    // Rows 1 and 3 come from the first and last ways. Both names must survive the Save.
    EXPECT_EQ(saved[1].name, "Tom 1");
    EXPECT_EQ(saved[3].name, "Tom 3");
    EXPECT_EQ(boxes.count(), 0u);
}

} // namespace
