// Desktop coordinates (origin at the bottom left) against Qt's screen, fonts and mnemonics.
#include "platform/ui/Desktop.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/IColor.h"

#include <QFontDatabase>
#include <QWidget>
#include <gtest/gtest.h>

// The first case traces as follows: its lower left sits at y 768 - 598 = 170 from the bottom, so
// its top is 170 + 618 = 788, and 768 - 788 puts the screen top at -20. The second case's top is
// 669 + 310 = 979 from the bottom, which is 1024 - 979 = 45 from the top.
TEST(Desktop, RectanglesTurnBetweenBottomLeftAndTopLeftOrigins)
{
    struct Case {
        IRectangle desktop;
        int desktopHeight;
        QRect screen;
    };
    const Case cases[] = {
        // The main window's frame: lower left at (30, 768 - 598), 692 x 618: its top is 20 above the screen.
        {IRectangle::fromSize(30, 768 - 598, 692, 618), 768, QRect(30, -20, 692, 618)},
        // The error dialog: 389 x 310, lower left 355 below the top.
        {IRectangle::fromSize(82, 1024 - 355, 389, 310), 1024, QRect(82, 45, 389, 310)},
        {IRectangle{0, 0, 10, 10}, 10, QRect(0, 0, 10, 10)},
    };
    for (const Case& c : cases) {
        // Each case is checked in both directions, so toScreen and fromScreen must undo each other
        // exactly for the same desktop height.
        EXPECT_EQ(desktop::toScreen(c.desktop, c.desktopHeight), c.screen);
        EXPECT_EQ(desktop::fromScreen(c.screen, c.desktopHeight), c.desktop);
    }
}

TEST(Desktop, AToolWindowGoesBesideTheMainWindowNotOverIt)
{
    const IRectangle screen{0, 0, 1280, 1024};
    // The main window's frame at the top left of the screen: x 30 to 722, y 0 to 618 from the top.
    const IRectangle main = desktop::fromScreen(QRect(30, 0, 692, 618), 1024);
    // Starts at the main window's right edge (30 + 692 = 722), and 724 + 300 = 1024 puts its top
    // level with the main window's top.
    const IRectangle beside = IRectangle::fromSize(722, 1024 - 300, 400, 300);
    struct Case {
        const char* name;
        IRectangle main;
        int width, height;
        IRectangle screen;
        std::vector<IRectangle> others;
        IRectangle expected;
    };
    // In the cases below, 722 + 778 passes 1280, so the window moves below the main window, with
    // its right side on the screen's edge (1280 - 778 = 502) and its top at 31 + 375 = 406, the
    // main window's bottom. A second window's top, 524 + 200, meets the first one's bottom at 724.
    // Left of a main window at x 500 gives 500 - 300 = 200. With no room anywhere, the window
    // takes the screen's lower right corner. One that is too large keeps its top at -76 + 1100 =
    // 1024.
    const Case cases[] = {
        {"right of it, tops level", main, 400, 300, screen, {}, beside},
        {"too wide for the right: below it",
         main,
         778,
         375,
         screen,
         {},
         IRectangle::fromSize(502, 31, 778, 375)},
        {"a second one under the first",
         main,
         400,
         200,
         screen,
         {beside},
         IRectangle::fromSize(722, 524, 400, 200)},
        {"no room on the right: left of it",
         desktop::fromScreen(QRect(500, 0, 780, 1024), 1024),
         300,
         200,
         screen,
         {},
         IRectangle::fromSize(200, 824, 300, 200)},
        {"no room anywhere: over the main window's lowest part",
         IRectangle{0, 0, 800, 600},
         200,
         100,
         IRectangle{0, 0, 800, 600},
         {},
         IRectangle::fromSize(600, 0, 200, 100)},
        {"larger than the screen: from its top left",
         main,
         2000,
         1100,
         screen,
         {},
         IRectangle::fromSize(0, -76, 2000, 1100)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const IRectangle got = desktop::besideMainWindow(c.main, c.width, c.height, c.screen, c.others);
        // The message prints the rectangle as lower left corner and size, the same way the cases
        // give it.
        EXPECT_EQ(got, c.expected) << got.left << "," << got.bottom << " " << got.width() << "x"
                                   << got.height();
    }
}

TEST(Desktop, AFramePlacedOnTheDesktopReportsTheSameRectangle)
{
    QWidget frame;
    const IRectangle wanted = IRectangle::fromSize(82, desktop::height() - 355, 389, 310);
    // The frame is placed before it is shown. The rectangle is read back after show, so the check
    // covers where the window system actually put it.
    desktop::placeFrame(&frame, wanted);
    frame.show();
    const IRectangle got = desktop::frameRectangle(&frame);
    EXPECT_EQ(got.left, wanted.left);
    EXPECT_EQ(got.width(), wanted.width());
    EXPECT_EQ(got.height(), wanted.height());
    EXPECT_EQ(got.top, wanted.top);
}

TEST(Desktop, AFrameReachingAboveTheScreenKeepsItsTopOnTheScreen)
{
    // The main window's default rectangle rises 20 pixels above the desktop.
    QWidget frame;
    // Its top comes to desktop height - 598 + 618, which is 20 above the desktop's top.
    const IRectangle wanted = IRectangle::fromSize(30, desktop::height() - 598, 692, 618);
    desktop::placeFrame(&frame, wanted);
    frame.show();
    const IRectangle got = desktop::frameRectangle(&frame);
    EXPECT_EQ(got.left, wanted.left);
    EXPECT_EQ(got.height(), wanted.height());
    // The top is brought down to the desktop's top while the height stays 618, so the frame is
    // moved down rather than shrunk.
    EXPECT_EQ(got.top, desktop::height());
}

// Both WarpSans names map to the system's general font family and keep the point size asked for.
// The " Bold" name only adds bold. Any other family name, such as Courier, is passed through
// unchanged.
TEST(Fonts, WarpSansBecomesTheSansSerifFaceAtTheSameSize)
{
    const QFont general = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    const QFont plain = windowFont(QStringLiteral("WarpSans"), 9);
    const QFont bold = windowFont(QStringLiteral("WarpSans Bold"), 9);
    EXPECT_EQ(plain.family(), general.family());
    EXPECT_EQ(plain.pointSize(), 9);
    EXPECT_FALSE(plain.bold());
    EXPECT_EQ(bold.family(), general.family());
    EXPECT_EQ(bold.pointSize(), 9);
    EXPECT_TRUE(bold.bold());
    EXPECT_EQ(windowFont(QStringLiteral("WarpSans Bold"), 12).pointSize(), 12);
    EXPECT_EQ(windowFont(QStringLiteral("Courier"), 10).family(), QStringLiteral("Courier"));
}

TEST(Fonts, TildeMarksTheMnemonicAndAmpersandsStayVisible)
{
    // A tilde marks the mnemonic and becomes Qt's ampersand. A literal ampersand is doubled so Qt
    // shows it instead of taking it as a mnemonic.
    EXPECT_EQ(mnemonicText(QStringLiteral("~Ok")), QStringLiteral("&Ok"));
    EXPECT_EQ(mnemonicText(QStringLiteral("Erase Data ~Only")), QStringLiteral("Erase Data &Only"));
    EXPECT_EQ(mnemonicText(QStringLiteral("Cut & Paste")), QStringLiteral("Cut && Paste"));
    EXPECT_EQ(mnemonicText(QString()), QString());
}

TEST(Color, ProfileValuesSplitIntoTheirMixes)
{
    // The packed value holds red in its third byte, green in its second and blue in its lowest.
    const IColor c(0x12AB34UL);
    EXPECT_EQ(c.redMix(), 0x12);
    EXPECT_EQ(c.greenMix(), 0xAB);
    EXPECT_EQ(c.blueMix(), 0x34);
    // Bits above the low 24 are dropped, so 0x1FFFFFF gives 0xFFFFFF.
    EXPECT_EQ(IColor(0x1FFFFFFUL).asRGBLong(), 0xFFFFFFUL);
    // Each component is clamped into 0 to 255, so 300 becomes 255 and -5 becomes 0.
    EXPECT_EQ(IColor(300, -5, 128), IColor(255, 0, 128));
    EXPECT_EQ(c.toQColor(), QColor(0x12, 0xAB, 0x34));
}
