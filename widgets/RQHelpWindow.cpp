/*
 * Shows the help pages in a text browser with its own history. Page paths become qrc addresses
 * under the help root through urlForPage(), and pageForUrl() turns them back. The browser follows
 * qrc links itself, while the anchorClicked handler stops other links and hands them on. Browser
 * signals keep the buttons and the window title in step with the page.
 */
#include "widgets/RQHelpWindow.h"

#include "platform/Localization.h"

#include "widgets/RQURLOpener.h"

#include <QHBoxLayout>
#include <QKeySequence>
#include <QTextBrowser>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The closing slash keeps a path such as "/helpful/a.html" from counting as part of the help book
// and leaves a relative path once cut off.
const QString helpRoot = QStringLiteral("/help/");
}

RQHelpWindow::RQHelpWindow(QWidget* parent) : QWidget(parent, Qt::Window)
{
    setObjectName(QStringLiteral("helpWindow"));
    setWindowTitle(platform::tr("Reelquill Help"));
    m_browser = new QTextBrowser(this);
    m_browser->setObjectName(QStringLiteral("helpBrowser"));
    m_browser->setOpenLinks(true);
    m_browser->setOpenExternalLinks(false);
    m_backButton = new QToolButton(this);
    m_backButton->setObjectName(QStringLiteral("helpBackButton"));
    m_backButton->setText(platform::tr("Back"));
    // Must follow setText(), which clears the shortcut when the text has no mnemonic.
    m_backButton->setShortcut(QKeySequence::Back);
    m_forwardButton = new QToolButton(this);
    m_forwardButton->setObjectName(QStringLiteral("helpForwardButton"));
    m_forwardButton->setText(platform::tr("Forward"));
    m_forwardButton->setShortcut(QKeySequence::Forward);
    m_contentsButton = new QToolButton(this);
    m_contentsButton->setObjectName(QStringLiteral("helpContentsButton"));
    m_contentsButton->setText(platform::tr("Contents"));

    auto* row = new QHBoxLayout;
    row->addWidget(m_backButton);
    row->addWidget(m_forwardButton);
    row->addWidget(m_contentsButton);
    row->addStretch(1);
    auto* column = new QVBoxLayout(this);
    column->addLayout(row);
    column->addWidget(m_browser, 1);

    connect(m_backButton, &QToolButton::clicked, m_browser, &QTextBrowser::backward);
    connect(m_forwardButton, &QToolButton::clicked, m_browser, &QTextBrowser::forward);
    connect(m_contentsButton, &QToolButton::clicked, this,
            [this] { showPage(QStringLiteral("index.html")); });
    connect(m_browser, &QTextBrowser::historyChanged, this, &RQHelpWindow::updateButtons);
    // A link that leaves the help book (a web page, a mail address) is the
    // desktop's to open; the browser keeps the page it shows.
    connect(m_browser, &QTextBrowser::anchorClicked, this, [this](const QUrl& url) {
        if (url.scheme() == QLatin1String("qrc"))
            return;
        // Calling setSource() inside this handler cancels the browser's own navigation, even
        // though the address is the one already shown.
        m_browser->setSource(m_browser->source());
        RQURLOpener::openURLOrExplain(url);
    });
    connect(m_browser, &QTextBrowser::sourceChanged, this, [this] {
        const QString title = m_browser->documentTitle();
        setWindowTitle(title.isEmpty() ? platform::tr("Reelquill Help") : title);
    });
    resize(640, 560);
    // No history signal has come yet, so this call gives Back and Forward their first state.
    updateButtons();
}

QUrl RQHelpWindow::urlForPage(const QString& pagePath)
{
    QUrl url;
    url.setScheme(QStringLiteral("qrc"));
    url.setPath(helpRoot + pagePath);
    return url;
}

// A fragment is dropped, as only the path is read: "qrc:/help/index.html#top" gives "index.html".
QString RQHelpWindow::pageForUrl(const QUrl& url)
{
    if (url.scheme() != QLatin1String("qrc") || !url.path().startsWith(helpRoot))
        return {};
    return url.path().mid(helpRoot.size());
}

void RQHelpWindow::showPage(const QString& pagePath)
{
    const QUrl url = urlForPage(pagePath);
    // A page already shown is left alone, which keeps the reader's scroll position.
    if (m_browser->source() != url)
        m_browser->setSource(url);
}

QString RQHelpWindow::currentPage() const
{
    return pageForUrl(m_browser->source());
}

void RQHelpWindow::updateButtons()
{
    m_backButton->setEnabled(m_browser->isBackwardAvailable());
    m_forwardButton->setEnabled(m_browser->isForwardAvailable());
}
