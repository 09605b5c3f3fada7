#include "platform/PropertyList.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSize>
#include <QTemporaryDir>
#include <QTimeZone>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

using platform::PropertyList;

namespace {

// UIDs exist only in the binary form.
QVariantMap sampleValue(bool withUid = false)
{
    QVariantMap inner;
    inner.insert(QStringLiteral("negative"), qint64(-42));
    inner.insert(QStringLiteral("big"), qint64(1) << 40);
    QVariantMap map;
    map.insert(QStringLiteral("text"), QStringLiteral("Grüße <&> \"quoted\""));
    map.insert(QStringLiteral("empty"), QString(QLatin1String("")));
    map.insert(QStringLiteral("real"), 2.5);
    map.insert(QStringLiteral("yes"), true);
    map.insert(QStringLiteral("no"), false);
    map.insert(QStringLiteral("date"), QDateTime(QDate(2007, 3, 14), QTime(15, 9, 26), QTimeZone::utc()));
    map.insert(QStringLiteral("data"), QByteArray("\x00\x01\xff", 3));
    map.insert(QStringLiteral("list"), QVariantList{1, QStringLiteral("two"), QVariantList{}});
    if (withUid)
        inner.insert(QStringLiteral("uid"), QVariant::fromValue(platform::PropertyListUid{7}));
    map.insert(QStringLiteral("inner"), inner);
    return map;
}

// Compares by value after normalising integers, which come back as qint64.
void expectSame(const QVariant& expected, const QVariant& actual, const QString& where = {})
{
    SCOPED_TRACE(where.toStdString());
    if (expected.metaType().id() == QMetaType::QVariantMap) {
        const QVariantMap e = expected.toMap(), a = actual.toMap();
        ASSERT_EQ(actual.metaType().id(), QMetaType::QVariantMap);
        ASSERT_EQ(e.keys(), a.keys());
        for (const QString& key : e.keys())
            expectSame(e.value(key), a.value(key), where + "/" + key);
    } else if (expected.metaType().id() == QMetaType::QVariantList) {
        const QVariantList e = expected.toList(), a = actual.toList();
        ASSERT_EQ(actual.metaType().id(), QMetaType::QVariantList);
        ASSERT_EQ(e.size(), a.size());
        for (qsizetype i = 0; i < e.size(); ++i)
            expectSame(e[i], a[i], where + "/" + QString::number(i));
    } else if (expected.metaType().id() == QMetaType::Int) {
        EXPECT_EQ(actual.metaType().id(), QMetaType::LongLong);
        EXPECT_EQ(actual.toLongLong(), expected.toLongLong());
    } else {
        EXPECT_EQ(actual.metaType(), expected.metaType());
        EXPECT_EQ(actual, expected);
    }
}

} // namespace

TEST(PropertyList, RoundTripsEveryTypeInBothFormats)
{
    for (auto format : {PropertyList::Format::Xml, PropertyList::Format::Binary}) {
        QString error;
        const bool binary = format == PropertyList::Format::Binary;
        const QByteArray bytes = PropertyList::write(sampleValue(binary), format, &error);
        ASSERT_FALSE(bytes.isEmpty()) << error.toStdString();
        EXPECT_EQ(bytes.startsWith("bplist00"), format == PropertyList::Format::Binary);
        const QVariant back = PropertyList::read(bytes, &error);
        ASSERT_TRUE(back.isValid()) << error.toStdString();
        expectSame(sampleValue(binary), back);
    }
}

TEST(PropertyList, ReadsHandWrittenXml)
{
    const QByteArray xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                           "<plist version=\"1.0\"><dict>"
                           "<key>videoClipId</key><string>00000042</string>"
                           "<key>when</key><date>2001-01-02T00:00:00Z</date>"
                           "</dict></plist>";
    const QVariantMap map = PropertyList::read(xml).toMap();
    EXPECT_EQ(map.value("videoClipId").toString(), QStringLiteral("00000042"));
    EXPECT_EQ(map.value("when").toDateTime(), QDateTime(QDate(2001, 1, 2), QTime(0, 0), QTimeZone::utc()));
}

TEST(PropertyList, BinaryDatesKeepMilliseconds)
{
    for (const QDateTime& date : {QDateTime(QDate(2007, 3, 14), QTime(15, 9, 26, 535), QTimeZone::utc()),
                                  QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 500), QTimeZone::utc()),
                                  QDateTime(QDate(1800, 1, 1), QTime(0, 0, 0, 1), QTimeZone::utc())}) {
        const QByteArray bytes = PropertyList::write(QVariantList{date}, PropertyList::Format::Binary);
        EXPECT_EQ(PropertyList::read(bytes).toList().value(0).toDateTime(), date)
            << date.toString().toStdString();
    }
}

TEST(PropertyList, EveryBinaryWriteKeepsItsOwnRealsAndDates)
{
    for (int i = 0; i < 3; ++i) {
        const QVariantList values{1.5 + i, QDateTime(QDate(2001 + i, 1, 1), QTime(0, 0), QTimeZone::utc()),
                                  qint64(-1) - i, quint64(0xFFFFFFFFFFFFFFF0ULL)};
        const QVariantList back =
            PropertyList::read(PropertyList::write(values, PropertyList::Format::Binary)).toList();
        ASSERT_EQ(back.size(), 4);
        EXPECT_EQ(back[0].toDouble(), 1.5 + i);
        EXPECT_EQ(back[1].toDateTime(), values[1].toDateTime());
        EXPECT_EQ(back[2].toLongLong(), -1 - i);
        EXPECT_EQ(quint64(back[3].toLongLong()), 0xFFFFFFFFFFFFFFF0ULL);
    }
}

TEST(PropertyList, XmlDatesBefore2001KeepTheirSecond)
{
    const QDateTime date(QDate(1999, 12, 31), QTime(23, 59, 59, 500), QTimeZone::utc());
    const QByteArray xml = PropertyList::write(QVariantList{date}, PropertyList::Format::Xml);
    EXPECT_TRUE(xml.contains("1999-12-31T23:59:59Z")) << xml.toStdString();
}

TEST(PropertyList, RefusesValuesItCannotHold)
{
    QString error;
    EXPECT_TRUE(
        PropertyList::write(QVariantMap{{"size", QSize(1, 2)}}, PropertyList::Format::Xml, &error).isEmpty());
    EXPECT_FALSE(error.isEmpty());
    EXPECT_TRUE(PropertyList::write(QDateTime(QDate(1800, 1, 1), QTime(0, 0), QTimeZone::utc()),
                                    PropertyList::Format::Xml)
                    .isEmpty());
    EXPECT_TRUE(PropertyList::write(QDateTime(), PropertyList::Format::Binary).isEmpty());
}

namespace {

// A binary property list of the given objects (each already encoded) with
// 4-byte offsets and references; the first object is the top.
QByteArray binaryPlist(const QList<QByteArray>& objects)
{
    QByteArray out("bplist00");
    QList<quint32> offsets;
    for (const QByteArray& object : objects) {
        offsets.append(quint32(out.size()));
        out += object;
    }
    const quint64 table = quint64(out.size());
    auto be = [](quint64 v, int width) {
        QByteArray b;
        for (int i = width - 1; i >= 0; --i)
            b.append(char((v >> (8 * i)) & 0xff));
        return b;
    };
    for (quint32 offset : offsets)
        out += be(offset, 4);
    out += QByteArray(6, '\0') + char(4) + char(4);
    out += be(quint64(objects.size()), 8) + be(0, 8) + be(table, 8);
    return out;
}

QByteArray arrayOf(const QList<quint32>& refs)
{
    QByteArray object(1, char(0xA0 | refs.size()));
    for (quint32 ref : refs)
        for (int i = 3; i >= 0; --i)
            object.append(char((ref >> (8 * i)) & 0xff));
    return object;
}

} // namespace

TEST(PropertyList, RejectsGarbageWithAnError)
{
    QList<QByteArray> deep;
    for (quint32 i = 0; i < 100000; ++i)
        deep.append(arrayOf({i + 1}));
    deep.append(arrayOf({}));
    QList<QByteArray> wide{arrayOf({1, 1})}; // each level references the next twice
    for (quint32 i = 1; i < 60; ++i)
        wide.append(arrayOf({i + 1, i + 1}));
    wide.append(arrayOf({}));
    QByteArray truncated = PropertyList::write(QVariantList{1, 2, 3}, PropertyList::Format::Binary);
    truncated.chop(5);
    QByteArray badOffset = binaryPlist({arrayOf({})});
    badOffset[badOffset.size() - 32 - 1] = char(0x7f);

    const QList<std::pair<const char*, QByteArray>> cases{
        {"empty", QByteArray()},
        {"text", QByteArray("hello, world")},
        {"unclosed xml", QByteArray("<?xml version=\"1.0\"?><plist><dict><key>a</key>")},
        {"bare header", QByteArray("bplist00")},
        {"header and junk", QByteArray("bplist00") + QByteArray(40, 'x')},
        {"truncated binary", truncated},
        {"offset outside the file", badOffset},
        {"array containing itself", binaryPlist({arrayOf({0})})},
        {"reference out of range", binaryPlist({arrayOf({5})})},
        {"deep nesting", binaryPlist(deep)},
        {"exponential sharing", binaryPlist(wide)},
        {"deep xml", "<plist>" + QByteArray("<array>").repeated(100000) + "</plist>"},
    };
    for (const auto& [name, bytes] : cases) {
        QString error;
        EXPECT_FALSE(PropertyList::read(bytes, &error).isValid()) << name;
        EXPECT_FALSE(error.isEmpty()) << name;
    }
}

TEST(PropertyList, RandomCorruptionNeverCrashes)
{
    const QByteArray binary = PropertyList::write(sampleValue(true), PropertyList::Format::Binary);
    const QByteArray xml = PropertyList::write(sampleValue(), PropertyList::Format::Xml);
    quint32 seed = 12345;
    for (int round = 0; round < 6000; ++round) {
        QByteArray bytes = round % 2 ? binary : xml;
        for (int flips = 0; flips < 1 + round % 4; ++flips) {
            seed = seed * 1103515245u + 12345u;
            bytes[qsizetype(seed % quint32(bytes.size()))] = char(seed >> 16);
        }
        PropertyList::read(bytes); // must return, valid or not
    }
    SUCCEED();
}

TEST(PropertyList, FilesAreWrittenWholeAndReadBack)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("values.plist");
    QString error;
    ASSERT_TRUE(PropertyList::writeFile(sampleValue(), path, PropertyList::Format::Xml, &error));
    expectSame(sampleValue(), PropertyList::readFile(path));

    EXPECT_FALSE(PropertyList::readFile(dir.filePath("missing.plist"), &error).isValid());
    EXPECT_TRUE(error.contains("missing.plist"));

    QDir(dir.path()).mkdir("folder.plist");
    EXPECT_FALSE(PropertyList::writeFile(sampleValue(), dir.filePath("folder.plist"),
                                         PropertyList::Format::Xml, &error));
}

TEST(PropertyList, XmlLeavesOutCharactersXmlCannotHold)
{
    const QVariantMap value{{"description", QString::fromUtf8("Sea\x01side \xF0\x9F\x8C\x8A\ttab")},
                            {"name", QString(QChar(0xFFFE)) + "Beach" + QChar(0xD800)}};
    const QByteArray xml = PropertyList::write(value, PropertyList::Format::Xml);
    QXmlStreamReader reader(xml);
    QStringList texts;
    while (!reader.atEnd()) {
        if (reader.readNext() == QXmlStreamReader::StartElement && reader.name() == u"string")
            texts << reader.readElementText();
    }
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(texts, QStringList({QString::fromUtf8("Seaside \xF0\x9F\x8C\x8A\ttab"), "Beach"}));
}
