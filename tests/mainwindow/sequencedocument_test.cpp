// The file history a document keeps: a path already listed stays where it is, the empty entries
// fill in order, and a full history puts the newest first and drops the oldest.
#include "mainwindow/SequenceDocument.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Change = SequenceDocument::HistoryChange;

TEST(SequenceDocument, RememberFillsThenShiftsAndNeverListsAFileTwice)
{
    SequenceDocument document;
    const std::size_t size = document.history().size();
    for (std::size_t i = 0; i < size; ++i) {
        const Change change = document.remember("song" + std::to_string(i) + ".mid");
        EXPECT_EQ(change.kind, Change::filled);
        EXPECT_EQ(change.index, i);
    }
    EXPECT_EQ(document.remember("song1.mid").kind, Change::alreadyListed);

    const Change change = document.remember("new.arv");
    EXPECT_EQ(change.kind, Change::shifted);
    EXPECT_EQ(document.history()[0], "new.arv");
    EXPECT_EQ(document.history()[1], "song0.mid");
    EXPECT_EQ(document.history()[size - 1], "song" + std::to_string(size - 2) + ".mid");
}

TEST(SequenceDocument, OnlyTypesZeroAndOneAreKept)
{
    SequenceDocument document;
    for (const int type : {0, 1, 2, 7}) {
        document.edit([type](SongWriter& song) {
            song.setFileType(static_cast<unsigned short>(type));
            return true;
        });
        EXPECT_EQ(document.sequence().fileType, type < 2 ? static_cast<unsigned>(type) : 1u) << type;
    }
}

} // namespace
