#pragma once

#include <QUrl>
#include <QWidget>

class QTextBrowser;
class QToolButton;

// The help viewer: one top-level window that shows the pages of the help
// book compiled into the resources, with Back, Forward and Contents buttons
// (and the usual Alt+Left / Alt+Right keys). Links between pages stay inside
// the window; links to other schemes go to the desktop. Main thread only.
class RQHelpWindow : public QWidget {
    Q_OBJECT

public:
    explicit RQHelpWindow(QWidget* parent = nullptr);

    // Shows a page, given as a path inside the help book ("index.html").
    void showPage(const QString& pagePath);
    // The page shown, as a path inside the help book (empty before the first).
    QString currentPage() const;
    QTextBrowser* browser() const { return m_browser; }

    // The address of a path inside the help book.
    static QUrl urlForPage(const QString& pagePath);
    // The path inside the help book of an address, or empty when it lies outside.
    static QString pageForUrl(const QUrl& url);

private:
    void updateButtons();

    QTextBrowser* m_browser = nullptr;
    QToolButton* m_backButton = nullptr;
    QToolButton* m_forwardButton = nullptr;
    QToolButton* m_contentsButton = nullptr;
};
