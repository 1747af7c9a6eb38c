// The port map dialog on its own, with a fake MIDI connection listing the instances, over a
// SEQUENCE.INI in a folder of each test's own.
#include "settings/IPortMapper.h"

#include "platform/IProfile.h"
#include "platform/ui/IMessageBox.h"
#include "services/IMidiPorts.h"
#include "support/ServiceFakes.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace fs = std::filesystem;

namespace
{

// Bare name, so it resolves inside each test's temporary working folder.
constexpr const char* profileName = "SEQUENCE.INI";

// Three instances, one of them the application's own.
class FakeMidiPorts : public fakes::FakePorts
{
  public:
    // Three instance names in listing order. Rows follow this order, so row 1 is the second name.
    FakeMidiPorts()
    {
        output = input = firstApplication = 0;
        ports = 0;
        names = {"MPU-401 Out", "Application Instance 12345", "Synth Module"};
    }
};

// Profile keys are addresses padded with spaces to 32 characters. "Synth Module" (12 characters)
// gains 20 spaces, and resize would cut a longer name to 32.
std::string padded(const std::string& name)
{
    std::string key = name;
    key.resize(32, ' ');
    return key;
}

// The same temporary-folder setup as the patch list tests, with SEQUENCE.INI as the file under
// test.
class PortMapperTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        m_Previous = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "arvelo-portmapper-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        fs::current_path(m_Folder);
    }
    void TearDown() override
    {
        dialog.reset();
        fs::current_path(m_Previous);
        std::error_code ignored;
        fs::remove_all(m_Folder, ignored);
    }

    IPortMapper& open(IMidiPorts* with)
    {
        // processEvents lets the events queued by show run before a test inspects the table.
        dialog = std::make_unique<IPortMapper>(with, 15000, nullptr, nullptr, 1024);
        dialog->initializePart();
        dialog->setResult(-1);
        dialog->show();
        QApplication::processEvents();
        return *dialog;
    }
    QString cell(int row, int column) const { return dialog->container()->item(row, column)->text(); }
    // Types a name into the row's Name cell through Edit, leaving the editor open.
    void typeName(int row, const QString& text)
    {
        // Edit opens the Name cell's editor even though the current cell is in the Number column.
        // processEvents lets that editor be created before it is looked up in the viewport.
        dialog->container()->setCurrentCell(row, IPortMapper::numberColumn);
        dialog->editButton()->click();
        QApplication::processEvents();
        auto* editor = dialog->container()->viewport()->findChild<QLineEdit*>();
        ASSERT_NE(editor, nullptr);
        editor->setText(text);
    }
    // -1 while the dialog is visible, whatever result currently holds.
    int result() const { return dialog->isVisible() ? -1 : dialog->result(); }
    static std::string fileText()
    {
        std::ifstream in(profileName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    FakeMidiPorts ports;
    IMessageBoxScript boxes;
    std::unique_ptr<IPortMapper> dialog;

  private:
    fs::path m_Previous;
    fs::path m_Folder;
};

TEST_F(PortMapperTest, RowsShowEachInstanceWithItsStoredName)
{
    IProfile(profileName).addOrReplaceElementWithKey(padded("Synth Module"), "My Synth", "Ports");
    open(&ports);
    QTableWidget& rows = *dialog->container();
    ASSERT_EQ(rows.rowCount(), 3);
    ASSERT_EQ(rows.columnCount(), 3);
    EXPECT_EQ(rows.horizontalHeaderItem(0)->text(), QStringLiteral("Number"));
    EXPECT_EQ(rows.horizontalHeaderItem(1)->text(), QStringLiteral("Address"));
    EXPECT_EQ(rows.horizontalHeaderItem(2)->text(), QStringLiteral("Name"));
    EXPECT_EQ(cell(0, 0), QStringLiteral("1"));
    EXPECT_EQ(cell(2, 0), QStringLiteral("3"));
    // The address cell shows the profile key itself, trailing spaces included.
    EXPECT_EQ(cell(0, 1), QString::fromStdString(padded("MPU-401 Out")));
    EXPECT_EQ(cell(0, 2), QString());
    EXPECT_EQ(cell(2, 2), QStringLiteral("My Synth"));
    // Only the name is the user's to change: the address is the profile's key.
    for (int column : {0, 1})
        EXPECT_FALSE(rows.item(0, column)->flags() & Qt::ItemIsEditable) << column;
    EXPECT_TRUE(rows.item(0, 2)->flags() & Qt::ItemIsEditable);
}

TEST_F(PortMapperTest, OkStoresEveryRowUnderItsPaddedKey)
{
    IProfile(profileName).addOrReplaceElementWithKey(padded("Unplugged"), "Old Synth", "Ports");
    open(&ports);
    typeName(1, "Lead");
    // Ok while the name is still being edited takes the name as typed.
    dialog->saveNames();
    EXPECT_EQ(result(), 1);
    EXPECT_EQ(boxes.count(), 0u);

    IProfile ini(profileName);
    // The key present before the dialog opened stays first, and each listed instance follows in
    // row order. Instances without a name are still written, with an empty value.
    EXPECT_EQ(ini.keyNames("Ports"),
              (std::vector<std::string>{padded("Unplugged"), padded("MPU-401 Out"),
                                        padded("Application Instance 12345"), padded("Synth Module")}));
    EXPECT_EQ(ini.elementWithKey(padded("Application Instance 12345"), "Ports"), "Lead");
    EXPECT_EQ(ini.elementWithKey(padded("MPU-401 Out"), "Ports"), "");
    EXPECT_EQ(ini.elementWithKey(padded("Unplugged"), "Ports"), "Old Synth");
}

TEST_F(PortMapperTest, CancelAfterEditingWritesNothing)
{
    // An unrelated key gives the file some content, so Cancel can be shown to leave its bytes
    // untouched.
    IProfile(profileName).addOrReplaceElementWithKey("Count", 4L, "Metronome");
    const std::string before = fileText();
    open(&ports);
    typeName(0, "Renamed");
    // Return commits the typed text into the cell; Cancel must still discard it.
    QTest::keyClick(dialog->container()->viewport()->findChild<QLineEdit*>(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(cell(0, 2), QStringLiteral("Renamed"));
    dialog->cancelButton()->click();
    EXPECT_EQ(result(), 0);
    EXPECT_EQ(fileText(), before);
}

TEST_F(PortMapperTest, OnlyTheFirstTenInstancesAreListed)
{
    // Twelve instances are offered; rows stop after ten, so row 9 shows "Instance 10" and
    // instances 11 and 12 get no row.
    ports.names.clear();
    for (int i = 1; i <= 12; ++i)
        ports.names.push_back("Instance " + std::to_string(i));
    open(&ports);
    ASSERT_EQ(dialog->container()->rowCount(), 10);
    EXPECT_EQ(cell(9, 1), QString::fromStdString(padded("Instance 10")));
}

TEST_F(PortMapperTest, WithoutInstancesThereAreNoRowsAndOkWritesNothing)
{
    FakeMidiPorts none;
    none.names.clear();
    // A missing connection and one with no instances are handled the same way: no rows, and OK
    // returns 1 without creating the profile.
    for (IMidiPorts* with : {static_cast<IMidiPorts*>(nullptr), static_cast<IMidiPorts*>(&none)}) {
        open(with);
        EXPECT_EQ(dialog->container()->rowCount(), 0);
        dialog->editButton()->click(); // no row: nothing
        dialog->okButton()->click();
        EXPECT_EQ(result(), 1);
        EXPECT_FALSE(fs::exists(profileName));
    }
}

TEST_F(PortMapperTest, NamesThatCannotBeSavedAreReportedAndKept)
{
    IProfile(profileName).addOrReplaceElementWithKey(padded("Synth Module"), "My Synth", "Ports");
    const std::string before = fileText();
    // A read-only profile makes OK fail; the dialog stays open with the typed name still in its
    // cell.
    ASSERT_EQ(::chmod(profileName, 0444), 0);
    open(&ports);
    typeName(0, "Lead");
    dialog->okButton()->click();
    EXPECT_EQ(result(), -1);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
    EXPECT_EQ(boxes.last().title, QStringLiteral("Port Map"));
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("The port names were not saved: ")));
    EXPECT_EQ(fileText(), before);
    EXPECT_EQ(cell(0, 2), QStringLiteral("Lead"));
}

} // namespace
