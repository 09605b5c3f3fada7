/*
 * Burns tape folders into an ISO image through libburn, then has xorriso unpack the image, so the
 * result is judged by a program other than the one that made it. The tapes come from the shared
 * fixture, a burning handler turns them into a layout, and the device writes that layout to a
 * file. The unpacked files are compared with the tape folders by path and content. Two smaller
 * tests cover a drive that does not exist and the image device chosen through the environment.
 */
#include "output/burning/RQLibburn.h"
#include "output/burning/RQTapeBurningHandler.h"
#include "tests/output/burning/BurnFixture.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

// The files below a folder, by relative path, with their bytes.
QMap<QString, QByteArray> filesBelow(const QString& folder)
{
    // The map is sorted by path, so two trees compare equal whatever order their folders were
    // listed in.
    QMap<QString, QByteArray> files;
    QDir base(folder);
    // Held in a std::function because the lambda has to call itself by name.
    std::function<void(const QString&)> walk = [&](const QString& path) {
        // Without NoDotAndDotDot the walk would enter "." and ".." and never end.
        for (const QFileInfo& info : QDir(path).entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot)) {
            if (info.isDir()) {
                walk(info.absoluteFilePath());
            } else {
                QFile file(info.absoluteFilePath());
                EXPECT_TRUE(file.open(QIODevice::ReadOnly));
                // Paths are relative to the starting folder at every depth, for example
                // "Extra/Clip 03.dv", so trees in different places can be compared. An empty
                // folder leaves no entry.
                files.insert(base.relativeFilePath(info.absoluteFilePath()), file.readAll());
            }
        }
    };
    walk(folder);
    return files;
}

class DiscImageBurnTest : public BurnFixture {
protected:
    void SetUp() override
    {
        // Skipping in SetUp keeps the test body from running, and it applies to every test of this
        // class, also those that do not call xorriso.
        if (QStandardPaths::findExecutable(QStringLiteral("xorriso")).isEmpty())
            GTEST_SKIP() << "xorriso is not installed";
    }

    // Unpacks the image into a folder with xorriso, as a reader of the disc would see it.
    QString extract(const QString& image)
    {
        // The target is the same on every call, so the caller has to remove it before unpacking
        // another image.
        const QString target = root.filePath(QStringLiteral("extracted"));
        QProcess xorriso;
        // xorriso copies files out of an image to disk only with -osirrox on.
        xorriso.start(QStringLiteral("xorriso"),
                      {QStringLiteral("-osirrox"), QStringLiteral("on"), QStringLiteral("-indev"), image,
                       QStringLiteral("-extract"), QStringLiteral("/"), target});
        EXPECT_TRUE(xorriso.waitForFinished(60000));
        EXPECT_EQ(xorriso.exitCode(), 0) << xorriso.readAllStandardError().toStdString();
        return target;
    }

    QString volumeId(const QString& image)
    {
        QProcess xorriso;
        xorriso.start(QStringLiteral("xorriso"),
                      {QStringLiteral("-indev"), image, QStringLiteral("-pvd_info")});
        EXPECT_TRUE(xorriso.waitForFinished(60000));
        const QString out = QString::fromUtf8(xorriso.readAllStandardOutput());
        for (const QString& line : out.split(QLatin1Char('\n'))) {
            // Takes everything after the first colon, trimmed: "Volume Id    : Holidays" gives
            // "Holidays". Without such a line the result is an empty string.
            if (line.startsWith(QStringLiteral("Volume Id")))
                return line.section(QLatin1Char(':'), 1).trimmed();
        }
        return {};
    }
};

// A burn through libburn's image-file pseudo-drive: the image holds the tape
// folders as the sheet lays them out, byte for byte.
TEST_F(DiscImageBurnTest, ImageHoldsTheTapeFoldersWithTheDVExclusion)
{
    auto summer = makeTape(QStringLiteral("Summer"));
    auto winter = makeTape(QStringLiteral("Winter"));
    for (const bool exclude : {true, false}) {
        SCOPED_TRACE(exclude);
        RQTapeBurningHandler handler;
        handler.setExcludesDVClips(exclude);
        handler.setSelectedTapesToBurn({summer, winter});
        // The layout is made last, from the exclusion setting and the tapes given to the handler
        // above.
        const RQDiscLayout layout = handler.setupTrackToBurnWithName(QStringLiteral("Holidays"));

        // Each pass has an image file of its own, so the second one also starts with a blank disc.
        const QString image = root.filePath(exclude ? QStringLiteral("a.iso") : QStringLiteral("b.iso"));
        auto device = RQLibburn::makeDevice(QStringLiteral("stdio:") + image, QStringLiteral("Image"));
        // A scan just before (as the sheet's monitor makes) must not spoil the burn.
        RQLibburn::scanDrives();
        const RQBurnMediaState state = device->readMediaState();
        EXPECT_TRUE(state.mediaIsPresent);
        EXPECT_TRUE(state.mediaIsBlank);
        EXPECT_GT(state.freeBytes.value_or(0), 0);

        std::atomic<bool> cancel = false;
        double lastProgress = 0;
        const QString error = device->burn(
            layout, [&](double f) { lastProgress = f; }, cancel);
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        EXPECT_EQ(lastProgress, 1.0);
        // The estimate the capacity check uses is never below the real image.
        EXPECT_GE(layout.imageBytes(), QFileInfo(image).size());

        QMap<QString, QByteArray> expected;
        for (const auto& tape : {summer, winter}) {
            const QString name = QFileInfo(tape->videoSourcePath()).fileName();
            const auto files = filesBelow(tape->videoSourcePath());
            for (auto it = files.begin(); it != files.end(); ++it) {
                // Only "Clip 01.dv" is expected to be missing. "Clip 02.DV" with its upper-case
                // ending and "Extra/Clip 03.dv" in the subfolder stay on the disc even with the
                // exclusion on.
                if (exclude && it.key() == QStringLiteral("Clip 01.dv"))
                    continue;
                // On the disc each tape has a folder named after its own, as in "Summer/Clip
                // 01.dv".
                expected.insert(name + QLatin1Char('/') + it.key(), it.value());
            }
        }
        const QString extracted = extract(image);
        EXPECT_EQ(filesBelow(extracted), expected);
        EXPECT_EQ(volumeId(image), QStringLiteral("Holidays"));
        // Cleared so that the next pass does not find this pass's files among its own.
        QDir(extracted).removeRecursively();
    }
}

TEST_F(DiscImageBurnTest, MissingDriveIsReportedAsAFailure)
{
    auto device =
        RQLibburn::makeDevice(QStringLiteral("/dev/reelquill-no-such-burner"), QStringLiteral("Gone"));
    EXPECT_FALSE(device->readMediaState().mediaIsPresent);
    std::atomic<bool> cancel = false;
    // The layout holds nothing, so the message can only come from the drive. The failure arrives
    // as the returned text, and an empty text means success.
    const QString error = device->burn(
        RQDiscLayout(QStringLiteral("X"), {}, true), [](double) {}, cancel);
    EXPECT_FALSE(error.isEmpty());
}

TEST_F(DiscImageBurnTest, ImageFileDeviceComesFromTheEnvironment)
{
    // The variable belongs to the whole process. It is removed first in case the surrounding shell
    // has set it, and again at the end so that later tests do not see it.
    qunsetenv("REELQUILL_BURN_IMAGE");
    EXPECT_EQ(RQLibburn::imageFileDevice(), nullptr);
    qputenv("REELQUILL_BURN_IMAGE", root.filePath(QStringLiteral("demo.iso")).toLocal8Bit());
    const auto device = RQLibburn::imageFileDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_EQ(device->address(), QStringLiteral("stdio:") + root.filePath(QStringLiteral("demo.iso")));
    qunsetenv("REELQUILL_BURN_IMAGE");
}

} // namespace
