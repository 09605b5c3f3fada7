#pragma once

#include <QByteArray>
#include <QString>
#include <QVariantMap>

#include <optional>

// Reads the root dictionary of an XML property list. Values come back as
// QString (string), double (real), qlonglong or qulonglong (integer), bool
// (true, false), QDateTime (date), QByteArray (data), QVariantList (array)
// and QVariantMap (dict), so callers can check each value's type before use.
// The input is untrusted: anything malformed, truncated, nested deeper than
// maximumDepth or larger than maximumFileSize yields no dictionary at all.
class ClipPropertyListReader {
public:
    // Clip metadata files are a few kilobytes; the cap leaves room for long
    // descriptions while keeping a hostile file from filling memory.
    static constexpr qint64 maximumFileSize = 4 * 1024 * 1024;
    static constexpr int maximumDepth = 32;

    // Reads only a regular file (never a device or pipe, which could block or
    // never end).
    static std::optional<QVariantMap> readDictionary(const QString& path);
    static std::optional<QVariantMap> parseDictionary(const QByteArray& xml);
};
