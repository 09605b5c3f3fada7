#include "catalog/support/Prefs.h"
#include "media/ExportSettings.h"
#include "media/RQClipPreviewCreator.h"
#include "media/RQCompressionSettingManager.h"
#include "media/RQElgatoCompressionSetting.h"
#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <initializer_list>

namespace {

// Atom containers written byte by byte, independent of the code under test.
QByteArray be32(quint32 v)
{
    const char bytes[] = {char(v >> 24), char(v >> 16), char(v >> 8), char(v)};
    return QByteArray(bytes, 4);
}

QByteArray atom(const char* type, const QByteArray& content, int children = 0)
{
    return be32(quint32(20 + content.size())) + QByteArray(type, 4) + be32(1) + QByteArray(2, '\0') +
           be32(quint32(children)).right(2) + be32(0) + content;
}

QByteArray container(std::initializer_list<QByteArray> videoChildren)
{
    QByteArray children;
    for (const auto& child : videoChildren)
        children += child;
    const QByteArray video = atom("vide", children, int(videoChildren.size()));
    return QByteArray(12, '\0') + atom("sean", video, 1);
}

QByteArray tprl(quint32 rate, quint32 keyFrames)
{
    return atom("tprl", be32(0x200) + be32(rate) + be32(keyFrames));
}

QByteArray sptl(const char* codec)
{
    return atom("sptl", QByteArray(codec, 4) + be32(0) + QByteArray("\x00\x18", 2) + be32(0x200));
}

QByteArray wdth(quint32 width)
{
    return atom("wdth", be32(width));
}

QByteArray hegt(quint32 height)
{
    return atom("hegt", be32(height));
}

void writeSetting(const QString& path, const QVariantMap& dictionary)
{
    ASSERT_TRUE(platform::PropertyList::writeFile(dictionary, path, platform::PropertyList::Format::Xml));
}

QVariantMap readSetting(const QString& path)
{
    return platform::PropertyList::readFile(path).toMap();
}

struct SummaryCase {
    const char* name;
    QByteArray data;
    QVariantMap expected;
};

QVariantMap summary(const char* fps, const char* keyFrameRate, const char* compressor, const char* dimensions)
{
    return {
        {"fps", fps}, {"keyFrameRate", keyFrameRate}, {"compressor", compressor}, {"dimensions", dimensions}};
}

TEST(CompressionSettingTest, SummaryComesFromTheStoredAtoms)
{
    const SummaryCase cases[] = {
        {"15 fps, key frames, H.264, 320 x 240",
         container({tprl(0x000F0000, 30), sptl("avc1"), wdth(0x01400000), hegt(0x00F00000)}),
         summary("15.00 fps", "Key frame rate: 30", "H.264", "320 x 240")},
        {"rate 0 is the original rate", container({tprl(0, 0), sptl("mp4v")}),
         summary("original fps", "", "MPEG-4 Video", "original size")},
        {"sizes round half up", container({tprl(0x00078000, 0), wdth(0x013F8000), hegt(0x00EF7FFF)}),
         summary("7.50 fps", "", "unknown compressor", "320 x 239")},
        {"no video atom", QByteArray(12, '\0') + atom("sean", atom("soun", be32(1)), 1),
         summary("unknown fps", "", "unknown compressor", "original size")},
        {"short tprl and an unknown codec", container({atom("tprl", be32(0)), sptl("zzzz")}),
         summary("unknown fps", "", "unknown compressor", "original size")},
        {"not an atom container", QByteArray("garbage bytes here"),
         summary("unknown fps", "", "unknown compressor", "original size")},
        {"no data", QByteArray(), {}},
    };
    for (const auto& c : cases) {
        auto setting = RQCompressionSetting::newSystemSettingWithPath(QString(), 1);
        setting->setSettingType(1);
        setting->setSettingsData(c.data);
        EXPECT_EQ(setting->settingsDictionary(), c.expected) << c.name;
    }
}

TEST(CompressionSettingTest, AtomContainerRoundTripsAndRejectsMalformedInput)
{
    const QByteArray golden =
        container({tprl(0x000F0000, 30), sptl("avc1"), wdth(0x01400000), hegt(0x00F00000)});
    const auto parsed = QTAtomContainer::fromData(golden);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->toData(), golden);
    // Top-level atoms straight after the header read as well.
    EXPECT_TRUE(QTAtomContainer::fromData(QByteArray(12, '\0') + atom("vide", tprl(0, 0), 1)));

    QByteArray deep = atom("leaf", "x");
    for (int i = 0; i < 40; ++i)
        deep = atom("nest", deep, 1);
    QByteArray oversized = golden;
    oversized[15] = char(0x7F); // the root atom claims more bytes than there are
    const std::pair<const char*, QByteArray> malformed[] = {
        {"shorter than the header", QByteArray(11, '\0')},
        {"truncated atom header", QByteArray(12, '\0') + QByteArray(10, 'a')},
        {"size beyond the end", oversized},
        {"size below a header", QByteArray(12, '\0') + be32(8) + QByteArray(16, '\0')},
        {"more children than content", QByteArray(12, '\0') + atom("vide", tprl(0, 0), 2)},
        {"stray bytes after the children", QByteArray(12, '\0') + atom("vide", tprl(0, 0) + "xyz", 1)},
        {"nested too deeply", QByteArray(12, '\0') + deep},
    };
    for (const auto& [name, data] : malformed)
        EXPECT_FALSE(QTAtomContainer::fromData(data)) << name;
}

TEST(CompressionSettingTest, WidescreenSizeRule)
{
    const std::pair<QSize, QSize> cases[] = {
        {{320, 240}, {416, 234}}, {{640, 480}, {640, 360}}, {{416, 234}, {416, 234}},
        {{0, 0}, {720, 405}},     {{720, 576}, {720, 405}}, {{100, 50}, {80, 45}},
    };
    for (const auto& [stored, expected] : cases)
        EXPECT_EQ(widescreenExportSize(stored.width(), stored.height()), expected)
            << stored.width() << "x" << stored.height();
}

// The exporter size a 16:9 clip gets from the settings a setting stores.
QSize anamorphicExportSize(const QByteArray& data)
{
    RQClipPreviewCreator creator;
    auto setting = RQCompressionSetting::newSystemSettingWithPath(QString(), 1);
    setting->setSettingsData(data);
    creator.setCompressionSetting(setting);
    return creator.exportComponentInstance(true)->encodingOptions().size;
}

TEST(CompressionSettingTest, WidescreenClipsGetTheRuleAppliedToTheStoredSize)
{
    EXPECT_EQ(anamorphicExportSize(container({sptl("avc1"), wdth(0x02800000), hegt(0x01E00000)})),
              QSize(640, 360));
    // Nothing to read: the size starts at 0 x 0 and the rule makes it 720 x 405.
    EXPECT_EQ(anamorphicExportSize(QByteArray(12, '\0') + atom("sean", atom("soun", be32(1)), 1)),
              QSize(720, 405));
    // A video atom without a readable size falls back to 416 x 234.
    EXPECT_EQ(anamorphicExportSize(container({sptl("avc1"), wdth(0x01400000)})), QSize(416, 234));

    RQClipPreviewCreator creator;
    auto setting = RQCompressionSetting::newSystemSettingWithPath(QString(), 1);
    setting->setSettingsData(container({sptl("avc1"), wdth(0x02800000), hegt(0x01E00000)}));
    creator.setCompressionSetting(setting);
    EXPECT_EQ(creator.exportComponentInstance(false)->encodingOptions().size, QSize(640, 480));
}

class SettingFolderTest : public ::testing::Test {
protected:
    QString userPath(const QString& name) const { return user.filePath(name + ".compressSetting"); }
    RQCompressionSettingManager manager() const
    {
        return {RQCompressionSettingManager::systemSettingsFolderPath(), user.path()};
    }

    QTemporaryDir user;
};

TEST_F(SettingFolderTest, UserSettingsFollowTheSystemOnesByOrderingAndUnsetOrderingIs500)
{
    writeSetting(userPath("late"), {{"name", "Late"}, {"ordering", 900}, {"type", 1}});
    writeSetting(userPath("unordered"), {{"name", "Unordered"}, {"type", 1}});
    writeSetting(userPath("early"), {{"name", "Early"}, {"ordering", 100}, {"type", 1}});
    writeSetting(userPath("unknown class"),
                 {{"name", "Plain"}, {"ordering", 950}, {"compressionSettingClassName", "NoSuchClass"}});
    writeSetting(userPath("newer framework"),
                 {{"name", "Newer"}, {"ordering", 960}, {"minimumQuickTimeVersion", "7.0"}});
    QFile broken(userPath("broken"));
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly));
    broken.write("not a property list");
    broken.close();
    QFile(userPath("ignored")).copy(user.filePath("other.plist"));

    auto m = manager();
    QStringList names;
    bool systemFirst = true;
    bool seenUser = false;
    for (const auto& setting : m.compressionSettings()) {
        if (!setting->isSystemSetting())
            names << setting->name();
        systemFirst = systemFirst && !(seenUser && setting->isSystemSetting());
        seenUser = seenUser || !setting->isSystemSetting();
    }
    EXPECT_TRUE(systemFirst);
    EXPECT_EQ(names, QStringList({"Early", "Unordered", "Late", "Plain", "Newer"}));

    auto unordered = m.compressionSettings().at(m.compressionSettings().size() - 4);
    ASSERT_EQ(unordered->name(), "Unordered");
    EXPECT_EQ(unordered->ordering(), 500);
    unordered->setName("Renamed");
    EXPECT_EQ(readSetting(userPath("unordered")),
              QVariantMap({{"name", "Renamed"}, {"ordering", 500}, {"type", 1}}));
}

TEST_F(SettingFolderTest, NewSettingsTakeTheFirstFreeCustomName)
{
    writeSetting(userPath("Custom Setting"), {{"name", "Custom Setting"}, {"type", 1}});
    writeSetting(userPath("Custom Setting 1"), {{"name", "Custom Setting 1"}, {"type", 1}});
    auto m = manager();
    const auto before = m.compressionSettings().size();
    auto setting = m.userAppSupportSettingsFolder()->createNewCompressionSettingWithType(0);
    EXPECT_EQ(setting->name(), "Custom Setting 2");
    EXPECT_EQ(setting->settingPath(), userPath("Custom Setting 2"));
    EXPECT_EQ(readSetting(userPath("Custom Setting 2")),
              QVariantMap({{"name", "Custom Setting 2"}, {"ordering", 500}, {"type", 0}}));
    m.removeCachedCompressionSettings();
    EXPECT_EQ(m.compressionSettings().size(), before + 1);
}

TEST_F(SettingFolderTest, SelectionFallsBackWhenTheChosenSettingIsDeleted)
{
    writeSetting(userPath("mine"), {{"name", "Mine"}, {"type", 1}});
    auto m = manager();
    RQCompressionSettingPtr mine;
    for (const auto& setting : m.compressionSettings())
        mine = setting->name() == "Mine" ? setting : mine;
    ASSERT_TRUE(mine);
    m.setSelectedCompressionSetting(mine);
    EXPECT_EQ(Prefs::sharedPrefs().compressionQuality(), "Mine");
    EXPECT_EQ(m.selectedCompressionSetting(), mine);

    m.deleteCompressionSetting(mine);
    EXPECT_FALSE(QFile::exists(userPath("mine")));
    auto selected = m.selectedCompressionSetting();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->name(), "Medium (H.264 15fps)");
    EXPECT_TRUE(selected->isSystemSetting());
    EXPECT_EQ(selected->settingsDictionary(),
              summary("15.00 fps", "Key frame rate: 30", "H.264", "320 x 240"));

    // Without either medium preset there is no selection.
    RQCompressionSettingManager empty(user.filePath("none"), user.path());
    EXPECT_FALSE(empty.selectedCompressionSetting());
}

TEST_F(SettingFolderTest, SystemSettingsAreNeverWrittenAndFittedPresetsWriteMp4)
{
    auto m = manager();
    for (const auto& setting : m.compressionSettings()) {
        if (auto fitted = std::dynamic_pointer_cast<RQElgatoCompressionSetting>(setting);
            fitted && fitted->compressKey() == "ApTV") {
            EXPECT_EQ(fitted->settingsDictionary(), QVariantMap({{"compressor", "H.264"},
                                                                 {"fps", "original fps"},
                                                                 {"keyFrameRate", ""},
                                                                 {"dimensions", "800x600 max"}}));
            EXPECT_EQ(fitted->compressedMovieExtension(), "mp4");
            EXPECT_TRUE(fitted->providesExportComponent());
        }
        EXPECT_TRUE(setting->save()); // a no-op on read-only presets
    }
    writeSetting(userPath("odd"), {{"name", "Odd"},
                                   {"compressionSettingClassName", "RQElgatoCompressionSetting"},
                                   {"compressKey", "Zzzz"}});
    m.removeCachedCompressionSettings();
    const auto odd = m.compressionSettings().back();
    EXPECT_EQ(odd->settingsDictionary().value("dimensions"), "unknown");
}

} // namespace
