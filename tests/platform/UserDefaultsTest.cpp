#include "platform/UserDefaults.h"

#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <vector>

using platform::UserDefaults;

namespace {
QString storePath(const QTemporaryDir& dir)
{
    return dir.filePath(QStringLiteral("prefs/store.plist"));
}
} // namespace

TEST(UserDefaults, BooleanTextsAndValuesParseByTheirMeaning)
{
    const struct {
        QVariant value;
        bool expected;
    } cases[] = {
        {QStringLiteral("YES"), true},
        {QStringLiteral("NO"), false},
        {QStringLiteral(" yes "), true},
        {QStringLiteral("no"), false},
        {QStringLiteral("true"), true},
        {QStringLiteral("FALSE"), false},
        {QStringLiteral("1"), true},
        {QStringLiteral("0"), false},
        {QStringLiteral(""), false},
        {QStringLiteral("maybe"), false},
        {true, true},
        {false, false},
        {qint64(0), false},
        {qint64(2), true},
        {QVariant(), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(UserDefaults::parseBool(c.value), c.expected) << c.value.toString().toStdString();
}

TEST(UserDefaults, RegisteredValuesGiveWayToTheUsersAndAreNeverWritten)
{
    QTemporaryDir dir;
    {
        UserDefaults defaults(storePath(dir));
        defaults.registerDefaults({{"Flag", "NO"}, {"Name", "registered"}, {"Kept", "YES"}});
        EXPECT_FALSE(defaults.boolForKey("Flag"));
        EXPECT_TRUE(defaults.boolForKey("Kept"));
        defaults.setBool(true, "Flag");
        EXPECT_TRUE(defaults.boolForKey("Flag"));
        defaults.setString("mine", "Name");
        defaults.removeObjectForKey("Name");
        EXPECT_EQ(defaults.stringForKey("Name"), "registered");
        EXPECT_TRUE(defaults.synchronize());
    }
    UserDefaults reopened(storePath(dir));
    EXPECT_TRUE(reopened.boolForKey("Flag"));
    EXPECT_FALSE(reopened.objectForKey("Kept").isValid());
    EXPECT_FALSE(reopened.objectForKey("Name").isValid());
}

TEST(UserDefaults, ValuesKeepTheirTypesOnDisk)
{
    QTemporaryDir dir;
    {
        UserDefaults defaults(storePath(dir));
        defaults.setBool(false, "Bool");
        defaults.setFloat(2.5f, "Float");
        defaults.setInteger(1234567890123, "Integer");
        defaults.setObject(QStringList{"KeywordCount"}, "OneMember");
        defaults.setObject(QVariantList{}, "NoMembers");
        defaults.setObject(QVariantMap{{"a", 1}}, "Map");
        defaults.setString("{240, 180}", "Size");
        ASSERT_TRUE(defaults.synchronize());
    }
    UserDefaults reopened(storePath(dir));
    EXPECT_EQ(reopened.objectForKey("Bool").typeId(), QMetaType::Bool);
    EXPECT_FLOAT_EQ(reopened.floatForKey("Float"), 2.5f);
    EXPECT_EQ(reopened.integerForKey("Integer"), 1234567890123);
    EXPECT_EQ(reopened.stringArrayForKey("OneMember"), QStringList{"KeywordCount"});
    EXPECT_TRUE(reopened.objectForKey("NoMembers").isValid());
    EXPECT_TRUE(reopened.arrayForKey("NoMembers").isEmpty());
    EXPECT_EQ(reopened.dictionaryForKey("Map").value("a").toLongLong(), 1);
    EXPECT_EQ(reopened.stringForKey("Size"), "{240, 180}");
}

TEST(UserDefaults, ADamagedFileReadsAsEmpty)
{
    QTemporaryDir dir;
    QDir().mkpath(dir.filePath("prefs"));
    QFile file(storePath(dir));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("<?xml version=\"1.0\"?><plist><dict><key>A</key>");
    file.close();
    UserDefaults defaults(storePath(dir));
    defaults.registerDefaults({{"A", "registered"}});
    EXPECT_EQ(defaults.stringForKey("A"), "registered");
}

TEST(UserDefaults, ReadersOnOtherThreadsSeeWholeValues)
{
    QTemporaryDir dir;
    UserDefaults defaults(storePath(dir));
    defaults.setString("first", "Text");
    std::atomic<bool> stop{false};
    std::atomic<int> torn{0};
    std::vector<QThread*> readers;
    for (int i = 0; i < 4; ++i) {
        readers.push_back(QThread::create([&] {
            while (!stop) {
                const QString text = defaults.stringForKey("Text");
                if (text != "first" && text != "second")
                    ++torn;
            }
        }));
        readers.back()->start();
    }
    for (int i = 0; i < 2000; ++i)
        defaults.setString(i % 2 ? "first" : "second", "Text");
    stop = true;
    for (QThread* reader : readers) {
        reader->wait();
        delete reader;
    }
    EXPECT_EQ(torn, 0);
}

namespace {
QVariantMap fileContents(const QString& path)
{
    return platform::PropertyList::readFile(path).toMap();
}
} // namespace

TEST(UserDefaults, ChangesReachTheFileSoonWithoutBeingAskedFor)
{
    QTemporaryDir dir;
    UserDefaults defaults(storePath(dir));
    for (int i = 0; i <= 50; ++i)
        defaults.setInteger(i, "Width"); // a burst, as a window being dragged makes
    defaults.setString("kept", "Name");
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileContents(storePath(dir)).value("Name") == "kept"; }, 10000));
    EXPECT_EQ(fileContents(storePath(dir)).value("Width").toLongLong(), 50);
}

TEST(UserDefaults, AFailedWriteKeepsTheChangesAndTheNextWriteCarriesThem)
{
    QTemporaryDir dir;
    UserDefaults defaults(storePath(dir));
    defaults.setString("first", "A");
    ASSERT_TRUE(defaults.synchronize());
    // The folder becomes a file: nothing can be written beside it.
    const QString folder = dir.filePath("prefs");
    ASSERT_TRUE(QDir(folder).removeRecursively());
    QFile blocker(folder);
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    defaults.setString("second", "A");
    EXPECT_FALSE(defaults.synchronize());
    EXPECT_EQ(defaults.stringForKey("A"), "second");

    ASSERT_TRUE(QFile::remove(folder));
    ASSERT_TRUE(QDir().mkpath(folder));
    defaults.setString("value", "B");
    EXPECT_TRUE(QTest::qWaitFor([&] { return fileContents(storePath(dir)).value("B") == "value"; }, 10000));
    EXPECT_EQ(fileContents(storePath(dir)).value("A"), "second");
}
