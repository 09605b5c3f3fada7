#include "platform/TypedStreamReader.h"
#include "tests/support/TypedStreamWriter.h"

#include <QRandomGenerator>
#include <QTimeZone>
#include <gtest/gtest.h>

using platform::TypedStreamObject;
using platform::TypedStreamReader;
using rqtest::TypedStreamWriter;

namespace {

QByteArray header()
{
    return TypedStreamWriter().data();
}

// A fixture with some of everything: shared strings, classes and objects,
// nested containers, numbers, data and a calendar date.
QByteArray richFixture()
{
    TypedStreamWriter writer;
    writer.beginArray(6);
    const int name = writer.encodeString(QStringLiteral("Clip 1"));
    writer.encodeObject(QVariantMap{{"n", 5}, {"d", 2.5}, {"list", QVariantList{1, QStringLiteral("x")}}});
    writer.encodeData(QByteArray("\x00\x01\x02\xff", 4));
    writer.encodeCalendarDate(QDateTime(QDate(2004, 5, 6), QTime(7, 8, 9), QTimeZone("Europe/Paris")));
    writer.encodeReference(name);
    writer.encodeNumber("{_NSRange=II}", QVariantList{1u, 300u}, "NSValue");
    writer.endObject();
    return writer.data();
}

QString readError(const QByteArray& data)
{
    TypedStreamReader reader(data);
    reader.decodeObject();
    return reader.errorString();
}

} // namespace

TEST(TypedStreamReaderErrors, DamagedAndHostileInputEndsInAMessage)
{
    struct Case {
        const char* name;
        std::function<QByteArray()> bytes;
        const char* message;
    };
    const Case cases[] = {
        {"empty", [] { return QByteArray(); }, "too short"},
        {"garbage", [] { return QByteArray("\x04\x0bgarbagegarbage"); }, "not a typed stream"},
        {"old streamer version", [] { return QByteArray("\x03\x0bstreamtyped\x00", 14); },
         "streamer version 3"},
        {"nothing after the header", [] { return header(); }, "ends where a value of type @"},
        {"wrong type",
         [] {
             TypedStreamWriter w;
             w.encodeValueOfObjCType("f", 1.0f);
             return w.data();
         },
         "a value of type f where @ was expected"},
        {"unreadable type string", [] { return header() + QByteArray::fromHex("8402") + "^i"; },
         "type string that cannot be read"},
        {"types nested too deeply",
         [] {
             TypedStreamWriter w;
             w.encodeValueOfObjCType(QByteArray(100, '[').replace('[', "[1") + "c" + QByteArray(100, ']'),
                                     {});
             return w.data();
         },
         "type string that cannot be read"},
        {"class not registered",
         [] {
             TypedStreamWriter w;
             w.beginObject({{"NSTask", 0}, {"NSObject", 0}});
             w.endObject();
             return w.data();
         },
         "class NSTask is not expected"},
        {"reference to nothing", [] { return header() + QByteArray::fromHex("840140a0"); },
         "to nothing read before"},
        {"class chain that refers to itself",
         [] {
             return header() + QByteArray::fromHex("8401408484840158"
                                                   "0093");
         },
         "not a finished class"},
        {"array that contains itself",
         [] {
             TypedStreamWriter w;
             const int array = w.beginArray(1);
             w.encodeReference(array);
             w.endObject();
             return w.data();
         },
         "NSArray contains itself"},
        {"huge array count",
         [] {
             TypedStreamWriter w;
             w.beginArray(1000000000);
             w.endObject();
             return w.data();
         },
         "NSArray of 1000000000 elements, more than the archive holds"},
        {"huge data length",
         [] {
             TypedStreamWriter w;
             w.beginObject({{"NSData", 0}, {"NSObject", 0}});
             w.encodeValueOfObjCType("i", 2000000000);
             w.endObject();
             return w.data();
         },
         "more than the archive holds"},
        {"huge dictionary count",
         [] {
             TypedStreamWriter w;
             w.beginObject({{"NSDictionary", 0}, {"NSObject", 0}});
             w.encodeValueOfObjCType("i", 30000);
             w.endObject();
             return w.data();
         },
         "more than the archive holds"},
        {"huge C array type",
         [] {
             TypedStreamWriter w;
             w.encodeNumber("[999999999i]", QVariantList(), "NSValue");
             return w.data();
         },
         "an array of 999999999 values"},
        {"huge string length",
         [] {
             return header() + QByteArray::fromHex("84014084848408") + "NSString" +
                    QByteArray::fromHex("0185"
                                        "84012b"
                                        "82ffffff7f");
         },
         "ends in the middle of a value"},
        {"objects nested too deeply",
         [] {
             TypedStreamWriter w;
             for (int i = 0; i < 100; ++i)
                 w.beginArray(1);
             w.encodeNil();
             for (int i = 0; i < 100; ++i)
                 w.endObject();
             return w.data();
         },
         "nest too deeply"},
        {"objects and struct values nested too deeply together",
         [] {
             TypedStreamWriter w;
             for (int i = 0; i < 60; ++i)
                 w.beginArray(1);
             QByteArray type = "i";
             for (int i = 0; i < 10; ++i)
                 type = "{s=" + type + "}";
             w.encodeNumber(type, QVariant(), "NSValue");
             for (int i = 0; i < 60; ++i)
                 w.endObject();
             return w.data();
         },
         "nest too deeply"},
        {"object with fewer values than its class reads",
         [] {
             TypedStreamWriter w;
             w.beginArray(2);
             w.encodeNil();
             w.endObject();
             return w.data();
         },
         "the object ends where a value of type @ was expected"},
        {"object with more values than its class reads",
         [] {
             TypedStreamWriter w;
             w.beginObject({{"NSString", 1}, {"NSObject", 0}});
             w.encodeValueOfObjCType("+", QByteArray("x"));
             w.encodeValueOfObjCType("i", 5);
             w.endObject();
             return w.data();
         },
         "NSString holds more values than its reader took"},
        {"dictionary key that is not a string",
         [] {
             TypedStreamWriter w;
             w.beginObject({{"NSDictionary", 0}, {"NSObject", 0}});
             w.encodeValueOfObjCType("i", 1);
             w.encodeNumber("i", 1);
             w.encodeString(QStringLiteral("v"));
             w.endObject();
             return w.data();
         },
         "key that is not a string"},
        {"value of an unreadable type",
         [] {
             TypedStreamWriter w;
             w.encodeNumber("ii", QVariant());
             return w.data();
         },
         "NSNumber of type \"ii\""},
        {"short out of range",
         [] {
             TypedStreamWriter w;
             w.encodeNumber("s", 70000);
             return w.data();
         },
         "70000 is out of range for type s"},
        {"date out of range",
         [] {
             TypedStreamWriter w;
             w.beginObject({{"NSDate", 0}, {"NSObject", 0}});
             w.encodeValueOfObjCType("d", 1e300);
             w.endObject();
             return w.data();
         },
         "out of range"},
        {"tag where an integer belongs",
         [] {
             TypedStreamWriter w;
             w.beginObject({{"NSArray", 0}, {"NSObject", 0}});
             w.raw("\x84\x01i\x86");
             return w.data();
         },
         "tag 0x86 where an integer was expected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QString error = readError(c.bytes());
        EXPECT_TRUE(error.contains(QLatin1String(c.message))) << error.toStdString();
    }
}

TEST(TypedStreamReaderErrors, EveryTruncationIsAnError)
{
    const QByteArray full = richFixture();
    ASSERT_TRUE(readError(full).isEmpty()) << readError(full).toStdString();
    for (qsizetype length = 0; length < full.size(); ++length)
        EXPECT_FALSE(readError(full.left(length)).isEmpty()) << length;
}

TEST(TypedStreamReaderErrors, AfterAnErrorNothingMoreIsRead)
{
    TypedStreamWriter writer;
    writer.encodeValueOfObjCType("i", 5);
    writer.encodeValueOfObjCType("i", 6);
    TypedStreamReader reader(writer.data());
    EXPECT_FALSE(reader.decodeObject().isValid());
    const QString first = reader.errorString();
    EXPECT_EQ(reader.decodeInt32(), 0);
    EXPECT_TRUE(reader.atEndOfObject());
    EXPECT_EQ(reader.errorString(), first);
}

// Random damage anywhere in a valid archive must never crash the reader or make
// it allocate beyond the input; most damage is reported, some reads through.
TEST(TypedStreamReaderErrors, RandomDamageNeverCrashes)
{
    const QByteArray full = richFixture();
    QRandomGenerator random(20240611);
    int errors = 0;
    for (int round = 0; round < 3000; ++round) {
        QByteArray damaged = full;
        const int changes = 1 + random.bounded(4);
        for (int i = 0; i < changes; ++i)
            damaged[random.bounded(int(damaged.size()))] = char(random.bounded(256));
        TypedStreamReader reader(damaged);
        reader.decodeObject();
        errors += reader.hasError() ? 1 : 0;
    }
    EXPECT_GT(errors, 1000);

    QByteArray garbage = header();
    for (int i = 0; i < 4096; ++i)
        garbage.append(char(random.bounded(256)));
    TypedStreamReader reader(garbage);
    reader.decodeObject();
    EXPECT_TRUE(reader.hasError());
}

TEST(TypedStreamReaderErrors, DecodersReportTheirOwnErrors)
{
    TypedStreamWriter writer;
    writer.beginObject({{"Clip", 9}, {"NSObject", 0}});
    writer.endObject();
    TypedStreamReader reader(writer.data());
    reader.registerClass(QStringLiteral("Clip"), [](TypedStreamReader& r, TypedStreamObject& object) {
        const int version = object.versionForClassName(QStringLiteral("Clip"));
        if (version > 6)
            r.setError(QStringLiteral("Clip version %1 is not supported").arg(version));
    });
    EXPECT_FALSE(reader.decodeObject().isValid());
    EXPECT_TRUE(reader.errorString().contains(QLatin1String("Clip version 9 is not supported")));
}
