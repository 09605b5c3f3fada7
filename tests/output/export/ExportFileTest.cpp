/*
 * Checks that a text write which runs out of space fails cleanly, and how an export path gets its
 * extension. The first test mounts a tiny tmpfs over a temporary folder; the second compares plain
 * strings.
 */
#include "output/export/RQExportFile.h"
#include "tests/output/OutputFixture.h"

#include <QTemporaryDir>

#include <sys/mount.h>

namespace {

// A full file system: the write fails, is reported, and the earlier file stays.
TEST(ExportFileTest, WriteIntoAFullPlaceFailsAndKeepsTheEarlierFile)
{
    QTemporaryDir dir;
    const QByteArray mountPoint = dir.path().toLocal8Bit();
    if (mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    const QString path = dir.filePath("list.csv");
    EXPECT_TRUE(RQExportFile::writeText(path, "earlier\n").ok);
    // 200000 characters need at least 200000 bytes, and the mount holds 65536.
    const RQExportResult result = RQExportFile::writeText(path, QString(200000, QLatin1Char('x')));
    EXPECT_FALSE(result.ok);
    EXPECT_TRUE(result.error.contains("list.csv")) << result.error.toStdString();
    EXPECT_EQ(rqtest::readAll(path), QByteArray("earlier\n"));
    // Unmount before dir is destroyed, because a folder that is still a mount point cannot be
    // removed.
    umount(mountPoint.constData());
}

TEST(ExportFileTest, ExtensionIsAddedUnlessThePathEndsInIt)
{
    EXPECT_EQ(RQExportFile::pathWithExtension("/a/b.csv", "csv"), "/a/b.csv");
    EXPECT_EQ(RQExportFile::pathWithExtension("/a/b", "csv"), "/a/b.csv");
    EXPECT_EQ(RQExportFile::pathWithExtension("/a/b.txt", "csv"), "/a/b.txt.csv");
    // The comparison is case-sensitive, so .CSV does not count as csv.
    EXPECT_EQ(RQExportFile::pathWithExtension("/a/b.CSV", "csv"), "/a/b.CSV.csv");
}

} // namespace
