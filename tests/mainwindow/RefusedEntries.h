#pragma once
// Numbers typed into spins outside their ranges, as a user types them, in the windows the main
// window opens. Each case's window hands over its spin and what takes the spin's value (Ok, Apply,
// Enter, the focus leaving); the number is typed over the spin's text and taken, and the spin must
// say its range in one box titled "Invalid number" and show again the value it held before the
// typing. The case itself checks that its window took nothing, and closes it.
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
            const int before = spin->value();
            spin->setFocus();
            spin->selectAll();
            QTest::keyClicks(spin, QString::fromLatin1(c.typed));
            boxes.clear();
            take();
            ASSERT_EQ(boxes.count(), 1u);
            EXPECT_EQ(boxes.last().title, QStringLiteral("Invalid number"));
            EXPECT_EQ(boxes.last().text, QString::fromLatin1(c.told));
            EXPECT_EQ(boxes.last().kind, IMessageBoxKind::error);
            EXPECT_EQ(spin->text(), QString::number(before));
        });
        EXPECT_TRUE(typed);
    }
}
