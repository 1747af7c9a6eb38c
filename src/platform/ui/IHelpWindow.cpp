/*
 * Shows help pages chosen by panel number from library folders under a settable root. showPanel
 * tries each named library in order, first for "<panel>.html" and then for "<panel>.txt"; the
 * help-table calls only turn window and control ids into a panel before calling it. HTML pages
 * load through the browser with the library folder as search path, and text pages are read and
 * shown plain. Clicked links are caught and turned into panel numbers. Every view goes through
 * present, which sets the title and shows and raises the viewer, and m_Panel records what is on
 * view.
 */
#include "platform/ui/IHelpWindow.h"

#include "platform/ui/IHelpTable.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QTextBrowser>
#include <QUrl>
#include <QVBoxLayout>

#include <map>

namespace
{

QString& root()
{
    // The root is one function-local static shared by every viewer; setLibraryRoot changes it for
    // every later lookup.
    static QString folder = QStringLiteral(":/help");
    return folder;
}

// "ARVELOHP.HLP" -> "<root>/ARVELOHP"
QString libraryFolder(const QString& library)
{
    // Keeps the file name without its directory and without its last suffix.
    return root() + QLatin1Char('/') + QFileInfo(library).completeBaseName();
}

QString readPage(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    // Pages are small; a runaway file is cut rather than read whole.
    return QString::fromUtf8(file.read(1 << 20));
}

QString titleOf(const QString& path)
{
    const QString text = readPage(path);
    // Only an HTML page is searched for a title element; a text page, or an HTML page without one,
    // takes its first line, trimmed.
    if (path.endsWith(QLatin1String(".html"))) {
        // The lazy match with dot-matches-all takes the first title, even when it spans lines.
        static const QRegularExpression title(QStringLiteral("<title>(.*?)</title>"),
                                              QRegularExpression::CaseInsensitiveOption |
                                                  QRegularExpression::DotMatchesEverythingOption);
        const auto match = title.match(text);
        if (match.hasMatch())
            return match.captured(1).trimmed();
    }
    return text.section(QLatin1Char('\n'), 0, 0).trimmed();
}

} // namespace

IHelpWindow::IHelpWindow(unsigned long helpTableId, QWidget* parent)
    : QWidget(parent, Qt::Window), m_Table(helpTableId), m_Browser(new QTextBrowser(this))
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_Browser);
    // Links name panels by their file ("111.html"); the viewer finds them in its libraries.
    m_Browser->setOpenLinks(false);
    resize(520, 420);
    connect(m_Browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        bool ok = false;
        // A link such as "111.html" gives panel 111; a link that has a scheme, or whose name is
        // not a number, does nothing.
        const int panel = QFileInfo(url.path()).completeBaseName().toInt(&ok);
        if (ok && url.scheme().isEmpty())
            showPanel(panel);
    });
}

IHelpWindow::~IHelpWindow() = default;

IHelpWindow& IHelpWindow::addLibraries(const QString& names)
{
    // New names are appended, so earlier libraries keep their priority; runs of blanks make no
    // empty names.
    m_Libraries += names.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return *this;
}

IHelpWindow& IHelpWindow::setTitle(const QString& title)
{
    m_Title = title;
    setWindowTitle(title);
    return *this;
}

std::optional<QString> IHelpWindow::pageFile(const QString& library, int panel)
{
    const QString base = libraryFolder(library) + QLatin1Char('/') + QString::number(panel);
    // HTML is tried first, so a panel that has both files shows its rich page.
    for (const char* suffix : {".html", ".txt"}) {
        const QString path = base + QLatin1String(suffix);
        if (QFileInfo::exists(path))
            return path;
    }
    return std::nullopt;
}

bool IHelpWindow::showPanel(int panel)
{
    for (const QString& library : m_Libraries) {
        if (const auto path = pageFile(library, panel)) {
            // The search path is set before loading, so the page's relative links and images
            // resolve in this library.
            m_Browser->setSearchPaths({libraryFolder(library)});
            if (path->endsWith(QLatin1String(".txt"))) {
                m_Browser->setPlainText(readPage(*path));
                m_Panel = panel;
                present(titleOf(*path));
            } else {
                // The page is loaded by its bare file name, which the search path resolves; its
                // title is taken from the document the browser parsed.
                m_Browser->setSource(QUrl(QFileInfo(*path).fileName()), QTextDocument::HtmlResource);
                m_Panel = panel;
                present(m_Browser->documentTitle());
            }
            return true;
        }
    }
    // When no library holds the panel, the notice replaces the view and the panel on view becomes
    // 0.
    showNotice(tr("Help panel %1 is not available.").arg(panel));
    return false;
}

bool IHelpWindow::showGeneralHelp(unsigned long windowId)
{
    if (const auto panel = IHelpTable::extendedPanel(m_Table, windowId))
        return showPanel(*panel);
    showNotice(tr("No help is available for this window."));
    return false;
}

bool IHelpWindow::showContextHelp(unsigned long windowId, unsigned long controlId)
{
    if (const auto panel = IHelpTable::panelFor(m_Table, windowId, controlId))
        return showPanel(*panel);
    showNotice(tr("No help is available for this item."));
    return false;
}

void IHelpWindow::showIndex()
{
    // The map is keyed by panel, so the index is sorted by number and the first library that holds
    // a panel supplies its entry.
    std::map<int, QString> pages;
    for (const QString& library : m_Libraries) {
        const QDir folder(libraryFolder(library));
        for (const QFileInfo& info :
             folder.entryInfoList({QStringLiteral("*.html"), QStringLiteral("*.txt")}, QDir::Files)) {
            bool ok = false;
            const int panel = info.completeBaseName().toInt(&ok);
            if (ok && pages.find(panel) == pages.end())
                pages.emplace(panel, info.fileName() + QLatin1Char('|') + titleOf(info.filePath()));
        }
    }
    QString html =
        QStringLiteral("<html><head><title>%1</title></head><body><h2>%1</h2>").arg(tr("Help Index"));
    if (pages.empty())
        html += QStringLiteral("<p>%1</p>").arg(tr("There are no help pages."));
    else
        html += QStringLiteral("<ul>");
    for (const auto& [panel, entry] : pages) {
        const QString file = entry.section(QLatin1Char('|'), 0, 0);
        const QString title = entry.section(QLatin1Char('|'), 1);
        // The title is HTML-escaped, so markup in a page title shows as text.
        html += QStringLiteral("<li><a href=\"%1\">%2</a></li>").arg(file, title.toHtmlEscaped());
    }
    if (!pages.empty())
        html += QStringLiteral("</ul>");
    html += QStringLiteral("</body></html>");
    m_Browser->setHtml(html);
    m_Panel = 0;
    present(tr("Help Index"));
}

void IHelpWindow::showUsingHelp()
{
    m_Browser->setHtml(tr("<html><head><title>Using Help</title></head><body><h2>Using Help</h2>"
                          "<p>Each help page explains one window or control. Click an underlined "
                          "link to open the page it names. Help Index lists every page by its "
                          "title.</p></body></html>"));
    m_Panel = 0;
    present(tr("Using Help"));
}

QString IHelpWindow::currentPlainText() const
{
    return m_Browser->toPlainText();
}

void IHelpWindow::setLibraryRoot(const QString& folder)
{
    root() = folder;
}

QString IHelpWindow::libraryRoot()
{
    return root();
}

void IHelpWindow::present(const QString& pageTitle)
{
    // With both titles set the result reads "viewer - page", for example "Help - Tracks";
    // otherwise the viewer's own title wins, and without it the page title is used alone.
    setWindowTitle(pageTitle.isEmpty() || m_Title.isEmpty() ? (m_Title.isEmpty() ? pageTitle : m_Title)
                                                            : m_Title + QStringLiteral(" - ") + pageTitle);
    show();
    // raise brings a viewer that is already open to the front.
    raise();
}

void IHelpWindow::showNotice(const QString& text)
{
    m_Browser->setPlainText(text);
    m_Panel = 0;
    present(QString());
}
