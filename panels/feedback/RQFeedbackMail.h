#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <optional>

// The feedback mail: its subject by report type, its body of titled sections,
// the console lines it quotes and the MIME message it travels in. Pure
// functions, so the mail can be checked without a window or a server.
class RQFeedbackMail {
public:
    // Report type tags of the feedback window's pop-up.
    enum ReportType { Suggestion = 0, BugReport = 1, LocalizationProblem = 2, GeneralFeedback = 3 };

    // The subject for a report type; the summary is put on one line first.
    static QString mailSubject(int reportType, const QString& summary);
    // The summary with line breaks and other control characters turned into
    // single spaces, so it cannot add header lines.
    static QString oneLine(const QString& text);

    // The lines of a console log that name the application, in order, joined
    // by "\n" (empty when none does); nothing when the log cannot be read.
    static std::optional<QString> filteredConsoleOutput(const QString& consoleLogPath);

    // The body: Summary and Details always; Crash Log when the crash log is
    // attached; Console Output when consoleOutput is given. Each section is a
    // title, ten hyphens, the content and an empty line.
    static QString bodyText(const QString& summary, const QString& details, bool crashLogAttached,
                            const std::optional<QString>& consoleOutput);
    // The name the attached crash log carries.
    static QString crashLogAttachmentName() { return QStringLiteral("Reelquill.crash.log"); }

    struct Message {
        QString from;
        QString to;
        QString subject;
        QString body;
        // The crash log; none when empty name.
        QString attachmentName;
        QByteArray attachment;
        QDateTime date;
    };
    // An RFC 5322 message with CRLF line ends: From, To, Subject (RFC 2047
    // encoded when not plain ASCII), Date, Message-ID, MIME-Version, and a
    // multipart/mixed body of the text (UTF-8, base64) and the attachment.
    static QByteArray mimeMessage(const Message& message);

    // A header value as RFC 2047 encoded words when it is not printable ASCII.
    static QByteArray encodedHeaderValue(const QString& value);
    // "Fri, 19 Dec 2026 07:30:00 +0100".
    static QByteArray dateHeaderValue(const QDateTime& date);
    // A plain address (local@domain, no spaces, brackets or line breaks).
    static bool isPlainAddress(const QString& address);
};
