// The in-cell edit field: which typed characters reach it under each style and mask, how it
// completes decimal and time entries on leaving, and that a locked field takes no key at all.
#include "platform/ui/ICellEditField.h"
#include "platform/ui/ICellGrid.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QTest>
#include <gtest/gtest.h>

namespace
{

// Builds a grid and one edit field on it with the given character limit, style flags and optional
// mask, and unlocks the field straight away. type sends each character as a key click and returns
// the resulting text. leave sends a focus-out event directly, so completion runs without any
// window needing real focus.
struct Fixture {
    explicit Fixture(unsigned long limit, int style, const char* mask = nullptr)
        : grid(15018, nullptr, nullptr, 2, 2, IPair{0, 0}, IPair{0, 0}),
          field(1, &grid, &grid, limit, style, mask, IRectangle{})
    {
        // Without this the field is locked and swallows every key, as the locked-field test shows.
        field.setEditable(1);
    }
    QString type(const QString& keys)
    {
        QTest::keyClicks(&field, keys);
        return field.text();
    }
    void leave()
    {
        QFocusEvent out(QEvent::FocusOut, Qt::OtherFocusReason);
        QApplication::sendEvent(&field, &out);
    }
    ICellGrid grid;
    ICellEditField field;
};

} // namespace

TEST(CellEditField, TypedCharactersPassOrAreRefusedByStyleAndMask)
{
    struct Case {
        const char* what;
        unsigned long limit;
        int style;
        const char* mask;
        const char* typed;
        const char* result;
    };
    const int timeMask = ICellEditField::time;
    const Case cases[] = {
        {"digits refuse letters and stop at the limit", 3, ICellEditField::digits, nullptr, "12a34", "123"},
        {"no style takes everything", 10, 0, nullptr, "a.B:?-", "a.B:?-"},
        {"upper case turns lower-case letters up", 5, ICellEditField::upperCase, nullptr, "aA7z", "AA7Z"},
        {"a digit mask refuses letters (the literal is placed first)", 5, 0, "##:##", "1a2b", "12:"},
        {"the mask places its literal itself", 5, 0, "##:##", "1234", "12:34"},
        {"a letter mask refuses digits", 2, 0, "**", "1a2B", "aB"},
        {"minutes of a time entry stay below 60", 5, timeMask, "##:##", "127", "12:"},
        {"minutes below 60 pass", 5, timeMask, "##:##", "1259", "12:59"},
        {"a colon right-justifies the hours", 5, timeMask, "##:##", "7:30", " 7:30"},
        {"decimals take signs and digits only", 6, ICellEditField::twoDecimals, nullptr, "-1a2", "-12"},
    };
    // Each case gets a fresh fixture, so no text carries over between cases. For example, with
    // mask "##:##" and limit 5, typing "1a2b" gives "12:": both letters are refused, and after the
    // second digit the field places the colon itself. With the time style, "127" stops at "12:"
    // because a 7 cannot start the minutes.
    for (const Case& c : cases) {
        Fixture f(c.limit, c.style, c.mask);
        EXPECT_EQ(f.type(QString::fromLatin1(c.typed)), QString::fromLatin1(c.result)) << c.what;
    }
}

TEST(CellEditField, AMaskAddsTheMaskStyleAndIsCutToTheLimit)
{
    Fixture f(3, ICellEditField::digits, "##:##");
    // Passing a mask adds masked to the given style. A limit of 3 cuts the mask "##:##" down to
    // its first three characters, "##:".
    EXPECT_EQ(f.field.style(), ICellEditField::digits | ICellEditField::masked);
    EXPECT_EQ(f.field.mask(), QStringLiteral("##:"));
    Fixture decimals(6, ICellEditField::oneDecimal | ICellEditField::threeDecimals);
    // When both oneDecimal and threeDecimals are set, the field reports 3 decimals.
    EXPECT_EQ(decimals.field.decimals(), 3);
}

TEST(CellEditField, BackspaceAndTabAreAlwaysTaken)
{
    Fixture f(3, ICellEditField::digits);
    f.type(QStringLiteral("12"));
    // Backspace is accepted under the digits style, and below under a letter mask, even though
    // both refuse other non-matching keys.
    QTest::keyClick(&f.field, Qt::Key_Backspace);
    EXPECT_EQ(f.field.text(), QStringLiteral("1"));
    Fixture masked(2, 0, "**");
    masked.type(QStringLiteral("ab"));
    QTest::keyClick(&masked.field, Qt::Key_Backspace);
    EXPECT_EQ(masked.field.text(), QStringLiteral("a"));
}

TEST(CellEditField, CharactersBeyondTheEightBitRangeAreRefused)
{
    Fixture f(10, 0);
    for (const QString& typed : {QStringLiteral("a"), QStringLiteral("\u20AC"), QStringLiteral("\u00E9"),
                                 QStringLiteral("xy"), QStringLiteral("b")}) {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, typed);
        QApplication::sendEvent(&f.field, &press);
    }
    EXPECT_EQ(f.field.text(), QStringLiteral("a\u00E9b"));
}

TEST(CellEditField, LeavingCompletesDecimalAndTimeEntries)
{
    struct Case {
        unsigned long limit;
        int style;
        const char* text;
        const char* result;
    };
    const Case cases[] = {
        {6, ICellEditField::twoDecimals, "12", " 12.00"},
        {6, ICellEditField::twoDecimals, "", ""},
        {6, ICellEditField::twoDecimals, "1.5", "1.5"},
        {6, ICellEditField::oneDecimal | ICellEditField::threeDecimals, "7", " 7.000"},
        {4, ICellEditField::oneDecimal, "123", "23.0"}, // too long: the last characters stay
        {8, ICellEditField::oneDecimal, "12345", " 12345.0"},
        {5, ICellEditField::time, "7", " 7:00"},
        {5, ICellEditField::time, "7:3", "7:3"},
        {5, 0, "12", "12"},
    };
    // Worked cases: with twoDecimals and limit 6, "12" becomes "12.00", right-justified to "
    // 12.00". Text that already has a point or a colon, or is empty, stays as it is. With
    // oneDecimal and limit 4, "123" completes to "123.0" and keeps its last four characters,
    // "23.0". With the time style, "7" becomes " 7:00".
    for (const Case& c : cases) {
        Fixture f(c.limit, c.style);
        f.field.setText(QString::fromLatin1(c.text));
        f.leave();
        EXPECT_EQ(f.field.text(), QString::fromLatin1(c.result)) << c.text << " style " << c.style;
    }
}

TEST(CellEditField, ALockedFieldSwallowsEveryKeyEnterIncluded)
{
    Fixture f(3, 0);
    f.grid.enableEditing(1, 3, 0); // a field of the grid's own, made after this one
    // While locked, the field takes no characters and Return does nothing; after setEditable(1) it
    // takes typing again at once.
    f.field.setEditable(0);
    f.type(QStringLiteral("12"));
    QTest::keyClick(&f.field, Qt::Key_Return);
    EXPECT_TRUE(f.field.text().isEmpty());
    f.field.setEditable(1);
    EXPECT_EQ(f.type(QStringLiteral("12")), QStringLiteral("12"));
}

TEST(CellEditField, EnterEndsTheEditInTheGridOfTheNewestField)
{
    // A second live grid makes sure the static grid() names the grid of the field made last, not
    // simply some grid.
    ICellGrid older(1, nullptr, nullptr, 1, 1, IPair{0, 0}, IPair{0, 0});
    Fixture f(3, ICellEditField::digits);
    f.grid.setLayoutMode(1);
    f.grid.setSizes(18, 40);
    f.grid.enableEditing(1, 3, ICellEditField::digits);
    f.grid.show();
    // The click lands 5 pixels below the top of cell (1,1), converted from the grid's upward y
    // into Qt's downward y by toQtY.
    QTest::mouseClick(&f.grid, Qt::LeftButton, {},
                      QPoint(10, f.grid.toQtY(f.grid.cellAt(1, 1)->box().top - 5)));
    ASSERT_TRUE(f.grid.isEditorVisible());
    EXPECT_EQ(ICellEditField::grid(), &f.grid);
    QTest::keyClicks(f.grid.editField(), QStringLiteral("42"));
    // Enter in any field ends the edit in that grid.
    QTest::keyClick(&f.field, Qt::Key_Return);
    // Return went to f.field, not to the grid's own edit field, yet the typed 42 is written to
    // cell (1,1) and the editor closes.
    EXPECT_EQ(f.grid.cellText(1, 1), "42");
    EXPECT_FALSE(f.grid.isEditorVisible());
}

TEST(CellEditField, EnterAfterTheGridIsGoneDoesNothing)
{
    auto* grid = new ICellGrid(1, nullptr, nullptr, 1, 1, IPair{0, 0}, IPair{0, 0});
    ICellEditField orphan(1, grid, grid, 3, 0, nullptr, IRectangle{});
    // Taking the field out of any Qt parent keeps the grid's deletion from destroying this
    // stack-owned object.
    orphan.setParent(nullptr);
    orphan.setEditable(1);
    delete grid;
    // Deleting the grid clears the static grid(), so the Return that follows has no grid to reach
    // and must simply do nothing.
    EXPECT_EQ(ICellEditField::grid(), nullptr);
    QTest::keyClick(&orphan, Qt::Key_Return);
}

TEST(CellEditField, StripTrailingBlanksWorksInPlace)
{
    char text[] = "12   ";
    // Blanks are cut in place by shortening the string. An all-blank string becomes empty, and a
    // null pointer is accepted without effect.
    ICellEditField::stripTrailingBlanks(text);
    EXPECT_STREQ(text, "12");
    char blanks[] = "   ";
    ICellEditField::stripTrailingBlanks(blanks);
    EXPECT_STREQ(blanks, "");
    ICellEditField::stripTrailingBlanks(nullptr);
    // rightJustify keeps the last n characters when the text is too long ("1234567", 5 gives
    // "34567"). It pads on the left with blanks when the text is short ("12", 4 gives "  12").
    EXPECT_EQ(ICellEditField::rightJustify(QStringLiteral("1234567"), 5), QStringLiteral("34567"));
    EXPECT_EQ(ICellEditField::rightJustify(QStringLiteral("12"), 4), QStringLiteral("  12"));
}
