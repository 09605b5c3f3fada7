#include "platform/FileCreationDate.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::FileCreationDate;

TEST(FileCreationDate, WholeSecondsOfAnExistingFileOnly)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("a");
    EXPECT_FALSE(FileCreationDate::ofFile(path).isValid());
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    const QDateTime date = FileCreationDate::ofFile(path);
    ASSERT_TRUE(date.isValid());
    EXPECT_EQ(date.time().msec(), 0);
    EXPECT_LE(std::abs(date.secsTo(QDateTime::currentDateTimeUtc())), 5);

    EXPECT_TRUE(FileCreationDate::isSame(date, date.addMSecs(999)));
    EXPECT_FALSE(FileCreationDate::isSame(date, date.addSecs(1)));
    EXPECT_FALSE(FileCreationDate::isSame(QDateTime(), QDateTime()));

    // A link followed reads its target; not followed, the link itself.
    ASSERT_TRUE(QFile::link(path, dir.filePath("link")));
    EXPECT_EQ(FileCreationDate::ofFile(dir.filePath("link")), date);
    EXPECT_TRUE(FileCreationDate::ofFile(dir.filePath("link"), false).isValid());
    QFile::remove(path);
    EXPECT_FALSE(FileCreationDate::ofFile(dir.filePath("link")).isValid());
    EXPECT_TRUE(FileCreationDate::ofFile(dir.filePath("link"), false).isValid());
}
