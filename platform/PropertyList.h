#pragma once

#include <QByteArray>
#include <QString>
#include <QVariant>

namespace platform {

// Property lists (XML or binary) as Qt values. Dictionaries become QVariantMap,
// arrays QVariantList, strings QString, integers qint64 (unsigned values above
// the signed range quint64), reals double, booleans bool, dates QDateTime (UTC)
// and data QByteArray. Reading treats its input as untrusted: any fault gives an
// invalid QVariant and a message, never a crash.
class PropertyList {
public:
    enum class Format { Xml, Binary };

    // The format is detected from the data ("bplist00" header or XML text).
    static QVariant read(const QByteArray& data, QString* error = nullptr);
    static QVariant readFile(const QString& path, QString* error = nullptr);
    // Empty QByteArray and a message when the value holds a type a property list cannot hold.
    static QByteArray write(const QVariant& value, Format format, QString* error = nullptr);
    // Written through AtomicFile, so a failure leaves any previous file untouched.
    static bool writeFile(const QVariant& value, const QString& path, Format format, QString* error = nullptr);
};

} // namespace platform
