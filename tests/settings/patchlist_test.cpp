// The patch list editor on its own, over a PATCHES.INI in a folder of each test's own: new lists,
// opened lists, the questions before a list is replaced, and saves that cannot be written.
#include "settings/IPatchList.h"

#include "model/PatchFile.h"
#include "platform/IProfile.h"
#include "platform/ui/IMessageBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <gtest/gtest.h>

#include <cstdlib>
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

// Each test runs with the working folder set to a new temporary directory, so the editor creates
// and reads its bare-named patch file there, and TearDown deletes it afterwards.
class PatchListTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // TearDown returns to this folder before it deletes the temporary one, so later tests
        // never run inside a removed directory.
        m_Previous = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "arvelo-patchlist-XXXXXX").string();
        // mkdtemp replaces the trailing XXXXXX in place with a unique suffix and creates the
        // directory. It returns null on failure, and ASSERT then ends SetUp before the working
        // folder is changed.
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_Folder = pattern;
        fs::current_path(m_Folder);
    }
    void TearDown() override
    {
        // The editor is destroyed first, while the temporary folder still exists and is still the
        // working folder.
        editor.reset();
        fs::current_path(m_Previous);
        std::error_code ignored;
        // Errors are collected and dropped, so a failed cleanup never turns a passing test into a
        // failure.
        fs::remove_all(m_Folder, ignored);
    }

    // An editor as the notebook makes it, shown so that its result can be seen.
    IPatchList& open(const std::string& title)
    {
        // An empty title gives a new list; any other title opens the list of that name. The last
        // argument is the screen width, which sets the frame size. setResult(-1) before show lets
        // a test tell "never closed" apart from the 0 or 1 a closing button leaves.
        editor = std::make_unique<IPatchList>(IPatchList::editorId, nullptr, nullptr, title, 1024);
        editor->initializePart();
        editor->setResult(-1);
        editor->show();
        return *editor;
    }
    // Add numbers each entry after the last one and clears the field. An empty field adds nothing,
    // so the numbering has no gap.
    void add(const QString& name)
    {
        editor->patchField()->setText(name);
        editor->addButton()->click();
    }
    void select(int row) { editor->entryList()->setCurrentRow(row); }
    // -1 while the editor is open.
    int result() const { return editor->isVisible() ? -1 : editor->result(); }

    static std::string fileText()
    {
        // Binary mode gives the file's exact bytes, so a refused save can be compared byte for
        // byte. A missing file reads as an empty string.
        std::ifstream in(patchFileName, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    static std::string name(const std::string& list, int key)
    {
        // A fresh IProfile is read on each call, so it sees what the editor has just written. Keys
        // are slot numbers in text form, "1" to "128".
        return IProfile(patchFileName).elementWithKey(std::to_string(key), list);
    }

    // Counts the message boxes shown during a test and exposes the last one's text, title and
    // kind. Questions are answered with the replies queued through then().
    IMessageBoxScript boxes;
    std::unique_ptr<IPatchList> editor;

  private:
    fs::path m_Previous;
    fs::path m_Folder;
};

TEST_F(PatchListTest, ANewListIsSavedWithAll128KeysAndBlankSlots)
{
    open("");
    EXPECT_EQ(editor->isNewList(), 1);
    EXPECT_EQ(editor->entryList()->count(), 0);
    EXPECT_TRUE(editor->titleField()->text().isEmpty());

    add("Warm Pad");
    add(""); // nothing to add: only the focus returns to the field
    add("Lead - Bright");
    add("Bass");
    // The name's own " - " is kept as typed: "Lead - Bright" becomes "2 - Lead - Bright".
    EXPECT_EQ(editor->entries(), (std::vector<std::string>{"1 - Warm Pad", "2 - Lead - Bright", "3 - Bass"}));
    EXPECT_TRUE(editor->patchField()->text().isEmpty());

    editor->titleField()->setText("My Synth");
    editor->saveButton()->click();
    EXPECT_EQ(result(), 1);
    EXPECT_EQ(boxes.count(), 0u);
    IProfile patches(patchFileName);
    // A saved list always holds 128 keys. Slots after the entered names are written as "(blank)".
    ASSERT_EQ(patches.numberOfKeys("My Synth"), 128u);
    EXPECT_EQ(name("My Synth", 1), "Warm Pad");
    EXPECT_EQ(name("My Synth", 2), "Lead - Bright");
    EXPECT_EQ(name("My Synth", 3), "Bass");
    for (int key = 4; key <= 128; ++key)
        ASSERT_EQ(name("My Synth", key), "(blank)") << key;
}

TEST_F(PatchListTest, AnEmptyNewListIsAllBlank)
{
    open("");
    editor->titleField()->setText("Empty");
    editor->saveButton()->click();
    EXPECT_EQ(result(), 1);
    EXPECT_EQ(readPatchList("Empty"), std::vector<std::string>(128, "(blank)"));
}

TEST_F(PatchListTest, AnOpenedListShowsAll128EntriesAndIsEditedInPlace)
{
    std::vector<std::string> names(128, "(blank)");
    names[0] = "Piano";
    names[1] = "Pad - Warm";
    writePatchList("Mine", names);

    open("Mine");
    EXPECT_EQ(editor->isNewList(), 0);
    EXPECT_EQ(editor->titleField()->text(), QStringLiteral("Mine"));
    ASSERT_EQ(editor->entryList()->count(), 128);
    // Index 4 is slot 5; blank slots of an opened list are shown with their number like any other
    // entry.
    EXPECT_EQ(editor->entries()[4], "5 - (blank)");

    // Add is refused at once: the list is full.
    add("Organ");
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("Maximum of 128 reached - Cannot add more"));
    EXPECT_EQ(boxes.last().title, QStringLiteral("Patch List"));
    EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
    EXPECT_EQ(editor->entryList()->count(), 128);

    // Selecting shows the name after the first " - "; Edit replaces the entry, keeping its number.
    select(1);
    // The entry "2 - Pad - Warm" loses only its number and the first " - ", leaving "Pad - Warm".
    EXPECT_EQ(editor->patchField()->text(), QStringLiteral("Pad - Warm"));
    editor->patchField()->setText("Strings");
    editor->editButton()->click();
    EXPECT_EQ(editor->entries()[1], "2 - Strings");
    EXPECT_EQ(editor->patchField()->text(), QStringLiteral("Strings"));
    // Edit with an empty field changes nothing.
    editor->patchField()->clear();
    editor->editButton()->click();
    EXPECT_EQ(editor->entries()[1], "2 - Strings");

    // Saving under its own title asks nothing.
    editor->saveButton()->click();
    EXPECT_EQ(result(), 1);
    // The count stays at 1, the earlier refusal of Add, which shows that saving under the list's
    // own title asked nothing.
    EXPECT_EQ(boxes.count(), 1u);
    EXPECT_EQ(name("Mine", 1), "Piano");
    EXPECT_EQ(name("Mine", 2), "Strings");
    EXPECT_EQ(name("Mine", 5), "(blank)");
}

TEST_F(PatchListTest, EditWithoutASelectionChangesNothing)
{
    open("");
    add("Piano");
    editor->entryList()->clearSelection();
    editor->patchField()->setText("Organ");
    editor->editButton()->click();
    EXPECT_EQ(editor->entries(), std::vector<std::string>{"1 - Piano"});
}

TEST_F(PatchListTest, SavingWithoutATitleIsRefused)
{
    open("");
    add("Piano");
    editor->saveButton()->click();
    EXPECT_EQ(result(), -1);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().text, QStringLiteral("You must enter a title for this patch list"));
    EXPECT_FALSE(fs::exists(patchFileName));
}

// Every way of saving over another list asks first; No writes nothing and keeps the editor open,
// Yes replaces that list.
TEST_F(PatchListTest, SavingOverAnotherListAsksFirst)
{
    // One way of reaching another list's title, traced through the same save, No, then Yes
    // sequence.
    struct Case {
        const char* what;
        const char* opened; // empty: a new list
        const char* savedAs;
    };
    const Case cases[] = {
        {"a new list under an existing title", "", "General MIDI"},
        {"an opened list renamed to another's title", "Mine", "General MIDI"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a rebuilt file, so no case sees what the previous case's Yes
        // wrote. The before text lets the No branch prove that not one byte changed.
        fs::remove(patchFileName);
        ASSERT_TRUE(buildPatchFile());
        writePatchList("Mine", {"Piano"});
        const std::string before = fileText();

        boxes.clear();
        // The queued No answers the overwrite question, so the first save must leave both the file
        // and the editor as they were.
        boxes.then(IMessageBoxReply::no);
        open(c.opened);
        if (std::string(c.opened).empty())
            add("Organ");
        editor->titleField()->setText(c.savedAs);
        editor->saveButton()->click();
        ASSERT_EQ(boxes.count(), 1u);
        EXPECT_EQ(boxes.last().text, QStringLiteral("This patch list already exists - Overwrite?"));
        EXPECT_EQ(boxes.last().kind, IMessageBoxKind::question);
        EXPECT_EQ(result(), -1);
        EXPECT_EQ(fileText(), before);

        // The second click asks again (the count goes to 2), and this time the queued Yes lets the
        // save go through and close the editor.
        boxes.then(IMessageBoxReply::yes);
        editor->saveButton()->click();
        EXPECT_EQ(boxes.count(), 2u);
        EXPECT_EQ(result(), 1);
        EXPECT_NE(name(c.savedAs, 1), "Acoustic Piano");
        // A renamed list leaves the list under its old title as it was.
        EXPECT_EQ(name("Mine", 1), "Piano");
        // Replacing one list keeps every other list in the file.
        EXPECT_TRUE(IProfile(patchFileName).containsApplication("Roland GS"));
    }
}

TEST_F(PatchListTest, RenamingToAFreeTitleAsksNothingAndKeepsTheOldList)
{
    writePatchList("Mine", {"Piano"});
    open("Mine");
    editor->titleField()->setText("Mine 2");
    editor->saveButton()->click();
    EXPECT_EQ(result(), 1);
    EXPECT_EQ(boxes.count(), 0u);
    EXPECT_EQ(name("Mine 2", 1), "Piano");
    // The copy under the new title is padded out to all 128 slots, just as a new list is.
    EXPECT_EQ(name("Mine 2", 128), "(blank)");
    EXPECT_EQ(name("Mine", 1), "Piano");
}

TEST_F(PatchListTest, ASaveThatCannotBeWrittenSaysSoAndKeepsTheEditorOpen)
{
    ASSERT_TRUE(buildPatchFile());
    const std::string before = fileText();
    // Read-only permissions make the write fail, which gives the error path without any fake.
    ASSERT_EQ(::chmod(patchFileName, 0444), 0);
    open("");
    add("Piano");
    editor->titleField()->setText("Mine");
    editor->saveButton()->click();
    EXPECT_EQ(result(), -1);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
    EXPECT_TRUE(boxes.last().text.startsWith(QStringLiteral("The patch list was not saved: ")))
        << boxes.last().text.toStdString();
    EXPECT_EQ(fileText(), before);
    // The entries survive a failed save, so the user can fix the cause and save again.
    EXPECT_EQ(editor->entries(), std::vector<std::string>{"1 - Piano"});
}

TEST_F(PatchListTest, TheFrameIsLargerOnAWideScreen)
{
    // The same editor built for an 800-wide and a 1024-wide screen; the wider screen must give a
    // frame larger in both directions.
    IPatchList narrow(IPatchList::editorId, nullptr, nullptr, "", 800);
    IPatchList wide(IPatchList::editorId, nullptr, nullptr, "", 1024);
    EXPECT_LT(narrow.frameGeometry().width(), wide.frameGeometry().width());
    EXPECT_LT(narrow.frameGeometry().height(), wide.frameGeometry().height());
}

// The notebook's way in: a list that cannot be read opens no editor and says why; Cancel gives 0,
// a save 1.
TEST_F(PatchListTest, EditRunsTheEditorModallyOrRefusesAListItCannotRead)
{
    writePatchList("Mine", {"Piano"});
    // Deleting slot 100 leaves the list unreadable. edit returns 0 without opening anything, and
    // its box quotes the missing key as "100".
    IProfile(patchFileName).deleteElementWithKey("100", "Mine");
    EXPECT_EQ(IPatchList::edit(nullptr, "Mine", 1024), 0);
    ASSERT_EQ(boxes.count(), 1u);
    EXPECT_NE(boxes.last().text.indexOf(QStringLiteral("\"100\"")), -1) << boxes.last().text.toStdString();
    EXPECT_EQ(boxes.last().title, QStringLiteral("Patch List"));
    // The "Numeric" name is refused the same way, with one more box. Neither call leaves a modal
    // dialog behind.
    EXPECT_EQ(IPatchList::edit(nullptr, "Numeric", 1024), 0);
    EXPECT_EQ(boxes.count(), 2u);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);

    // edit blocks in its modal loop, so this zero-delay timer fires only once that loop runs and
    // clicks Cancel on the active editor. If no editor is found, nothing is clicked, and the test
    // fails on the return value instead of crashing.
    QTimer::singleShot(0, [] {
        auto* modal = qobject_cast<IPatchList*>(QApplication::activeModalWidget());
        if (modal != nullptr)
            modal->cancelButton()->click();
    });
    EXPECT_EQ(IPatchList::edit(nullptr, "", 1024), 0);

    // The same approach, with a title typed and Save clicked, so edit returns 1 and the list
    // exists afterwards.
    QTimer::singleShot(0, [] {
        auto* modal = qobject_cast<IPatchList*>(QApplication::activeModalWidget());
        if (modal == nullptr)
            return;
        modal->titleField()->setText("Saved");
        modal->saveButton()->click();
    });
    EXPECT_EQ(IPatchList::edit(nullptr, "", 1024), 1);
    EXPECT_TRUE(patchListExists("Saved"));
}

} // namespace
