/*
 * Exercises small static helpers for file names, mount paths, folder creation, XML and URL
 * escaping, dates and rounded rectangles. Each test calls them directly and compares the results,
 * mostly at the edges: null strings, near-miss prefixes, lone surrogates, time zones and an
 * oversized radius. The removable mount roots are the exception to independent calls: they are
 * process-wide state, so their initial value is read before it is replaced.
 */
#include "catalog/files/ZRFileManagerExtensions.h"
#include "catalog/files/ZRFileUtilities.h"
#include "catalog/support/ZRBezierPathExtensions.h"
#include "catalog/support/ZRDateExtensions.h"
#include "catalog/support/ZRStringExtensions.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

TEST(ZRFileUtilities, FriendlyNamesReplaceSlashes)
{
    EXPECT_EQ(ZRFileUtilities::filesytemFriendlyName("a/b/c"), "a-b-c");
    EXPECT_EQ(ZRFileUtilities::filesytemFriendlyName("abc"), "abc");
    // A null name stays null rather than turning into an empty, non-null string.
    EXPECT_TRUE(ZRFileUtilities::filesytemFriendlyName(QString()).isNull());
}

TEST(ZRFileUtilities, DisplayablePathDropsTheMountRootOnly)
{
    // The account name is taken from the password database for the effective user, so the expected
    // roots do not depend on environment variables.
    const QString user = QString::fromLocal8Bit(getpwuid(geteuid())->pw_name);
    EXPECT_EQ(ZRFileUtilities::removableMountRoots(),
              QStringList({"/media/" + user + "/", "/run/media/" + user + "/"}));
    EXPECT_EQ(ZRFileUtilities::userDisplayablePath("/media/" + user + "/Disk/x"), "Disk/x");

    // One root is given without its trailing slash and must still match by whole components:
    // /media/anna is not under /media/ann. The root must also stand at the start of the path and
    // have something after it, so /media/ann alone and /srv/media/ann/x come back unchanged.
    ZRFileUtilities::setRemovableMountRoots({"/media/ann", "/run/media/ann/"});
    const std::pair<const char*, const char*> cases[] = {
        {"/media/ann/Disk/x", "Disk/x"},
        {"/run/media/ann/Disk/x", "Disk/x"},
        {"/media/anna/Disk/x", "/media/anna/Disk/x"},
        {"/media/ann", "/media/ann"},
        {"/home/ann/x", "/home/ann/x"},
        {"/srv/media/ann/x", "/srv/media/ann/x"},
    };
    for (const auto& [path, shown] : cases)
        EXPECT_EQ(ZRFileUtilities::userDisplayablePath(path), shown) << path;
}

TEST(ZRFileManagerExtensions, MkdirsCreatesParentsAndRefusesFiles)
{
    QTemporaryDir dir;
    const QString file = dir.filePath("file");
    QFile(file).open(QIODevice::WriteOnly);

    // A regular file at the path, or in place of a parent, makes the call fail, while a folder
    // that already exists counts as success.
    EXPECT_FALSE(ZRFileManagerExtensions::mkdirsAtPath(file));
    EXPECT_FALSE(ZRFileManagerExtensions::mkdirsAtPath(file + "/below"));
    EXPECT_FALSE(QFileInfo::exists(file + "/below"));
    EXPECT_TRUE(ZRFileManagerExtensions::mkdirsAtPath(dir.path()));

    const QString deep = dir.filePath("a/b/c");
    EXPECT_TRUE(ZRFileManagerExtensions::mkdirsAtPath(deep, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                                QFileDevice::ExeOwner));
    EXPECT_TRUE(QFileInfo(deep).isDir());
    // The permissions given for a/b/c also apply to the parents made on the way, so "a" is closed
    // to others as well.
    EXPECT_EQ(QFileInfo(dir.filePath("a")).permissions() & QFileDevice::ReadOther, 0);
    EXPECT_TRUE(ZRFileManagerExtensions::fileHFSTypeCodeAsStringAtPath(file).isEmpty());
}

TEST(ZRStringExtensions, XmlEscapingEscapesEntitiesAndDropsForbiddenCharacters)
{
    EXPECT_EQ(ZRStringExtensions::stringByEscapingXMLEntities("Tom & \"Jerry\" <'s>"),
              "Tom &amp; &quot;Jerry&quot; &lt;&apos;s&gt;");
    // XML 1.0 allows tab, newline and carriage return but no other control characters below
    // U+0020, nor U+FFFE and U+FFFF. 0xD800 is followed by "e" and 0xDC00 has no high half before
    // it, so both are lone surrogates and are dropped. The proper pair for U+1F3A5 stays, and so
    // does U+E000, the first code after the surrogate range.
    const QString mixed = QString("a\tb\nc\rd") + QChar(0x01) + QChar(0x0B) + QChar(0x1F) + QChar(0xFFFE) +
                          QChar(0xFFFF) + QChar(0xD800) + "e" + QChar(0xDC00) +
                          QString::fromUcs4(U"\U0001F3A5") + QChar(0xE000);
    EXPECT_EQ(ZRStringExtensions::stringByEscapingXMLEntities(mixed),
              QString("a\tb\nc\rde") + QString::fromUcs4(U"\U0001F3A5") + QChar(0xE000));
}

TEST(ZRStringExtensions, PercentEscapesForFileUrls)
{
    // Non-ASCII letters are escaped byte by byte in UTF-8, Ü as C3 9C. A percent sign is escaped
    // too, so escaping a string twice changes it again.
    EXPECT_EQ(ZRStringExtensions::stringByAddingPercentEscapes("/media/ann/My Clips/Über #1 100%.dv"),
              "/media/ann/My%20Clips/%C3%9Cber%20%231%20100%25.dv");
    // Reserved characters such as '?', '&' and '=' pass through, so the result suits a whole path
    // but not a single query value.
    EXPECT_EQ(ZRStringExtensions::stringByAddingPercentEscapes("a-b_c.d!~*'();/?:@&=+$,"),
              "a-b_c.d!~*'();/?:@&=+$,");
    EXPECT_EQ(ZRStringExtensions::stringByAddingPercentEscapes("<>\"{}|\\^`[]"),
              "%3C%3E%22%7B%7D%7C%5C%5E%60%5B%5D");
    EXPECT_TRUE(ZRStringExtensions::zr_isEmptyString(QString()));
    EXPECT_FALSE(ZRStringExtensions::zr_isNotEmptyString(""));
    EXPECT_TRUE(ZRStringExtensions::zr_isNotEmptyString("x"));
}

TEST(ZRDateExtensions, DatesFrom1904AndSameDay)
{
    EXPECT_EQ(ZRDateExtensions::dateWithTimeIntervalSince1904(0),
              QDateTime(QDate(1904, 1, 1), QTime(0, 0), QTimeZone::utc()));
    // 86400.5 seconds are one day and 500 milliseconds; the fraction must survive.
    EXPECT_EQ(ZRDateExtensions::dateWithTimeIntervalSince1904(86400.5),
              QDateTime(QDate(1904, 1, 2), QTime(0, 0, 0, 500), QTimeZone::utc()));

    // 23:30 at UTC+1. The same moment at UTC+2 is 00:30 on 2 June, which is why the last check
    // finds different days, while 00:05 at UTC-1 carries the same calendar date and matches.
    const QDateTime day(QDate(2008, 6, 1), QTime(23, 30), QTimeZone(3600));
    EXPECT_TRUE(ZRDateExtensions::isOnSameDayAsDate(
        day, QDateTime(QDate(2008, 6, 1), QTime(0, 5), QTimeZone(-3600))));
    EXPECT_FALSE(ZRDateExtensions::isOnSameDayAsDate(day, QDateTime()));
    EXPECT_FALSE(ZRDateExtensions::isOnSameDayAsDate(
        day, QDateTime(QDate(2009, 6, 1), QTime(23, 30), QTimeZone(3600))));
    // Each date in its own zone: the same moment can fall on different days.
    EXPECT_FALSE(ZRDateExtensions::isOnSameDayAsDate(day, day.toTimeZone(QTimeZone(7200))));
}

TEST(ZRBezierPathExtensions, OversizedRadiusMakesSemicircularEnds)
{
    const QRectF rect(0, 0, 100, 20);
    // The radius of 50 is cut to half the shorter side, 10. The left cap is then centred on (10,
    // 10): (0.5, 10) lies 9.5 away and is inside, (0.2, 5) about 11 away and outside. With radius
    // 4 the corner ends at y = 4, so y = 5 meets the straight side.
    const QPainterPath path = ZRBezierPathExtensions::bezierPathWithRoundRectInRect(rect, 50);
    EXPECT_NEAR(path.boundingRect().left(), 0, 1e-6);
    EXPECT_NEAR(path.boundingRect().right(), 100, 1e-6);
    EXPECT_NEAR(path.boundingRect().height(), 20, 1e-6);
    EXPECT_TRUE(path.contains(QPointF(50, 10)));
    EXPECT_TRUE(path.contains(QPointF(0.5, 10)));
    // Outside a radius-10 end cap, inside a smaller radius's straight side.
    EXPECT_FALSE(path.contains(QPointF(0.2, 5)));
    EXPECT_FALSE(path.contains(QPointF(99.8, 15)));
    EXPECT_TRUE(ZRBezierPathExtensions::bezierPathWithRoundRectInRect(rect, 4).contains(QPointF(0.2, 5)));
    EXPECT_EQ(path.elementAt(0).x, 0);
}
