#pragma once
// The file dialogs of the main window: Qt's own dialog, modal over its owner, for choosing a
// sequence to open or a name to save under. The dialog never asks about overwriting: the caller
// asks about the name it will really write (its extension may still change).
//
// Tests answer the dialogs: an answerer installed with setFileDialogAnswerer replaces the real
// dialog for the whole process; IFileDialogScript is one that records every dialog and replies
// from a script.
#include <QString>
#include <QStringList>
#include <QWidget>

#include <deque>
#include <functional>
#include <optional>
#include <vector>

enum class IFileDialogKind { open, save };

struct IFileDialogRequest {
    QWidget* owner = nullptr;
    IFileDialogKind kind = IFileDialogKind::open;
    QString title;
    // The folder the dialog shows first (empty: the working folder) and the file-name patterns
    // it lists, in the order given ("*.mid"). A save dialog lists each pattern as a filter of its
    // own and gives a name typed without an extension the chosen filter's.
    QString folder;
    QStringList patterns;
};

// The chosen file's path as the dialog gives it (absolute), or nothing for Cancel.
std::optional<QString> showFileDialog(const IFileDialogRequest& request);

using IFileDialogAnswerer = std::function<std::optional<QString>(const IFileDialogRequest&)>;
// Installs an answerer (an empty one restores the real dialog) and returns the one it replaces.
// Thread 1 only.
IFileDialogAnswerer setFileDialogAnswerer(IFileDialogAnswerer answerer);

// Records every dialog shown while it exists and answers each with the next scripted reply (a
// path, or std::nullopt for Cancel); once the script is used up every dialog is cancelled.
// Restores the previous answerer when it goes.
class IFileDialogScript
{
  public:
    IFileDialogScript();
    ~IFileDialogScript();
    IFileDialogScript(const IFileDialogScript&) = delete;
    IFileDialogScript& operator=(const IFileDialogScript&) = delete;

    IFileDialogScript& choose(const QString& path);
    IFileDialogScript& cancel();

    const std::vector<IFileDialogRequest>& dialogs() const { return m_Dialogs; }
    std::size_t count() const { return m_Dialogs.size(); }
    const IFileDialogRequest& last() const { return m_Dialogs.back(); }
    std::size_t unusedReplies() const { return m_Replies.size(); }

  private:
    std::vector<IFileDialogRequest> m_Dialogs;
    std::deque<std::optional<QString>> m_Replies;
    IFileDialogAnswerer m_Previous;
};
