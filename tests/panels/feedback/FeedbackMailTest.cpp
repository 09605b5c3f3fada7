/*
 * Checks how a feedback report becomes a mail and how its delivery fails: subject, body sections,
 * filtered console lines, encoded headers, address rules and the SMTP time-out. Text functions are
 * compared with exact strings, while the last test talks to a fake server. One rule runs through
 * the header tests: a line break in the user's text must not start a header of its own.
 */
#include "panels/feedback/RQFeedbackMail.h"
#include "panels/feedback/RQSMTPMailer.h"
#include "tests/support/FakeSMTPServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

namespace {

TEST(FeedbackMailTest, SubjectByReportTypeOnOneLine)
{
    struct Case {
        int type;
        QString summary;
        QString subject;
    };
    // Types outside 0 to 2 get a general subject without the summary. In the last case the CR LF
    // pair becomes one space and the final newline disappears, so the whole text stays inside the
    // subject.
    for (const Case& c :
         {Case{0, "Tape labels", "Reelquill Suggestion: 'Tape labels'"},
          Case{1, "Crash on import", "Reelquill Bug: 'Crash on import'"},
          Case{2, "Wrong German text", "Localization Problem: 'Wrong German text'"},
          Case{3, "Anything", "Reelquill Feedback"}, Case{-1, "x", "Reelquill Feedback"},
          Case{1, "first\r\nBcc: all@example.com\n", "Reelquill Bug: 'first Bcc: all@example.com'"}})
        EXPECT_EQ(RQFeedbackMail::mailSubject(c.type, c.summary), c.subject) << c.summary.toStdString();
}

TEST(FeedbackMailTest, SectionsInOrderAndOnlyWhenPresent)
{
    // The body only names the crash log, which travels as an attachment, while the console lines
    // are written out in full.
    EXPECT_EQ(RQFeedbackMail::bodyText("S", "D", true, QString("Reelquill: a")),
              "Summary\n----------\nS\n\nDetails\n----------\nD\n\n"
              "Crash Log\n----------\n(attached: Reelquill.crash.log)\n\n"
              "Console Output\n----------\nReelquill: a\n\n");
    // No crash log; the console switch on with no matching line: present and empty.
    EXPECT_EQ(RQFeedbackMail::bodyText("S", "D", false, QString()),
              "Summary\n----------\nS\n\nDetails\n----------\nD\n\nConsole Output\n----------\n\n\n");
    // nullopt leaves the console section out altogether, whereas the null QString above still
    // produces its heading.
    EXPECT_EQ(RQFeedbackMail::bodyText("S", "D", false, std::nullopt),
              "Summary\n----------\nS\n\nDetails\n----------\nD\n\n");
}

TEST(FeedbackMailTest, ConsoleLinesNamingTheApplication)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("console.log");
    // The file does not exist yet, and that gives nullopt, not an empty text.
    EXPECT_EQ(RQFeedbackMail::filteredConsoleOutput(path), std::nullopt);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("t Reelquill[1]: one\nt other[2]: no\nt Reelquill[1]: two\n");
    // Closing writes out QFile's buffer, so the lines are on disk before they are read back. The
    // result joins the matching lines without a final newline.
    file.close();
    EXPECT_EQ(RQFeedbackMail::filteredConsoleOutput(path),
              QString("t Reelquill[1]: one\nt Reelquill[1]: two"));
}

TEST(FeedbackMailTest, MessageHeadersAreEncodedAndCannotBeInjected)
{
    RQFeedbackMail::Message m;
    m.from = "me@example.org";
    m.to = "support@example.com";
    m.subject = "Reelquill Bug: 'Über\r\nBcc: all@example.com'";
    m.body = "Summary\n";
    // A fixed offset of 3600 seconds gives +0100 in the Date header on every machine, whatever its
    // own time zone.
    m.date = QDateTime(QDate(2026, 12, 19), QTime(7, 30), QTimeZone(3600));
    const QByteArray mail = RQFeedbackMail::mimeMessage(m);
    // Splitting at the newline leaves a CR at the end of each piece, which does not disturb a test
    // of how the line begins.
    const QByteArrayList lines = mail.split('\n');
    for (const QByteArray& line : lines)
        EXPECT_FALSE(line.startsWith("Bcc:")) << line.toStdString();
    EXPECT_TRUE(mail.contains("From: me@example.org\r\n"));
    EXPECT_TRUE(mail.contains("Date: Sat, 19 Dec 2026 07:30:00 +0100\r\n"));
    // The part after the @ in the message id comes from the sender's address.
    EXPECT_TRUE(mail.contains("@example.org>\r\n"));
    EXPECT_TRUE(mail.contains("Message-ID: <"));
    // This is the subject with its line break already turned into one space. Encoding it must give
    // the same bytes as the mail contains.
    const QByteArray encoded =
        RQFeedbackMail::encodedHeaderValue("Reelquill Bug: 'Über Bcc: all@example.com'");
    EXPECT_TRUE(encoded.startsWith("=?UTF-8?B?"));
    EXPECT_TRUE(mail.contains("Subject: " + encoded + "\r\n"));
    // Long values fold into several words, each within 75 characters, that decode back.
    const QString longText = QString(40, QChar(0x00e9)) + QStringLiteral(" \U0001F600");
    QByteArray decoded;
    for (const QByteArray& word : RQFeedbackMail::encodedHeaderValue(longText).split('\n')) {
        const QByteArray w = word.trimmed();
        // 75 is the limit that RFC 2047 sets for one encoded word. The text has 40 * 2 + 1 + 4 =
        // 85 bytes in UTF-8, or 116 characters in Base64, so one word cannot hold it.
        EXPECT_LE(w.size(), 75);
        ASSERT_TRUE(w.startsWith("=?UTF-8?B?") && w.endsWith("?="));
        // The prefix has 10 characters and the closing mark 2, so the Base64 part is the word's
        // size less 12.
        decoded += QByteArray::fromBase64(w.mid(10, w.size() - 12));
    }
    EXPECT_EQ(QString::fromUtf8(decoded), longText);
    EXPECT_EQ(RQFeedbackMail::encodedHeaderValue("plain"), QByteArray("plain"));
}

TEST(FeedbackMailTest, AddressesMustBePlain)
{
    EXPECT_TRUE(RQFeedbackMail::isPlainAddress("me@example.org"));
    // Among the refused forms are a missing half, a space, a line break, angle brackets and a
    // second @ sign.
    for (const char* bad : {"", "me", "me@", "@x", "a b@x", "a@x\r\nBcc: y@z", "<a@x>", "a@b@c"})
        EXPECT_FALSE(RQFeedbackMail::isPlainAddress(bad)) << bad;
}

// A server that accepts the connection and never greets: the delivery ends
// with an error within its time-out.
TEST(FeedbackMailTest, SilentServerTimesOut)
{
    FakeSMTPServer server;
    server.silent = true;
    RQSMTPMailer::Delivery delivery;
    delivery.server = QUrl(server.url());
    delivery.sender = "me@example.org";
    delivery.recipient = "support@example.com";
    delivery.message = "Subject: x\r\n\r\nx\r\n";
    // The server does accept the connection, so it is the second limit of 1500 ms that has to end
    // the wait. The bound of 10 seconds below leaves room for slow machines.
    delivery.connectTimeoutMsecs = 1000;
    delivery.timeoutMsecs = 1500;
    QElapsedTimer timer;
    timer.start();
    const QString error = RQSMTPMailer::send(delivery);
    EXPECT_FALSE(error.isEmpty());
    EXPECT_LT(timer.elapsed(), 10000);
    // Only SMTP is spoken, whatever the setting says.
    delivery.server = QUrl("file:///etc/passwd");
    // A failure is reported as a non-empty text, here for a URL scheme other than SMTP.
    EXPECT_FALSE(RQSMTPMailer::send(delivery).isEmpty());
}

} // namespace
