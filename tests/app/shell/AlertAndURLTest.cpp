/*
 * Checks the message-box alert service with real boxes, then the addresses built by RQWebSite and
 * the handler hook of RQURLOpener. The box tests depend on order: a click is queued first, and the
 * blocking runAlert call then delivers it from its own event loop.
 */
#include "app/shell/RQWebSite.h"
#include "widgets/RQAlertService.h"
#include "widgets/RQMessageBoxAlertService.h"
#include "widgets/RQURLOpener.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

QMessageBox* openBox()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* box = qobject_cast<QMessageBox*>(widget); box && box->isVisible())
            return box;
    }
    return nullptr;
}

// Has to be called before runAlert, which returns only once a button is clicked. The zero timer
// fires inside the box's event loop, when openBox can find it.
void clickButtonLater(const QString& title)
{
    QTimer::singleShot(0, [title] {
        QMessageBox* box = openBox();
        ASSERT_NE(box, nullptr);
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == title)
                button->click();
        }
    });
}

TEST(AlertServiceTest, MessageBoxesAnswerTheIndexOfTheClickedButton)
{
    RQMessageBoxAlertService service;
    const RQAlert alert{"Title", "Message", {"Quit", "Continue", "Other"}};
    clickButtonLater("Continue");
    EXPECT_EQ(service.runAlert(alert), RQAlertService::AlternateButton);
    clickButtonLater("Other");
    EXPECT_EQ(service.runAlert(alert), RQAlertService::OtherButton);

    QWidget window;
    window.show();
    int answer = -1;
    // A sheet does not block, so the box can be found and clicked directly here, and the answer
    // arrives through the callback.
    service.beginSheet(alert, &window, [&answer](int button) { answer = button; });
    QMessageBox* box = openBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "Title");
    EXPECT_EQ(box->informativeText(), "Message");
    box->defaultButton()->click();
    EXPECT_EQ(answer, RQAlertService::DefaultButton);

    // An alert without button titles still gets an OK button, which counts as the default one.
    clickButtonLater("OK");
    EXPECT_EQ(service.runAlert(RQAlert{"No buttons given", {}, {}}), RQAlertService::DefaultButton);
}

TEST(WebSiteTest, PagesAndFeedbackAddresses)
{
    RQWebSite::setBaseURL(QUrl("http://127.0.0.1:8080/site"));
    EXPECT_EQ(RQWebSite::downloadPageURL().toString(),
              "http://127.0.0.1:8080/site/download.html?within_app=yes");
    EXPECT_EQ(RQWebSite::frontPageURL().toString(), "http://127.0.0.1:8080/site/?within_app=yes");
    EXPECT_EQ(RQWebSite::versionsFileURL().toString(), "http://127.0.0.1:8080/site/CurrentVersions.xml");
    RQWebSite::setBaseURL({});
    EXPECT_NE(RQWebSite::baseURL().host(), "127.0.0.1");

    const QByteArray mail = RQWebSite::feedbackMailURL().toEncoded();
    EXPECT_TRUE(mail.startsWith("mailto:" + RQWebSite::supportMailAddress().toUtf8() + "?subject="));
    EXPECT_TRUE(mail.endsWith("?subject=Reelquill%20Suggestion%20or%20Bug%20Report")) << mail.constData();

    QList<QUrl> opened;
    RQURLOpener::setHandler([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    EXPECT_TRUE(RQURLOpener::openURL(RQWebSite::supportPageURL()));
    // The handler accepts whatever it is given, so this refusal comes from openURL itself. The
    // list compared below holds one address, which shows that the empty one never reached the
    // handler.
    EXPECT_FALSE(RQURLOpener::openURL(QUrl()));
    RQURLOpener::setHandler({});
    EXPECT_EQ(opened, QList<QUrl>{RQWebSite::supportPageURL()});
}

} // namespace
