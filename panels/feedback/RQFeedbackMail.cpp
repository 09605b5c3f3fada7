/*
 * Turns the user's text, an optional crash log and console lines into a finished mail.
 * mailSubject, filteredConsoleOutput and bodyText make the strings that can fill a Message;
 * mimeMessage then turns a Message into bytes, with the subject going through oneLine and
 * encodedHeaderValue and the text and attachment through base64Lines. No state is kept between
 * calls, though a new UUID makes two messages from the same input differ.
 */
#include "panels/feedback/RQFeedbackMail.h"

#include <QFile>
#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QUuid>

namespace {

const QString hyphens = QStringLiteral("----------");

QString section(const QString& title, const QString& content)
{
    return title + QLatin1Char('\n') + hyphens + QLatin1Char('\n') + content + QStringLiteral("\n\n");
}

// Base64 in lines of 76 characters, each ended by CRLF.
QByteArray base64Lines(const QByteArray& data)
{
    const QByteArray encoded = data.toBase64();
    QByteArray lines;
    // 100 bytes encode to 136 characters and so give lines of 76 and 60; empty data gives no line
    // at all.
    for (qsizetype i = 0; i < encoded.size(); i += 76)
        lines += encoded.mid(i, 76) + "\r\n";
    return lines;
}

bool isPlainAscii(const QString& text)
{
    for (QChar c : text)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

} // namespace

QString RQFeedbackMail::oneLine(const QString& text)
{
    // Unwanted characters become spaces first, then simplified() trims the ends and collapses
    // runs, so "a\r\n\tb" ends as "a b". The line and paragraph separators are tested by name
    // because Unicode does not class them as control characters.
    QString line;
    line.reserve(text.size());
    for (QChar c : text)
        line += (c.category() == QChar::Other_Control || c == QChar::LineSeparator ||
                 c == QChar::ParagraphSeparator)
                    ? QLatin1Char(' ')
                    : c;
    return line.simplified();
}

QString RQFeedbackMail::mailSubject(int reportType, const QString& summary)
{
    const QString text = oneLine(summary);
    switch (reportType) {
    case Suggestion:
        return QStringLiteral("Reelquill Suggestion: '%1'").arg(text);
    case BugReport:
        return QStringLiteral("Reelquill Bug: '%1'").arg(text);
    case LocalizationProblem:
        return QStringLiteral("Localization Problem: '%1'").arg(text);
    // General feedback and any unknown tag end here, and the summary is then left out of the
    // subject.
    default:
        return QStringLiteral("Reelquill Feedback");
    }
}

std::optional<QString> RQFeedbackMail::filteredConsoleOutput(const QString& consoleLogPath)
{
    QFile file(consoleLogPath);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // Bytes that are not valid UTF-8 become replacement characters instead of failing the read.
    // The search below is case-sensitive.
    const QString text = QString::fromUtf8(file.readAll());
    QStringList matches;
    for (const QString& line : text.split(QLatin1Char('\n')))
        if (line.contains(QLatin1String("Reelquill")))
            matches << line;
    return matches.join(QLatin1Char('\n'));
}

QString RQFeedbackMail::bodyText(const QString& summary, const QString& details, bool crashLogAttached,
                                 const std::optional<QString>& consoleOutput)
{
    QString body = section(QStringLiteral("Summary"), summary) + section(QStringLiteral("Details"), details);
    // Only a note with the file name goes into the text; the log itself travels in
    // Message::attachment.
    if (crashLogAttached)
        body += section(QStringLiteral("Crash Log"),
                        QStringLiteral("(attached: %1)").arg(crashLogAttachmentName()));
    // An empty string still gets its section; only a missing value leaves it out.
    if (consoleOutput)
        body += section(QStringLiteral("Console Output"), *consoleOutput);
    return body;
}

QByteArray RQFeedbackMail::encodedHeaderValue(const QString& value)
{
    if (isPlainAscii(value))
        return value.toLatin1();
    // Encoded words of at most 75 characters: 45 bytes of UTF-8 make 60 of
    // base64; a character is never split between two words.
    QByteArrayList words;
    QByteArray chunk;
    // The wrapper adds 12 characters to the 60 of base64, so a full word has 72. Fifty "é" of 2
    // bytes each are cut at 44 bytes, since 46 would pass 45, and give words of 22, 22 and 6
    // characters.
    const auto flush = [&] {
        if (!chunk.isEmpty())
            words << "=?UTF-8?B?" + chunk.toBase64() + "?=";
        chunk.clear();
    };
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A surrogate pair is taken as one unit, because half a pair has no valid UTF-8 form; the
        // loop end then skips the second half.
        const qsizetype length = value.at(i).isHighSurrogate() && i + 1 < value.size() ? 2 : 1;
        const QByteArray bytes = value.mid(i, length).toUtf8();
        if (chunk.size() + bytes.size() > 45)
            flush();
        chunk += bytes;
        i += length - 1;
    }
    flush();
    // The space after the line break marks a continuation of the same header, and decoders drop it
    // between two encoded words.
    return words.join("\r\n ");
}

QByteArray RQFeedbackMail::dateHeaderValue(const QDateTime& date)
{
    // Whole minutes, with the sign taken apart from the digits: -12600 seconds become -210 minutes
    // and print as "-0330".
    const int offset = date.offsetFromUtc() / 60;
    const QString zone = QStringLiteral("%1%2%3")
                             .arg(offset < 0 ? QLatin1Char('-') : QLatin1Char('+'))
                             .arg(qAbs(offset) / 60, 2, 10, QLatin1Char('0'))
                             .arg(qAbs(offset) % 60, 2, 10, QLatin1Char('0'));
    // The C locale keeps day and month names in English, as mail headers need, whatever the user's
    // language.
    return (QLocale::c().toString(date, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss ")) + zone).toLatin1();
}

bool RQFeedbackMail::isPlainAddress(const QString& address)
{
    // Neither side may contain "@", so exactly one is accepted. The ASCII test is needed too: "$"
    // alone would also match before a final line break.
    static const QRegularExpression plain(
        QStringLiteral("^[^@\\s<>()\\[\\],;:\"]+@[^@\\s<>()\\[\\],;:\"]+$"));
    return isPlainAscii(address) && plain.match(address).hasMatch();
}

QByteArray RQFeedbackMail::mimeMessage(const Message& message)
{
    // Everything after the first "@"; without one it is empty and the Message-ID falls back to a
    // fixed domain.
    const QString domain = message.from.section(QLatin1Char('@'), 1);
    const QByteArray id = QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    // The underscore is not in the base64 alphabet, so the boundary cannot turn up inside either
    // part, both of which are base64.
    const QByteArray boundary = "=_reelquill_" + id;
    QByteArray mail;
    mail += "From: " + oneLine(message.from).toLatin1() + "\r\n";
    mail += "To: " + oneLine(message.to).toLatin1() + "\r\n";
    mail += "Subject: " + encodedHeaderValue(oneLine(message.subject)) + "\r\n";
    mail += "Date: " + dateHeaderValue(message.date) + "\r\n";
    mail += "Message-ID: <" + id + "@" +
            (domain.isEmpty() ? QByteArray("reelquill.invalid") : domain.toLatin1()) + ">\r\n";
    mail += "MIME-Version: 1.0\r\n";
    mail += "Content-Type: multipart/mixed; boundary=\"" + boundary + "\"\r\n\r\n";
    mail += "--" + boundary + "\r\n";
    mail += "Content-Type: text/plain; charset=UTF-8\r\n";
    mail += "Content-Transfer-Encoding: base64\r\n\r\n";
    QString body = message.body;
    // CRLF is reduced to LF first, otherwise the second step would turn it into CR CR LF. This
    // must happen before encoding, which hides the line ends.
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
        .replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    mail += base64Lines(body.toUtf8());
    if (!message.attachmentName.isEmpty()) {
        const QByteArray name = message.attachmentName.toLatin1();
        mail += "--" + boundary + "\r\n";
        mail += "Content-Type: text/plain; charset=UTF-8; name=\"" + name + "\"\r\n";
        mail += "Content-Disposition: attachment; filename=\"" + name + "\"\r\n";
        mail += "Content-Transfer-Encoding: base64\r\n\r\n";
        // The attachment's bytes go in as they are, without the line end conversion the body gets.
        mail += base64Lines(message.attachment);
    }
    mail += "--" + boundary + "--\r\n";
    return mail;
}
