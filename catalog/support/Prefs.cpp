/*
 * Gives typed access to the user's settings, which live as texts, booleans, numbers and lists in
 * one defaults database shared by all methods. The constructor registers the fallback values
 * before a getter can run; getters then read the database afresh each time and repair what they
 * read, by expanding folders, parsing and limiting sizes or replacing an unknown display mode.
 * Setters write under the same key, mostly flush at once, and some then post a change notice that
 * carries the key. Folder settings are stored as given and turned into full paths on reading, so
 * code that needs a usable path has to go through the getters.
 */
#include "catalog/support/Prefs.h"

#include "catalog/files/ZRFileUtilities.h"
#include "platform/NotificationCenter.h"
#include "platform/UserDefaults.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QtDebug>

#include <algorithm>

namespace {

// The registered booleans are given as these texts, while the setters store real booleans;
// boolForKey has to read both forms.
const QString kYes = QStringLiteral("YES");
const QString kNo = QStringLiteral("NO");
// Stands in when no text is stored for a size that is read through clampedSize.
const QSize kDefaultDisplaySize(120, 90);

// Cleaned so that it has no trailing slash; the callers cut a path at exactly this length.
QString homeFolder()
{
    return QDir::cleanPath(QDir::homePath());
}

// True when path is folder itself or lies inside it, comparing whole components.
bool isInside(const QString& path, const QString& folder)
{
    // The root needs its own case, because adding a slash to it would look for paths that begin
    // with "//".
    if (folder == QLatin1String("/"))
        return path.startsWith(QLatin1Char('/'));
    // The added slash keeps "/home/user2" from counting as inside "/home/user".
    return path == folder || path.startsWith(folder + QLatin1Char('/'));
}

// "~" and "~/..." expanded to the home folder, then ".", ".." and doubled or
// trailing separators removed.
QString standardizedPath(const QString& text)
{
    // Empty stays empty, which the callers take as "no folder set".
    if (text.isEmpty())
        return QString();
    QString path = text;
    // Only the user's own home is expanded; a text such as "~other/x" is left as it is. For
    // "~/Movies", dropping the first character leaves "/Movies" to be added to the home folder.
    if (path == QLatin1String("~") || path.startsWith(QLatin1String("~/")))
        path = homeFolder() + path.mid(1);
    return QDir::cleanPath(path);
}

// The folder written with "~" for the home folder, as the defaults are stored.
QString tildePath(const QString& folder)
{
    const QString path = QDir::cleanPath(folder);
    const QString home = homeFolder();
    // With "/" as home folder the cut would take away the leading slash and turn "/data" into
    // "~data", which standardizedPath does not expand again.
    if (home != QLatin1String("/") && isInside(path, home))
        return QLatin1Char('~') + path.mid(home.size());
    return path;
}

// Width and height are limited separately, so the proportions can change: 640 by 360 becomes 320
// by 240.
QSize clamp(const QSize& size)
{
    return QSize(std::clamp(size.width(), 40, 320), std::clamp(size.height(), 30, 240));
}

} // namespace

Prefs& Prefs::sharedPrefs()
{
    // Built on the first call and shared from then on, so the fallback values are registered once
    // for this object.
    static Prefs prefs(platform::UserDefaults::standardUserDefaults());
    return prefs;
}

Prefs::Prefs(platform::UserDefaults& defaults) : m_defaults(defaults)
{
    m_defaults.registerDefaults(defaultValues());
}

QVariantMap Prefs::defaultValues()
{
    // The catalog's "Library/Application Support/Reelquill" is the data folder
    // of the desktop, its "~/Movies" the videos folder.
    const QString dataFolder = tildePath(QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
    const QString moviesFolder = tildePath(QStandardPaths::writableLocation(QStandardPaths::MoviesLocation));
    // Not each setting has an entry here. The contact sheet size and the display mode, for
    // example, get their fallback in their getters.
    return {
        {PrefsKey::CatalogLocation, dataFolder + QLatin1Char('/')},
        {PrefsKey::SampleCatalogLocation, moviesFolder + QStringLiteral("/Reelquill Sample Catalog")},
        {PrefsKey::OnlyImportsFilenamesThatStartWithClip, kNo},
        {PrefsKey::OnlyImportsClipsWithCorrectTypeCode, kNo},
        {PrefsKey::PreferredClipImageSize, stringFromSize(QSize(240, 180))},
        {PrefsKey::PreferredAnamorphicClipImageSize, stringFromSize(QSize(240, 135))},
        {PrefsKey::DisplayClipImageSize, stringFromSize(QSize(120, 90))},
        {PrefsKey::CreatesPreviewMoviesWhenImporting, kNo},
        {PrefsKey::CreatesCompressedMoviesWhenImporting, kNo},
        {PrefsKey::InspectorFlaotsAboveOtherWindows, kNo},
        {PrefsKey::CompressionQuality, QStringLiteral("Medium")},
        {PrefsKey::DetectsDVStartStopsDuringImport, kNo},
        {PrefsKey::ChecksForNewerVersionOnStartup, kYes},
        {PrefsKey::AlwaysPlayCompressedClipsIfAvailable, kNo},
        {PrefsKey::LastMovieViewerSize, stringFromSize(QSize(360, 355))},
        {PrefsKey::CaptureFolderPath, moviesFolder + QStringLiteral("/Reelquill/Captured Clips")},
        {PrefsKey::BreaksClipsOnDVStartStop, kYes},
        {PrefsKey::PlaysSoundWhenFinishedCompressing, kYes},
        {PrefsKey::SoundToPlayWhenFinishedCompressing,
         QStringLiteral("/usr/share/sounds/freedesktop/stereo/complete.oga")},
        {PrefsKey::DeleteCapturedDVClipsWhenClipDeleted, kYes},
        {PrefsKey::SearchSubType, PrefsValue::AllFieldsSubType},
        {PrefsKey::SearchType, PrefsValue::SelectionSearch},
        {PrefsKey::UsesClipFilenamesAsClipNames, kNo},
        {PrefsKey::UsesClipNamePrefixes, kNo},
        {PrefsKey::DragCompressedClipsIfDVNotAvailable, kYes},
    };
}

QString Prefs::stringFromSize(const QSize& size)
{
    // The stored form of a size, such as "{240, 180}", which sizeFromString reads back.
    return QStringLiteral("{%1, %2}").arg(size.width()).arg(size.height());
}

QSize Prefs::sizeFromString(const QString& text)
{
    // The whole text must match: two numbers in braces with a comma between them, each with an
    // optional sign, fraction and exponent. Spaces are allowed around the parts.
    static const QRegularExpression pattern(QStringLiteral(
        R"(^\s*\{\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)\s*,\s*([-+]?(?:\d+\.?\d*|\.\d+)(?:[eE][-+]?\d+)?)\s*\}\s*$)"));
    const QRegularExpressionMatch match = pattern.match(text);
    // An unreadable text gives 0 by 0 and no error. Callers that go through clampedSize turn that
    // into the smallest size, 40 by 30; the others hand out the 0 by 0.
    if (!match.hasMatch())
        return QSize(0, 0);
    const double width = match.captured(1).toDouble();
    const double height = match.captured(2).toDouble();
    constexpr double limit = 1 << 24; // keeps absurd stored values out of int overflow
    // Fractions are rounded, so "{119.6, 90}" gives 120 by 90. The limit is applied before the
    // rounding, while the value is still a double.
    return QSize(qRound(std::clamp(width, -limit, limit)), qRound(std::clamp(height, -limit, limit)));
}

const QList<QSize>& Prefs::possibleDisplayClipImageSizes()
{
    // Each of these sizes lies within the limits of clamp, so a chosen one reads back unchanged.
    static const QList<QSize> sizes{QSize(120, 90), QSize(160, 120), QSize(240, 180)};
    return sizes;
}

// A stored folder, standardized. When it lies inside the home folder and the
// home folder's path goes through a symbolic link, the home part is replaced
// by the link's resolved destination, so that paths compare equal to the ones
// the file system reports. Only whole leading components are replaced.
QString Prefs::absoluteFolder(const QString& key) const
{
    const QString path = standardizedPath(m_defaults.stringForKey(key));
    const QString home = homeFolder();
    // A folder outside the home folder is not affected by a link in the home path and is returned
    // as it is.
    if (path.isEmpty() || home == QLatin1String("/") || !isInside(path, home))
        return path;
    const QString resolvedHome = QFileInfo(home).canonicalFilePath();
    // The resolved path is empty when the home folder does not exist; the unresolved path is then
    // the best there is.
    if (resolvedHome.isEmpty() || resolvedHome == home)
        return path;
    qInfo("home folder is symbolic link..");
    // If "/home/user" is a link to "/data/user", then "/home/user/Movies" becomes
    // "/data/user/Movies".
    return resolvedHome + path.mid(home.size());
}

QString Prefs::catalogLocation() const
{
    return absoluteFolder(PrefsKey::CatalogLocation);
}

QString Prefs::userDisplayableCatalogLocation() const
{
    return ZRFileUtilities::userDisplayablePath(catalogLocation());
}

void Prefs::setCatalogLocation(const QString& path)
{
    // An empty path is ignored, so the stored location cannot be blanked by accident.
    if (path.isEmpty())
        return;
    m_defaults.setString(path, PrefsKey::CatalogLocation);
    m_defaults.synchronize();
}

QString Prefs::sampleCatalogLocation() const
{
    // Unlike the catalog and capture folders, this path keeps a symbolic link in the home folder
    // unresolved.
    return standardizedPath(m_defaults.stringForKey(PrefsKey::SampleCatalogLocation));
}

QString Prefs::captureFolderPath() const
{
    return absoluteFolder(PrefsKey::CaptureFolderPath);
}

// The present capture folder comes first, if there is one, followed by the remembered ones without
// repeats. setCaptureFolderPath relies on that order.
QStringList Prefs::captureFolderPaths() const
{
    QStringList folders;
    if (const QString current = captureFolderPath(); !current.isEmpty())
        folders.append(current);
    for (const QString& previous : m_defaults.stringArrayForKey(PrefsKey::PreviousCaptureFolderPaths)) {
        const QString folder = standardizedPath(previous);
        if (!folder.isEmpty() && !folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}

QString Prefs::userDisplayableCaptureFolderPath() const
{
    return ZRFileUtilities::userDisplayablePath(captureFolderPath());
}

void Prefs::setCaptureFolderPath(const QString& path)
{
    if (path.isEmpty())
        return;
    // The clips captured so far stay where they are: the folder is
    // remembered, so that deleting them later is still allowed.
    const QStringList folders = captureFolderPaths();
    // The list is read before the new folder is stored, so the old current folder leads it. With A
    // current and B, C remembered, choosing D stores A, B, C as previous folders. At most 20 are
    // kept, and the oldest drop out first. Choosing the present folder again leaves the list
    // alone.
    if (!folders.isEmpty() && folders.first() != standardizedPath(path))
        m_defaults.setObject(folders.mid(0, 20), PrefsKey::PreviousCaptureFolderPaths);
    m_defaults.setString(path, PrefsKey::CaptureFolderPath);
    // Posted after the value is stored, so that an observer reading the setting gets the new
    // folder.
    postDidChange(PrefsKey::CaptureFolderPath);
}

// Flushes at once, so a choice does not depend on a later write to reach the store.
void Prefs::setBoolAndFlush(const QString& key, bool value)
{
    m_defaults.setBool(value, key);
    m_defaults.synchronize();
}

void Prefs::postDidChange(const QString& key) const
{
    // All settings share one notice name, so observers have to look at the value to see which
    // setting changed.
    platform::Notification notice;
    notice.name = PrefsValue::DidChangeNotification;
    notice.value = key;
    platform::NotificationCenter::defaultCenter().post(notice);
}

// Booleans: read through the database's boolean rule, written and flushed at once.
bool Prefs::onlyImportsFilenamesThatStartWithClip() const
{
    return m_defaults.boolForKey(PrefsKey::OnlyImportsFilenamesThatStartWithClip);
}

void Prefs::setOnlyImportsFilenamesThatStartWithClip(bool value)
{
    setBoolAndFlush(PrefsKey::OnlyImportsFilenamesThatStartWithClip, value);
}

bool Prefs::onlyImportsClipsWithCorrectTypeCode() const
{
    return m_defaults.boolForKey(PrefsKey::OnlyImportsClipsWithCorrectTypeCode);
}

void Prefs::setOnlyImportsClipsWithCorrectTypeCode(bool value)
{
    setBoolAndFlush(PrefsKey::OnlyImportsClipsWithCorrectTypeCode, value);
}

bool Prefs::createsPreviewMoviesWhenImporting() const
{
    return m_defaults.boolForKey(PrefsKey::CreatesPreviewMoviesWhenImporting);
}

bool Prefs::createsCompressedMoviesWhenImporting() const
{
    return m_defaults.boolForKey(PrefsKey::CreatesCompressedMoviesWhenImporting);
}

void Prefs::setCreatesCompressedMoviesWhenImporting(bool value)
{
    setBoolAndFlush(PrefsKey::CreatesCompressedMoviesWhenImporting, value);
}

bool Prefs::detectsDVStartStopsDuringImporting() const
{
    return m_defaults.boolForKey(PrefsKey::DetectsDVStartStopsDuringImport);
}

void Prefs::setDetectsDVStartStopDuringImporting(bool value)
{
    setBoolAndFlush(PrefsKey::DetectsDVStartStopsDuringImport, value);
}

bool Prefs::checksForNewerVersionOnStartup() const
{
    return m_defaults.boolForKey(PrefsKey::ChecksForNewerVersionOnStartup);
}

void Prefs::setChecksForNewerVersionOnStartup(bool value)
{
    setBoolAndFlush(PrefsKey::ChecksForNewerVersionOnStartup, value);
}

bool Prefs::alwaysPlayCompressedClipsIfAvailable() const
{
    return m_defaults.boolForKey(PrefsKey::AlwaysPlayCompressedClipsIfAvailable);
}

void Prefs::setAlwaysPlayCompressedClipsIfAvailable(bool value)
{
    setBoolAndFlush(PrefsKey::AlwaysPlayCompressedClipsIfAvailable, value);
}

// Separate from the setting for importing: this one has its own key and is on by default, while
// the other is off.
bool Prefs::detectsDVStartStopsDuringCapturing() const
{
    return m_defaults.boolForKey(PrefsKey::BreaksClipsOnDVStartStop);
}

void Prefs::setDetectsDVStartStopDuringCapturing(bool value)
{
    setBoolAndFlush(PrefsKey::BreaksClipsOnDVStartStop, value);
}

bool Prefs::playsSoundWhenFinishedCompressing() const
{
    return m_defaults.boolForKey(PrefsKey::PlaysSoundWhenFinishedCompressing);
}

void Prefs::setPlaysSoundWhenFinishedCompressing(bool value)
{
    setBoolAndFlush(PrefsKey::PlaysSoundWhenFinishedCompressing, value);
}

bool Prefs::deleteCapturedDVClipsWhenClipDeleted() const
{
    return m_defaults.boolForKey(PrefsKey::DeleteCapturedDVClipsWhenClipDeleted);
}

void Prefs::setDeleteCapturedDVClipsWhenClipDeleted(bool value)
{
    setBoolAndFlush(PrefsKey::DeleteCapturedDVClipsWhenClipDeleted, value);
}

bool Prefs::usesClipFilenamesAsClipNames() const
{
    return m_defaults.boolForKey(PrefsKey::UsesClipFilenamesAsClipNames);
}

void Prefs::setUsesClipFilenamesAsClipNames(bool value)
{
    setBoolAndFlush(PrefsKey::UsesClipFilenamesAsClipNames, value);
}

bool Prefs::usesClipNamePrefixes() const
{
    return m_defaults.boolForKey(PrefsKey::UsesClipNamePrefixes);
}

void Prefs::setUsesClipNamePrefixes(bool value)
{
    setBoolAndFlush(PrefsKey::UsesClipNamePrefixes, value);
}

bool Prefs::dragCompressedClipsIfDVNotAvailable() const
{
    return m_defaults.boolForKey(PrefsKey::DragCompressedClipsIfDVNotAvailable);
}

void Prefs::setDragCompressedClipsIfDVNotAvailable(bool value)
{
    setBoolAndFlush(PrefsKey::DragCompressedClipsIfDVNotAvailable, value);
}

bool Prefs::hasDisplayedInitialSetupWindow() const
{
    // This key has no entry in defaultValues(), so until it is first set the answer is whatever
    // the database gives for a missing boolean.
    return m_defaults.boolForKey(PrefsKey::HasDisplayedInitialSetupWindow);
}

void Prefs::setHasDisplayedIntialSetupWindow(bool value)
{
    setBoolAndFlush(PrefsKey::HasDisplayedInitialSetupWindow, value);
}

bool Prefs::inspectorWindowVisible() const
{
    return m_defaults.boolForKey(PrefsKey::InspectorWindowVisible);
}

void Prefs::setInspectorWindowVisible(bool value)
{
    setBoolAndFlush(PrefsKey::InspectorWindowVisible, value);
}
bool Prefs::inspectorFloatsAboveOtherWindows() const
{
    return m_defaults.boolForKey(PrefsKey::InspectorFlaotsAboveOtherWindows);
}

void Prefs::setInspectorFloatsAboveOtherWindows(bool value)
{
    // An unchanged value is neither written nor announced, so an observer that sets the same value
    // again does not start a new round of notices.
    if (value == inspectorFloatsAboveOtherWindows())
        return;
    setBoolAndFlush(PrefsKey::InspectorFlaotsAboveOtherWindows, value);
    postDidChange(PrefsKey::InspectorFlaotsAboveOtherWindows);
}

QSize Prefs::preferredClipImageSize() const
{
    // Read without limits, unlike the display sizes, so an unreadable stored text comes out as 0
    // by 0.
    return sizeFromString(m_defaults.stringForKey(PrefsKey::PreferredClipImageSize));
}

QSize Prefs::preferredAnamorphicClipImageSize() const
{
    return sizeFromString(m_defaults.stringForKey(PrefsKey::PreferredAnamorphicClipImageSize));
}

QSize Prefs::lastMovieViewerSize() const
{
    return sizeFromString(m_defaults.stringForKey(PrefsKey::LastMovieViewerSize));
}

void Prefs::setLastMovieViewerSize(const QSize& size)
{
    m_defaults.setString(stringFromSize(size), PrefsKey::LastMovieViewerSize);
    m_defaults.synchronize();
}

QSize Prefs::clampedSize(const QString& key) const
{
    // Read as a plain object so that its type can be tested: anything but a text gives 120 by 90,
    // while a text that cannot be parsed ends at the lower limit of 40 by 30.
    const QVariant stored = m_defaults.objectForKey(key);
    const QSize size =
        stored.typeId() == QMetaType::QString ? sizeFromString(stored.toString()) : kDefaultDisplaySize;
    return clamp(size);
}

// The new size is compared with the limited one in use, and equal sizes cause no write and no
// notice. What is stored is the size as given; the limits apply on reading, so 400 by 300 reads
// back as 320 by 240.
void Prefs::setClampedSize(const QString& key, const QSize& size)
{
    if (size == clampedSize(key))
        return;
    m_defaults.setString(stringFromSize(size), key);
    m_defaults.synchronize();
    postDidChange(key);
}

QSize Prefs::displayClipImageSize() const
{
    return clampedSize(PrefsKey::DisplayClipImageSize);
}

void Prefs::setDisplayClipImageSize(const QSize& size)
{
    setClampedSize(PrefsKey::DisplayClipImageSize, size);
}

QSize Prefs::contactSheetClipImageSize() const
{
    // With no registered value for this key, the size is 120 by 90 as long as no text is stored
    // for it.
    return clampedSize(PrefsKey::ContactSheetClipImageSize);
}

void Prefs::setContactSheetClipImageSize(const QSize& size)
{
    setClampedSize(PrefsKey::ContactSheetClipImageSize, size);
}

QString Prefs::compressionQuality() const
{
    const QVariant stored = m_defaults.objectForKey(PrefsKey::CompressionQuality);
    // The fallback is for a stored value that is not a text. A text is returned as it is, without
    // a check that it names a known quality.
    if (stored.typeId() != QMetaType::QString)
        return QStringLiteral("Medium (H.264 15fps)");
    return stored.toString();
}

void Prefs::setCompressionQuality(const QString& name)
{
    if (name == compressionQuality())
        return;
    m_defaults.setString(name, PrefsKey::CompressionQuality);
    m_defaults.synchronize();
}

QString Prefs::searchType() const
{
    return m_defaults.stringForKey(PrefsKey::SearchType);
}

QString Prefs::searchSubType() const
{
    return m_defaults.stringForKey(PrefsKey::SearchSubType);
}

// Type and subtype belong together, so both are written before the single flush.
void Prefs::setSearchType(const QString& type, const QString& subType)
{
    m_defaults.setString(type, PrefsKey::SearchType);
    m_defaults.setString(subType, PrefsKey::SearchSubType);
    m_defaults.synchronize();
}

QString Prefs::pathToSoundToPlayWhenFinishedCompressing() const
{
    return m_defaults.stringForKey(PrefsKey::SoundToPlayWhenFinishedCompressing);
}

void Prefs::setPathToSoundToPlayWhenFinishedCompressing(const QString& path)
{
    m_defaults.setString(path, PrefsKey::SoundToPlayWhenFinishedCompressing);
    m_defaults.synchronize();
}

QString Prefs::clipDisplayMode() const
{
    const QString mode = m_defaults.stringForKey(PrefsKey::ClipDisplayMode);
    // A missing or unknown mode is read as icon mode. The setter stores its text unchecked, so
    // this is the only place where the mode is tested.
    if (mode == PrefsValue::IconDisplayMode || mode == PrefsValue::DetailDisplayMode)
        return mode;
    return PrefsValue::IconDisplayMode;
}

// Posts the notice even when the mode is the same as before, unlike the size and inspector
// setters.
void Prefs::setClipDisplayMode(const QString& mode)
{
    m_defaults.setString(mode, PrefsKey::ClipDisplayMode);
    m_defaults.synchronize();
    postDidChange(PrefsKey::ClipDisplayMode);
}

float Prefs::currentMovieViewingWidth() const
{
    return m_defaults.floatForKey(PrefsKey::MovieViewingWidth);
}

void Prefs::setCurrentMovieViewingWidth(float width)
{
    m_defaults.setFloat(width, PrefsKey::MovieViewingWidth);
    m_defaults.synchronize();
}

bool Prefs::keywordClipBadgeVisible() const
{
    // The stored list holds the names of the visible badges; a badge is hidden by being absent
    // from it.
    return m_defaults.arrayForKey(PrefsKey::ClipOverlayMask).contains(PrefsValue::KeywordCountBadge);
}

void Prefs::setKeywordClipBadgeVisible(bool visible)
{
    setBadgeVisible(PrefsValue::KeywordCountBadge, visible);
}

bool Prefs::DVCompressedClipBadgeVisible() const
{
    return m_defaults.arrayForKey(PrefsKey::ClipOverlayMask).contains(PrefsValue::DVCompressedBadge);
}

void Prefs::setDVCompressedClipBadgeVisible(bool visible)
{
    setBadgeVisible(PrefsValue::DVCompressedBadge, visible);
}

void Prefs::setBadgeVisible(const QString& member, bool visible)
{
    QVariantList mask = m_defaults.arrayForKey(PrefsKey::ClipOverlayMask);
    // The list already says what is wanted, so there is no write and no notice. This also keeps a
    // badge from being added twice.
    if (mask.contains(member) == visible)
        return;
    // Only the given badge is touched, so the other badge keeps its state: hiding one of two
    // leaves a list with the other.
    if (visible)
        mask.append(member);
    else
        mask.removeAll(member);
    m_defaults.setObject(mask, PrefsKey::ClipOverlayMask);
    m_defaults.synchronize();
    // The notice carries a value of its own instead of the key of the stored list, so observers of
    // badges must compare with ClipBadgeVisibility.
    postDidChange(PrefsValue::ClipBadgeVisibility);
}

QColor Prefs::tableViewBackgroundColor() const
{
    // The palette belongs to a GUI application. With a plain core application, or none at all, the
    // cast gives null and a fixed light grey is used.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::palette().color(QPalette::AlternateBase);
    return QColor(Qt::lightGray);
}
