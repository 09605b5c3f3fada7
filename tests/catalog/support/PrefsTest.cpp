/*
 * Checks typed preferences over a real store file: the defaults of a fresh store, the notices
 * setters post, the rules applied when stored values are read, and paths under a linked home
 * folder. Each test gets its own temporary folder, store and Prefs, plus an observer that collects
 * the value of each change notice. Some tests write to the store directly, passing by the Prefs
 * setters, to see how a getter treats odd values. Others open a second store on the same file to
 * see what was really written. The HOME variable belongs to the whole process, so the test that
 * changes it has to put it back.
 */
#include "catalog/support/Prefs.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <memory>

namespace {

// A Prefs over its own store file, and the values of the change notices it posts.
class PrefsTest : public ::testing::Test {
protected:
    // The store comes first because Prefs is built over it. The observer listens for the one
    // notification name and keeps the notice's value as text, which is what the expected lists are
    // compared with.
    void SetUp() override
    {
        defaults = std::make_unique<platform::UserDefaults>(dir.filePath("store.plist"));
        prefs = std::make_unique<Prefs>(*defaults);
        token = platform::NotificationCenter::defaultCenter().addObserver(
            PrefsValue::DidChangeNotification,
            [this](const platform::Notification& notice) { notices.append(notice.value.toString()); });
    }

    // Clears what earlier actions left, runs the action and returns what arrived meanwhile. A
    // notice counts only if it is delivered before the action returns, since no event loop is run
    // here.
    QStringList noticesOf(const std::function<void()>& action)
    {
        notices.clear();
        action();
        return notices;
    }

    // Declared before the store and Prefs, so it is destroyed after them and the folder still
    // exists while they are torn down.
    QTemporaryDir dir;
    std::unique_ptr<platform::UserDefaults> defaults;
    std::unique_ptr<Prefs> prefs;
    platform::ObserverToken token;
    QStringList notices;
};

} // namespace

TEST_F(PrefsTest, AFreshAccountReadsEveryDefault)
{
    const QString data = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    const QString movies = QDir::cleanPath(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    EXPECT_EQ(prefs->catalogLocation(), data);
    // The default is kept in the store with a leading "~/" and expanded when read, which is why
    // the getter above returns a full path.
    EXPECT_TRUE(defaults->stringForKey(PrefsKey::CatalogLocation).startsWith("~/"));
    EXPECT_EQ(prefs->captureFolderPath(), movies + "/Reelquill/Captured Clips");
    EXPECT_EQ(prefs->sampleCatalogLocation(), movies + "/Reelquill Sample Catalog");
    EXPECT_EQ(prefs->searchType(), "Selection Search");
    EXPECT_EQ(prefs->searchSubType(), "All Fields");
    EXPECT_EQ(prefs->compressionQuality(), "Medium");
    // The normal image is 4:3 and the anamorphic one 16:9 at the same width of 240: 240 × 3/4 =
    // 180 and 240 × 9/16 = 135.
    EXPECT_EQ(prefs->preferredClipImageSize(), QSize(240, 180));
    EXPECT_EQ(prefs->preferredAnamorphicClipImageSize(), QSize(240, 135));
    EXPECT_EQ(prefs->displayClipImageSize(), QSize(120, 90));
    EXPECT_EQ(prefs->contactSheetClipImageSize(), QSize(120, 90));
    EXPECT_EQ(prefs->lastMovieViewerSize(), QSize(360, 355));
    EXPECT_EQ(prefs->clipDisplayMode(), "Icon");
    EXPECT_TRUE(QFileInfo::exists(prefs->pathToSoundToPlayWhenFinishedCompressing()));

    // Registered as "YES"/"NO" texts; "NO" must read as false.
    EXPECT_TRUE(prefs->checksForNewerVersionOnStartup());
    EXPECT_TRUE(prefs->detectsDVStartStopsDuringCapturing());
    EXPECT_TRUE(prefs->playsSoundWhenFinishedCompressing());
    EXPECT_TRUE(prefs->deleteCapturedDVClipsWhenClipDeleted());
    EXPECT_TRUE(prefs->dragCompressedClipsIfDVNotAvailable());
    EXPECT_FALSE(prefs->onlyImportsFilenamesThatStartWithClip());
    EXPECT_FALSE(prefs->onlyImportsClipsWithCorrectTypeCode());
    EXPECT_FALSE(prefs->createsPreviewMoviesWhenImporting());
    EXPECT_FALSE(prefs->createsCompressedMoviesWhenImporting());
    EXPECT_FALSE(prefs->inspectorFloatsAboveOtherWindows());
    EXPECT_FALSE(prefs->detectsDVStartStopsDuringImporting());
    EXPECT_FALSE(prefs->alwaysPlayCompressedClipsIfAvailable());
    EXPECT_FALSE(prefs->usesClipFilenamesAsClipNames());
    EXPECT_FALSE(prefs->usesClipNamePrefixes());
    EXPECT_FALSE(prefs->hasDisplayedInitialSetupWindow());
    EXPECT_FALSE(prefs->keywordClipBadgeVisible());

    // The defaults stay in memory: nothing of them reaches the file.
    defaults->synchronize();
    // No Prefs is built over this second store, so no defaults are registered there and only a
    // value from the file could answer.
    platform::UserDefaults reopened(defaults->filePath());
    EXPECT_FALSE(reopened.objectForKey(PrefsKey::CatalogLocation).isValid());
}

TEST_F(PrefsTest, SettersAnnounceExactlyTheChangesOthersFollow)
{
    // The cases run in order on one Prefs, each starting from the state the previous one left, so
    // their order matters. "badge on again" expects no notice because the case before it already
    // switched the badge on. 120 × 90 is the default display size, so setting it first changes
    // nothing. The display mode is the exception: repeating "Detail" is announced again. The last
    // three cases store a value that posts no notice.
    const struct {
        const char* what;
        std::function<void(Prefs&)> action;
        QStringList expected;
    } cases[] = {
        {"same display size",
         [](Prefs& p) {
             p.setDisplayClipImageSize({120, 90});
         },
         {}},
        {"new display size",
         [](Prefs& p) {
             p.setDisplayClipImageSize({160, 120});
         },
         {"DisplayClipImageSize"}},
        {"new contact size",
         [](Prefs& p) {
             p.setContactSheetClipImageSize({240, 180});
         },
         {"ContactSheetClipImageSize"}},
        {"badge already off", [](Prefs& p) { p.setKeywordClipBadgeVisible(false); }, {}},
        {"badge on", [](Prefs& p) { p.setKeywordClipBadgeVisible(true); }, {"ClipBadgeVisibility"}},
        {"badge on again", [](Prefs& p) { p.setKeywordClipBadgeVisible(true); }, {}},
        {"DV badge on", [](Prefs& p) { p.setDVCompressedClipBadgeVisible(true); }, {"ClipBadgeVisibility"}},
        {"capture folder empty", [](Prefs& p) { p.setCaptureFolderPath(QString()); }, {}},
        {"capture folder", [](Prefs& p) { p.setCaptureFolderPath("/srv/capture"); }, {"CaptureFolderPath"}},
        {"inspector unchanged", [](Prefs& p) { p.setInspectorFloatsAboveOtherWindows(false); }, {}},
        {"inspector floats",
         [](Prefs& p) { p.setInspectorFloatsAboveOtherWindows(true); },
         {"InspectorFlaotsAboveOtherWindows"}},
        {"display mode", [](Prefs& p) { p.setClipDisplayMode("Detail"); }, {"ClipDisplayMode"}},
        {"display mode again", [](Prefs& p) { p.setClipDisplayMode("Detail"); }, {"ClipDisplayMode"}},
        {"catalog location", [](Prefs& p) { p.setCatalogLocation("/srv/catalog"); }, {}},
        {"plain boolean", [](Prefs& p) { p.setUsesClipNamePrefixes(true); }, {}},
        {"search", [](Prefs& p) { p.setSearchType("All Tapes Search", "name"); }, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(noticesOf([&] { c.action(*prefs); }), c.expected) << c.what;

    // Both badge setters write to this one list, an entry for each badge switched on. Switching
    // the keyword badge on twice leaves a single KeywordCount.
    EXPECT_EQ(defaults->stringArrayForKey(PrefsKey::ClipOverlayMask), (QStringList{"KeywordCount", "CD"}));
    EXPECT_EQ(prefs->captureFolderPath(), "/srv/capture");
    EXPECT_TRUE(prefs->inspectorFloatsAboveOtherWindows());
    // The stored key and the notice value share this exact spelling. Changing it would lose values
    // already saved under it.
    EXPECT_TRUE(defaults->boolForKey("InspectorFlaotsAboveOtherWindows"));
    EXPECT_EQ(prefs->searchType(), "All Tapes Search");
    EXPECT_EQ(prefs->searchSubType(), "name");
}

TEST_F(PrefsTest, StoredValuesReadThroughTheirRules)
{
    // Each side is held within its own range, width 40 to 320 and height 30 to 240. So {500, 10}
    // becomes 320 × 30, and {20, 300} becomes 40 × 240. Text that is no size ends at the lower
    // bounds, 40 × 30, and the fraction in 200.4 is dropped.
    const struct {
        const char* stored;
        QSize expected;
    } sizes[] = {{"{500, 10}", {320, 30}},
                 {"{20, 300}", {40, 240}},
                 {"no size", {40, 30}},
                 {"{200.4, 150}", {200, 150}}};
    for (const auto& s : sizes) {
        defaults->setString(s.stored, PrefsKey::DisplayClipImageSize);
        EXPECT_EQ(prefs->displayClipImageSize(), s.expected) << s.stored;
    }
    // One unreadable number voids the whole size; the result is not 12 × 0.
    EXPECT_EQ(Prefs::sizeFromString("{12, x}"), QSize(0, 0));

    // A mode the getter does not accept reads as "Icon", though the store still holds "List".
    defaults->setString("List", PrefsKey::ClipDisplayMode);
    EXPECT_EQ(prefs->clipDisplayMode(), "Icon");
    // A list where a string belongs. The getter then falls back to a fixed text that differs from
    // the registered default, "Medium".
    defaults->setObject(QVariantList{"Medium"}, PrefsKey::CompressionQuality);
    EXPECT_EQ(prefs->compressionQuality(), "Medium (H.264 15fps)");
    prefs->setCurrentMovieViewingWidth(412.5f);
    EXPECT_FLOAT_EQ(prefs->currentMovieViewingWidth(), 412.5f);
    prefs->setSearchType("All Tapes Search", "keywords");

    // Written values survive into a new store on the same file.
    prefs->setCompressionQuality("High");
    prefs->setLastMovieViewerSize({640, 480});
    // synchronize() is not called between the setters and this store, so their values must be
    // visible here without it.
    platform::UserDefaults reopened(defaults->filePath());
    Prefs again(reopened);
    EXPECT_EQ(again.compressionQuality(), "High");
    EXPECT_EQ(again.lastMovieViewerSize(), QSize(640, 480));
    EXPECT_EQ(again.searchSubType(), "keywords");
}

TEST_F(PrefsTest, ALinkedHomeFolderIsResolvedByWholeComponents)
{
    const QByteArray savedHome = qgetenv("HOME");
    const QString realHome = QFileInfo(QString::fromLocal8Bit(savedHome)).canonicalFilePath();
    QTemporaryDir links;
    const QString linkedHome = links.filePath("home");
    // Asserted before HOME is changed, so a failure to make the link leaves the environment
    // untouched.
    ASSERT_TRUE(QFile::link(realHome, linkedHome));
    qputenv("HOME", linkedHome.toLocal8Bit());

    // "~" expands to the linked home, which is then replaced by the real folder; the trailing
    // slash goes too.
    prefs->setCatalogLocation("~/Catalogs/Main/");
    EXPECT_EQ(prefs->catalogLocation(), realHome + "/Catalogs/Main");
    // The ".." is removed from the text before the link is resolved. Following the link first
    // would lead to the parent of the real home folder instead.
    prefs->setCatalogLocation(linkedHome + "/../home/Catalog");
    EXPECT_EQ(prefs->catalogLocation(), realHome + "/Catalog");
    // A folder whose name merely begins with the home folder's text is no part of it.
    prefs->setCatalogLocation(linkedHome + "2/Catalog");
    EXPECT_EQ(prefs->catalogLocation(), linkedHome + "2/Catalog");
    // Only the leading home folder is replaced, not a later repetition of its text.
    prefs->setCaptureFolderPath(linkedHome + "/copy" + linkedHome);
    EXPECT_EQ(prefs->captureFolderPath(), realHome + "/copy" + linkedHome);
    // The sample catalog location is only standardized.
    defaults->setString("~/Sample/", PrefsKey::SampleCatalogLocation);
    EXPECT_EQ(prefs->sampleCatalogLocation(), linkedHome + "/Sample");

    // The checks above are EXPECTs, so this line is reached even when one fails. The last check
    // shows that HOME is looked up anew, not remembered from the first use.
    qputenv("HOME", savedHome);
    prefs->setCatalogLocation("~/Catalog");
    EXPECT_EQ(prefs->catalogLocation(), QDir::cleanPath(QString::fromLocal8Bit(savedHome)) + "/Catalog");
}
