#include "platform/TypedStreamReader.h"

#include "platform/TypedStreamFoundation.h"

#include <bit>
#include <limits>

namespace platform {

namespace {

constexpr qint8 kTagInteger2 = -127;      // 0x81
constexpr qint8 kTagInteger4 = -126;      // 0x82
constexpr qint8 kTagFloatingPoint = -125; // 0x83
constexpr qint8 kTagNew = -124;           // 0x84
constexpr qint8 kTagNil = -123;           // 0x85
constexpr qint8 kTagEndOfObject = -122;   // 0x86
constexpr int kFirstTag = -128;
constexpr int kLastTag = -111;
constexpr int kFirstReference = kLastTag + 1; // 0x92

bool isTag(qint8 head)
{
    return head >= kFirstTag && head <= kLastTag;
}

QString hexByte(qint8 byte)
{
    return QStringLiteral("0x%1").arg(quint8(byte), 2, 16, QLatin1Char('0'));
}

// The end of the single type that starts at `start` in `types`, or -1 when
// there is none this reader can read.
qsizetype typeEnd(const QByteArray& types, qsizetype start, int depth)
{
    if (depth > TypedStreamReader::maxDepth || start >= types.size())
        return -1;
    switch (types.at(start)) {
    case 'c':
    case 'C':
    case 'B':
    case 's':
    case 'S':
    case 'i':
    case 'I':
    case 'l':
    case 'L':
    case 'q':
    case 'Q':
    case 'f':
    case 'd':
    case '*':
    case '%':
    case ':':
    case '#':
    case '@':
    case '+':
        return start + 1;
    case '[': {
        qsizetype i = start + 1;
        while (i < types.size() && types.at(i) >= '0' && types.at(i) <= '9')
            ++i;
        if (i == start + 1 || i - start - 1 > 9)
            return -1;
        const qsizetype end = typeEnd(types, i, depth + 1);
        if (end < 0 || end >= types.size() || types.at(end) != ']')
            return -1;
        return end + 1;
    }
    case '{': {
        qsizetype i = start + 1;
        while (i < types.size() && !QByteArrayView("={}[]()").contains(types.at(i)))
            ++i;
        if (i >= types.size() || types.at(i) != '=')
            return -1; // a struct without its fields cannot be read
        ++i;
        int fields = 0;
        while (i < types.size() && types.at(i) != '}') {
            i = typeEnd(types, i, depth + 1);
            if (i < 0)
                return -1;
            ++fields;
        }
        if (i >= types.size() || fields == 0)
            return -1;
        return i + 1;
    }
    default:
        return -1;
    }
}

} // namespace

TypedStreamReader::Nesting::Nesting(TypedStreamReader* reader) : reader(reader)
{
    allowed =
        ++reader->m_nesting <= maxDepth || reader->fail(QStringLiteral("objects or values nest too deeply"));
}

TypedStreamReader::Nesting::~Nesting()
{
    --reader->m_nesting;
}

TypedStreamReader::TypedStreamReader(QByteArray data) : m_data(std::move(data))
{
    TypedStreamFoundation::registerDecoders(*this);
    readHeader();
}

void TypedStreamReader::registerClass(const QString& className, Decoder decoder)
{
    m_registry.insert(className, Registration{std::move(decoder), false});
}

void TypedStreamReader::registerValueClass(const QString& className, Decoder decoder)
{
    m_registry.insert(className, Registration{std::move(decoder), true});
}

void TypedStreamReader::setError(const QString& message)
{
    fail(message);
}

bool TypedStreamReader::fail(const QString& message)
{
    if (m_error.isEmpty())
        m_error = QStringLiteral("typed stream, offset %1: %2").arg(m_pos).arg(message);
    m_pending.clear();
    return false;
}

bool TypedStreamReader::atEndOfObject() const
{
    if (hasError())
        return true;
    if (!m_pending.isEmpty())
        return false;
    return m_pos >= m_data.size() || qint8(m_data.at(m_pos)) == kTagEndOfObject;
}

int TypedStreamReader::versionForClassName(const QString& className) const
{
    return m_classVersions.value(className, -1);
}

bool TypedStreamReader::splitTypes(const QByteArray& types, QList<QByteArray>* out)
{
    out->clear();
    qsizetype start = 0;
    while (start < types.size()) {
        const qsizetype end = typeEnd(types, start, 0);
        if (end < 0)
            return false;
        out->append(types.mid(start, end - start));
        start = end;
    }
    return !out->isEmpty();
}

bool TypedStreamReader::readHeader()
{
    QByteArray bytes;
    if (m_data.size() < 14)
        return fail(QStringLiteral("too short for a typed stream header"));
    readRaw(2, &bytes);
    if (bytes.at(0) != 4)
        return fail(QStringLiteral("streamer version %1 is not supported").arg(int(quint8(bytes.at(0)))));
    if (bytes.at(1) != 11 || !readRaw(11, &bytes))
        return fail(QStringLiteral("not a typed stream"));
    if (bytes == "streamtyped")
        m_bigEndian = false;
    else if (bytes == "typedstream")
        m_bigEndian = true;
    else
        return fail(QStringLiteral("not a typed stream"));
    qint64 version = 0;
    if (!readInteger(false, &version))
        return false;
    m_systemVersion = int(version);
    return true;
}

bool TypedStreamReader::readRaw(qsizetype count, QByteArray* out)
{
    if (hasError())
        return false;
    if (count < 0 || count > bytesLeft())
        return fail(QStringLiteral("the archive ends in the middle of a value"));
    *out = m_data.mid(m_pos, count);
    m_pos += count;
    return true;
}

bool TypedStreamReader::readHead(qint8* head)
{
    if (hasError())
        return false;
    if (m_pos >= m_data.size())
        return fail(QStringLiteral("the archive ends in the middle of a value"));
    *head = qint8(m_data.at(m_pos++));
    return true;
}

quint64 TypedStreamReader::readFixed(const QByteArray& bytes) const
{
    quint64 value = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const quint64 byte = quint8(bytes.at(m_bigEndian ? i : bytes.size() - 1 - i));
        value = (value << 8) | byte;
    }
    return value;
}

bool TypedStreamReader::integerAfterHead(qint8 head, bool isSigned, qint64* value)
{
    if (!isTag(head)) {
        *value = isSigned ? qint64(head) : qint64(quint8(head));
        return true;
    }
    QByteArray bytes;
    if (head == kTagInteger2) {
        if (!readRaw(2, &bytes))
            return false;
        const auto raw = quint16(readFixed(bytes));
        *value = isSigned ? qint64(qint16(raw)) : qint64(raw);
        return true;
    }
    if (head == kTagInteger4) {
        if (!readRaw(4, &bytes))
            return false;
        const auto raw = quint32(readFixed(bytes));
        *value = isSigned && !m_fourBytesUnsigned ? qint64(qint32(raw)) : qint64(raw);
        return true;
    }
    return fail(QStringLiteral("tag %1 where an integer was expected").arg(hexByte(head)));
}

bool TypedStreamReader::readInteger(bool isSigned, qint64* value)
{
    qint8 head = 0;
    return readHead(&head) && integerAfterHead(head, isSigned, value);
}

bool TypedStreamReader::readReference(qint8 head, qsizetype tableSize, qsizetype* index)
{
    qint64 number = 0;
    if (!integerAfterHead(head, true, &number))
        return false;
    const qint64 decoded = number - kFirstReference;
    if (decoded < 0 || decoded >= tableSize)
        return fail(QStringLiteral("reference %1 to nothing read before").arg(decoded));
    *index = qsizetype(decoded);
    return true;
}

bool TypedStreamReader::unsharedStringAfterHead(qint8 head, std::optional<QByteArray>* out)
{
    if (head == kTagNil) {
        out->reset();
        return true;
    }
    qint64 length = 0;
    QByteArray bytes;
    if (!integerAfterHead(head, false, &length) || !readRaw(qsizetype(length), &bytes))
        return false;
    *out = bytes;
    return true;
}

bool TypedStreamReader::readSharedString(std::optional<QByteArray>* out)
{
    qint8 head = 0;
    if (!readHead(&head))
        return false;
    if (head == kTagNil) {
        out->reset();
        return true;
    }
    if (head == kTagNew) {
        if (!readHead(&head) || !unsharedStringAfterHead(head, out))
            return false;
        if (!out->has_value())
            return fail(QStringLiteral("a new shared string without text"));
        m_sharedStrings.append(**out);
        return true;
    }
    qsizetype index = 0;
    if (!readReference(head, m_sharedStrings.size(), &index))
        return false;
    *out = m_sharedStrings.at(index);
    return true;
}

// Makes the next stored type the current one and checks that it is `wanted`;
// a new group's type string is read when the current group is used up.
bool TypedStreamReader::nextElement(const QByteArray& wanted)
{
    if (hasError())
        return false;
    if (m_pending.isEmpty()) {
        if (m_pos >= m_data.size())
            return fail(QStringLiteral("the archive ends where a value of type %1 was expected")
                            .arg(QString::fromLatin1(wanted)));
        if (qint8(m_data.at(m_pos)) == kTagEndOfObject)
            return fail(QStringLiteral("the object ends where a value of type %1 was expected")
                            .arg(QString::fromLatin1(wanted)));
        std::optional<QByteArray> types;
        if (!readSharedString(&types))
            return false;
        if (!types || !splitTypes(*types, &m_pending))
            return fail(QStringLiteral("a type string that cannot be read"));
    }
    const QByteArray stored = m_pending.takeFirst();
    if (stored != wanted)
        return fail(QStringLiteral("a value of type %1 where %2 was expected")
                        .arg(QString::fromLatin1(stored), QString::fromLatin1(wanted)));
    return true;
}

QVariant TypedStreamReader::decodeValueOfObjCType(const QByteArray& type)
{
    if (hasError())
        return {};
    if (typeEnd(type, 0, 0) != type.size()) {
        fail(QStringLiteral("type %1 cannot be read").arg(QString::fromLatin1(type)));
        return {};
    }
    if (!nextElement(type))
        return {};
    return readValue(type);
}

qint64 TypedStreamReader::decodeNonNegativeInt64()
{
    m_fourBytesUnsigned = true;
    const qint64 value = decodeValueOfObjCType("q").toLongLong();
    m_fourBytesUnsigned = false;
    return value;
}

QVariantList TypedStreamReader::decodeValuesOfObjCTypes(const QByteArray& types)
{
    QVariantList values;
    QList<QByteArray> split;
    if (!splitTypes(types, &split)) {
        fail(QStringLiteral("type %1 cannot be read").arg(QString::fromLatin1(types)));
        return values;
    }
    for (const QByteArray& type : split)
        values.append(decodeValueOfObjCType(type));
    return values;
}

QVariant TypedStreamReader::decodeObject()
{
    return decodeValueOfObjCType("@");
}

QVariant TypedStreamReader::readValue(const QByteArray& type)
{
    if (hasError())
        return {};
    QByteArray bytes;
    std::optional<QByteArray> text;
    qint8 head = 0;
    switch (type.at(0)) {
    case 'c':
        return readRaw(1, &bytes) ? QVariant(int(qint8(bytes.at(0)))) : QVariant();
    case 'C':
        return readRaw(1, &bytes) ? QVariant(int(quint8(bytes.at(0)))) : QVariant();
    case 'B':
        return readRaw(1, &bytes) ? QVariant(bytes.at(0) != 0) : QVariant();
    case 's':
    case 'S':
    case 'i':
    case 'I':
    case 'l':
    case 'L':
    case 'q':
    case 'Q':
        return readIntegerValue(type.at(0));
    case 'f':
    case 'd':
        return readFloatValue(type.at(0) == 'd');
    case '*':
        return readCString();
    case '%':
    case ':':
        if (!readSharedString(&text) || !text)
            return {};
        return *text;
    case '+':
        if (!readHead(&head) || !unsharedStringAfterHead(head, &text) || !text)
            return {};
        return *text;
    case '#': {
        int classIndex = -1;
        if (!readClass(&classIndex) || classIndex < 0)
            return {};
        return m_classes[size_t(classIndex)].name;
    }
    case '@':
        return readObject();
    case '[':
        return readArray(type);
    case '{':
        return readStruct(type);
    }
    fail(QStringLiteral("type %1 cannot be read").arg(QString::fromLatin1(type)));
    return {};
}

QVariant TypedStreamReader::readIntegerValue(char type)
{
    const bool isSigned = type >= 'a';
    qint64 value = 0;
    if (!readInteger(isSigned, &value))
        return {};
    switch (type) {
    case 's':
        if (value < std::numeric_limits<qint16>::min() || value > std::numeric_limits<qint16>::max())
            break;
        return int(value);
    case 'S':
        if (value > std::numeric_limits<quint16>::max())
            break;
        return int(value);
    case 'i':
    case 'l':
        return int(value);
    case 'I':
    case 'L':
        return uint(value);
    case 'q':
        return qlonglong(value);
    case 'Q':
        return qulonglong(value);
    }
    fail(QStringLiteral("%1 is out of range for type %2").arg(value).arg(QLatin1Char(type)));
    return {};
}

QVariant TypedStreamReader::readFloatValue(bool isDouble)
{
    qint8 head = 0;
    if (!readHead(&head))
        return {};
    if (head != kTagFloatingPoint) {
        qint64 value = 0;
        if (!integerAfterHead(head, true, &value))
            return {};
        return isDouble ? QVariant(double(value)) : QVariant(float(value));
    }
    QByteArray bytes;
    if (!readRaw(isDouble ? 8 : 4, &bytes))
        return {};
    const quint64 bits = readFixed(bytes);
    if (isDouble)
        return std::bit_cast<double>(bits);
    return std::bit_cast<float>(quint32(bits));
}

QVariant TypedStreamReader::readCString()
{
    qint8 head = 0;
    if (!readHead(&head) || head == kTagNil)
        return {};
    if (head == kTagNew) {
        std::optional<QByteArray> text;
        if (!readSharedString(&text))
            return {};
        if (!text) {
            fail(QStringLiteral("a new C string without text"));
            return {};
        }
        TableEntry entry{TableEntry::Kind::CString, nullptr, -1, *text};
        m_table.push_back(entry);
        return *text;
    }
    qsizetype index = 0;
    if (!readReference(head, qsizetype(m_table.size()), &index))
        return {};
    if (m_table[size_t(index)].kind != TableEntry::Kind::CString) {
        fail(QStringLiteral("a C string refers to something else"));
        return {};
    }
    return m_table[size_t(index)].cString;
}

QVariant TypedStreamReader::readArray(const QByteArray& type)
{
    qsizetype i = 1;
    while (type.at(i) >= '0' && type.at(i) <= '9')
        ++i;
    const qint64 count = type.mid(1, i - 1).toLongLong();
    const QByteArray element = type.mid(i, type.size() - i - 1);
    // Every element takes at least one byte, so a count beyond the bytes left
    // is refused before anything is allocated.
    if (count > bytesLeft()) {
        fail(QStringLiteral("an array of %1 values in %2 bytes").arg(count).arg(bytesLeft()));
        return {};
    }
    if (element == "c" || element == "C") {
        QByteArray bytes;
        return readRaw(qsizetype(count), &bytes) ? QVariant(bytes) : QVariant();
    }
    const Nesting nesting(this);
    if (!nesting.allowed)
        return {};
    QVariantList values;
    for (qint64 n = 0; n < count && !hasError(); ++n)
        values.append(readValue(element));
    return hasError() ? QVariant() : QVariant(values);
}

QVariant TypedStreamReader::readStruct(const QByteArray& type)
{
    const Nesting nesting(this);
    if (!nesting.allowed)
        return {};
    const qsizetype equals = type.indexOf('=');
    QList<QByteArray> fields;
    splitTypes(type.mid(equals + 1, type.size() - equals - 2), &fields);
    QVariantList values;
    for (const QByteArray& field : fields)
        values.append(readValue(field));
    return hasError() ? QVariant() : QVariant(values);
}

// Reads a class and the chain of its new superclasses; *classIndex is -1 for
// nil. A chain may end only in nil or in a class whose own chain is complete,
// so chains can never form a loop.
bool TypedStreamReader::readClass(int* classIndex)
{
    *classIndex = -1;
    int previous = -1;
    qint8 head = 0;
    if (!readHead(&head))
        return false;
    while (head == kTagNew) {
        std::optional<QByteArray> name;
        qint64 version = 0;
        if (!readSharedString(&name) || !readInteger(true, &version))
            return false;
        if (!name || name->isEmpty())
            return fail(QStringLiteral("a class without a name"));
        const int index = int(m_classes.size());
        m_classes.push_back(ClassEntry{QString::fromUtf8(*name), int(version), -1, false});
        m_table.push_back(TableEntry{TableEntry::Kind::Class, nullptr, index, {}});
        if (!m_classVersions.contains(m_classes.back().name))
            m_classVersions.insert(m_classes.back().name, int(version));
        if (previous >= 0)
            m_classes[size_t(previous)].superclass = index;
        else
            *classIndex = index;
        previous = index;
        if (!readHead(&head))
            return false;
    }
    int last = -1;
    if (head != kTagNil) {
        qsizetype entry = 0;
        if (!readReference(head, qsizetype(m_table.size()), &entry))
            return false;
        const TableEntry& found = m_table[size_t(entry)];
        if (found.kind != TableEntry::Kind::Class || !m_classes[size_t(found.classIndex)].complete)
            return fail(QStringLiteral("a class chain refers to something that is not a finished class"));
        last = found.classIndex;
    }
    if (previous >= 0) {
        m_classes[size_t(previous)].superclass = last;
        // The new classes of one chain are numbered one after another.
        for (int i = *classIndex; i <= previous; ++i)
            m_classes[size_t(i)].complete = true;
    } else {
        *classIndex = last;
    }
    return true;
}

QVariant TypedStreamReader::readObject()
{
    qint8 head = 0;
    if (!readHead(&head) || head == kTagNil)
        return {};
    if (head == kTagNew)
        return readNewObject();
    qsizetype index = 0;
    if (!readReference(head, qsizetype(m_table.size()), &index))
        return {};
    const TableEntry& entry = m_table[size_t(index)];
    if (entry.kind != TableEntry::Kind::Object) {
        fail(QStringLiteral("an object reference refers to something else"));
        return {};
    }
    if (!entry.object->isComplete() && entry.object->m_yieldsValue) {
        fail(QStringLiteral("an object of class %1 contains itself").arg(entry.object->className()));
        return {};
    }
    return resultOf(entry.object);
}

QVariant TypedStreamReader::readNewObject()
{
    const Nesting nesting(this);
    if (!nesting.allowed)
        return {};
    auto object = std::make_shared<TypedStreamObject>();
    m_table.push_back(TableEntry{TableEntry::Kind::Object, object, -1, {}});
    int classIndex = -1;
    if (!readClass(&classIndex))
        return {};
    if (classIndex < 0) {
        fail(QStringLiteral("an object without a class"));
        return {};
    }
    for (int i = classIndex; i >= 0; i = m_classes[size_t(i)].superclass)
        object->m_classChain.append({m_classes[size_t(i)].name, m_classes[size_t(i)].version});

    const auto registration = m_registry.constFind(object->className());
    if (registration == m_registry.constEnd()) {
        fail(QStringLiteral("class %1 is not expected in this archive").arg(object->className()));
        return {};
    }
    object->m_yieldsValue = registration->yieldsValue;

    // The object's own groups start afresh; the group that holds the object
    // may have values after it.
    const QList<QByteArray> outer = std::exchange(m_pending, {});
    registration->decoder(*this, *object);
    if (!hasError() && !m_pending.isEmpty())
        fail(QStringLiteral("values of an object of class %1 left unread").arg(object->className()));
    qint8 head = 0;
    if (readHead(&head) && head != kTagEndOfObject)
        fail(QStringLiteral("an object of class %1 holds more values than its reader took")
                 .arg(object->className()));
    if (hasError())
        return {};
    m_pending = outer;
    object->m_complete = true;
    return resultOf(object);
}

QVariant TypedStreamReader::resultOf(const TypedStreamObjectPtr& object) const
{
    return object->m_yieldsValue ? object->value() : QVariant::fromValue(object);
}

} // namespace platform
