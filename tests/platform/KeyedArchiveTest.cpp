#include "ArchiveTestNode.h"

#include "platform/CalendarDate.h"
#include "platform/KeyedArchiver.h"
#include "platform/KeyedUnarchiver.h"

#include <QDir>
#include <QFile>
#include <QPointF>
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

class KeyedArchive : public ::testing::Test {
protected:
    void SetUp() override { ArchiveTestNode::registerClass(); }

    static std::shared_ptr<ArchiveTestNode> roundTrip(const ObjectPtr& root)
    {
        QString error;
        const QByteArray data = KeyedArchiver::archivedData(root, &error);
        EXPECT_FALSE(data.isEmpty()) << error.toStdString();
        const ObjectPtr back = KeyedUnarchiver::unarchiveObject(data, &error);
        EXPECT_TRUE(back) << error.toStdString();
        return asNode(back);
    }
};

TEST_F(KeyedArchive, SharedObjectsStaySharedAndCyclesResolve)
{
    auto root = ArchiveTestNode::make(QStringLiteral("root"));
    auto shared = ArchiveTestNode::make(QStringLiteral("shared"));
    auto a = ArchiveTestNode::make(QStringLiteral("a"));
    auto b = ArchiveTestNode::make(QStringLiteral("b"));
    a->peer = shared;
    b->peer = shared;
    shared->peer = root; // a strong cycle back to the root
    root->children = {a, b, a, nullptr};

    auto back = roundTrip(root);
    ASSERT_TRUE(back);
    ASSERT_EQ(back->children.size(), 4u);
    EXPECT_FALSE(back->children[3]);
    auto backA = asNode(back->children[0]);
    auto backB = asNode(back->children[1]);
    ASSERT_TRUE(backA && backB);
    EXPECT_EQ(back->children[2], back->children[0]);
    EXPECT_EQ(backA->name, "a");
    EXPECT_EQ(backB->name, "b");
    ASSERT_TRUE(backA->peer);
    EXPECT_EQ(backA->peer, backB->peer);
    EXPECT_EQ(asNode(backA->peer)->name, "shared");
    EXPECT_EQ(asNode(backA->peer)->peer, back);

    shared->peer.reset();
    asNode(backA->peer)->peer.reset();
}

// Keys are found whatever their text (stored as UTF-16 beyond ASCII, with one
// more "$" when they start with one) and whatever order they are read in.
TEST_F(KeyedArchive, KeysBeyondAsciiAndInAnyOrderAreFound)
{
    auto node = ArchiveTestNode::make(QStringLiteral("keys"));
    const QStringList keys{QStringLiteral("Bänder \u2603"), QStringLiteral("$\u00fc"), QStringLiteral("$$"),
                           QStringLiteral("z"), QStringLiteral("a")};
    for (const QString& key : keys)
        node->values.insert(key, key + QStringLiteral(" value"));
    auto back = roundTrip(node);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->values, node->values);
}

TEST_F(KeyedArchive, ConditionalReferenceOnlyWhenTheObjectIsStored)
{
    auto tape = ArchiveTestNode::make(QStringLiteral("tape"));
    auto clip = ArchiveTestNode::make(QStringLiteral("clip"));
    clip->parent = tape;
    tape->children = {clip};

    auto back = roundTrip(tape);
    ASSERT_TRUE(back && back->children.size() == 1);
    EXPECT_EQ(asNode(back->children[0])->parent.lock(), back);

    // The clip archived alone: its tape is not in the archive.
    auto lone = roundTrip(clip);
    ASSERT_TRUE(lone);
    EXPECT_EQ(lone->name, "clip");
    EXPECT_FALSE(lone->parent.lock());

    // Referred to conditionally before it is stored unconditionally.
    auto first = ArchiveTestNode::make(QStringLiteral("first"));
    auto later = ArchiveTestNode::make(QStringLiteral("later"));
    first->parent = later;
    auto holder = ArchiveTestNode::make(QStringLiteral("holder"));
    holder->children = {first, later};
    auto backHolder = roundTrip(holder);
    ASSERT_TRUE(backHolder && backHolder->children.size() == 2);
    EXPECT_EQ(asNode(backHolder->children[0])->parent.lock(), backHolder->children[1]);
}

TEST_F(KeyedArchive, ScalarsAndFoundationValuesRoundTrip)
{
    auto node = ArchiveTestNode::make(QStringLiteral("values"));
    node->count = -123456;
    node->big = -(qint64(1) << 40);
    node->ratio = 0.25f;
    node->precise = 1.0 / 3.0;
    node->flag = true;

    const QTimeZone newYork("America/New_York");
    ASSERT_TRUE(newYork.isValid());
    const CalendarDate recorded{QDateTime(QDate(2004, 7, 4), QTime(21, 15, 30), newYork),
                                QStringLiteral("%Y-%m-%d %H:%M:%S %z")};
    const QDateTime instant = QDateTime(QDate(1999, 12, 31), QTime(23, 59, 59, 500), Qt::UTC);
    auto member = ArchiveTestNode::make(QStringLiteral("member"));
    node->values = {
        {QStringLiteral("text"), QStringLiteral("Grüße \u2014 tape")},
        {QStringLiteral("empty"), QString()},
        {QStringLiteral("bytes"), QByteArray("\x00\x01\xff", 3)},
        {QStringLiteral("date"), instant},
        {QStringLiteral("recorded"), QVariant::fromValue(recorded)},
        {QStringLiteral("number"), qint64(-7)},
        {QStringLiteral("real"), 2.5},
        {QStringLiteral("yes"), true},
        {QStringLiteral("list"), QVariantList{QStringLiteral("x"), 1, QVariantList{}}},
        {QStringLiteral("map"),
         QVariantMap{{QStringLiteral("k"), QStringLiteral("v")},
                     {QStringLiteral("object"), QVariant::fromValue(ObjectPtr(member))}}},
        {QStringLiteral("$dollar"), QStringLiteral("escaped key")},
        {QStringLiteral("nothing"), QVariant()},
    };

    auto back = roundTrip(node);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->count, -123456);
    EXPECT_EQ(back->big, -(qint64(1) << 40));
    EXPECT_EQ(back->ratio, 0.25f);
    EXPECT_EQ(back->precise, 1.0 / 3.0);
    EXPECT_TRUE(back->flag);

    const QVariantMap& v = back->values;
    EXPECT_EQ(v.value("text").toString(), QStringLiteral("Grüße \u2014 tape"));
    EXPECT_EQ(v.value("empty").typeId(), QMetaType::QString);
    EXPECT_EQ(v.value("bytes").toByteArray(), QByteArray("\x00\x01\xff", 3));
    EXPECT_EQ(v.value("date").toDateTime(), instant);
    EXPECT_EQ(v.value("number").toLongLong(), -7);
    EXPECT_EQ(v.value("real").toDouble(), 2.5);
    EXPECT_EQ(v.value("yes").typeId(), QMetaType::Bool);
    EXPECT_EQ(v.value("$dollar").toString(), "escaped key");
    EXPECT_FALSE(v.value("nothing").isValid());
    EXPECT_EQ(v.value("list").toList(), (QVariantList{QStringLiteral("x"), qint64(1), QVariantList{}}));

    const QVariantMap map = v.value("map").toMap();
    EXPECT_EQ(map.value("k").toString(), "v");
    auto backMember = asNode(map.value("object").value<ObjectPtr>());
    ASSERT_TRUE(backMember);
    EXPECT_EQ(backMember->name, "member");

    // The calendar date keeps its zone and wall-clock time, the NSDate its instant.
    const CalendarDate backRecorded = v.value("recorded").value<CalendarDate>();
    EXPECT_EQ(backRecorded.dateTime, recorded.dateTime);
    EXPECT_EQ(backRecorded.dateTime.timeZone().id(), "America/New_York");
    EXPECT_EQ(backRecorded.dateTime.time(), QTime(21, 15, 30));
    EXPECT_EQ(backRecorded.format, recorded.format);
}

TEST_F(KeyedArchive, CalendarDatesInUtcAndFixedOffsetsKeepTheirZones)
{
    auto node = ArchiveTestNode::make(QStringLiteral("zones"));
    const QDateTime utc(QDate(2005, 1, 2), QTime(3, 4, 5), Qt::UTC);
    const QDateTime offset(QDate(2005, 1, 2), QTime(3, 4, 5), Qt::OffsetFromUTC, -(5 * 3600 + 30 * 60));
    node->values = {{QStringLiteral("utc"), QVariant::fromValue(CalendarDate{utc, {}})},
                    {QStringLiteral("offset"), QVariant::fromValue(CalendarDate{offset, {}})}};
    auto back = roundTrip(node);
    ASSERT_TRUE(back);
    const QDateTime backUtc = back->values.value("utc").value<CalendarDate>().dateTime;
    const QDateTime backOffset = back->values.value("offset").value<CalendarDate>().dateTime;
    EXPECT_EQ(backUtc, utc);
    EXPECT_EQ(backUtc.timeSpec(), Qt::UTC);
    EXPECT_EQ(backOffset, offset);
    EXPECT_EQ(backOffset.offsetFromUtc(), -(5 * 3600 + 30 * 60));
    EXPECT_EQ(backOffset.time(), QTime(3, 4, 5));
}

TEST_F(KeyedArchive, ArchivingFailsWithAMessage)
{
    struct Plain : platform::Object {};
    auto node = ArchiveTestNode::make(QStringLiteral("holder"));
    node->children = {std::make_shared<Plain>()};
    QString error;
    EXPECT_TRUE(KeyedArchiver::archivedData(node, &error).isEmpty());
    EXPECT_TRUE(error.contains("cannot be archived")) << error.toStdString();

    node->children.clear();
    node->values = {{QStringLiteral("point"), QPointF(1, 2)}};
    EXPECT_TRUE(KeyedArchiver::archivedData(node, &error).isEmpty());
    EXPECT_TRUE(error.contains("QPointF")) << error.toStdString();

    // A chain too deep to read back is not written either.
    auto head = ArchiveTestNode::make(QStringLiteral("0"));
    auto tail = head;
    for (int i = 1; i < 1000; ++i) {
        auto next = ArchiveTestNode::make(QString::number(i));
        tail->peer = next;
        tail = next;
    }
    EXPECT_TRUE(KeyedArchiver::archivedData(head, &error).isEmpty());
    EXPECT_TRUE(error.contains("too deeply")) << error.toStdString();

    EXPECT_TRUE(KeyedArchiver::archivedData(nullptr, &error).isEmpty());
}

TEST_F(KeyedArchive, FilesAreWrittenWholeOrNotAtAll)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("cataloged_tape.data"));
    auto node = ArchiveTestNode::make(QStringLiteral("tape"));
    QString error;
    ASSERT_TRUE(KeyedArchiver::archiveRootObjectToFile(node, path, &error)) << error.toStdString();
    auto back = asNode(KeyedUnarchiver::unarchiveObjectWithFile(path, &error));
    ASSERT_TRUE(back) << error.toStdString();
    EXPECT_EQ(back->name, "tape");

    // A failed archive leaves the previous file as it was.
    const QByteArray before = [&] {
        QFile f(path);
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();
    node->values = {{QStringLiteral("bad"), QPointF()}};
    EXPECT_FALSE(KeyedArchiver::archiveRootObjectToFile(node, path, &error));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), before);

    // The target is a folder: the write fails and says so.
    node->values.clear();
    const QString folder = dir.filePath(QStringLiteral("folder"));
    ASSERT_TRUE(QDir().mkpath(folder));
    EXPECT_FALSE(KeyedArchiver::archiveRootObjectToFile(node, folder, &error));
    EXPECT_TRUE(error.contains(folder)) << error.toStdString();

    EXPECT_FALSE(KeyedUnarchiver::unarchiveObjectWithFile(dir.filePath("missing"), &error));
    EXPECT_TRUE(error.contains("missing")) << error.toStdString();
}

} // namespace
