#pragma once
// Every message box of the system goes through showMessageBox. The boxes come in the three kinds
// the windows use:
//   error       error icon, an OK button;
//   information information icon, an OK button (what an edit did);
//   question    Yes and No, no icon, Yes (the first button) the default;
//   yesNoCancel Yes, No and Cancel, no icon, Yes the default; Escape and the close box answer
//               Cancel (a question whose No loses something, so that backing out stays possible);
//   retryCancel error icon, Retry and Cancel, Retry the default (the start-up's box);
//   retryDefaultsCancel  as retryCancel with "Start with Defaults" between the two (the start-up's
//               box when the settings file itself cannot be read).
// The title is exactly what the caller gives (empty for a box without one); a null owner puts
// the box on the desktop.
//
// Tests answer the boxes: an answerer installed with setMessageBoxAnswerer replaces the real box
// for the whole process; IMessageBoxScript is one that records every box and replies from a
// script.
#include <QPointer>
#include <QString>
#include <QWidget>

#include <deque>
#include <functional>
#include <vector>

enum class IMessageBoxKind { error, question, yesNoCancel, retryCancel, retryDefaultsCancel, information };
enum class IMessageBoxReply { ok, yes, no, retry, cancel, defaults };

struct IMessageBoxRequest {
    QWidget* owner = nullptr;
    QString title;
    QString text;
    IMessageBoxKind kind = IMessageBoxKind::error;
};

IMessageBoxReply showMessageBox(QWidget* owner, const QString& title, const QString& text,
                                IMessageBoxKind kind);
// A box of one button (error or information) that tells what happened while the user goes on
// working: it is shown without blocking any window or taking the keyboard, and goes when its OK is
// pressed. Returns it (null when an answerer took it).
QWidget* showMessageBoxModeless(QWidget* owner, const QString& title, const QString& text,
                                IMessageBoxKind kind);

// The reply a box gives when its default button is pressed (Enter).
IMessageBoxReply defaultReply(IMessageBoxKind kind);
// Whether a reply is one of the buttons the kind of box shows.
bool isReplyOf(IMessageBoxKind kind, IMessageBoxReply reply);

using IMessageBoxAnswerer = std::function<IMessageBoxReply(const IMessageBoxRequest&)>;
// Installs an answerer (an empty one restores the real boxes) and returns the one it replaces.
// Thread 1 only.
IMessageBoxAnswerer setMessageBoxAnswerer(IMessageBoxAnswerer answerer);

// Records every box shown while it exists and answers each with the next scripted reply, or with
// the box's default reply once the script is used up. A scripted reply that the box does not
// offer (Yes for an error box) counts as a fault of the test: the box gets its default reply
// and mismatches() counts it. Restores the previous answerer when it goes.
class IMessageBoxScript
{
  public:
    IMessageBoxScript();
    explicit IMessageBoxScript(std::initializer_list<IMessageBoxReply> replies);
    ~IMessageBoxScript();
    IMessageBoxScript(const IMessageBoxScript&) = delete;
    IMessageBoxScript& operator=(const IMessageBoxScript&) = delete;

    IMessageBoxScript& then(IMessageBoxReply reply);

    const std::vector<IMessageBoxRequest>& boxes() const { return m_Boxes; }
    std::size_t count() const { return m_Boxes.size(); }
    const IMessageBoxRequest& last() const { return m_Boxes.back(); }
    std::size_t unusedReplies() const { return m_Replies.size(); }
    int mismatches() const { return m_Mismatches; }
    void clear() { m_Boxes.clear(); }

  private:
    IMessageBoxReply answer(const IMessageBoxRequest& request);

    std::vector<IMessageBoxRequest> m_Boxes;
    std::deque<IMessageBoxReply> m_Replies;
    int m_Mismatches = 0;
    IMessageBoxAnswerer m_Previous;
};
