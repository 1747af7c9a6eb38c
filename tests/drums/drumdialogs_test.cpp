// The drum fill dialog and the drum map editor, in a scratch folder that holds their profiles.
#include "drums/IDrumFill.h"
#include "drums/IDrumMapper.h"

#include "drums/DrumFakes.h"
#include "model/DrumLists.h"
#include "platform/IProfile.h"
#include "platform/ui/IMessageBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace
{

using namespace drumtest;

TEST(DrumFill, OffersBarsOneToHundredAndWritesTheRangeOnOk)
{
    DrumFillRange range{32, 40, 50};
    IDrumFill dialog(16250, nullptr, nullptr, &range, 1024);
    dialog.initializePart();
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Drum Fill"));
    EXPECT_EQ(dialog.fromBar()->value(), 1);
    EXPECT_EQ(dialog.toBar()->value(), 100);
    EXPECT_EQ(dialog.track()->value(), 1);
    EXPECT_EQ(dialog.track()->maximum(), 32);
    dialog.fromBar()->setValue(10);
    dialog.toBar()->setValue(5);
    dialog.track()->setValue(3);
    QTimer::singleShot(0, &dialog, [&] { dialog.okButton()->click(); });
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_EQ(range.track, 3);
    EXPECT_EQ(range.fromBar, 10);
    EXPECT_EQ(range.toBar, 5);

    DrumFillRange untouched{4, 7, 9};
    IDrumFill cancelled(16250, nullptr, nullptr, &untouched, 800);
    cancelled.initializePart();
    QTimer::singleShot(0, &cancelled, [&] { cancelled.cancelButton()->click(); });
    EXPECT_EQ(cancelled.exec(), 0);
    EXPECT_EQ(untouched.fromBar, 7);
}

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
    ASSERT_EQ(m_Mapper->container()->topLevelItemCount(), 47);
    EXPECT_EQ(m_Mapper->container()->topLevelItem(0)->text(0), QStringLiteral("(Empty)"));
    EXPECT_EQ(m_Mapper->container()->topLevelItem(25)->text(1), QStringLiteral("60"));
    EXPECT_EQ(m_Mapper->container()->topLevelItem(25)->text(2), QStringLiteral("C5"));
    EXPECT_FALSE(m_Mapper->nameField()->isReadOnly());
    m_Mapper->container()->topLevelItem(1)->setText(0, QStringLiteral("Kick"));
    m_Mapper->nameField()->setText(QStringLiteral("Kit 2"));
    click(IDrumMapper::saveOffset);
    EXPECT_EQ(listNames().back(), QStringLiteral("Kit 2"));
    const auto rows = drumlists::readList(IProfile("DRUMS.INI"), "Kit 2");
    ASSERT_EQ(rows.size(), 47u);
    EXPECT_EQ(rows[1], (drumlists::Row{"36", "Kick"}));
    EXPECT_EQ(rows[0], (drumlists::Row{"35", "(Empty)"}));
    EXPECT_TRUE(m_Mapper->nameField()->isReadOnly());
    EXPECT_EQ(m_Mapper->container()->topLevelItemCount(), 0);
    EXPECT_FALSE(m_Mapper->button(IDrumMapper::saveOffset)->isEnabled());
}

TEST_F(DrumMapperTest, EditingKeepsTheListsName)
{
    IMessageBoxScript boxes;
    click(IDrumMapper::editOffset);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Nothing selected"));
    select(QString::fromLatin1(drumlists::kDefaultListName));
    click(IDrumMapper::editOffset);
    EXPECT_EQ(m_Mapper->mode(), IDrumMapper::editing);
    EXPECT_EQ(m_Mapper->nameField()->text(), QString::fromLatin1(drumlists::kDefaultListName));
    // The name cannot be written over, so Save cannot move or lose the list.
    EXPECT_TRUE(m_Mapper->nameField()->isReadOnly());
    m_Mapper->container()->topLevelItem(0)->setText(0, QStringLiteral("Big Kick"));
    click(IDrumMapper::saveOffset);
    const auto rows = drumlists::readList(IProfile("DRUMS.INI"), drumlists::kDefaultListName);
    ASSERT_EQ(rows.size(), 47u);
    EXPECT_EQ(rows[0], (drumlists::Row{"35", "Big Kick"}));
    EXPECT_EQ(listNames().size(), 1);
}

TEST_F(DrumMapperTest, KeysAreCheckedAfterAnEdit)
{
    IMessageBoxScript boxes;
    click(IDrumMapper::addOffset);
    QTreeWidgetItem* row = m_Mapper->container()->topLevelItem(0);
    row->setText(1, QStringLiteral("200"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("Key range is 0 - 127"));
    row->setText(1, QStringLiteral("3a"));
    EXPECT_EQ(boxes.last().text, QStringLiteral("Key must be numeric"));
    row->setText(1, QStringLiteral("60"));
    EXPECT_EQ(row->text(2), QStringLiteral("C5"));
    EXPECT_EQ(boxes.count(), 2u);
}

TEST_F(DrumMapperTest, DeleteRefusesTheBuiltInListAndMovesTheDefaultBackToIt)
{
    IMessageBoxScript boxes;
    select(QString::fromLatin1(drumlists::kDefaultListName));
    click(IDrumMapper::deleteOffset);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Cannot delete default patch list"));
    IProfile("DRUMS.INI").addOrReplaceElementWithKey("36", "Kick", "Kit 2");
    m_Mapper = std::make_unique<IDrumMapper>(16200, nullptr, nullptr, &m_Ports, 1024);
    m_Mapper->initializePart();
    select(QStringLiteral("Kit 2"));
    click(IDrumMapper::defaultOffset);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Kit 2 is now the default drum list"));
    EXPECT_EQ(IProfile("SEQUENCE.INI").elementWithKey("Default", "Drum Grid"), "Kit 2");
    boxes.then(IMessageBoxReply::yes);
    click(IDrumMapper::deleteOffset);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Patch removed"));
    EXPECT_FALSE(IProfile("DRUMS.INI").containsApplication("Kit 2"));
    EXPECT_EQ(IProfile("SEQUENCE.INI").elementWithKey("Default", "Drum Grid"), drumlists::kDefaultListName);
    EXPECT_EQ(listNames(), QStringList{QString::fromLatin1(drumlists::kDefaultListName)});
}

TEST_F(DrumMapperTest, TransmitSendsTheSelectedKeyOnChannelEleven)
{
    click(IDrumMapper::addOffset);
    click(IDrumMapper::transmitOffset);
    EXPECT_TRUE(m_Ports.sent.empty());
    m_Mapper->container()->setCurrentItem(m_Mapper->container()->topLevelItem(3));
    click(IDrumMapper::transmitOffset);
    ASSERT_EQ(m_Ports.sent.size(), 1u);
    EXPECT_EQ(m_Ports.sent[0].status, 0x9A);
    EXPECT_EQ(m_Ports.sent[0].data1, 38);
    EXPECT_EQ(m_Ports.sent[0].data2, 127);
    click(IDrumMapper::cancelOffset);
    EXPECT_EQ(m_Mapper->mode(), IDrumMapper::idle);
    EXPECT_EQ(m_Mapper->container()->topLevelItemCount(), 0);
}

} // namespace
