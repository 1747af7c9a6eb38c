// The help viewer: panels by help table, window and control, plain and rich pages, the index, and
// what a missing panel shows.
#include "platform/ui/IHelpTable.h"
#include "platform/ui/IHelpWindow.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <gtest/gtest.h>

namespace
{

// The help tables and the library root are process-wide. SetUp writes panel pages and defines the
// tables, and TearDown puts the previous root back and clears the tables so that no test sees
// another's.
class HelpTest : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        // The pages are written under an ARVELOHP folder, which the tests reach through
        // addLibraries("ARVELOHP.HLP").
        QDir(folder.path()).mkpath(QStringLiteral("ARVELOHP"));
        write(QStringLiteral("1.html"),
              "<html><head><title>Main Window</title></head><body>"
              "<p>The track grid.</p><a href=\"111.html\">Transport</a></body></html>");
        // Panel 111 has only a plain-text page, and the tests expect its first line to serve as
        // its title.
        write(QStringLiteral("111.txt"), "Transport buttons\nPlay starts playback.");
        write(QStringLiteral("132.html"),
              "<html><head><title>Comments</title></head><body>Notes.</body></html>");
        // The previous root is kept so TearDown can restore it.
        previousRoot = IHelpWindow::libraryRoot();
        IHelpWindow::setLibraryRoot(folder.path());
        // Window 15000 names sub-table 15110 and panel 1. Windows 15300 and 15375 have no
        // sub-table (0) and go straight to panels 132 and 122. Panel 122 is given no page.
        IHelpTable::defineTable(15109, {{15000, {15110, 1}}, {15300, {0, 132}}, {15375, {0, 122}}});
        IHelpTable::defineSubtable(15110, {{15008, 111}, {15010, 111}});
    }
    void TearDown() override
    {
        IHelpWindow::setLibraryRoot(previousRoot);
        IHelpTable::clear();
    }
    void write(const QString& name, const char* text)
    {
        QFile file(folder.path() + QStringLiteral("/ARVELOHP/") + name);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text);
    }

    QTemporaryDir folder;
    QString previousRoot;
};

} // namespace

// A control found in the window's sub-table gets that panel (111). A control missing from it, such
// as 15099, falls back to the window's own panel 1. Window 15300 has no sub-table, so any control
// gets 132. Window 15625 is not in the table, which gives no panel.
TEST_F(HelpTest, TablesGiveWindowsTheirPanelAndControlsTheirsOrTheWindows)
{
    struct Case {
        unsigned long window, control;
        std::optional<int> panel;
    };
    const Case cases[] = {
        {15000, 15008, 111}, {15000, 15010, 111}, {15000, 15099, 1},
        {15300, 15008, 132}, {15375, 0, 122},     {15625, 0, std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IHelpTable::panelFor(15109, c.window, c.control), c.panel) << c.window << "/" << c.control;
    EXPECT_EQ(IHelpTable::extendedPanel(15109, 15000), 1);
    // 15110 is defined only as a sub-table, so looking it up as a main table finds nothing.
    EXPECT_EQ(IHelpTable::extendedPanel(15110, 15000), std::nullopt);
}

TEST_F(HelpTest, ShowsRichAndPlainPagesTitledByTheHelpWindowAndPage)
{
    IHelpWindow help(15109);
    help.addLibraries(QStringLiteral("ARVELOHP.HLP")).setTitle(QStringLiteral("Arvelo Sequencer"));

    EXPECT_TRUE(help.showGeneralHelp(15000));
    EXPECT_TRUE(help.isVisible());
    EXPECT_EQ(help.currentPanel(), 1);
    EXPECT_TRUE(help.currentPlainText().contains(QStringLiteral("The track grid.")));
    // A rich page's title comes from its HTML title element and follows the title set on the help
    // window and a dash.
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Arvelo Sequencer - Main Window"));

    EXPECT_TRUE(help.showContextHelp(15000, 15008));
    EXPECT_EQ(help.currentPanel(), 111);
    EXPECT_TRUE(help.currentPlainText().startsWith(QStringLiteral("Transport buttons")));
    EXPECT_EQ(help.windowTitle(), QStringLiteral("Arvelo Sequencer - Transport buttons"));
}

TEST_F(HelpTest, ALinkOpensThePanelItNamesAndTheIndexLinksEveryPanel)
{
    IHelpWindow help(15109);
    help.addLibraries(QStringLiteral("ARVELOHP.HLP"));
    ASSERT_TRUE(help.showPanel(1));
    auto* browser = help.findChild<QTextBrowser*>();
    ASSERT_NE(browser, nullptr);
    // The relative link names 111.html, yet the panel shown is 111, which has only a .txt page.
    // The link is taken as a panel number rather than as a file.
    emit browser->anchorClicked(QUrl(QStringLiteral("111.html")));
    EXPECT_EQ(help.currentPanel(), 111); // the plain page of that number
    EXPECT_TRUE(help.currentPlainText().startsWith(QStringLiteral("Transport buttons")));

    help.showIndex();
    emit browser->anchorClicked(QUrl(QStringLiteral("132.html")));
    EXPECT_EQ(help.currentPanel(), 132);
    // A link outside the library is ignored, so the panel stays 132.
    emit browser->anchorClicked(QUrl(QStringLiteral("https://example.org/1.html")));
    EXPECT_EQ(help.currentPanel(), 132);
}

TEST_F(HelpTest, AMissingPanelOrWindowSaysSoAndReportsFailure)
{
    IHelpWindow help(15109);
    help.addLibraries(QStringLiteral("ARVELOHP.HLP"));
    // With no page written for it, showing the panel fails, reports panel 0, and shows text that
    // names the number asked for.
    EXPECT_FALSE(help.showPanel(122)); // in the table, but no page written
    EXPECT_EQ(help.currentPanel(), 0);
    EXPECT_TRUE(help.currentPlainText().contains(QStringLiteral("122")));
    EXPECT_FALSE(help.showGeneralHelp(15625));
    EXPECT_FALSE(help.currentPlainText().isEmpty());

    IHelpWindow noLibrary(15109);
    // A help window with no library added finds no page, even for a panel that exists on disk.
    EXPECT_FALSE(noLibrary.showPanel(1));
}

TEST_F(HelpTest, TheIndexListsEveryPanelByTitleInPanelOrder)
{
    IHelpWindow help(15109);
    help.addLibraries(QStringLiteral("ARVELOHP.HLP"));
    help.showIndex();
    const QString text = help.currentPlainText();
    const auto main = text.indexOf(QStringLiteral("Main Window"));
    const auto transport = text.indexOf(QStringLiteral("Transport buttons"));
    const auto comments = text.indexOf(QStringLiteral("Comments"));
    EXPECT_GE(main, 0);
    // The index lists panels by number (1, 111, 132), with each under its page's title.
    EXPECT_GT(transport, main);
    EXPECT_GT(comments, transport);

    help.showUsingHelp();
    EXPECT_TRUE(help.currentPlainText().contains(QStringLiteral("Help Index")));
}
