// The real-time MIDI error dialog: its text for every code family and the dialog itself.
#include "mainwindow/IError.h"
#include "platform/ui/Desktop.h"
#include "services/CommandIds.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

TEST(ErrorText, EachKnownCodeHasItsHeadingAndLines)
{
    // Each case pairs a code with the heading, the number of lines and the first line that
    // errorText must give it.
    struct Case {
        int code;
        const char* heading;
        std::size_t lines;
        const char* firstLine;
    };
    const Case cases[] = {
        {7001, "Duplicate Instance Name", 3, "There is another MIDI application running that has the"},
        {7002, "Hardware failure", 3, "There is a hardware conflict or RTMIDI was not able to "},
        {7003, " RealTime MIDI Subsystem failure", 2, "RTMIDI internal problem. Shut down this application"},
        {7008, "There are no RTMIDI devices available", 2,
         "There are no RTMIDI drivers installed. Check your settings"},
        {7013, "No default hardware node", 2,
         "There are no RTMIDI compatable drivers/hardware installed. Check"},
        {7016, "RTMIDI Resource Not Available", 3, "There are too many RTMIDI applications running at the"},
        {7017, "Driver can only send messages", 2,
         "MPU-401 driver may not configured correctly. See troubleshooting"},
        {7018, "Driver can only receive messages", 4, "MPU-401 driver may not be configured correctly. See"},
    };
    // The ASSERT on the line count ends the test before `front()` is read, so a case whose text
    // came back empty is never indexed.
    for (const Case& c : cases) {
        const IErrorText text = errorText(c.code);
        EXPECT_EQ(text.heading, c.heading) << c.code;
        ASSERT_EQ(text.lines.size(), c.lines) << c.code;
        EXPECT_EQ(text.lines.front(), c.firstLine) << c.code;
    }
    // Lines past the first are checked only here: 7018's third line is a single space, which
    // stands for a blank line in the dialog.
    EXPECT_EQ(errorText(7001).lines[1], "same application name as Arvelo Sequencer.  Stop ");
    EXPECT_EQ(errorText(7018).lines[2], " ");
    EXPECT_EQ(errorText(7018).lines[3], "               You will only be able to playback sequences.");
}

TEST(ErrorText, EveryOtherCodeIsAGenericErrorWithTheCodeInDecimal)
{
    // The generic text is checked both for codes next to the known ones (7000, 7019 and the gaps
    // between them) and for -1 and 0.
    for (const int code : {7004, 7005, 7006, 7007, 7009, 7010, 7011, 7012, 7014, 7015, 7000, 7019, -1, 0}) {
        const IErrorText text = errorText(code);
        EXPECT_EQ(text.heading, "RTMIDI error");
        ASSERT_EQ(text.lines.size(), 1u);
        // std::to_string writes the sign of a negative code, so -1 gives "Code:-1".
        EXPECT_EQ(text.lines[0], "Error with RTMIDI: Error Code:" + std::to_string(code));
    }
    EXPECT_EQ(errorText(-1).lines[0], "Error with RTMIDI: Error Code:-1");
}

TEST(ErrorDialog, ShowsTheCodesTextUnderItsTitleAndFonts)
{
    IError dialog(7018, CommandIds::windowId, nullptr, nullptr);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Error Information"));
    EXPECT_EQ(dialog.heading()->text(), QStringLiteral("Driver can only receive messages"));
    EXPECT_TRUE(dialog.heading()->isReadOnly());
    // The dialog joins the code's lines with '\n' in order, and the single-space line stays as " "
    // between its two newlines.
    EXPECT_EQ(dialog.lines()->toPlainText(),
              QStringLiteral("MPU-401 driver may not be configured correctly. See\n"
                             "troubleshooting section in online help.\n \n"
                             "               You will only be able to playback sequences."));
    EXPECT_EQ(dialog.okButton()->text(), QStringLiteral("&Ok"));
    EXPECT_TRUE(dialog.okButton()->font().bold());
    EXPECT_FALSE(dialog.heading()->font().bold());
    EXPECT_EQ(dialog.heading()->font().pointSize(), 9);
    EXPECT_EQ(dialog.id(), 15000u);

    dialog.show();
    // The frame is measured only after show(), and must match the dialog's default framing spec.
    const IRectangle frame = desktop::frameRectangle(&dialog);
    EXPECT_EQ(frame, IError::defaultFramingSpec());
    EXPECT_EQ(frame.left, 82);
    // The top sits a fixed 45 pixels above the desktop's height: on a desktop 768 high, top is 768
    // - 355 + 310 = 723.
    EXPECT_EQ(frame.top - 310, desktop::height() - 355);
}

TEST(ErrorDialog, OkClosesTheModalDialogWithResultZeroOnceConnected)
{
    IError dialog(7016, CommandIds::windowId, nullptr, nullptr);
    // `ready` is counted from before initializePart, so the single signal it emits is seen.
    QSignalSpy ready(&dialog, &IError::ready);
    dialog.initializePart();
    EXPECT_EQ(ready.count(), 1);

    bool wasModal = false;
    // The zero-delay timer runs inside the event loop that exec() starts, once the dialog is the
    // active modal widget; clicking before exec() would leave exec() waiting with no one to close
    // it.
    QTimer::singleShot(0, [&] {
        wasModal = QApplication::activeModalWidget() == &dialog;
        dialog.okButton()->click();
    });
    EXPECT_EQ(dialog.exec(), 0);
    EXPECT_TRUE(wasModal);
    EXPECT_FALSE(dialog.isVisible());
}

TEST(ErrorDialog, OkDoesNothingBeforeTheConnectionsAreMade)
{
    IError dialog(-1, CommandIds::windowId, nullptr, nullptr);
    dialog.show();
    // Before makeConnections the Ok button is wired to nothing, so this click leaves the dialog
    // shown.
    dialog.okButton()->click();
    EXPECT_TRUE(dialog.isVisible());
    dialog.makeConnections();
    dialog.okButton()->click();
    EXPECT_FALSE(dialog.isVisible());
}
