#pragma once
// Numbers typed into spins that cannot take them (outside the spin's range, not among its items, a
// loop point on the wrong side of the other), as a user types them, in the windows the main window
// opens. Each case's window hands over its spin and what takes the spin's value (Ok, Apply, Enter,
// the focus leaving); the number is typed over the spin's text and taken, and the window must say
// why in one box titled "Invalid number" and the spin show again what it showed before the typing.
// The case itself checks that its window took nothing, and closes it.
#include "platform/ui/IMessageBox.h"

#include <QSpinBox>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <span>

using TakeEntry = std::function<void()>;
using TypeAndTake = std::function<void(QSpinBox*, const TakeEntry&)>;

struct RefusedEntryCase {
    const char* name;
    // Opens the window, calls its argument with the spin and what takes the spin's value, checks
    // that nothing was taken and closes the window.
    std::function<void(const TypeAndTake&)> run;
    const char* typed;
    const char* told;
};

inline void expectRefusedEntries(std::span<const RefusedEntryCase> cases, IMessageBoxScript& boxes)
{
    for (const RefusedEntryCase& c : cases) {
        SCOPED_TRACE(c.name);
        bool typed = false;
        c.run([&](QSpinBox* spin, const TakeEntry& take) {
            typed = true;
            const QString before = spin->text();
            spin->setFocus();
            spin->selectAll();
            QTest::keyClicks(spin, QString::fromLatin1(c.typed));
            boxes.clear();
            take();
            ASSERT_EQ(boxes.count(), 1u);
            EXPECT_EQ(boxes.last().title, QStringLiteral("Invalid number"));
            EXPECT_EQ(boxes.last().text, QString::fromLatin1(c.told));
            EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
            EXPECT_EQ(spin->text(), before);
        });
        EXPECT_TRUE(typed);
    }
}
