#include "platform/PropertyList.h"

#include "platform/AtomicFile.h"
#include "platform/BinaryPlistReader.h"
#include "platform/BinaryPlistWriter.h"

#include <QDateTime>
#include <QFile>
#include <QStringList>
#include <QTimeZone>

#include <plist/plist.h>

#include <cmath>
#include <limits>
#include <memory>

namespace platform {

namespace {

// libplist keeps dates as whole seconds and microseconds since 2001-01-01 UTC.
constexpr qint64 kEpoch2001 = 978307200;
// Far above any file the application writes, and below libplist's 32-bit sizes.
constexpr qint64 kMaxInputSize = 256 * 1024 * 1024;

struct PlistDeleter {
    void operator()(void* node) const { plist_free(node); }
};
using PlistPtr = std::unique_ptr<void, PlistDeleter>;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

QVariant toVariant(plist_t node, int depth, QString* error)
{
    if (depth > BinaryPlistReader::kMaxDepth) {
        setError(error, QStringLiteral("Property list nested too deeply"));
        return {};
    }
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t value = 0;
        plist_get_bool_val(node, &value);
        return bool(value);
    }
    case PLIST_UINT: {
        uint64_t value = 0;
        plist_get_uint_val(node, &value);
        // libplist keeps negative integers in the same 64 bits; signed is the common reading.
        return qint64(value);
    }
    case PLIST_REAL: {
        double value = 0;
        plist_get_real_val(node, &value);
        return value;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        return text ? QString::fromUtf8(text, qsizetype(length)) : QString(QLatin1String(""));
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        return bytes ? QByteArray(bytes, qsizetype(length)) : QByteArray("");
    }
    case PLIST_DATE: {
        int32_t seconds = 0, micros = 0;
        plist_get_date_val(node, &seconds, &micros);
        // Rounded: the binary reader truncates the stored double, so .535 arrives as 534999 µs.
        const qint64 ms = (kEpoch2001 + qint64(seconds)) * 1000 + std::llround(double(micros) / 1000.0);
        return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc());
    }
    case PLIST_UID: {
        uint64_t value = 0;
        plist_get_uid_val(node, &value);
        return QVariant::fromValue(PropertyListUid{value});
    }
    case PLIST_ARRAY: {
        QVariantList list;
        const uint32_t size = plist_array_get_size(node);
        list.reserve(qsizetype(size));
        for (uint32_t i = 0; i < size; ++i) {
            QVariant item = toVariant(plist_array_get_item(node, i), depth + 1, error);
            if (!item.isValid())
                return {};
            list.append(std::move(item));
        }
        return list;
    }
    case PLIST_DICT: {
        QVariantMap map;
        plist_dict_iter iter = nullptr;
        plist_dict_new_iter(node, &iter);
        for (;;) {
            char* key = nullptr;
            plist_t value = nullptr;
            plist_dict_next_item(node, iter, &key, &value);
            if (!value) {
                free(key);
                break;
            }
            QVariant item = toVariant(value, depth + 1, error);
            const QString keyText = QString::fromUtf8(key ? key : "");
            free(key);
            if (!item.isValid()) {
                free(iter);
                return {};
            }
            map.insert(keyText, std::move(item));
        }
        free(iter);
        return map;
    }
    default:
        setError(error, QStringLiteral("Property list holds a value of unknown type"));
        return {};
    }
}

plist_t fromVariant(const QVariant& value, int depth, QString* error);

plist_t fromMap(const QVariantMap& map, int depth, QString* error)
{
    plist_t dict = plist_new_dict();
    for (auto it = map.cbegin(); it != map.cend(); ++it) {
        plist_t item = fromVariant(it.value(), depth + 1, error);
        if (!item) {
            plist_free(dict);
            return nullptr;
        }
        plist_dict_set_item(dict, it.key().toUtf8().constData(), item);
    }
    return dict;
}

plist_t fromList(const QVariantList& list, int depth, QString* error)
{
    plist_t array = plist_new_array();
    for (const QVariant& element : list) {
        plist_t item = fromVariant(element, depth + 1, error);
        if (!item) {
            plist_free(array);
            return nullptr;
        }
        plist_array_append_item(array, item);
    }
    return array;
}

// XML cannot hold most control characters (U+0001 in a clip description),
// and a strict reader refuses the whole file for one: they are left out.
QByteArray xmlText(const QString& text)
{
    QString clean;
    clean.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        const char16_t u = c.unicode();
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            clean.append(c);
            clean.append(text.at(++i));
            continue;
        }
        if ((u < 0x20 && u != 0x09 && u != 0x0A && u != 0x0D) || c.isSurrogate() || u == 0xFFFE ||
            u == 0xFFFF)
            continue;
        clean.append(c);
    }
    return clean.toUtf8();
}

plist_t fromDate(const QDateTime& date, QString* error)
{
    if (!date.isValid()) {
        setError(error, QStringLiteral("Cannot store an invalid date in a property list"));
        return nullptr;
    }
    const qint64 ms = date.toMSecsSinceEpoch() - kEpoch2001 * 1000;
    qint64 seconds = ms / 1000;
    qint64 millis = ms % 1000;
    if (millis < 0) {
        --seconds;
        millis += 1000;
    }
    if (seconds < std::numeric_limits<int32_t>::min() || seconds > std::numeric_limits<int32_t>::max()) {
        setError(error, QStringLiteral("Date %1 is outside the range a property list can hold")
                            .arg(date.toString(Qt::ISODate)));
        return nullptr;
    }
    // Whole seconds only: the XML form keeps no fraction, and libplist turns a
    // negative time with a fraction into the wrong second.
    return plist_new_date(int32_t(seconds), 0);
}

plist_t fromVariant(const QVariant& value, int depth, QString* error)
{
    if (depth > BinaryPlistReader::kMaxDepth) {
        setError(error, QStringLiteral("Property list nested too deeply"));
        return nullptr;
    }
    if (value.metaType() == QMetaType::fromType<PropertyListUid>())
        return plist_new_uid(value.value<PropertyListUid>().value);
    switch (value.metaType().id()) {
    case QMetaType::QVariantMap:
        return fromMap(value.toMap(), depth, error);
    case QMetaType::QVariantHash: {
        const QVariantHash hash = value.toHash();
        QVariantMap map;
        for (auto it = hash.cbegin(); it != hash.cend(); ++it)
            map.insert(it.key(), it.value());
        return fromMap(map, depth, error);
    }
    case QMetaType::QVariantList:
    case QMetaType::QStringList:
        return fromList(value.toList(), depth, error);
    case QMetaType::QString:
        return plist_new_string(xmlText(value.toString()).constData());
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        return plist_new_data(bytes.constData(), uint64_t(bytes.size()));
    }
    case QMetaType::Bool:
        return plist_new_bool(value.toBool() ? 1 : 0);
    case QMetaType::Int:
    case QMetaType::Short:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::Long:
    case QMetaType::LongLong:
        return plist_new_uint(uint64_t(value.toLongLong()));
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return plist_new_uint(value.toULongLong());
    case QMetaType::Double:
    case QMetaType::Float:
        return plist_new_real(value.toDouble());
    case QMetaType::QDateTime:
        return fromDate(value.toDateTime(), error);
    default:
        setError(error, QStringLiteral("A property list cannot hold a value of type %1")
                            .arg(QString::fromLatin1(value.metaType().name() ? value.metaType().name()
                                                                             : "invalid")));
        return nullptr;
    }
}

} // namespace

QVariant PropertyList::read(const QByteArray& data, QString* error)
{
    if (data.isEmpty()) {
        setError(error, QStringLiteral("The property list is empty"));
        return {};
    }
    if (data.size() > kMaxInputSize) {
        setError(error, QStringLiteral("The property list is too large"));
        return {};
    }
    if (data.startsWith("bplist"))
        return BinaryPlistReader::read(data, error);
    plist_t root = nullptr;
    plist_from_xml(data.constData(), uint32_t(data.size()), &root);
    if (!root) {
        setError(error, QStringLiteral("The data is not a property list"));
        return {};
    }
    PlistPtr owner(root);
    return toVariant(root, 0, error);
}

QVariant PropertyList::readFile(const QString& path, QString* error)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        setError(error, QStringLiteral("Could not open %1: %2").arg(path, file.errorString()));
        return {};
    }
    if (file.size() > kMaxInputSize) {
        setError(error, QStringLiteral("%1 is too large for a property list").arg(path));
        return {};
    }
    const QByteArray data = file.readAll();
    QString why;
    QVariant value = read(data, &why);
    if (!value.isValid())
        setError(error, QStringLiteral("Could not read %1: %2").arg(path, why));
    return value;
}

QByteArray PropertyList::write(const QVariant& value, Format format, QString* error)
{
    if (format == Format::Binary)
        return BinaryPlistWriter::write(value, error);
    plist_t root = fromVariant(value, 0, error);
    if (!root)
        return {};
    PlistPtr owner(root);
    char* bytes = nullptr;
    uint32_t length = 0;
    QByteArray result;
    plist_to_xml(root, &bytes, &length);
    if (bytes)
        result = QByteArray(bytes, qsizetype(length));
    plist_to_xml_free(bytes);
    if (result.isEmpty())
        setError(error, QStringLiteral("Could not write the property list"));
    return result;
}

bool PropertyList::writeFile(const QVariant& value, const QString& path, Format format, QString* error)
{
    const QByteArray data = write(value, format, error);
    if (data.isEmpty())
        return false;
    return AtomicFile::write(path, data, error);
}

} // namespace platform
