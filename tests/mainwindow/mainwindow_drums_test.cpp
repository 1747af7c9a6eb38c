// View > Rhythm Editor opens the modal rhythm editor over the main window's tracks.
#include "MainWindowFixture.h"

#include "drums/IDrumGridEditor.h"

#include <QApplication>
#include <QTimer>

namespace
{

TEST_F(MainWindowTest, RhythmEditorCommandOpensTheEditorModally)
{
    start();
    const std::size_t tracks = window->tracks().numberOfElements();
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
    EXPECT_NE(window->windowServices().drums, nullptr);
    EXPECT_EQ(window->tracks().numberOfElements(), tracks);
    EXPECT_EQ(boxes.count(), 0u);
}

} // namespace
