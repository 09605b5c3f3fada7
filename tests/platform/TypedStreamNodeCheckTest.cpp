#include "tests/support/TypedStreamWriter.h"

#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using rqtest::TypedStreamWriter;

namespace {

// What the independent parser node-typedstream reads from `data`, in the plain
// JSON form of tests/support/typedstream-check.js, compacted.
QByteArray nodeReading(const QByteArray& data)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString modules = QStringLiteral(RQ_SOURCE_DIR "/scripts/deps/node/node_modules");
    if (node.isEmpty() || !QFile::exists(modules + QStringLiteral("/node-typedstream/package.json")))
        return {};
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("object.data")));
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return "write failed";
    file.close();
    QProcess process;
    process.start(node,
                  {QStringLiteral(RQ_SOURCE_DIR "/tests/support/typedstream-check.js"), file.fileName()});
    if (!process.waitForFinished(60000))
        return "node did not finish";
    const QByteArray out = process.readAllStandardOutput();
    const QJsonDocument json = QJsonDocument::fromJson(out);
    return json.isNull() ? out + process.readAllStandardError() : json.toJson(QJsonDocument::Compact);
}

QByteArray compact(const char* json)
{
    return QJsonDocument::fromJson(json).toJson(QJsonDocument::Compact);
}

} // namespace

TEST(TypedStreamNodeCheck, IndependentParserReadsWhatTheWriterWrote)
{
    for (const auto order :
         {TypedStreamWriter::ByteOrder::LittleEndian, TypedStreamWriter::ByteOrder::BigEndian}) {
        TypedStreamWriter writer(order);
        writer.beginArray(9);
        const int text = writer.encodeString(QStringLiteral("Tape \u00e9t\u00e9"));
        writer.encodeString(QStringLiteral("mutable"), "NSMutableString");
        writer.encodeObject(QVariantMap{{"count", 300}, {"ratio", 0.5}, {"flag", true}});
        writer.encodeData(QByteArray("\x00\x7f\x80\xff", 4));
        writer.encodeDate(QDateTime(QDate(2001, 1, 1), QTime(1, 0), QTimeZone::utc()));
        const int tc = writer.beginObject({{"RQTimecode", 0}, {"NSObject", 0}});
        writer.encodeValuesOfObjCTypes("iiii", {24, 1, -2, 30000});
        writer.endObject();
        writer.encodeReference(tc);
        writer.encodeReference(text);
        writer.encodeCalendarDate(QDateTime(QDate(2001, 1, 1), QTime(0, 0, 10), QTimeZone("Europe/Berlin")),
                                  QStringLiteral("%H"));
        writer.endObject();
        writer.encodeValuesOfObjCTypes("cCsSf*", {-1, 200, -300, 40000, 1.25f, QByteArray("c-string")});

        const QByteArray read = nodeReading(writer.data());
        if (read.isEmpty())
            GTEST_SKIP() << "node or node-typedstream is not installed (scripts/install-deps)";
        const char* timecode = R"({"class": [["RQTimecode", 0], ["NSObject", 0]],
                                   "groups": [{"types": "iiii", "values": [24, 1, -2, 30000]}]})";
        const QByteArray expected = compact(QByteArray(R"([{"array": [
            "Tape été", "mutable",
            {"dict": {"count": {"number": 300, "type": "i"}, "flag": {"number": 1, "type": "c"},
                      "ratio": {"number": 0.5, "type": "d"}}},
            {"data": "007f80ff"},
            {"date": 3600},
            )") + timecode + "," + timecode +
                                            R"(,
            "Tape été",
            {"class": [["NSCalendarDate", 0], ["NSDate", 0], ["NSObject", 0]],
             "groups": [{"types": "d", "values": [-3590]},
                        {"types": "@", "values": [{"class": [["NSTimeZone", 0], ["NSObject", 0]],
                                                   "groups": [{"types": "@", "values": ["Europe/Berlin"]},
                                                              {"types": "@", "values": [{"data": "545a6966"}]}]}]},
                        {"types": "@", "values": ["%H"]}]}
            ]}, -1, 200, -300, 40000, 1.25, "c-string"])");
        EXPECT_EQ(read.toStdString(), expected.toStdString());
    }
}
