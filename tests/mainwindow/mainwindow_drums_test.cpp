// View > Rhythm Editor opens the modal rhythm editor over the main window's tracks.
#include "MainWindowFixture.h"

#include "drums/IDrumGridEditor.h"

#include <QApplication>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <fstream>

namespace
{

TEST_F(MainWindowTest, RhythmEditorCommandOpensTheEditorModally)
{
    start();
    const std::size_t tracks = drive(window).tracks().numberOfElements();
    QString title;
    std::size_t patternNumber = 0;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<IDrumGridEditor*>(QApplication::activeModalWidget());
        if (editor == nullptr)
            return;
        title = editor->windowTitle();
        patternNumber = static_cast<std::size_t>(editor->pattern().number());
        editor->close();
    });
    sendCommand(window.get(), ICommand::plain(CommandIds::rhythmEditorItem));
    EXPECT_EQ(title, QStringLiteral("Rhythm Editor"));
    EXPECT_EQ(patternNumber, tracks + 1);
    EXPECT_NE(drive(window).windowServices().drums, nullptr);
    EXPECT_EQ(drive(window).tracks().numberOfElements(), tracks);
    EXPECT_EQ(boxes.count(), 0u);
}

// A pattern file the editor cannot read: the box keeps the editor's words and adds the reader's
// reason, so the user learns what is wrong with the file.
TEST_F(MainWindowTest, RhythmEditorSaysWhyAPatternCannotBeRead)
{
    struct Case {
        const char* name;
        std::string bytes;
        std::uintmax_t size; // with holes up to this size; 0: as the bytes are
        const char* message;
    };
    const Case cases[] = {
        {"huge.dpf", std::string("MDrm\0\0\0\6\0\1\0\1\1\xE0", 14), std::uintmax_t{200} << 20,
         "Fail on read of file: the file is larger than 67108864 bytes"},
        {"short.dpf", std::string("MDrm\0\0\0\6\0\1\0", 11), 0,
         "Fail on read of file: the file ends inside its header"},
    };
    start();
    std::vector<QString> shown;
    QTimer::singleShot(0, [&] {
        auto* editor = qobject_cast<IDrumGridEditor*>(QApplication::activeModalWidget());
        if (editor == nullptr)
            return;
        for (const Case& c : cases) {
            const std::string path = stdPathOf(QString::fromLatin1(c.name));
            std::ofstream(path, std::ios::binary) << c.bytes;
            if (c.size != 0)
                std::filesystem::resize_file(path, c.size);
            editor->setFileChooser([path](const QString&) { return std::string(path); });
            boxes.clear();
            editor->button(IDrumGridEditor::openOffset)->click();
            shown.push_back(boxes.count() == 1 ? boxes.last().text : QString());
        }
        editor->close();
    });
    sendCommand(window.get(), ICommand::plain(CommandIds::rhythmEditorItem));
    ASSERT_EQ(shown.size(), std::size(cases));
    for (std::size_t i = 0; i < shown.size(); ++i)
        EXPECT_EQ(shown[i], QString::fromLatin1(cases[i].message)) << cases[i].name;
}

} // namespace
