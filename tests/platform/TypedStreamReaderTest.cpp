#include "platform/TypedStreamReader.h"
#include "platform/TypedStreamFoundation.h"
#include "tests/support/TypedStreamWriter.h"

#include <QTimeZone>
#include <gtest/gtest.h>

using platform::TypedStreamObject;
using platform::TypedStreamObjectPtr;
using platform::TypedStreamReader;
using rqtest::TypedStreamWriter;

namespace {

// An example of a class-specific reader on top of the reader's API: a timecode
// stored as four 32-bit integers in the order frames, hours, minutes, seconds.
struct Timecode {
    int hours = -1, minutes = -1, seconds = -1, frames = -1;
    bool operator==(const Timecode&) const = default;
};

void registerTimecode(TypedStreamReader& reader)
{
    reader.registerClass(QStringLiteral("RQTimecode"), [](TypedStreamReader& r, TypedStreamObject& object) {
        const QVariantList values = r.decodeValuesOfObjCTypes("iiii");
        if (r.hasError())
            return;
        object.setPayload(std::make_shared<Timecode>(
            Timecode{values[1].toInt(), values[2].toInt(), values[3].toInt(), values[0].toInt()}));
    });
}

std::shared_ptr<Timecode> timecodeOf(const QVariant& value)
{
    const TypedStreamObjectPtr object = TypedStreamObject::fromVariant(value);
    return object ? object->payloadAs<std::shared_ptr<Timecode>>() : nullptr;
}

int writeTimecode(TypedStreamWriter& writer, const Timecode& tc, bool oneGroup = true)
{
    const int number = writer.beginObject({{"RQTimecode", 0}, {"NSObject", 0}});
    if (oneGroup) {
        writer.encodeValuesOfObjCTypes("iiii", {tc.frames, tc.hours, tc.minutes, tc.seconds});
    } else {
        for (int value : {tc.frames, tc.hours, tc.minutes, tc.seconds})
            writer.encodeValueOfObjCType("i", value);
    }
    writer.endObject();
    return number;
}

QVariant readRoot(const QByteArray& data, QString* error = nullptr)
{
    TypedStreamReader reader(data);
    registerTimecode(reader);
    const QVariant root = reader.decodeObject();
    if (error)
        *error = reader.errorString();
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_TRUE(reader.atEnd());
    return root;
}

const TypedStreamWriter::ByteOrder kOrders[] = {TypedStreamWriter::ByteOrder::LittleEndian,
                                                TypedStreamWriter::ByteOrder::BigEndian};

} // namespace

// The layout of one archived string, byte for byte as NSArchiver writes it.
TEST(TypedStreamReader, ReadsAStringInTheArchiverLayout)
{
    const QByteArray bytes = QByteArray::fromHex("040b") + "streamtyped" +
                             QByteArray::fromHex("81e803"
                                                 "840140"
                                                 "848484") +
                             "\x08NSString" +
                             QByteArray::fromHex("01"
                                                 "8484") +
                             "\x08NSObject" +
                             QByteArray::fromHex("00"
                                                 "85"
                                                 "84012b05") +
                             "hello" + QByteArray::fromHex("86");
    TypedStreamReader reader(bytes);
    EXPECT_EQ(reader.decodeObject(), QVariant(QStringLiteral("hello")));
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
    EXPECT_EQ(reader.systemVersion(), 1000);
    EXPECT_EQ(reader.versionForClassName(QStringLiteral("NSString")), 1);
    EXPECT_EQ(reader.versionForClassName(QStringLiteral("NSObject")), 0);
    EXPECT_EQ(reader.versionForClassName(QStringLiteral("NSArray")), -1);

    TypedStreamWriter writer;
    writer.encodeString(QStringLiteral("hello"));
    EXPECT_EQ(writer.data().toHex(), bytes.toHex());
}

TEST(TypedStreamReader, RoundTripsFoundationValuesInBothByteOrders)
{
    QByteArray allBytes;
    for (int i = 0; i < 256; ++i)
        allBytes.append(char(i));
    const QDateTime berlin(QDate(2004, 7, 3), QTime(18, 5, 30), QTimeZone("Europe/Berlin"));

    for (const auto order : kOrders) {
        SCOPED_TRACE(order == TypedStreamWriter::ByteOrder::BigEndian ? "big-endian" : "little-endian");
        struct Case {
            const char* name;
            std::function<void(TypedStreamWriter&)> write;
            QVariant expected;
        };
        const Case cases[] = {
            {"string", [](auto& w) { w.encodeString(QStringLiteral("Tape \u00dcber 1")); },
             QStringLiteral("Tape \u00dcber 1")},
            {"empty mutable string", [](auto& w) { w.encodeString(QString(), "NSMutableString"); },
             QString()},
            {"array",
             [](auto& w) {
                 w.encodeObject(QVariantList{QStringLiteral("a"), 7, QVariantList{}});
             },
             QVariantList{QStringLiteral("a"), 7, QVariantList{}}},
            {"mutable array",
             [](auto& w) {
                 w.beginArray(1, "NSMutableArray");
                 w.encodeNil();
                 w.endObject();
             },
             QVariantList{QVariant()}},
            {"dictionary",
             [](auto& w) {
                 w.encodeObject(QVariantMap{{"k", 1}, {"s", QStringLiteral("v")}});
             },
             QVariantMap{{"k", 1}, {"s", QStringLiteral("v")}}},
            {"char", [](auto& w) { w.encodeNumber("c", -3); }, -3},
            {"short", [](auto& w) { w.encodeNumber("s", -300); }, -300},
            {"int needing 4 bytes", [](auto& w) { w.encodeNumber("i", -70000); }, -70000},
            {"int in the tag range", [](auto& w) { w.encodeNumber("i", -120); }, -120},
            {"unsigned int", [](auto& w) { w.encodeNumber("I", 3000000000u); }, 3000000000u},
            {"long long", [](auto& w) { w.encodeNumber("q", qlonglong(2000000000)); }, qlonglong(2000000000)},
            {"float", [](auto& w) { w.encodeNumber("f", 1.5f); }, 1.5f},
            {"double", [](auto& w) { w.encodeNumber("d", -2.25); }, -2.25},
            {"struct value",
             [](auto& w) {
                 w.encodeNumber("{_NSRange=II}", QVariantList{3u, 700u}, "NSValue");
             },
             QVariantList{3u, 700u}},
            {"data", [&](auto& w) { w.encodeData(allBytes); }, allBytes},
            {"empty data", [](auto& w) { w.encodeData(QByteArray()); }, QByteArray("")},
            {"date",
             [](auto& w) {
                 w.encodeDate(QDateTime(QDate(2001, 1, 2), QTime(0, 0, 1, 500), QTimeZone::utc()));
             },
             QDateTime(QDate(2001, 1, 2), QTime(0, 0, 1, 500), QTimeZone::utc())},
            {"date before 2001",
             [](auto& w) { w.encodeDate(QDateTime(QDate(1999, 12, 31), QTime(), QTimeZone::utc())); },
             QDateTime(QDate(1999, 12, 31), QTime(), QTimeZone::utc())},
            {"calendar date", [&](auto& w) { w.encodeCalendarDate(berlin); }, berlin},
            {"time zone", [](auto& w) { w.encodeTimeZone(QStringLiteral("America/New_York")); },
             QVariant::fromValue(QTimeZone("America/New_York"))},
            {"nil", [](auto& w) { w.encodeNil(); }, QVariant()},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            TypedStreamWriter writer(order);
            c.write(writer);
            const QVariant value = readRoot(writer.data());
            EXPECT_EQ(value.metaType(), c.expected.metaType());
            EXPECT_EQ(value, c.expected);
        }
    }
}

TEST(TypedStreamReader, CalendarDatesKeepTheirTimeZone)
{
    const QDateTime date(QDate(2005, 1, 20), QTime(9, 30), QTimeZone("Asia/Tokyo"));
    TypedStreamWriter writer;
    writer.encodeCalendarDate(date);
    const QDateTime read = readRoot(writer.data()).toDateTime();
    EXPECT_EQ(read.timeZone().id(), QByteArray("Asia/Tokyo"));
    EXPECT_EQ(read.time(), QTime(9, 30));
}

TEST(TypedStreamReader, TimeZoneNamesOfFixedOffsets)
{
    EXPECT_EQ(platform::TypedStreamFoundation::timeZoneForName(QStringLiteral("GMT+0130"))
                  .offsetFromUtc(QDateTime()),
              5400);
    EXPECT_EQ(platform::TypedStreamFoundation::timeZoneForName(QStringLiteral("UTC-05:00"))
                  .offsetFromUtc(QDateTime()),
              -18000);
    EXPECT_EQ(platform::TypedStreamFoundation::timeZoneForName(QStringLiteral("No/Such_Zone")),
              QTimeZone::systemTimeZone());
}

TEST(TypedStreamReader, SharedReferencesYieldTheSameObject)
{
    TypedStreamWriter writer;
    writer.beginArray(5);
    const int text = writer.encodeString(QStringLiteral("shared"));
    writer.encodeReference(text);
    const int tc = writeTimecode(writer, {1, 2, 3, 4});
    writer.encodeReference(tc);
    writer.beginArray(2);
    writer.encodeReference(tc);
    writer.beginObject({{"NSDictionary", 0}, {"NSObject", 0}});
    writer.encodeValueOfObjCType("i", 1);
    writer.encodeString(QStringLiteral("key"));
    writer.encodeReference(text);
    writer.endObject();
    writer.endObject();
    writer.endObject();

    const QVariantList root = readRoot(writer.data()).toList();
    ASSERT_EQ(root.size(), 5);
    EXPECT_EQ(root[0], QVariant(QStringLiteral("shared")));
    EXPECT_EQ(root[1], root[0]);
    const auto timecode = timecodeOf(root[2]);
    ASSERT_TRUE(timecode);
    EXPECT_EQ(*timecode, (Timecode{1, 2, 3, 4}));
    EXPECT_EQ(timecodeOf(root[3]), timecode);
    const QVariantList inner = root[4].toList();
    ASSERT_EQ(inner.size(), 2);
    EXPECT_EQ(timecodeOf(inner[0]), timecode);
    EXPECT_EQ(inner[1].toMap().value(QStringLiteral("key")), QVariant(QStringLiteral("shared")));
}

TEST(TypedStreamReader, ValuesStoredInOneGroupOrInSeveralReadAlike)
{
    for (bool oneGroup : {true, false}) {
        TypedStreamWriter writer;
        writeTimecode(writer, {10, 59, 58, 24}, oneGroup);
        const auto timecode = timecodeOf(readRoot(writer.data()));
        ASSERT_TRUE(timecode);
        EXPECT_EQ(*timecode, (Timecode{10, 59, 58, 24}));
    }
}

// A container whose children refer back to it while it is being read, with
// fields that depend on the stored class version: the shape of an older tape.
TEST(TypedStreamReader, ChildrenReferToTheirContainerAndVersionsChooseTheFields)
{
    struct Tape {
        QString name, description;
        QList<const Tape*> childParents; // not owning: a tape owns its children
    };
    for (int version : {0, 1}) {
        SCOPED_TRACE(version);
        TypedStreamWriter writer;
        const int tapeNumber = writer.beginObject({{"Tape", version}, {"Model", 0}, {"NSObject", 0}});
        writer.encodeString(QStringLiteral("Holiday"));
        writer.beginArray(2);
        for (int i = 0; i < 2; ++i) {
            writer.beginObject({{"Child", 0}, {"Model", 0}, {"NSObject", 0}});
            writer.encodeReference(tapeNumber);
            writer.endObject();
        }
        writer.endObject();
        if (version >= 1)
            writer.encodeString(QStringLiteral("Summer"));
        writer.endObject();

        TypedStreamReader reader(writer.data());
        reader.registerClass(QStringLiteral("Tape"), [](TypedStreamReader& r, TypedStreamObject& object) {
            auto tape = std::make_shared<Tape>();
            object.setPayload(tape);
            tape->name = r.decodeObject().toString();
            for (const QVariant& child : r.decodeObject().toList()) {
                const auto node = TypedStreamObject::fromVariant(child);
                tape->childParents.append(node ? node->payloadAs<std::shared_ptr<Tape>>().get() : nullptr);
            }
            if (object.versionForClassName(QStringLiteral("Tape")) >= 1)
                tape->description = r.decodeObject().toString();
        });
        reader.registerClass(QStringLiteral("Child"), [](TypedStreamReader& r, TypedStreamObject& object) {
            const auto parent = TypedStreamObject::fromVariant(r.decodeObject());
            ASSERT_TRUE(parent);
            EXPECT_FALSE(parent->isComplete());
            EXPECT_EQ(parent->className(), QStringLiteral("Tape"));
            object.setPayload(parent->payload());
        });
        const auto root = TypedStreamObject::fromVariant(reader.decodeObject());
        ASSERT_FALSE(reader.hasError()) << reader.errorString().toStdString();
        ASSERT_TRUE(root);
        EXPECT_TRUE(root->isComplete());
        EXPECT_EQ(root->versionForClassName(QStringLiteral("Model")), 0);
        EXPECT_EQ(reader.versionForClassName(QStringLiteral("Tape")), version);
        const auto tape = root->payloadAs<std::shared_ptr<Tape>>();
        ASSERT_TRUE(tape);
        EXPECT_EQ(tape->name, QStringLiteral("Holiday"));
        EXPECT_EQ(tape->description, version >= 1 ? QStringLiteral("Summer") : QString());
        ASSERT_EQ(tape->childParents.size(), 2);
        EXPECT_EQ(tape->childParents[0], tape.get());
        EXPECT_EQ(tape->childParents[1], tape.get());
    }
}

TEST(TypedStreamReader, ScalarShorthandsAndTopLevelValues)
{
    TypedStreamWriter writer;
    writer.encodeValuesOfObjCTypes("cs", {1, -2});
    writer.encodeValueOfObjCType("q", qlonglong(-40000));
    writer.encodeValueOfObjCType("*", QByteArray("text"));
    writer.encodeValueOfObjCType("*", QByteArray("text"));
    writer.encodeValueOfObjCType("[3i]", QVariantList{1, 200, 70000});
    writer.encodeValueOfObjCType("f", 0.25f);

    TypedStreamReader reader(writer.data());
    EXPECT_TRUE(reader.decodeBool());
    EXPECT_EQ(reader.decodeInt16(), -2);
    EXPECT_EQ(reader.decodeInt64(), -40000);
    EXPECT_EQ(reader.decodeValueOfObjCType("*"), QVariant(QByteArray("text")));
    EXPECT_EQ(reader.decodeValueOfObjCType("*"), QVariant(QByteArray("text")));
    EXPECT_EQ(reader.decodeValueOfObjCType("[3i]"), QVariant(QVariantList{1, 200, 70000}));
    EXPECT_FALSE(reader.atEnd());
    EXPECT_EQ(reader.decodeFloat(), 0.25f);
    EXPECT_TRUE(reader.atEnd());
    EXPECT_FALSE(reader.hasError()) << reader.errorString().toStdString();
}
