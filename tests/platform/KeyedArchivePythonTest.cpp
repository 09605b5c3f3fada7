// Our archives checked by an independent reader and writer: Python's
// plistlib, which knows binary property lists and their UIDs.

#include "ArchiveTestNode.h"

#include "platform/CalendarDate.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

using platform::CalendarDate;
using platform::KeyedArchiver;
using platform::KeyedUnarchiver;
using platform::ObjectPtr;
using rqtest::ArchiveTestNode;
using rqtest::asNode;

namespace {

// Prints the archive as JSON with every UID resolved: an object becomes
// {"uid", "classname", "classes", its keys...} the first time it is met and
// {"ref": uid} after that; "_types" names the Python types of inline values.
constexpr const char* DumpScript = R"(
import json, plistlib, sys
with open(sys.argv[1], 'rb') as f:
    archive = plistlib.load(f)
objects = archive['$objects']
seen = set()
def resolve(value):
    if isinstance(value, plistlib.UID):
        n = value.data
        if n == 0:
            return None
        if n in seen:
            return {'ref': n}
        target = objects[n]
        if not isinstance(target, dict):
            return resolve(target)
        seen.add(n)
        cls = objects[target['$class'].data]
        out = {'uid': n, 'classname': cls['$classname'], 'classes': cls['$classes'], '_types': {}}
        for key, item in target.items():
            if key != '$class':
                out[key] = resolve(item)
                if not isinstance(item, plistlib.UID):
                    out['_types'][key] = type(item).__name__
        return out
    if isinstance(value, bytes):
        return {'bytes': value[:4].hex(), 'length': len(value)}
    if isinstance(value, list):
        return [resolve(item) for item in value]
    return value
root = archive['$top']['root']
print(json.dumps({
    'archiver': archive['$archiver'], 'version': archive['$version'], 'null': objects[0],
    'top': sorted(archive['$top']), 'rootIsUid': isinstance(root, plistlib.UID),
    'nodeClasses': sum(1 for o in objects if isinstance(o, dict) and o.get('$classname') == 'RQTestNode'),
    'root': resolve(root)}))
)";

// Writes a keyed archive to argv[1] the way another program would: built by
// hand with plistlib UIDs, including classes our writer never uses
// (NSMutableString) and a root referred to by its own child.
constexpr const char* FixtureScript = R"(
import plistlib, sys
from plistlib import UID
objects = ['$null']
def add(o):
    objects.append(o)
    return UID(len(objects) - 1)
def cls(*names):
    return add({'$classname': names[0], '$classes': list(names) + ['NSObject']})
node_class = cls('RQTestNode')
array_class = cls('NSMutableArray', 'NSArray')
root = add(None)
clip = add({'$class': node_class, 'name': add('clip'), 'parent': root, 'big': 1 << 40})
when = add({'$class': cls('NSDate'), 'NS.time': 86400.0})
zone = add({'$class': cls('NSTimeZone'), 'NS.name': add('Europe/Berlin')})
recorded = add({'$class': cls('NSCalendarDate', 'NSDate'), 'NS.time': 0.0,
                'NS.timezone': zone, 'NS.format': add('%d.%m.%Y')})
note = add({'$class': cls('NSMutableString', 'NSString'), 'NS.string': 'mutable'})
tags = add({'$class': cls('NSDictionary'), 'NS.keys': [add('k')], 'NS.objects': [add('v')]})
keys = add({'$class': array_class, 'NS.objects': [add('when'), add('recorded'), add('note'), add('tags')]})
objects[root.data] = {'$class': node_class, 'name': add('tape'),
                      'children': add({'$class': array_class, 'NS.objects': [clip, clip]}),
                      'count': -42, 'flag': True, 'precise': 0.5, 'valueKeys': keys,
                      'when': when, 'recorded': recorded, 'note': note, 'tags': tags}
archive = {'$archiver': 'NSKeyedArchiver', '$version': 100000, '$top': {'root': root},
           '$objects': objects}
with open(sys.argv[1], 'wb') as f:
    f.write(plistlib.dumps(archive, fmt=plistlib.FMT_BINARY))
)";

class KeyedArchivePython : public ::testing::Test {
protected:
    void SetUp() override
    {
        ArchiveTestNode::registerClass();
        m_python = QStandardPaths::findExecutable(QStringLiteral("python3"));
        if (m_python.isEmpty())
            GTEST_SKIP() << "python3 is not installed";
        ASSERT_TRUE(m_dir.isValid());
    }

    QByteArray runPython(const char* script, const QString& argument)
    {
        QProcess process;
        process.start(m_python, {QStringLiteral("-c"), QString::fromUtf8(script), argument});
        EXPECT_TRUE(process.waitForFinished(60000));
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return process.readAllStandardOutput();
    }

    QString m_python;
    QTemporaryDir m_dir;
};

TEST_F(KeyedArchivePython, PlistlibReadsOurLayout)
{
    auto root = ArchiveTestNode::make(QStringLiteral("root"));
    auto shared = ArchiveTestNode::make(QStringLiteral("shared"));
    auto a = ArchiveTestNode::make(QStringLiteral("a"));
    auto b = ArchiveTestNode::make(QStringLiteral("Bänder – 16:9 ☃ with a long name"));
    a->peer = shared;
    a->parent = root;
    b->peer = shared;
    b->parent = ArchiveTestNode::make(QStringLiteral("not archived"));
    root->children = {a, b};
    root->count = -5;
    root->ratio = 0.5f;
    root->flag = true;
    const QString format = QStringLiteral("%Y-%m-%d %H:%M:%S %z");
    const QDateTime newYork(QDate(2001, 1, 1), QTime(0, 0), QTimeZone("America/New_York"));
    root->values = {
        {QStringLiteral("date"), QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC)},
        {QStringLiteral("recorded"), QVariant::fromValue(CalendarDate{newYork, format})},
        {QStringLiteral("list"), QVariantList{QStringLiteral("x"), 1}},
        {QStringLiteral("widths"), QVariantList{0, 255, 256, 65536, qint64(1) << 33, -1, qint64(-1) << 40, 2,
                                                3, 4, 5, 6, 7, 8, 9, 10, 11}},
        {QStringLiteral("map"), QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}}},
    };
    const QString path = m_dir.filePath(QStringLiteral("ours.data"));
    QString error;
    ASSERT_TRUE(KeyedArchiver::archiveRootObjectToFile(root, path, &error)) << error.toStdString();

    const QByteArray output = runPython(DumpScript, path);
    const QJsonObject dump = QJsonDocument::fromJson(output).object();
    ASSERT_FALSE(dump.isEmpty()) << output.toStdString();
    EXPECT_EQ(dump["archiver"].toString(), "NSKeyedArchiver");
    EXPECT_EQ(dump["version"].toInt(), 100000);
    EXPECT_EQ(dump["null"].toString(), "$null");
    EXPECT_EQ(dump["top"].toArray(), QJsonArray{"root"});
    EXPECT_TRUE(dump["rootIsUid"].toBool());
    EXPECT_EQ(dump["nodeClasses"].toInt(), 1); // one class dictionary, shared

    const QJsonObject r = dump["root"].toObject();
    EXPECT_EQ(r["classname"].toString(), "RQTestNode");
    EXPECT_EQ(r["classes"].toArray(), (QJsonArray{"RQTestNode", "RQTestBase", "NSObject"}));
    EXPECT_EQ(r["name"].toString(), "root");
    EXPECT_EQ(r["count"].toInt(), -5);
    EXPECT_EQ(r["ratio"].toDouble(), 0.5);
    const QJsonObject types = r["_types"].toObject();
    EXPECT_EQ(types["count"].toString(), "int");
    EXPECT_EQ(types["big"].toString(), "int");
    EXPECT_EQ(types["ratio"].toString(), "float");
    EXPECT_EQ(types["flag"].toString(), "bool");

    const QJsonObject children = r["children"].toObject();
    EXPECT_EQ(children["classes"].toArray(), (QJsonArray{"NSMutableArray", "NSArray", "NSObject"}));
    const QJsonArray items = children["NS.objects"].toArray();
    ASSERT_EQ(items.size(), 2);
    const QJsonObject first = items[0].toObject();
    const QJsonObject second = items[1].toObject();
    EXPECT_EQ(first["name"].toString(), "a");
    EXPECT_EQ(second["name"].toString(), QStringLiteral("Bänder – 16:9 ☃ with a long name"));
    EXPECT_EQ(first["parent"].toObject()["ref"].toInt(), r["uid"].toInt());
    EXPECT_TRUE(second["parent"].isNull()); // conditional, its object not stored
    const QJsonObject sharedDump = first["peer"].toObject();
    EXPECT_EQ(sharedDump["name"].toString(), "shared");
    EXPECT_EQ(second["peer"].toObject()["ref"].toInt(), sharedDump["uid"].toInt());

    const QJsonObject date = r["date"].toObject();
    EXPECT_EQ(date["classname"].toString(), "NSDate");
    EXPECT_EQ(date["NS.time"].toDouble(), 86400.0);

    const QJsonObject recorded = r["recorded"].toObject();
    EXPECT_EQ(recorded["classes"].toArray(), (QJsonArray{"NSCalendarDate", "NSDate", "NSObject"}));
    EXPECT_EQ(recorded["NS.time"].toDouble(), 5 * 3600.0); // midnight in New York, EST
    EXPECT_EQ(recorded["NS.format"].toString(), format);
    const QJsonObject zone = recorded["NS.timezone"].toObject();
    EXPECT_EQ(zone["classname"].toString(), "NSTimeZone");
    EXPECT_EQ(zone["NS.name"].toString(), "America/New_York");
    // The zone's data is a referenced data object, never inline.
    if (zone.contains("NS.data")) {
        EXPECT_EQ(zone["NS.data"].toObject()["bytes"].toString(), "545a6966"); // "TZif"
        EXPECT_FALSE(zone["_types"].toObject().contains("NS.data"));
    }

    const QJsonObject list = r["list"].toObject();
    EXPECT_EQ(list["classname"].toString(), "NSArray");
    EXPECT_EQ(list["NS.objects"].toArray(), (QJsonArray{"x", 1}));
    const QJsonArray widths = r["widths"].toObject()["NS.objects"].toArray();
    ASSERT_EQ(widths.size(), 17);
    EXPECT_EQ(widths[1].toInteger(), 255);
    EXPECT_EQ(widths[2].toInteger(), 256);
    EXPECT_EQ(widths[3].toInteger(), 65536);
    EXPECT_EQ(widths[4].toInteger(), qint64(1) << 33);
    EXPECT_EQ(widths[5].toInteger(), -1);
    EXPECT_EQ(widths[6].toInteger(), qint64(-1) << 40);
    EXPECT_EQ(widths[16].toInteger(), 11);
    const QJsonObject map = r["map"].toObject();
    EXPECT_EQ(map["classname"].toString(), "NSDictionary");
    EXPECT_EQ(map["NS.keys"].toArray(), QJsonArray{"k"});
    EXPECT_EQ(map["NS.objects"].toArray(), QJsonArray{"v"});
}

TEST_F(KeyedArchivePython, WeReadAnArchiveWrittenByPlistlib)
{
    const QString path = m_dir.filePath(QStringLiteral("theirs.data"));
    runPython(FixtureScript, path);
    QString error;
    auto root = asNode(KeyedUnarchiver::unarchiveObjectWithFile(path, &error));
    ASSERT_TRUE(root) << error.toStdString();

    EXPECT_EQ(root->name, "tape");
    EXPECT_EQ(root->count, -42);
    EXPECT_TRUE(root->flag);
    EXPECT_EQ(root->precise, 0.5);
    ASSERT_EQ(root->children.size(), 2u);
    EXPECT_EQ(root->children[0], root->children[1]);
    auto clip = asNode(root->children[0]);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->name, "clip");
    EXPECT_EQ(clip->big, qint64(1) << 40);
    EXPECT_EQ(clip->parent.lock(), root);

    const QVariantMap& v = root->values;
    EXPECT_EQ(v.value("when").toDateTime(), QDateTime(QDate(2001, 1, 2), QTime(0, 0), Qt::UTC));
    const CalendarDate recorded = v.value("recorded").value<CalendarDate>();
    EXPECT_EQ(recorded.dateTime, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_EQ(recorded.dateTime.timeZone().id(), "Europe/Berlin");
    EXPECT_EQ(recorded.dateTime.time(), QTime(1, 0));
    EXPECT_EQ(recorded.format, "%d.%m.%Y");
    EXPECT_EQ(v.value("note").toString(), "mutable");
    EXPECT_EQ(v.value("tags").toMap(), (QVariantMap{{QStringLiteral("k"), QStringLiteral("v")}}));
}

} // namespace
