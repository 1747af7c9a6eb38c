#include "mainwindow/IFileDialog.h"

#include <QFileDialog>

namespace
{

IFileDialogAnswerer& answerer()
{
    static IFileDialogAnswerer installed;
    return installed;
}

} // namespace

std::optional<QString> showFileDialog(const IFileDialogRequest& request)
{
    if (answerer())
        return answerer()(request);
    const bool save = request.kind == IFileDialogKind::save;
    QFileDialog dialog(request.owner, request.title, request.folder);
    dialog.setWindowModality(Qt::ApplicationModal);
    dialog.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
    dialog.setFileMode(save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
    // The caller asks about the name it writes, which may still get an extension.
    dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
    if (save && request.patterns.size() > 1) {
        // One filter per format: a name typed without an extension takes the chosen filter's, so
        // that choosing a format is enough to save in it.
        dialog.setNameFilters(request.patterns);
        auto suffixOf = [](const QString& pattern) { return pattern.section(QLatin1Char('.'), -1); };
        dialog.setDefaultSuffix(suffixOf(request.patterns.first()));
        QObject::connect(
            &dialog, &QFileDialog::filterSelected, &dialog,
            [&dialog, suffixOf](const QString& filter) { dialog.setDefaultSuffix(suffixOf(filter)); });
    } else if (!request.patterns.isEmpty()) {
        dialog.setNameFilter(request.patterns.join(QLatin1Char(' ')));
    }
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList chosen = dialog.selectedFiles();
    if (chosen.isEmpty() || chosen.first().isEmpty())
        return std::nullopt;
    return chosen.first();
}

IFileDialogAnswerer setFileDialogAnswerer(IFileDialogAnswerer replacement)
{
    IFileDialogAnswerer previous = std::move(answerer());
    answerer() = std::move(replacement);
    return previous;
}

IFileDialogScript::IFileDialogScript()
{
    m_Previous = setFileDialogAnswerer([this](const IFileDialogRequest& request) -> std::optional<QString> {
        m_Dialogs.push_back(request);
        if (m_Replies.empty())
            return std::nullopt;
        // A plain QString and a flag rather than a moved-from optional: g++ -O2 reports the
        // optional's copy as possibly uninitialised (a false positive that -Werror would stop on).
        const bool chosen = m_Replies.front().has_value();
        const QString path = chosen ? *m_Replies.front() : QString();
        m_Replies.pop_front();
        if (!chosen)
            return std::nullopt;
        return path;
    });
}

IFileDialogScript::~IFileDialogScript()
{
    setFileDialogAnswerer(std::move(m_Previous));
}

IFileDialogScript& IFileDialogScript::choose(const QString& path)
{
    m_Replies.emplace_back(path);
    return *this;
}

IFileDialogScript& IFileDialogScript::cancel()
{
    m_Replies.emplace_back(std::nullopt);
    return *this;
}
