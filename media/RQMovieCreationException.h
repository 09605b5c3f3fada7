#pragma once

#include <QByteArray>
#include <QString>

#include <exception>

// Raised when a movie cannot be made or compressed. The reason is a complete,
// localized sentence that callers show to the user as it stands.
class RQMovieCreationException : public std::exception {
public:
    static inline const QString kName = QStringLiteral("RQMovieCreationException");

    explicit RQMovieCreationException(const QString& reason) : m_reason(reason), m_utf8(reason.toUtf8()) {}

    QString name() const { return kName; }
    QString reason() const { return m_reason; }
    const char* what() const noexcept override { return m_utf8.constData(); }

private:
    QString m_reason;
    QByteArray m_utf8;
};
