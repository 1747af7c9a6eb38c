// The one message box function: what the real boxes show and answer, and how tests answer them.
#include "platform/ui/IMessageBox.h"
#include "platform/ui/IWaitPointer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

namespace
{

// A snapshot of the box as the timer found it, taken before any button is pressed.
struct SeenBox {
    QString title;
    QString text;
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QMessageBox::StandardButton defaultButton = QMessageBox::NoButton;
};

// Arms a timer that inspects the modal box once it is up and presses one of its buttons (or, with
// `act`, does that to the box instead).
std::optional<SeenBox> runRealBox(IMessageBoxKind kind, QMessageBox::StandardButton press,
                                  IMessageBoxReply* reply, QWidget* owner = nullptr,
                                  std::function<void(QMessageBox*)> act = {})
{
    // showMessageBox blocks in the box's modal loop. The timer is armed first so that poll runs
    // inside that loop.
    std::optional<SeenBox> seen;
    std::function<void()> poll;
    poll = [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            // The box may not be up yet, so poll re-arms itself every 5 ms until the active modal
            // widget is a QMessageBox.
            QTimer::singleShot(5, poll);
            return;
        }
        SeenBox s;
        s.title = box->windowTitle();
        s.text = box->text();
        s.icon = box->icon();
        s.buttons = box->standardButtons();
        // defaultButton returns the push button, and standardButton maps it back to its enum. A
        // custom button maps to NoButton.
        s.defaultButton = box->standardButton(box->defaultButton());
        seen = s;
        if (act)
            act(box);
        else if (QAbstractButton* button = box->button(press))
            button->click();
        else
            box->done(0);
    };
    QTimer::singleShot(0, poll);
    *reply =
        showMessageBox(owner, QStringLiteral("Arvelo Sequencer"), QStringLiteral("Track is empty"), kind);
    // seen stays empty unless poll found a box before showMessageBox returned.
    return seen;
}

} // namespace

// A question or a Yes/No/Cancel box has no icon. Error and Retry/Cancel boxes show the critical
// icon. Each box's default is its first positive button.
TEST(RealMessageBox, EachKindShowsItsIconButtonsAndDefaultAndMapsTheAnswer)
{
    struct Case {
        IMessageBoxKind kind;
        QMessageBox::Icon icon;
        QMessageBox::StandardButtons buttons;
        QMessageBox::StandardButton defaultButton;
        QMessageBox::StandardButton press;
        IMessageBoxReply reply;
    };
    const Case cases[] = {
        {IMessageBoxKind::error, QMessageBox::Critical, QMessageBox::Ok, QMessageBox::Ok, QMessageBox::Ok,
         IMessageBoxReply::ok},
        {IMessageBoxKind::information, QMessageBox::Information, QMessageBox::Ok, QMessageBox::Ok,
         QMessageBox::Ok, IMessageBoxReply::ok},
        {IMessageBoxKind::question, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
         QMessageBox::Yes, IMessageBoxReply::yes},
        {IMessageBoxKind::question, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No, QMessageBox::Yes,
         QMessageBox::No, IMessageBoxReply::no},
        {IMessageBoxKind::yesNoCancel, QMessageBox::NoIcon,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::Yes,
         IMessageBoxReply::yes},
        {IMessageBoxKind::yesNoCancel, QMessageBox::NoIcon,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::No,
         IMessageBoxReply::no},
        {IMessageBoxKind::yesNoCancel, QMessageBox::NoIcon,
         QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, QMessageBox::Yes, QMessageBox::Cancel,
         IMessageBoxReply::cancel},
        {IMessageBoxKind::retryCancel, QMessageBox::Critical, QMessageBox::Retry | QMessageBox::Cancel,
         QMessageBox::Retry, QMessageBox::Retry, IMessageBoxReply::retry},
        {IMessageBoxKind::retryCancel, QMessageBox::Critical, QMessageBox::Retry | QMessageBox::Cancel,
         QMessageBox::Retry, QMessageBox::Cancel, IMessageBoxReply::cancel},
    };
    for (const Case& c : cases) {
        IMessageBoxReply reply = IMessageBoxReply::ok;
        const auto seen = runRealBox(c.kind, c.press, &reply);
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(seen->title, QStringLiteral("Arvelo Sequencer"));
        EXPECT_EQ(seen->text, QStringLiteral("Track is empty"));
        EXPECT_EQ(seen->icon, c.icon);
        EXPECT_EQ(seen->buttons, c.buttons);
        EXPECT_EQ(seen->defaultButton, c.defaultButton);
        EXPECT_EQ(reply, c.reply);
    }
}

TEST(RealMessageBox, ClosedWithoutAButtonGivesTheSafeAnswer)
{
    IMessageBoxReply reply = IMessageBoxReply::yes;
    // NoButton is not on the box: the helper closes it with done(0).
    runRealBox(IMessageBoxKind::question, QMessageBox::NoButton, &reply);
    // After done(0), a question answers no, while Retry/Cancel and Yes/No/Cancel boxes answer
    // cancel.
    EXPECT_EQ(reply, IMessageBoxReply::no);
    runRealBox(IMessageBoxKind::retryCancel, QMessageBox::NoButton, &reply);
    EXPECT_EQ(reply, IMessageBoxReply::cancel);
    // The previous call left cancel here, so it is reset to make sure the next cancel comes from
    // that call.
    reply = IMessageBoxReply::yes;
    runRealBox(IMessageBoxKind::yesNoCancel, QMessageBox::NoButton, &reply);
    EXPECT_EQ(reply, IMessageBoxReply::cancel);
}

// Backing out of a Yes/No/Cancel question never answers No: Escape and the close box are Cancel.
TEST(RealMessageBox, EscapeAndTheCloseBoxCancelAYesNoCancelQuestion)
{
    const std::function<void(QMessageBox*)> ways[] = {
        [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); },
        [](QMessageBox* box) { box->close(); },
    };
    for (const auto& way : ways) {
        IMessageBoxReply reply = IMessageBoxReply::no;
        // The box must have been seen, or the reply would only be the seeded no left unchanged.
        ASSERT_TRUE(runRealBox(IMessageBoxKind::yesNoCancel, QMessageBox::NoButton, &reply, nullptr, way));
        EXPECT_EQ(reply, IMessageBoxReply::cancel);
    }
}

// The start-up's box for a settings file that cannot be read: Retry and Cancel as in its plain
// box, and a third button between them that answers "defaults"; closing it is Cancel.
TEST(RealMessageBox, TheRetryDefaultsCancelBoxAnswersEachOfItsThreeButtons)
{
    // The third button is not a standard one, so it is found by its text, mnemonic ampersand
    // included.
    const auto pressDefaults = [](QMessageBox* box) {
        for (QAbstractButton* button : box->buttons())
            if (button->text() == QStringLiteral("Start with &Defaults"))
                button->click();
    };
    struct Case {
        const char* name;
        std::function<void(QMessageBox*)> act;
        IMessageBoxReply reply;
    };
    const Case cases[] = {
        {"Retry", [](QMessageBox* box) { box->button(QMessageBox::Retry)->click(); },
         IMessageBoxReply::retry},
        {"Start with Defaults", pressDefaults, IMessageBoxReply::defaults},
        {"Cancel", [](QMessageBox* box) { box->button(QMessageBox::Cancel)->click(); },
         IMessageBoxReply::cancel},
        {"Escape", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Escape); }, IMessageBoxReply::cancel},
        {"Enter", [](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); }, IMessageBoxReply::retry},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        IMessageBoxReply reply = IMessageBoxReply::ok;
        std::size_t buttons = 0;
        const auto seen = runRealBox(IMessageBoxKind::retryDefaultsCancel, QMessageBox::NoButton, &reply,
                                     nullptr, [&](QMessageBox* box) {
                                         // standardButtons reports only Retry and Cancel, so the
                                         // custom button shows up only in the size of buttons(),
                                         // which is 3.
                                         buttons = static_cast<std::size_t>(box->buttons().size());
                                         c.act(box);
                                     });
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(seen->icon, QMessageBox::Critical);
        EXPECT_EQ(seen->buttons, QMessageBox::Retry | QMessageBox::Cancel);
        EXPECT_EQ(seen->defaultButton, QMessageBox::Retry);
        EXPECT_EQ(buttons, 3u);
        EXPECT_EQ(reply, c.reply);
    }
    // For this kind the default reply is retry, and defaults is a valid reply here but not for the
    // plain Retry/Cancel box.
    EXPECT_EQ(defaultReply(IMessageBoxKind::retryDefaultsCancel), IMessageBoxReply::retry);
    EXPECT_TRUE(isReplyOf(IMessageBoxKind::retryDefaultsCancel, IMessageBoxReply::defaults));
    EXPECT_FALSE(isReplyOf(IMessageBoxKind::retryCancel, IMessageBoxReply::defaults));
}

// While the script lives, showMessageBox shows no box. It records each call and returns the queued
// replies in order. Once they run out, it returns the kind's default, which is yes for a question
// and ok for an error.
TEST(MessageBoxScript, RecordsEveryBoxAndRepliesInOrderThenWithTheDefault)
{
    QWidget owner;
    IMessageBoxScript script{IMessageBoxReply::no, IMessageBoxReply::cancel};
    EXPECT_EQ(showMessageBox(&owner, QStringLiteral("Arvelo Sequencer"),
                             QStringLiteral("Would you like to save your changes?"),
                             IMessageBoxKind::question),
              IMessageBoxReply::no);
    EXPECT_EQ(showMessageBox(nullptr, QString(), QStringLiteral("boom"), IMessageBoxKind::retryCancel),
              IMessageBoxReply::cancel);
    EXPECT_EQ(
        showMessageBox(nullptr, QStringLiteral("Recording"), QStringLiteral("x"), IMessageBoxKind::question),
        IMessageBoxReply::yes);
    EXPECT_EQ(showMessageBox(nullptr, QString(), QStringLiteral("y"), IMessageBoxKind::error),
              IMessageBoxReply::ok);

    ASSERT_EQ(script.count(), 4u);
    EXPECT_EQ(script.boxes()[0].owner, &owner);
    EXPECT_EQ(script.boxes()[0].title, QStringLiteral("Arvelo Sequencer"));
    EXPECT_EQ(script.boxes()[0].text, QStringLiteral("Would you like to save your changes?"));
    EXPECT_EQ(script.boxes()[0].kind, IMessageBoxKind::question);
    EXPECT_EQ(script.boxes()[1].owner, nullptr);
    EXPECT_TRUE(script.boxes()[1].title.isEmpty());
    EXPECT_EQ(script.last().kind, IMessageBoxKind::error);
    // Both queued replies were used, so none remain.
    EXPECT_EQ(script.unusedReplies(), 0u);
    EXPECT_EQ(script.mismatches(), 0);
}

// Each call uses up one queued reply. yes suits no error box, so that call returns ok. ok then
// suits no question, and cancel suits no question either, so both questions return their default
// yes. The second cancel fits Yes/No/Cancel. That makes three mismatches.
TEST(MessageBoxScript, AReplyTheBoxDoesNotOfferIsCountedAndNotReturned)
{
    IMessageBoxScript script{IMessageBoxReply::yes, IMessageBoxReply::ok, IMessageBoxReply::cancel,
                             IMessageBoxReply::cancel};
    EXPECT_EQ(showMessageBox(nullptr, QString(), QStringLiteral("e"), IMessageBoxKind::error),
              IMessageBoxReply::ok);
    EXPECT_EQ(showMessageBox(nullptr, QString(), QStringLiteral("q"), IMessageBoxKind::question),
              IMessageBoxReply::yes);
    EXPECT_EQ(showMessageBox(nullptr, QString(), QStringLiteral("q"), IMessageBoxKind::question),
              IMessageBoxReply::yes);
    EXPECT_EQ(showMessageBox(nullptr, QString(), QStringLiteral("c"), IMessageBoxKind::yesNoCancel),
              IMessageBoxReply::cancel);
    EXPECT_EQ(script.mismatches(), 3);
}

TEST(MessageBoxScript, NestedScriptsRestoreTheOuterOne)
{
    IMessageBoxScript outer{IMessageBoxReply::no, IMessageBoxReply::no};
    {
        // The inner script takes over the calls until it is destroyed.
        IMessageBoxScript inner{IMessageBoxReply::yes};
        EXPECT_EQ(showMessageBox(nullptr, QString(), QStringLiteral("a"), IMessageBoxKind::question),
                  IMessageBoxReply::yes);
        EXPECT_EQ(inner.count(), 1u);
    }
    EXPECT_EQ(showMessageBox(nullptr, QString(), QStringLiteral("b"), IMessageBoxKind::question),
              IMessageBoxReply::no);
    // The outer script recorded only the call made after the inner one ended, and it returned the
    // outer script's first reply.
    EXPECT_EQ(outer.count(), 1u);
}

TEST(WaitPointer, ShowsTheWaitPointerForItsScopeAndRestoresTheArrow)
{
    ASSERT_EQ(QGuiApplication::overrideCursor(), nullptr);
    {
        IWaitPointer wait;
        ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        {
            IWaitPointer nested;
            nested.restore();
            // The outer pointer's wait cursor still shows after the nested one restores.
            EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
        }
        // Restoring and then destroying the nested pointer removes only its own override, not the
        // outer one.
        EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

// The destructor runs while the exception unwinds, so the override cursor is gone even though the
// scope did not end normally.
TEST(WaitPointer, RestoresTheArrowWhenTheOperationThrows)
{
    try {
        IWaitPointer wait;
        throw std::runtime_error("read failed");
    } catch (const std::runtime_error&) {
    }
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}
