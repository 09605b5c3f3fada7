#pragma once

#include <QColor>
#include <QList>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QVariantMap>

namespace platform {
class UserDefaults;
}

// Key names of the common settings. Stored files rely on them as they stand,
// the misspelt InspectorFlaotsAboveOtherWindows included.
namespace PrefsKey {
inline const QString CatalogLocation = QStringLiteral("CatalogLocation");
inline const QString SampleCatalogLocation = QStringLiteral("SampleCatalogLocation");
inline const QString OnlyImportsFilenamesThatStartWithClip =
    QStringLiteral("OnlyImportsFilenamesThatStartWithClip");
inline const QString OnlyImportsClipsWithCorrectTypeCode =
    QStringLiteral("OnlyImportsClipsWithCorrectTypeCode");
inline const QString PreferredClipImageSize = QStringLiteral("PreferredClipImageSize");
inline const QString PreferredAnamorphicClipImageSize = QStringLiteral("PreferredAnamorphicClipImageSize");
inline const QString DisplayClipImageSize = QStringLiteral("DisplayClipImageSize");
inline const QString CreatesPreviewMoviesWhenImporting = QStringLiteral("CreatesPreviewMoviesWhenImporting");
inline const QString CreatesCompressedMoviesWhenImporting =
    QStringLiteral("CreatesCompressedMoviesWhenImporting");
inline const QString InspectorFlaotsAboveOtherWindows = QStringLiteral("InspectorFlaotsAboveOtherWindows");
inline const QString CompressionQuality = QStringLiteral("CompressionQuality");
inline const QString DetectsDVStartStopsDuringImport = QStringLiteral("DetectsDVStartStopsDuringImport");
inline const QString ChecksForNewerVersionOnStartup = QStringLiteral("ChecksForNewerVersionOnStartup");
inline const QString AlwaysPlayCompressedClipsIfAvailable =
    QStringLiteral("AlwaysPlayCompressedClipsIfAvailable");
inline const QString LastMovieViewerSize = QStringLiteral("LastMovieViewerSize");
inline const QString CaptureFolderPath = QStringLiteral("CaptureFolderPath");
inline const QString BreaksClipsOnDVStartStop = QStringLiteral("BreaksClipsOnDVStartStop");
inline const QString PlaysSoundWhenFinishedCompressing = QStringLiteral("PlaysSoundWhenFinishedCompressing");
inline const QString SoundToPlayWhenFinishedCompressing =
    QStringLiteral("SoundToPlayWhenFinishedCompressing");
inline const QString DeleteCapturedDVClipsWhenClipDeleted =
    QStringLiteral("DeleteCapturedDVClipsWhenClipDeleted");
inline const QString SearchSubType = QStringLiteral("SearchSubType");
inline const QString SearchType = QStringLiteral("SearchType");
inline const QString UsesClipFilenamesAsClipNames = QStringLiteral("UsesClipFilenamesAsClipNames");
inline const QString UsesClipNamePrefixes = QStringLiteral("UsesClipNamePrefixes");
inline const QString DragCompressedClipsIfDVNotAvailable =
    QStringLiteral("DragCompressedClipsIfDVNotAvailable");
// Read and written, not registered.
inline const QString HasDisplayedInitialSetupWindow = QStringLiteral("HasDisplayedInitialSetupWindow");
inline const QString ClipDisplayMode = QStringLiteral("ClipDisplayMode");
inline const QString MovieViewingWidth = QStringLiteral("MovieViewingWidth");
inline const QString ContactSheetClipImageSize = QStringLiteral("ContactSheetClipImageSize");
inline const QString PreviousCaptureFolderPaths = QStringLiteral("PreviousCaptureFolderPaths");
inline const QString InspectorWindowVisible = QStringLiteral("InspectorWindowVisible");
inline const QString ClipOverlayMask = QStringLiteral("ClipOverlayMask");
} // namespace PrefsKey

namespace PrefsValue {
// The change notice; its value is the key text (or ClipBadgeVisibility).
inline const QString DidChangeNotification = QStringLiteral("PreferencesDidChangeNotification");
// The value of the notice sent by both badge setters; it names no stored key.
inline const QString ClipBadgeVisibility = QStringLiteral("ClipBadgeVisibility");
// Members of ClipOverlayMask.
inline const QString KeywordCountBadge = QStringLiteral("KeywordCount");
inline const QString DVCompressedBadge = QStringLiteral("CD");
// Values of ClipDisplayMode.
inline const QString IconDisplayMode = QStringLiteral("Icon");
inline const QString DetailDisplayMode = QStringLiteral("Detail");
// Values of SearchType.
inline const QString SelectionSearch = QStringLiteral("Selection Search");
inline const QString AllTapesSearch = QStringLiteral("All Tapes Search");
// Values of SearchSubType: the field searched.
inline const QString AllFieldsSubType = QStringLiteral("All Fields");
inline const QString NameSubType = QStringLiteral("name");
inline const QString DescriptionSubType = QStringLiteral("description");
inline const QString KeywordsSubType = QStringLiteral("keywords");
} // namespace PrefsValue

// The common settings of the application over the user defaults database.
// Creating the object registers the default of every common setting (in the
// registration domain, never written to disk). Setters announce the changes
// other parts follow at once with PreferencesDidChangeNotification, posted
// synchronously on the default centre with the key text as the notice's value.
// Getters may be called from any thread; setters belong to the main thread.
class Prefs {
public:
    static Prefs& sharedPrefs(); // over the standard database, created on first use

    explicit Prefs(platform::UserDefaults& defaults);

    // The registered defaults, computed for the current home, data and videos folders.
    static QVariantMap defaultValues();
    // The size text "{w, h}" and its reading (zero size when it is no size text).
    static QString stringFromSize(const QSize& size);
    static QSize sizeFromString(const QString& text);
    static const QList<QSize>& possibleDisplayClipImageSizes();

    // Folders: standardized, with a linked home folder resolved (see Prefs.cpp).
    QString catalogLocation() const;
    QString userDisplayableCatalogLocation() const;
    void setCatalogLocation(const QString& path); // empty ignored; no notice
    QString sampleCatalogLocation() const;        // standardized; empty when absent
    QString captureFolderPath() const;
    QString userDisplayableCaptureFolderPath() const;
    void setCaptureFolderPath(const QString& path); // empty ignored; notice, no flush
    // The capture folder and those it was before, where earlier captures
    // still lie (the last 20), newest first.
    QStringList captureFolderPaths() const;

    bool onlyImportsFilenamesThatStartWithClip() const;
    void setOnlyImportsFilenamesThatStartWithClip(bool value);
    bool onlyImportsClipsWithCorrectTypeCode() const;
    void setOnlyImportsClipsWithCorrectTypeCode(bool value);
    bool createsPreviewMoviesWhenImporting() const;
    bool createsCompressedMoviesWhenImporting() const;
    void setCreatesCompressedMoviesWhenImporting(bool value);
    bool detectsDVStartStopsDuringImporting() const;
    void setDetectsDVStartStopDuringImporting(bool value);
    bool checksForNewerVersionOnStartup() const;
    void setChecksForNewerVersionOnStartup(bool value);
    bool alwaysPlayCompressedClipsIfAvailable() const;
    void setAlwaysPlayCompressedClipsIfAvailable(bool value);
    bool detectsDVStartStopsDuringCapturing() const;
    void setDetectsDVStartStopDuringCapturing(bool value);
    bool playsSoundWhenFinishedCompressing() const;
    void setPlaysSoundWhenFinishedCompressing(bool value);
    bool deleteCapturedDVClipsWhenClipDeleted() const;
    void setDeleteCapturedDVClipsWhenClipDeleted(bool value);
    bool usesClipFilenamesAsClipNames() const;
    void setUsesClipFilenamesAsClipNames(bool value);
    bool usesClipNamePrefixes() const;
    void setUsesClipNamePrefixes(bool value);
    bool dragCompressedClipsIfDVNotAvailable() const;
    void setDragCompressedClipsIfDVNotAvailable(bool value);
    bool hasDisplayedInitialSetupWindow() const;
    void setHasDisplayedIntialSetupWindow(bool value);
    bool inspectorWindowVisible() const;
    void setInspectorWindowVisible(bool value);
    bool inspectorFloatsAboveOtherWindows() const;
    void setInspectorFloatsAboveOtherWindows(bool value); // notice when changed

    QSize preferredClipImageSize() const;
    QSize preferredAnamorphicClipImageSize() const;
    QSize lastMovieViewerSize() const;
    void setLastMovieViewerSize(const QSize& size);
    // Clamped to 40..320 × 30..240; the setters post a notice when the clamped value changes.
    QSize displayClipImageSize() const;
    void setDisplayClipImageSize(const QSize& size);
    QSize contactSheetClipImageSize() const;
    void setContactSheetClipImageSize(const QSize& size);

    QString compressionQuality() const; // "Medium (H.264 15fps)" when no text is stored
    void setCompressionQuality(const QString& name);
    QString searchType() const;
    QString searchSubType() const;
    void setSearchType(const QString& type, const QString& subType);
    QString pathToSoundToPlayWhenFinishedCompressing() const;
    void setPathToSoundToPlayWhenFinishedCompressing(const QString& path);
    QString clipDisplayMode() const; // "Icon" or "Detail"; "Icon" for anything else
    void setClipDisplayMode(const QString& mode);
    float currentMovieViewingWidth() const;
    void setCurrentMovieViewingWidth(float width);

    bool keywordClipBadgeVisible() const;
    void setKeywordClipBadgeVisible(bool visible);
    bool DVCompressedClipBadgeVisible() const;
    void setDVCompressedClipBadgeVisible(bool visible);

    QColor tableViewBackgroundColor() const;

private:
    void setBoolAndFlush(const QString& key, bool value);
    QString absoluteFolder(const QString& key) const;
    QSize clampedSize(const QString& key) const;
    void setClampedSize(const QString& key, const QSize& size);
    void setBadgeVisible(const QString& member, bool visible);
    void postDidChange(const QString& key) const;

    platform::UserDefaults& m_defaults;
};
