/*
 * Drives the feedback window inside the assembled application, from the Help menu to the mail that
 * reaches a fake SMTP server or the link handed to the URL opener. The fixture puts an in-memory
 * password store in place of the shared one and resets the mail settings and the crash files, so a
 * test first saves settings or writes files and then opens the window. Sending continues after the
 * click returns, so the tests wait on a condition, such as the controller being destroyed or no
 * longer sending, before they look at the results.
 */
#include "catalog/support/RQLogger.h"
#include "panels/feedback/RQMailPasswordStore.h"
#include "panels/feedback/RQMailSettings.h"
#include "panels/feedback/RQMailSettingsSheet.h"
#include "panels/feedback/ZRFeedbackController.h"
#include "platform/CrashLog.h"
#include "platform/UserDefaults.h"
#include "tests/app/AssembledApplication.h"
#include "tests/support/EventLoop.h"
#include "tests/support/FakeSMTPServer.h"
#include "widgets/RQURLOpener.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <csignal>
#include <map>

namespace {

// Passwords kept in memory, answered on the next pass as the real store does.
class MemoryPasswordStore : public RQMailPasswordStore {
public:
    // The map belongs to the fixture and must outlive the store. Sharing it lets a test look up a
    // written password directly, without going through the asynchronous read.
    explicit MemoryPasswordStore(std::map<QString, QString>& passwords) : m_passwords(passwords) {}
    void readPassword(const QString& account, QObject* context, ReadDone done) override
    {
        const auto found = m_passwords.find(account);
        // An unknown account gives nullopt with an empty error text, so "no password stored"
        // differs both from a stored empty password and from a failed read.
        const std::optional<QString> password =
            found == m_passwords.end() ? std::nullopt : std::optional<QString>(found->second);
        // The answer is queued on the context object, so the caller's code after readPassword runs
        // before done does. If the context is destroyed first, Qt drops the queued call, and done
        // cannot touch a dead window.
        QMetaObject::invokeMethod(
            context, [done, password] { done(password, QString()); }, Qt::QueuedConnection);
    }
    void writePassword(const QString& account, const QString& password, QObject* context,
                       WriteDone done) override
    {
        // The map changes at once and replaces an earlier password for the account. Just the
        // confirmation waits for the next pass.
        m_passwords[account] = password;
        QMetaObject::invokeMethod(
            context, [done] { done(QString()); }, Qt::QueuedConnection);
    }

private:
    std::map<QString, QString>& m_passwords;
};

// Gathers the text the logger hands to its listeners from registration on, so a test can search it
// for something that must not be logged.
class LogCopy : public RQLoggerListener {
public:
    void appendLogString(const QString& text) override { log += text; }
    QString log;
};

// Creates missing parent folders first, since QFile opens no file in a folder that does not exist.
// The data is flushed and the file closed when the local QFile goes out of scope.
void writeFile(const QString& path, const QByteArray& data)
{
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed ASSERT leaves this helper, not the calling test, which carries on with the failure
    // recorded.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

class FeedbackWindowTest : public AssembledApplicationTest {
protected:
    void SetUp() override
    {
        AssembledApplicationTest::SetUp();
        // setShared hands back the store it replaces. It is kept here so that TearDown can put it
        // back.
        previousStore = RQMailPasswordStore::setShared(std::make_unique<MemoryPasswordStore>(passwords));
        QFile::remove(platform::CrashLog::crashLogPath());
        QFile::remove(platform::CrashLog::consoleLogPath());
        RQMailSettings{}.save();
    }
    void TearDown() override
    {
        // Looks the window up again after every pass, because the pointer from the round before
        // may refer to a deleted widget. This happens while the in-memory store is still
        // installed, so a closing window does not meet the restored one.
        for (QWidget* w = RQWindowController::findWindowForControllerClass<ZRFeedbackController>(); w;
             w = RQWindowController::findWindowForControllerClass<ZRFeedbackController>()) {
            w->close();
            endPass();
        }
        // A handler set by a test captures that test's local variables by reference, and these are
        // gone by now.
        RQURLOpener::setHandler(nullptr);
        RQMailPasswordStore::setShared(std::move(previousStore));
        RQMailSettings{}.save();
        AssembledApplicationTest::TearDown();
    }
    // Send Feedback... from the Help menu, as the user chooses it.
    ZRFeedbackController* openFromMenu()
    {
        // A missing menu or menu item triggers nothing, so the lookup below finds no window and
        // the result is null. Callers therefore assert the pointer before using it.
        QMenu* help = mainWindow()->menuBar()->findChild<QMenu*>(QStringLiteral("helpMenu"));
        for (QAction* action : help ? help->actions() : QList<QAction*>{})
            if (action->text() == QStringLiteral("Send &Feedback..."))
                action->trigger();
        QWidget* window = RQWindowController::findWindowForControllerClass<ZRFeedbackController>();
        auto* controller =
            window ? qobject_cast<ZRFeedbackController*>(RQWindowController::delegateOfWindow(window))
                   : nullptr;
        // EXPECT and not ASSERT, because Google Test's ASSERT macros cannot be used in a function
        // that returns a value.
        EXPECT_TRUE(controller && window->isVisible());
        return controller;
    }
    static void fill(ZRFeedbackController& c, int typeIndex, const QString& summary, const QString& details)
    {
        // The index is the row in the pop-up. In the tests below, row 0 leads to a "Suggestion"
        // subject and row 1 to a "Bug" subject.
        c.outlets().reportTypePopUp->setCurrentIndex(typeIndex);
        c.outlets().summaryTF->setText(summary);
        c.outlets().detailsTextView->setPlainText(details);
    }
    static bool waitUntil(const std::function<bool()>& done) { return rqtest::waitFor(done); }
    // The decoded parts of a multipart message, in order.
    static QByteArrayList partsOf(const QByteArray& message)
    {
        // The searched text is 10 characters long, so at + 10 is the first character of the
        // boundary. With boundary="ab" the delimiter becomes "--ab".
        const int at = message.indexOf("boundary=\"");
        const QByteArray boundary = "--" + message.mid(at + 10, message.indexOf('"', at + 10) - at - 10);
        QByteArrayList parts;
        qsizetype from = message.indexOf(boundary);
        // A part is what lies between one delimiter and the next. The closing "--ab--" also starts
        // with "--ab", so it ends the last part and then has no successor: three delimiters give
        // two parts.
        while (from >= 0) {
            const qsizetype next = message.indexOf(boundary, from + boundary.size());
            if (next < 0)
                break;
            const QByteArray part = message.mid(from + boundary.size(), next - from - boundary.size());
            // The part's headers end at the first blank line, and the 4 skips its "\r\n\r\n".
            // fromBase64 ignores characters outside its alphabet, so the line breaks within and
            // after the encoded text do no harm.
            const qsizetype body = part.indexOf("\r\n\r\n");
            parts << QByteArray::fromBase64(part.mid(body + 4));
            from = next;
        }
        return parts;
    }

    std::map<QString, QString> passwords;
    std::unique_ptr<RQMailPasswordStore> previousStore;
};

TEST_F(FeedbackWindowTest, SwitchesFollowTheReportTypeAndTheCrashLog)
{
    ZRFeedbackController* c = openFromMenu();
    ASSERT_TRUE(c);
    const auto& o = c->outlets();
    EXPECT_EQ(o.reportTypePopUp->currentData().toInt(), 0);
    EXPECT_FALSE(o.includeCrashReportSwitch->isEnabled());
    EXPECT_FALSE(o.noCrashLogFoundTF->isHidden());
    EXPECT_FALSE(o.includeConsoleOutputSwitch->isEnabled());
    EXPECT_FALSE(o.includeConsoleOutputSwitch->isChecked());
    // Row 1 enables the console switch and also ticks it. Row 2 must undo both, or console output
    // would stay chosen for a type that does not offer it.
    o.reportTypePopUp->setCurrentIndex(1);
    EXPECT_TRUE(o.includeConsoleOutputSwitch->isEnabled());
    EXPECT_TRUE(o.includeConsoleOutputSwitch->isChecked());
    o.reportTypePopUp->setCurrentIndex(2);
    EXPECT_FALSE(o.includeConsoleOutputSwitch->isEnabled());
    EXPECT_FALSE(o.includeConsoleOutputSwitch->isChecked());
    // With no crash log, ticking the switch still adds no section.
    o.includeCrashReportSwitch->setChecked(true);
    EXPECT_FALSE(c->mailBody().contains("Crash Log"));
    // A second Send Feedback shows the same window.
    EXPECT_EQ(openFromMenu(), c);
}

// With a server set, Send delivers one MIME message with the text and the
// crash log as its two parts; the window closes and the crash log is gone.
TEST_F(FeedbackWindowTest, SendDeliversTheReportToTheServer)
{
    FakeSMTPServer server;
    RQMailSettings{server.url(), QString(), "me@example.org"}.save();
    writeFile(platform::CrashLog::crashLogPath(), "Reelquill[7] crashed: SIGSEGV\nBacktrace:\n#0 x\n");
    // Lines of two processes are mixed here. The expected mail below holds the "first" and "last"
    // lines and leaves out the one from other[9].
    writeFile(platform::CrashLog::consoleLogPath(),
              "d Reelquill[7]: first\nd other[9]: skip\nd Reelquill[7]: last\n");

    // The controller is destroyed once the mail is delivered. A QPointer turns null at that
    // moment, which is what the wait below looks for, where a plain pointer would dangle.
    QPointer<ZRFeedbackController> c = openFromMenu();
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->outlets().includeCrashReportSwitch->isEnabled());
    EXPECT_TRUE(c->outlets().noCrashLogFoundTF->isHidden());
    fill(*c, 1, "Crash on import", "It crashed.");
    c->outlets().sendButton->click();
    // The click returns while the mail is still under way. The disabled button keeps a second
    // click from sending the report twice.
    EXPECT_TRUE(c->isSending());
    EXPECT_FALSE(c->outlets().sendButton->isEnabled());
    ASSERT_TRUE(waitUntil([&] { return c.isNull(); }));

    ASSERT_TRUE(server.messageEnded);
    EXPECT_TRUE(server.commands.contains("MAIL FROM:<me@example.org>"));
    const QString support = ZRFeedbackController::supportMailAddress();
    EXPECT_TRUE(server.commands.contains("RCPT TO:<" + support + ">"));
    const QByteArray& mail = server.message;
    EXPECT_TRUE(mail.contains("From: me@example.org\r\n"));
    EXPECT_TRUE(mail.contains("To: " + support.toLatin1() + "\r\n"));
    EXPECT_TRUE(mail.contains("Subject: Reelquill Bug: 'Crash on import'\r\n"));
    EXPECT_TRUE(mail.contains("\r\nDate: "));
    EXPECT_TRUE(mail.contains("\r\nMessage-ID: <"));
    const QByteArrayList parts = partsOf(mail);
    ASSERT_EQ(parts.size(), 2);
    // The text part uses CRLF line ends, also in the console lines that were written with a bare
    // LF. The crash log appears here just as a note naming the attachment.
    EXPECT_EQ(
        QString::fromUtf8(parts[0]),
        QString("Summary\r\n----------\r\nCrash on import\r\n\r\nDetails\r\n----------\r\nIt crashed.\r\n\r\n"
                "Crash Log\r\n----------\r\n(attached: Reelquill.crash.log)\r\n\r\n"
                "Console Output\r\n----------\r\nd Reelquill[7]: first\r\nd Reelquill[7]: last\r\n\r\n"));
    // The attachment keeps the bytes of the file, so its line ends stay LF.
    EXPECT_EQ(parts[1], QByteArray("Reelquill[7] crashed: SIGSEGV\nBacktrace:\n#0 x\n"));
    EXPECT_FALSE(QFile::exists(platform::CrashLog::crashLogPath()));
}

// A refused message leaves the window open with the reason, the text and the crash log.
TEST_F(FeedbackWindowTest, RefusedMessageKeepsTheWindowOpen)
{
    FakeSMTPServer server;
    // A 5xx reply is a permanent refusal in SMTP. Its code must show up in the window's status
    // text.
    server.dataReply = "554 Message rejected\r\n";
    RQMailSettings{server.url(), QString(), "me@example.org"}.save();
    writeFile(platform::CrashLog::crashLogPath(), "crash\n");
    QPointer<ZRFeedbackController> c = openFromMenu();
    ASSERT_TRUE(c);
    fill(*c, 0, "Idea", "More columns.");
    c->outlets().sendButton->click();
    // The check of c comes first so that a destroyed controller is never dereferenced. It keeps
    // the condition false, and the wait then fails instead of crashing.
    ASSERT_TRUE(waitUntil([&] { return c && !c->isSending(); }));
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->window()->isVisible());
    EXPECT_TRUE(c->outlets().statusTF->text().contains("554")) << c->outlets().statusTF->text().toStdString();
    EXPECT_EQ(c->outlets().summaryTF->text(), QString("Idea"));
    EXPECT_EQ(c->outlets().detailsTextView->toPlainText(), QString("More columns."));
    EXPECT_TRUE(c->outlets().sendButton->isEnabled());
    EXPECT_TRUE(QFile::exists(platform::CrashLog::crashLogPath()));
}

// Without a server, Send opens the mail program on a mailto: link.
TEST_F(FeedbackWindowTest, WithoutAServerSendOpensAMailLink)
{
    QList<QUrl> opened;
    // Returning true reports the link as opened, after which the window closes as it does after a
    // delivery.
    RQURLOpener::setHandler([&](const QUrl& url) {
        opened << url;
        return true;
    });
    QPointer<ZRFeedbackController> c = openFromMenu();
    ASSERT_TRUE(c);
    fill(*c, 0, "Tape labels", "Print them.");
    c->outlets().sendButton->click();
    // The link is handed over during the click itself, so no pass is needed. The size is asserted
    // before opened[0] is read.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened[0].scheme(), QString("mailto"));
    EXPECT_EQ(opened[0].path(), ZRFeedbackController::supportMailAddress());
    // Asking for the fully encoded query and decoding it once turns "Tape%20labels" back into
    // "Tape labels", whichever characters QUrl would have left escaped by default.
    const QString query = QUrl::fromPercentEncoding(opened[0].query(QUrl::FullyEncoded).toLatin1());
    EXPECT_TRUE(query.contains("subject=Reelquill Suggestion: 'Tape labels'"));
    EXPECT_TRUE(query.contains("Print them."));
    ASSERT_TRUE(waitUntil([&] { return c.isNull(); }));
}

// The password goes to the secret store only: not into the settings file nor
// the log; and over a server without STARTTLS it is not sent at all.
TEST_F(FeedbackWindowTest, PasswordStaysInTheSecretStore)
{
    // Registered before the password is typed, so the copy covers the settings sheet as well as
    // the attempt to send.
    auto log = std::make_shared<LogCopy>();
    RQLogger::registerForLogging(log);
    FakeSMTPServer server;
    QPointer<ZRFeedbackController> c = openFromMenu();
    ASSERT_TRUE(c);
    c->outlets().mailSettingsButton->click();
    QPointer<RQMailSettingsSheet> sheet = c->window()->findChild<RQMailSettingsSheet*>();
    ASSERT_TRUE(sheet);
    sheet->serverTF()->setText(server.url());
    sheet->userTF()->setText("me");
    sheet->senderTF()->setText("me@example.org");
    // Typed key by key, unlike the other fields: QLineEdit emits textEdited for typing but not for
    // setText.
    QTest::keyClicks(sheet->passwordTF(), "s3cret-pass");
    sheet->accept();
    // The sheet may be deleted or merely hidden when it is accepted, and either ends the wait.
    ASSERT_TRUE(waitUntil([&] { return !sheet || !sheet->isVisible(); }));
    const RQMailSettings settings = RQMailSettings::load();
    EXPECT_EQ(settings.user, QString("me"));
    // The account name comes from the reloaded settings, so this also shows that they lead to the
    // key the sheet wrote under. A missing key would yield an empty string here and fail the
    // comparison.
    EXPECT_EQ(passwords[settings.passwordAccount()], QString("s3cret-pass"));

    fill(*c, 1, "Bug", "Details");
    c->outlets().sendButton->click();
    ASSERT_TRUE(waitUntil([&] { return c && !c->isSending(); }));
    EXPECT_FALSE(c->outlets().statusTF->text().isEmpty());
    EXPECT_FALSE(server.messageEnded);
    for (const QString& command : server.commands)
        EXPECT_FALSE(command.startsWith("AUTH")) << command.toStdString();
    EXPECT_FALSE(c->outlets().statusTF->text().contains("s3cret"));
    // Logged text can reach listeners a pass later, so one pass runs before the copy is searched.
    endPass();
    EXPECT_FALSE(log->log.contains("s3cret"));
    // Writes pending settings to disk first. Otherwise the search below could miss a password that
    // is still held in memory.
    platform::UserDefaults::standardUserDefaults().synchronize();
    // The Hidden filter makes the iterator list dot files and also enter dot folders, where
    // settings are commonly kept.
    QDirIterator files(QDir::homePath(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.size() < 1024 * 1024 && file.open(QIODevice::ReadOnly))
            EXPECT_FALSE(file.readAll().contains("s3cret-pass")) << file.fileName().toStdString();
    }
    RQLogger::unregisterForLogging(log);
}

// The crash handler, in a child that crashes on purpose, leaves a crash log
// with the signal and a backtrace, which the feedback window then offers.
TEST_F(FeedbackWindowTest, CrashHandlerLeavesACrashLogTheWindowOffers)
{
    // The forked child shares this process's home, so its crash log lands where the window looks.
    GTEST_FLAG_SET(death_test_style, "fast");
    // The handler is installed in the forked child, so this process keeps its own signal handling.
    // KilledBySignal demands that the child still dies of SIGSEGV after writing its log, and a
    // handler that ended with a normal exit would fail.
    EXPECT_EXIT(
        {
            platform::CrashLog::installCrashHandler();
            std::raise(SIGSEGV);
        },
        ::testing::KilledBySignal(SIGSEGV), "");
    QFile crashLog(platform::CrashLog::crashLogPath());
    ASSERT_TRUE(crashLog.open(QIODevice::ReadOnly));
    const QByteArray text = crashLog.readAll();
    EXPECT_TRUE(text.contains("crashed: SIGSEGV (11)")) << text.toStdString();
    EXPECT_TRUE(text.contains("Backtrace:"));
    // More than three line ends means at least one line beyond the three-line sample log used in
    // the delivery test.
    EXPECT_GT(text.count('\n'), 3);

    ZRFeedbackController* c = openFromMenu();
    ASSERT_TRUE(c);
    EXPECT_TRUE(c->outlets().includeCrashReportSwitch->isEnabled());
    EXPECT_TRUE(c->outlets().includeCrashReportSwitch->isChecked());
    EXPECT_TRUE(c->outlets().noCrashLogFoundTF->isHidden());
    // mailBody uses plain LF, and the CRLF seen in the delivered message comes in later, on the
    // way to the server.
    EXPECT_TRUE(c->mailBody().contains("Crash Log\n----------\n"));
}

} // namespace
