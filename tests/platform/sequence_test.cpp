/*
 * Gtest cases pin down ISequence and ILinkedSequence behaviour: positions count from one,
 * out-of-range positions throw IPositionInvalidException, cursors walk, insert and remove, and
 * bulk removal keeps the survivors in order.
 */
#include "platform/ISequence.h"

#include <gtest/gtest.h>

TEST(Sequence, PositionsCountFromOneAndInvalidPositionsThrow)
{
    ISequence<int> s{10, 20, 30};
    EXPECT_EQ(s.elementAtPosition(1), 10);
    EXPECT_EQ(s.elementAtPosition(3), 30);
    EXPECT_THROW(s.elementAtPosition(0), IPositionInvalidException);
    EXPECT_THROW(s.elementAtPosition(4), IPositionInvalidException);
    // Insert positions run from 1 to size plus one, so with three elements 4 appends but 5 throws.
    EXPECT_THROW(s.addAtPosition(5, 1), IPositionInvalidException);
    s.addAtPosition(4, 40); // one past the end appends
    EXPECT_EQ(s.lastElement(), 40);
    s.addAtPosition(1, 5);
    EXPECT_EQ(s.firstElement(), 5);
    EXPECT_EQ(s.numberOfElements(), 5u);
    ISequence<int> empty;
    EXPECT_THROW(empty.firstElement(), IPositionInvalidException);
    EXPECT_THROW(empty.removeLast(), IPositionInvalidException);
}

TEST(Sequence, CursorWalksInsertsAndRemoves)
{
    ILinkedSequence<int> s{1, 2, 3};
    ILinkedSequence<int>::Cursor c(s);
    int sum = 0;
    // The loop leaves the cursor invalid, so reading through it afterwards throws.
    forICursor(c) sum += s.elementAt(c);
    EXPECT_EQ(sum, 6);
    EXPECT_FALSE(c.isValid());
    EXPECT_THROW(s.elementAt(c), IPositionInvalidException);

    c.setToPosition(2);
    s.addAsNext(25, c); // 1 2 25 3, cursor on 25
    EXPECT_EQ(c.position(), 3u);
    s.addAsPrevious(15, c); // 1 2 15 25 3, cursor on 15
    EXPECT_EQ(s.elementAt(c), 15);
    s.removeAt(c); // cursor now on 25
    EXPECT_EQ(s.elementAt(c), 25);
    c.setToLast();
    s.removeAt(c); // last removed: cursor invalid
    EXPECT_FALSE(c.isValid());
    EXPECT_EQ(s.elements(), (std::vector<int>{1, 2, 25}));

    ISequence<int> other{1};
    ISequence<int>::Cursor foreign(other);
    foreign.setToFirst();
    // A cursor made for another sequence is refused even while it is valid there.
    EXPECT_THROW(s.elementAt(foreign), IPositionInvalidException);
}

TEST(Sequence, RangeAndPredicateRemovalKeepOrder)
{
    ISequence<int> s{1, 2, 3, 4, 5, 6};
    // This removes three elements from position 2 (values 2, 3, 4); with four left, (3, 9) runs
    // past the end.
    s.removeRange(2, 3);
    EXPECT_EQ(s.elements(), (std::vector<int>{1, 4, 5, 6}));
    EXPECT_THROW(s.removeRange(3, 9), IPositionInvalidException);
    // The predicate drops 4 and 6, and the return value counts them.
    EXPECT_EQ(s.removeAll([](int v) { return v % 2 == 0; }), 2u);
    EXPECT_EQ(s.elements(), (std::vector<int>{1, 5}));
    s.removeAll();
    EXPECT_TRUE(s.isEmpty());
}
