#pragma once

#include "widgets/RQWindowController.h"

#include <QLabel>
#include <QPointer>
#include <QTextBrowser>

// The about window: the application's name, its version and the credits (the
// libraries it uses, read from the resources). Interface "AboutWindow"; the
// window and its controller go away when the window closes. Main thread only.
class RQInfoWindowController : public RQWindowController {
    Q_OBJECT

public:
    explicit RQInfoWindowController(QObject* parent = nullptr);

    // Shows the open about window again, or makes one and shows it as key.
    static void showInfoWindow();

    bool buildInterface() override;
    QString nibName() const override { return QStringLiteral("AboutWindow"); }
    bool windowIsReleasedWhenClosed() const override { return true; }
    bool controllerIsReleasedWhenWindowClosed() const override { return true; }
    QString windowFrameAutosaveName() const override { return QStringLiteral("AboutWindow"); }
    // Fills the version and appends the credits.
    void windowDidLoad() override;

    QLabel* versionTF() const { return m_versionTF; }
    QTextBrowser* creditsTextView() const { return m_creditsTextView; }
    void setOutlets(QLabel* versionTF, QTextBrowser* creditsTextView);

private:
    QPointer<QLabel> m_versionTF;
    QPointer<QTextBrowser> m_creditsTextView;
};
