#include "platform/BinaryPlistTreeWriter.h"

#include <QHash>
#include <QString>
#include <QtEndian>
#include <algorithm>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace platform {

namespace {

unsigned bytesFor(quint64 value)
{
    if (value <= 0xFF)
        return 1;
    if (value <= 0xFFFF)
        return 2;
    if (value <= 0xFFFFFFFFULL)
        return 4;
    return 8;
}

void appendBE(QByteArray& out, quint64 value, unsigned bytes)
{
    for (int shift = int(bytes - 1) * 8; shift >= 0; shift -= 8)
        out.append(char((value >> shift) & 0xFF));
}

class Writer {
public:
    QByteArray run(plist_t root);

private:
    // Each object of the output: a scalar's finished bytes, or a container
    // with the indices of its children (dictionaries: keys, then values).
    struct Entry {
        QByteArray bytes;
        plist_type container = PLIST_NONE;
        std::vector<quint64> refs;
    };

    quint64 add(plist_t node);
    quint64 addScalar(QByteArray bytes);
    static void appendMarker(QByteArray& out, unsigned type, quint64 length);
    static void appendString(QByteArray& out, const QByteArray& utf8);
    static QByteArray scalar(plist_t node);

    std::vector<Entry> m_entries;
    QHash<QByteArray, quint64> m_scalars; // equal scalars are stored once
};

quint64 Writer::addScalar(QByteArray bytes)
{
    auto it = m_scalars.constFind(bytes);
    if (it != m_scalars.constEnd())
        return *it;
    const quint64 index = m_entries.size();
    m_scalars.insert(bytes, index);
    m_entries.push_back({std::move(bytes), PLIST_NONE, {}});
    return index;
}

quint64 Writer::add(plist_t node)
{
    const plist_type type = plist_get_node_type(node);
    if (type != PLIST_ARRAY && type != PLIST_DICT)
        return addScalar(scalar(node));
    const quint64 index = m_entries.size();
    m_entries.push_back({{}, type, {}});
    std::vector<quint64> refs;
    if (type == PLIST_ARRAY) {
        plist_array_iter iter = nullptr;
        plist_array_new_iter(node, &iter);
        for (plist_t item = nullptr;;) {
            plist_array_next_item(node, iter, &item);
            if (!item)
                break;
            refs.push_back(add(item));
        }
        free(iter);
    } else if (type == PLIST_DICT) {
        std::vector<quint64> values;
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
            QByteArray keyBytes;
            appendString(keyBytes, QByteArray(key));
            refs.push_back(addScalar(std::move(keyBytes)));
            free(key);
            values.push_back(add(value));
        }
        free(iter);
        refs.insert(refs.end(), values.begin(), values.end());
    }
    m_entries[index].refs = std::move(refs);
    return index;
}

// The high nibble is the type; lengths of 15 and more follow as an integer.
void Writer::appendMarker(QByteArray& out, unsigned type, quint64 length)
{
    if (length < 15) {
        out.append(char((type << 4) | unsigned(length)));
        return;
    }
    out.append(char((type << 4) | 0xF));
    const unsigned bytes = bytesFor(length);
    out.append(char(0x10 | (bytes == 1 ? 0 : bytes == 2 ? 1 : bytes == 4 ? 2 : 3)));
    appendBE(out, length, bytes);
}

// ASCII text as bytes, anything else as UTF-16 big-endian.
void Writer::appendString(QByteArray& out, const QByteArray& utf8)
{
    const bool ascii = std::all_of(utf8.begin(), utf8.end(), [](char c) { return uchar(c) < 0x80; });
    if (ascii) {
        appendMarker(out, 0x5, quint64(utf8.size()));
        out.append(utf8);
        return;
    }
    const QString text = QString::fromUtf8(utf8);
    appendMarker(out, 0x6, quint64(text.size()));
    for (QChar c : text)
        appendBE(out, c.unicode(), 2);
}

QByteArray Writer::scalar(plist_t node)
{
    QByteArray out;
    switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
        uint8_t v = 0;
        plist_get_bool_val(node, &v);
        out.append(char(v ? 0x09 : 0x08));
        break;
    }
    case PLIST_UINT: {
        uint64_t v = 0;
        plist_get_uint_val(node, &v);
        // Eight-byte integers are signed, so negative values take all eight.
        const unsigned bytes = qint64(v) < 0 ? 8 : bytesFor(v);
        out.append(char(0x10 | (bytes == 1 ? 0 : bytes == 2 ? 1 : bytes == 4 ? 2 : 3)));
        appendBE(out, v, bytes);
        break;
    }
    case PLIST_REAL:
    case PLIST_DATE: {
        double v = 0;
        if (plist_get_node_type(node) == PLIST_REAL) {
            plist_get_real_val(node, &v);
        } else {
            int32_t sec = 0;
            int32_t usec = 0;
            plist_get_date_val(node, &sec, &usec);
            v = sec + usec / 1e6;
        }
        quint64 bits = 0;
        std::memcpy(&bits, &v, sizeof bits);
        out.append(char(plist_get_node_type(node) == PLIST_REAL ? 0x23 : 0x33));
        appendBE(out, bits, 8);
        break;
    }
    case PLIST_DATA: {
        uint64_t length = 0;
        const char* bytes = plist_get_data_ptr(node, &length);
        appendMarker(out, 0x4, length);
        out.append(bytes, qsizetype(length));
        break;
    }
    case PLIST_UID: {
        uint64_t v = 0;
        plist_get_uid_val(node, &v);
        const unsigned bytes = bytesFor(v);
        out.append(char(0x80 | (bytes - 1)));
        appendBE(out, v, bytes);
        break;
    }
    case PLIST_STRING:
    case PLIST_KEY: {
        uint64_t length = 0;
        const char* text = plist_get_string_ptr(node, &length);
        appendString(out, QByteArray(text ? text : "", qsizetype(length)));
        break;
    }
    default:
        out.append(char(0x00)); // null
        break;
    }
    return out;
}

QByteArray Writer::run(plist_t root)
{
    add(root);
    const unsigned refSize = bytesFor(m_entries.size());
    QByteArray out("bplist00");
    std::vector<quint64> offsets;
    offsets.reserve(m_entries.size());
    for (const Entry& entry : m_entries) {
        offsets.push_back(quint64(out.size()));
        if (entry.container == PLIST_NONE) {
            out.append(entry.bytes);
            continue;
        }
        const bool dict = entry.container == PLIST_DICT;
        appendMarker(out, dict ? 0xD : 0xA, dict ? entry.refs.size() / 2 : entry.refs.size());
        for (quint64 ref : entry.refs)
            appendBE(out, ref, refSize);
    }
    const quint64 table = quint64(out.size());
    const unsigned offsetSize = bytesFor(table);
    for (quint64 offset : offsets)
        appendBE(out, offset, offsetSize);
    // Trailer: 6 unused bytes, entry sizes, object count, top object, table offset.
    out.append(QByteArray(6, '\0'));
    out.append(char(offsetSize));
    out.append(char(refSize));
    appendBE(out, m_entries.size(), 8);
    appendBE(out, 0, 8);
    appendBE(out, table, 8);
    return out;
}

} // namespace

QByteArray BinaryPlistTreeWriter::write(plist_t root)
{
    return root ? Writer().run(root) : QByteArray();
}

} // namespace platform
