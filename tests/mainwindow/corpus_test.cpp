// Runs the reader and the writer over every .mid, .midi and .arv file of the folders named by
// MIDI_CORPUS_DIR (separated by ':', searched with their subfolders; skipped when it is unset),
// first as the codec and its window side, then through the real main window's File > Open and
// File > Save As:
// each file is read or cleanly refused; each file that was read saves (as a Standard MIDI File and
// as an own-format file) with every track's end time and every system-exclusive and text event's
// bytes, track and time as the file had them, reads
// back to the same events, and saving again gives the same bytes.
#include "MainWindowFixture.h"
#include "mainwindow/SequenceWindowRecord.h"
#include "model/FileEvents.h"
#include "model/MusicalTime.h"
#include "model/SequenceFile.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>

namespace
{

namespace fs = std::filesystem;

std::vector<fs::path> corpusFiles()
{
    std::vector<fs::path> files;
    const char* dirs = std::getenv("MIDI_CORPUS_DIR");
    if (dirs == nullptr)
        return files;
    std::string list = dirs;
    for (std::size_t start = 0; start <= list.size();) {
        std::size_t colon = list.find(':', start);
        if (colon == std::string::npos)
            colon = list.size();
        const std::string dir = list.substr(start, colon - start);
        start = colon + 1;
        std::error_code error;
        if (dir.empty() || !fs::is_directory(dir, error))
            continue;
        for (const auto& entry : fs::recursive_directory_iterator(dir)) {
            if (!entry.is_regular_file())
                continue;
            std::string ext = entry.path().extension().string();
            std::transform(ext.begin(), ext.end(), ext.begin(),
                           [](unsigned char c) { return std::tolower(c); });
            if (ext == ".mid" || ext == ".midi" || ext == ".arv")
                files.push_back(entry.path());
        }
    }
    std::sort(files.begin(), files.end());
    return files;
}

// The library the reader handed over, given back to the writer as the librarian would.
void keepLibrary(SequenceWindowRecord& host)
{
    host.library.clear();
    std::string description;
    for (const CEvent& e : host.loadedLibrary) {
        if (e.kind() == CEvent::Meta) {
            const std::size_t offset = e.metaDataOffset() + 4;
            description.assign(reinterpret_cast<const char*>(e.data()) + std::min(offset, e.size()),
                               e.size() - std::min(offset, e.size()));
        } else {
            host.library.emplace_back(description, e);
            description.clear();
        }
    }
}

TEST(Corpus, EveryFileIsReadOrRefusedAndSavesBackToTheSameEvents)
{
    const auto files = corpusFiles();
    if (files.empty())
        GTEST_SKIP() << "MIDI_CORPUS_DIR is not set or holds no MIDI files";
    int read = 0;
    int compared = 0;
    for (const fs::path& path : files) {
        SCOPED_TRACE(path.string());
        std::ifstream in(path, std::ios::binary);
        const Bytes original{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        SequenceWindowRecord host;
        Sequence first;
        const FileStatus status = readAndShow(original, host, first);
        if (!status.ok()) {
            EXPECT_LT(status.code, 0);
            EXPECT_FALSE(status.message.empty());
            EXPECT_EQ(first.trackCount(), 0u);
            continue;
        }
        ++read;
        keepLibrary(host);
        std::vector<std::uint8_t> saved;
        ASSERT_TRUE(writeSequenceWithWindowTexts(first, host, saved));
        // What a save must keep, read from the bytes themselves.
        const auto before = keptEvents(original);
        const auto after = keptEvents(saved);
        ASSERT_TRUE(after.has_value());
        if (before) {
            ASSERT_EQ(after->size(), before->size());
            for (std::size_t n = 0; n < before->size(); ++n) {
                EXPECT_EQ((*after)[n].end, (*before)[n].end) << "end of track " << n + 1;
                EXPECT_EQ((*after)[n].events, (*before)[n].events) << "track " << n + 1;
            }
            // Saved in the other format the same is kept.
            const std::string tag = first.fileFormatTag;
            first.fileFormatTag = first.isOwnFormat() ? Sequence::kMidiTag : Sequence::kOwnTag;
            std::vector<std::uint8_t> other;
            ASSERT_TRUE(writeSequenceWithWindowTexts(first, host, other));
            first.fileFormatTag = tag;
            const auto inOther = keptEvents(other);
            ASSERT_TRUE(inOther.has_value());
            EXPECT_TRUE(*inOther == *before) << "saved as " << (tag == Sequence::kOwnTag ? "MThd" : "Arvq");
            ++compared;
        }

        SequenceWindowRecord again;
        Sequence second;
        const FileStatus reread = readAndShow(saved, again, second);
        ASSERT_TRUE(reread.ok()) << reread.message;
        ASSERT_EQ(second.trackCount(), first.trackCount());
        EXPECT_EQ(second.division, first.division);
        EXPECT_EQ(second.fileType, first.fileType);
        EXPECT_EQ(second.fileFormatTag, first.fileFormatTag);
        for (std::size_t n = 1; n <= first.trackCount(); ++n) {
            EXPECT_TRUE(second.track(n).events() == first.track(n).events()) << "track " << n;
            EXPECT_EQ(second.track(n).channel(), first.track(n).channel()) << "track " << n;
            EXPECT_EQ(second.track(n).port(), first.track(n).port()) << "track " << n;
            EXPECT_EQ(second.track(n).volume(), first.track(n).volume()) << "track " << n;
        }
        EXPECT_EQ(again.comments, host.comments);
        EXPECT_EQ(again.keyField, host.keyField);
        // What the grid shows of each track comes back.
        for (std::size_t n = 2; n <= first.trackCount(); ++n) {
            EXPECT_EQ(second.track(n).name(), first.track(n).name()) << "track " << n;
            EXPECT_EQ(second.track(n).loopCount(), first.track(n).loopCount()) << "track " << n;
            EXPECT_EQ(second.track(n).startProgram(), first.track(n).startProgram()) << "track " << n;
            EXPECT_EQ(second.track(n).startBank(), first.track(n).startBank()) << "track " << n;
        }
        for (std::size_t n = 1; n <= first.trackCount(); ++n)
            EXPECT_EQ(second.track(n).endTime(), first.track(n).endTime()) << "track " << n;

        keepLibrary(again);
        std::vector<std::uint8_t> savedAgain;
        ASSERT_TRUE(writeSequenceWithWindowTexts(second, again, savedAgain));
        EXPECT_TRUE(savedAgain == saved) << "the second save differs from the first";
    }
    std::printf("corpus: %zu files, %d read, %d compared with the file\n", files.size(), read, compared);
}

// Every file of the corpus through the real main window: File > Open shows it without an error
// dialog (and with one message box when the song left something out), or refuses it with a
// message box and keeps the song it had; File > Save As writes what
// the file had (every track's end, system-exclusive, text, port and other programs' events), and
// the saved file reads back to the tracks the original read to.
class CorpusWindowTest : public MainWindowTest
{
};

TEST_F(CorpusWindowTest, EveryFileOpensAndSavesBackThroughTheMenus)
{
    const auto files = corpusFiles();
    if (files.empty())
        GTEST_SKIP() << "MIDI_CORPUS_DIR is not set or holds no MIDI files";
    start();
    int opened = 0;
    int refused = 0;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const fs::path& path = files[i];
        SCOPED_TRACE(path.string());
        std::ifstream in(path, std::ios::binary);
        const Bytes original{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
        const SequenceReadResult read = readSequence(original);
        const std::size_t boxesBefore = boxes.count();
        const std::string pathBefore = drive(window).currentPath();
        dialogs.choose(QString::fromStdString(path.string()));
        command(CommandIds::openItem);
        if (!read.status.ok()) {
            ++refused;
            EXPECT_EQ(boxes.count(), boxesBefore + 1) << "a refusal says why";
            EXPECT_EQ(drive(window).currentPath(), pathBefore);
            continue;
        }
        ++opened;
        ASSERT_EQ(drive(window).currentPath(), path.string());
        ASSERT_EQ(drive(window).tracks().numberOfElements(), read.sequence.trackCount());
        // A file read with losses says so once; a whole file opens without a word.
        EXPECT_EQ(boxes.count(), boxesBefore + (read.leftOut.empty() ? 0u : 1u));

        const QString saved = pathOf(
            QStringLiteral("saved%1%2")
                .arg(i)
                .arg(QString::fromStdString(path.extension().string()).toLower() == QStringLiteral(".arv")
                         ? QStringLiteral(".arv")
                         : QStringLiteral(".mid")));
        dialogs.choose(saved);
        command(CommandIds::saveAsItem);
        ASSERT_EQ(drive(window).currentPath(), saved.toStdString());
        ASSERT_EQ(drive(window).modified(), 0);
        std::ifstream back(saved.toStdString(), std::ios::binary);
        const Bytes written{std::istreambuf_iterator<char>(back), std::istreambuf_iterator<char>()};
        if (const auto before = keptEvents(original)) {
            const auto after = keptEvents(written);
            ASSERT_TRUE(after.has_value());
            EXPECT_TRUE(*after == *before);
        }
        const SequenceReadResult again = readSequence(written);
        ASSERT_TRUE(again.status.ok()) << again.status.message;
        ASSERT_EQ(again.sequence.trackCount(), read.sequence.trackCount());
        for (std::size_t n = 1; n <= read.sequence.trackCount(); ++n)
            EXPECT_TRUE(again.sequence.track(n).events() == read.sequence.track(n).events()) << "track " << n;
    }
    EXPECT_TRUE(errors.shown.empty());
    std::printf("corpus through the window: %d opened and saved, %d refused\n", opened, refused);
}

} // namespace
