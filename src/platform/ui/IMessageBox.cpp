/*
 * Every box request goes through one function-local answerer: when a test has installed one, it
 * receives the request and its reply is returned; otherwise a real QMessageBox is built by
 * setUpBox and its clicked button is mapped to a reply. setMessageBoxAnswerer swaps that shared
 * answerer. IMessageBoxScript installs itself when constructed and puts the previous answerer back
 * when destroyed, so scripts nest and must end in reverse order of creation. defaultReply and
 * isReplyOf let the script answer from the same button sets that setUpButtons shows.
 */
#include "platform/ui/IMessageBox.h"

#include "platform/ui/Desktop.h"

#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

namespace
{

// Constructed on first use, so it exists before anything installs an answerer; while it is an
// empty std::function it tests false and real boxes are shown.
IMessageBoxAnswerer& answerer()
{
    static IMessageBoxAnswerer installed;
    return installed;
}

// The icon and buttons of a kind of box, with the button Enter and Escape press; the button that
// answers "defaults", where the kind has one.
QAbstractButton* setUpButtons(QMessageBox& box, IMessageBoxKind kind)
{
    // Stays null for every kind but retryDefaultsCancel.
    QAbstractButton* defaults = nullptr;
    switch (kind) {
    case IMessageBoxKind::error:
    case IMessageBoxKind::information:
        box.setIcon(kind == IMessageBoxKind::error ? QMessageBox::Critical : QMessageBox::Information);
        box.setStandardButtons(QMessageBox::Ok);
        box.setDefaultButton(QMessageBox::Ok);
        box.setEscapeButton(QMessageBox::Ok);
        break;
    case IMessageBoxKind::question:
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::No);
        break;
    case IMessageBoxKind::yesNoCancel:
        box.setIcon(QMessageBox::NoIcon);
        box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
        box.setDefaultButton(QMessageBox::Yes);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    case IMessageBoxKind::retryCancel:
    case IMessageBoxKind::retryDefaultsCancel:
        box.setIcon(QMessageBox::Critical);
        box.setStandardButtons(QMessageBox::Retry | QMessageBox::Cancel);
        // The extra button is not a standard button: standardButton() gives NoButton for it, so
        // runRealBox must match it by pointer.
        if (kind == IMessageBoxKind::retryDefaultsCancel)
            defaults = box.addButton(QStringLiteral("Start with &Defaults"), QMessageBox::AcceptRole);
        box.setDefaultButton(QMessageBox::Retry);
        box.setEscapeButton(QMessageBox::Cancel);
        break;
    }
    return defaults;
}

// The answer of a box closed by the window system without a button: the box's safe answer.
IMessageBoxReply closedReply(IMessageBoxKind kind)
{
    // Reached through runRealBox's default case, when the clicked button maps to no standard
    // button the switch names; a question box then answers No, the same as its Escape button.
    switch (kind) {
    case IMessageBoxKind::question:
        return IMessageBoxReply::no;
    case IMessageBoxKind::yesNoCancel:
    case IMessageBoxKind::retryCancel:
    case IMessageBoxKind::retryDefaultsCancel:
        return IMessageBoxReply::cancel;
    case IMessageBoxKind::error:
    case IMessageBoxKind::information:
        break;
    }
    return IMessageBoxReply::ok;
}

// The title, text and buttons of the request's box; the button that answers "defaults", where the
// kind has one.
QAbstractButton* setUpBox(QMessageBox& box, const IMessageBoxRequest& request)
{
    box.setWindowTitle(request.title);
    box.setText(request.text);
    // Plain text, so a message containing markup characters is shown as written rather than
    // guessed to be rich text.
    box.setTextFormat(Qt::PlainText);
    QAbstractButton* defaults = setUpButtons(box, request.kind);
    // A box sizes itself to its text; a short text would leave its title cut in the title bar.
    if (auto* layout = qobject_cast<QGridLayout*>(box.layout()))
        layout->addItem(new QSpacerItem(desktop::titleFrameWidth(request.title), 0, QSizePolicy::Fixed,
                                        QSizePolicy::Minimum),
                        layout->rowCount(), 0, 1, layout->columnCount());
    return defaults;
}

IMessageBoxReply runRealBox(const IMessageBoxRequest& request)
{
    // Lives on the stack for this call only; exec() blocks until the box is closed.
    QMessageBox box(request.owner);
    QAbstractButton* defaults = setUpBox(box, request);
    box.exec();
    // Checked before the switch, because the defaults button would otherwise fall through to
    // closedReply and answer Cancel.
    if (defaults != nullptr && box.clickedButton() == defaults)
        return IMessageBoxReply::defaults;
    switch (box.standardButton(box.clickedButton())) {
    case QMessageBox::Yes:
        return IMessageBoxReply::yes;
    case QMessageBox::No:
        return IMessageBoxReply::no;
    case QMessageBox::Retry:
        return IMessageBoxReply::retry;
    case QMessageBox::Cancel:
        return IMessageBoxReply::cancel;
    case QMessageBox::Ok:
        return IMessageBoxReply::ok;
    default:
        return closedReply(request.kind);
    }
}

} // namespace

IMessageBoxReply defaultReply(IMessageBoxKind kind)
{
    // Mirrors the setDefaultButton calls in setUpButtons: retryDefaultsCancel gives Retry, never
    // defaults.
    switch (kind) {
    case IMessageBoxKind::question:
    case IMessageBoxKind::yesNoCancel:
        return IMessageBoxReply::yes;
    case IMessageBoxKind::retryCancel:
    case IMessageBoxKind::retryDefaultsCancel:
        return IMessageBoxReply::retry;
    case IMessageBoxKind::error:
    case IMessageBoxKind::information:
        break;
    }
    return IMessageBoxReply::ok;
}

bool isReplyOf(IMessageBoxKind kind, IMessageBoxReply reply)
{
    // Each case lists exactly the buttons that setUpButtons gives the kind; false is reached only
    // for a value outside the enum.
    switch (kind) {
    case IMessageBoxKind::error:
    case IMessageBoxKind::information:
        return reply == IMessageBoxReply::ok;
    case IMessageBoxKind::question:
        return reply == IMessageBoxReply::yes || reply == IMessageBoxReply::no;
    case IMessageBoxKind::yesNoCancel:
        return reply == IMessageBoxReply::yes || reply == IMessageBoxReply::no ||
               reply == IMessageBoxReply::cancel;
    case IMessageBoxKind::retryCancel:
        return reply == IMessageBoxReply::retry || reply == IMessageBoxReply::cancel;
    case IMessageBoxKind::retryDefaultsCancel:
        return reply == IMessageBoxReply::retry || reply == IMessageBoxReply::defaults ||
               reply == IMessageBoxReply::cancel;
    }
    return false;
}

IMessageBoxReply showMessageBox(QWidget* owner, const QString& title, const QString& text,
                                IMessageBoxKind kind)
{
    const IMessageBoxRequest request{owner, title, text, kind};
    // An installed answerer replaces the box entirely, so no widget is created and the owner is
    // never used.
    if (answerer())
        return answerer()(request);
    return runRealBox(request);
}

QWidget* showMessageBoxModeless(QWidget* owner, const QString& title, const QString& text,
                                IMessageBoxKind kind)
{
    const IMessageBoxRequest request{owner, title, text, kind};
    if (answerer()) {
        // The answerer's reply is dropped: nothing can be read from a modeless box, and callers
        // get null because no widget exists.
        answerer()(request);
        return nullptr;
    }
    auto* box = new QMessageBox(owner);
    setUpBox(*box, request);
    box->setWindowModality(Qt::NonModal);
    // Deleted when its OK closes it; as a child of owner, it also goes when the owner is deleted.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The keyboard stays where the user works (the transport's keys among it).
    box->setAttribute(Qt::WA_ShowWithoutActivating);
    box->show();
    return box;
}

IMessageBoxAnswerer setMessageBoxAnswerer(IMessageBoxAnswerer replacement)
{
    // Moved out before the new one is assigned, so the caller can reinstall it later; an empty
    // replacement brings back the real boxes.
    IMessageBoxAnswerer previous = std::move(answerer());
    answerer() = std::move(replacement);
    return previous;
}

IMessageBoxScript::IMessageBoxScript()
{
    // The lambda captures this, which is why copying is deleted: the installed answerer must keep
    // pointing at this object.
    m_Previous = setMessageBoxAnswerer([this](const IMessageBoxRequest& request) { return answer(request); });
}

// Delegates first, so the answerer is installed before the script is filled.
IMessageBoxScript::IMessageBoxScript(std::initializer_list<IMessageBoxReply> replies) : IMessageBoxScript()
{
    m_Replies.assign(replies.begin(), replies.end());
}

IMessageBoxScript::~IMessageBoxScript()
{
    setMessageBoxAnswerer(std::move(m_Previous));
}

IMessageBoxScript& IMessageBoxScript::then(IMessageBoxReply reply)
{
    // Returns the script for chaining, as in script.then(yes).then(no).
    m_Replies.push_back(reply);
    return *this;
}

IMessageBoxReply IMessageBoxScript::answer(const IMessageBoxRequest& request)
{
    // Every box is recorded, including those answered by default once the script is used up.
    m_Boxes.push_back(request);
    if (m_Replies.empty())
        return defaultReply(request.kind);
    const IMessageBoxReply reply = m_Replies.front();
    m_Replies.pop_front();
    // A scripted reply is used up even when it does not fit: scripting {yes} for an error box
    // counts one mismatch and answers ok.
    if (!isReplyOf(request.kind, reply)) {
        ++m_Mismatches;
        return defaultReply(request.kind);
    }
    return reply;
}
