// The drum lists when DRUMS.INI cannot be read or written: the drum map editor and the rhythm
// editor say what is wrong, offer the built-in list, and change nothing that the user did not
// see go through.
#include "drums/IDrumGridEditor.h"
#include "drums/IDrumMapper.h"

#include "drums/DrumFakes.h"
#include "model/DrumLists.h"
#include "model/IMidiTrack.h"
#include "model/MusicalTime.h"
#include "platform/IProfile.h"
#include "platform/ui/ICellGrid.h"
#include "platform/ui/IMessageBox.h"
#include "services/SongDocument.h"
#include "support/DamagedProfiles.h"
#include "support/ScratchMount.h"

#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>
#include <memory>

namespace
{

using namespace drumtest;

const QString builtIn = QString::fromLatin1(drumlists::kDefaultListName);

class DrumListFaultsTest : public MapperFixture
{
  protected:
    // "~Add", the first row named, the list named, "Save".
    void addList(const QString& name)
    {
        click(IDrumMapper::addOffset);
        m_Mapper->container()->topLevelItem(0)->setText(0, QStringLiteral("Kick"));
        m_Mapper->nameField()->setText(name);
        click(IDrumMapper::saveOffset);
    }
    // The window still holds unsaved rows that Save can write.
    void expectRowsKept(IDrumMapper::Mode mode)
    {
        EXPECT_EQ(m_Mapper->mode(), mode);
        EXPECT_EQ(m_Mapper->container()->topLevelItemCount(), 47);
        EXPECT_TRUE(m_Mapper->button(IDrumMapper::saveOffset)->isEnabled());
        EXPECT_TRUE(m_Mapper->button(IDrumMapper::cancelOffset)->isEnabled());
    }
};

// Each kind of unreadable DRUMS.INI: both windows name the file and its fault, show the built-in
// names, and Save, Delete and Edit neither crash nor touch the file.
TEST_F(DrumListFaultsTest, AnUnreadableDrumsFileIsNamedAndTheBuiltInListOffered)
{
    const std::string path = m_Folder.file("DRUMS.INI");
    damaged::forEachKind(path, [&](const std::string& before) {
        IMessageBoxScript boxes;
        openMapper();
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
        EXPECT_TRUE(boxes.last().text.contains(QString::fromStdString(path)))
            << boxes.last().text.toStdString();
        EXPECT_TRUE(boxes.last().text.contains(builtIn));
        EXPECT_EQ(listNames(), QStringList{builtIn});

        select(builtIn);
        click(IDrumMapper::editOffset);
        ASSERT_EQ(m_Mapper->container()->topLevelItemCount(), 47);
        EXPECT_EQ(m_Mapper->container()->topLevelItem(0)->text(0), QStringLiteral("Acoustic Bass Drum"));
        click(IDrumMapper::saveOffset);
        EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("The drum list was not saved: ")))
            << boxes.last().text.toStdString();
        expectRowsKept(IDrumMapper::editing);
        click(IDrumMapper::cancelOffset);

        addList(QStringLiteral("Kit"));
        EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("The drum list was not saved: ")));
        expectRowsKept(IDrumMapper::newList);
        EXPECT_EQ(listNames(), QStringList{builtIn});
        m_Mapper.reset();

        SongDocument song;
        FakeEngine engine;
        boxes.clear();
        IDrumGridEditor editor(IDrumGridEditor::defaultId, nullptr, nullptr, &engine, &song, &m_Ports, 1024);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
        EXPECT_TRUE(boxes.last().text.contains(QString::fromStdString(path)))
            << boxes.last().text.toStdString();
        EXPECT_EQ(editor.grid()->cellText(2, 1), "Acoustic Bass Drum");
        EXPECT_EQ(editor.grid()->cellData(2, 1), "35");
        EXPECT_EQ(editor.grid()->cellText(48, 1), "Open Triangle");

        EXPECT_EQ(damaged::snapshot(path), before);
    });
}

// A new list given the name of one that exists, even the built-in one, replaces it only on Yes;
// on No its rows stay for another name.
TEST_F(DrumListFaultsTest, ANewListReplacesOneOfTheSameNameOnlyWhenTheUserAgrees)
{
    struct Case {
        const char* name;
        IMessageBoxReply reply;
    };
    const Case cases[] = {
        {drumlists::kDefaultListName, IMessageBoxReply::no},
        {drumlists::kDefaultListName, IMessageBoxReply::yes},
        {"Kit 2", IMessageBoxReply::no},
        {"Kit 2", IMessageBoxReply::yes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + (c.reply == IMessageBoxReply::yes ? ", yes" : ", no"));
        damaged::remove("DRUMS.INI");
        {
            IProfile drums("DRUMS.INI");
            drumlists::loadDefaultPatches(drums);
            drums.addOrReplaceElementWithKey("36", "Old Kick", "Kit 2");
        }
        const std::string before = damaged::snapshot("DRUMS.INI");
        openMapper();
        const QStringList names = listNames();

        IMessageBoxScript boxes;
        boxes.then(c.reply);
        addList(QString::fromLatin1(c.name));
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().kind, IMessageBoxKind::question);
        EXPECT_EQ(boxes.last().text, QStringLiteral("This drum list already exists - Overwrite?"));
        EXPECT_EQ(listNames(), names);
        if (c.reply == IMessageBoxReply::no) {
            EXPECT_EQ(damaged::snapshot("DRUMS.INI"), before);
            expectRowsKept(IDrumMapper::newList);
        } else {
            const auto rows = drumlists::readList(IProfile("DRUMS.INI"), c.name);
            ASSERT_EQ(rows.size(), 47u);
            EXPECT_EQ(rows[0], (drumlists::Row{"35", "Kick"}));
            EXPECT_EQ(rows[1], (drumlists::Row{"36", "(Empty)"}));
            EXPECT_EQ(IProfile("DRUMS.INI").applicationNames(),
                      (std::vector<std::string>{drumlists::kDefaultListName, "Kit 2"}));
            EXPECT_EQ(m_Mapper->container()->topLevelItemCount(), 0);
        }
    }
}

// Save with no name for the list, typed as a user types: the name field left empty, holding spaces
// only, or erased from a list being edited. Nothing is written, a box says why with the name the
// user left, and the rows stay to be named and saved.
TEST_F(DrumListFaultsTest, SaveWithoutANameSaysWhyAndKeepsTheRows)
{
    struct Case {
        const char* name;
        bool edit; // the built-in list opened with the upper Edit, else a new list with Add
        const char* typed;
        const char* told;
    };
    const Case cases[] = {
        {"new list, name left empty", false, "", "The drum list was not saved: its name is empty."},
        {"new list, spaces only", false, "   ",
         "The drum list was not saved: its name \"   \" holds only spaces."},
        {"edited list, name erased", true, "", "The drum list was not saved: its name is empty."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        damaged::remove("DRUMS.INI");
        openMapper();
        m_Mapper->show();
        const std::string before = damaged::snapshot("DRUMS.INI");
        const QStringList names = listNames();
        QLineEdit* field = m_Mapper->nameField();
        if (c.edit) {
            select(builtIn);
            QTest::mouseClick(m_Mapper->button(IDrumMapper::editOffset), Qt::LeftButton);
            field->selectAll();
            QTest::keyClick(field, Qt::Key_Backspace);
        } else {
            QTest::mouseClick(m_Mapper->button(IDrumMapper::addOffset), Qt::LeftButton);
        }
        QTest::keyClicks(field, QString::fromLatin1(c.typed));
        ASSERT_EQ(field->text(), QString::fromLatin1(c.typed));

        IMessageBoxScript boxes;
        QTest::mouseClick(m_Mapper->button(IDrumMapper::saveOffset), Qt::LeftButton);
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().kind, IMessageBoxKind::information);
        EXPECT_TRUE(boxes.last().text.startsWith(QString::fromLatin1(c.told)))
            << boxes.last().text.toStdString();
        EXPECT_EQ(boxes.last().owner, m_Mapper.get());
        EXPECT_EQ(damaged::snapshot("DRUMS.INI"), before);
        EXPECT_EQ(listNames(), names);
        expectRowsKept(c.edit ? IDrumMapper::editing : IDrumMapper::newList);

        // Named now, the kept rows save.
        field->selectAll();
        QTest::keyClicks(field, QStringLiteral("Kit 3"));
        QTest::mouseClick(m_Mapper->button(IDrumMapper::saveOffset), Qt::LeftButton);
        EXPECT_EQ(boxes.count(), 1u);
        EXPECT_EQ(drumlists::readList(IProfile("DRUMS.INI"), "Kit 3").size(), 47u);
        EXPECT_EQ(listNames(), names + QStringList{QStringLiteral("Kit 3")});
        m_Mapper.reset();
    }
}

// Save, Delete and Set Default on a folder that cannot be written: each failure is shown with the
// system's reason, the files stay as they were, and the rows being edited stay.
TEST_F(DrumListFaultsTest, WritesThatFailAreShownWithTheirReasonAndTheRowsStay)
{
    for (const UnwritableFolder& c : kUnwritableFolders) {
        SCOPED_TRACE(c.name);
        ScratchMount mount;
        const std::string failure = mount.mount(m_Folder.path().string(), false, "256k");
        if (!failure.empty())
            GTEST_SKIP() << "no read-only or full folder can be made here (" << failure << ")";
        mount.enter();
        openMapper();
        addList(QStringLiteral("Kit"));
        IProfile("SEQUENCE.INI").addOrReplaceElementWithKey("Default", std::string("Kit"), "Drum Grid");
        ASSERT_EQ(listNames(), (QStringList{builtIn, QStringLiteral("Kit")}));
        if (c.readOnly)
            ASSERT_EQ(mount.makeReadOnly(), "");
        else
            mount.fill();
        const std::string drums = damaged::snapshot("DRUMS.INI");
        const std::string sequence = damaged::snapshot("SEQUENCE.INI");
        const QString reason = QString::fromLocal8Bit(std::strerror(c.error));

        IMessageBoxScript boxes;
        addList(QStringLiteral("Kit 3"));
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
        EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("The drum list was not saved: ")));
        EXPECT_TRUE(boxes.last().text.contains(reason)) << boxes.last().text.toStdString();
        expectRowsKept(IDrumMapper::newList);
        click(IDrumMapper::cancelOffset);

        select(QStringLiteral("Kit"));
        click(IDrumMapper::editOffset);
        m_Mapper->container()->topLevelItem(3)->setText(0, QStringLiteral("Snare"));
        click(IDrumMapper::saveOffset);
        EXPECT_TRUE(boxes.last().text.contains(reason)) << boxes.last().text.toStdString();
        expectRowsKept(IDrumMapper::editing);
        EXPECT_EQ(m_Mapper->container()->topLevelItem(3)->text(0), QStringLiteral("Snare"));

        boxes.then(IMessageBoxReply::yes);
        click(IDrumMapper::deleteOffset);
        EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("The drum list was not deleted: ")))
            << boxes.last().text.toStdString();
        EXPECT_TRUE(boxes.last().text.contains(reason));
        EXPECT_EQ(listNames(), (QStringList{builtIn, QStringLiteral("Kit")}));
        expectRowsKept(IDrumMapper::editing);

        select(builtIn);
        click(IDrumMapper::defaultOffset);
        EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("The default drum list was not set: ")))
            << boxes.last().text.toStdString();
        EXPECT_TRUE(boxes.last().text.contains(reason));

        EXPECT_EQ(boxes.count(), 5u);
        EXPECT_EQ(damaged::snapshot("DRUMS.INI"), drums);
        EXPECT_EQ(damaged::snapshot("SEQUENCE.INI"), sequence);
        m_Mapper.reset();
    }
}

// Delete changes both files or neither: a SEQUENCE.INI that cannot be read, or a DRUMS.INI that
// cannot be written after the default moved, leaves the list and the default as they were.
TEST_F(DrumListFaultsTest, DeleteChangesBothProfilesOrNeither)
{
    struct Case {
        const char* name;
        std::function<void()> spoil;
    };
    const Case cases[] = {
        {"unreadable SEQUENCE.INI",
         [] { damaged::writeBytes("SEQUENCE.INI", "[\"Drum Grid\"]\n\"Default\" = \"Kit 2"); }},
        {"read-only DRUMS.INI", [] { ASSERT_EQ(::chmod("DRUMS.INI", 0444), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        damaged::remove("DRUMS.INI");
        damaged::remove("SEQUENCE.INI");
        openMapper();
        addList(QStringLiteral("Kit 2"));
        IProfile("SEQUENCE.INI").addOrReplaceElementWithKey("Default", std::string("Kit 2"), "Drum Grid");
        c.spoil();
        const std::string drums = damaged::snapshot("DRUMS.INI");
        const std::string sequence = damaged::snapshot("SEQUENCE.INI");

        IMessageBoxScript boxes{IMessageBoxReply::yes};
        select(QStringLiteral("Kit 2"));
        click(IDrumMapper::deleteOffset);
        ASSERT_EQ(boxes.count(), 2u);
        EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
        EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("The drum list was not deleted: ")))
            << boxes.last().text.toStdString();
        EXPECT_EQ(listNames(), (QStringList{builtIn, QStringLiteral("Kit 2")}));
        EXPECT_EQ(damaged::snapshot("DRUMS.INI"), drums);
        EXPECT_EQ(damaged::snapshot("SEQUENCE.INI"), sequence);
        m_Mapper.reset();
        ::chmod("DRUMS.INI", 0644);
    }
}

} // namespace
