#pragma once

#include <QByteArray>
#include <QMetaType>
#include <QString>
#include <QVariant>

namespace platform {

// A keyed archive's object reference (a binary property list UID).
struct PropertyListUid {
    quint64 value = 0;
    friend bool operator==(const PropertyListUid& a, const PropertyListUid& b) { return a.value == b.value; }
};

// Property lists (XML or binary) as Qt values. Dictionaries become QVariantMap,
// arrays QVariantList, strings QString, integers qint64, reals double, booleans
// bool, dates QDateTime (UTC) and data QByteArray; UIDs (binary only)
// PropertyListUid. Reading treats its input as untrusted: any fault gives an
// invalid QVariant and a message, never a crash. The binary form is read and
// written by our own code and keeps dates to the millisecond; the XML form goes
// through libplist, which keeps whole seconds between the years 1933 and 2069.
class PropertyList {
public:
    enum class Format { Xml, Binary };

    // The format is detected from the data ("bplist00" header or XML text).
    static QVariant read(const QByteArray& data, QString* error = nullptr);
    static QVariant readFile(const QString& path, QString* error = nullptr);
    // Empty QByteArray and a message when the value holds a type a property list cannot hold.
    static QByteArray write(const QVariant& value, Format format, QString* error = nullptr);
    // Written through AtomicFile, so a failure leaves any previous file untouched.
    static bool writeFile(const QVariant& value, const QString& path, Format format,
                          QString* error = nullptr);
};

} // namespace platform

Q_DECLARE_METATYPE(platform::PropertyListUid)
