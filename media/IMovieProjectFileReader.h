#pragma once

#include <QString>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

// Turns an iMovie project file into clip info dictionaries, in file order,
// taking either the clips of the timeline or those left on the shelf.
//
// Two forms are read: a property list whose root dictionary holds
// "videoClips" (entries with "file", "in", "out", "name", "timeScale",
// "duration", "track"; track 0 is the shelf), and the older text form: lines
// ended by CR only, in the older Mac text encoding, "key: value" each, where a
// "Clip:" (timeline) or "Shelf:" line opens a clip and the lines before the
// first one are project properties.
//
// "ClipPath" is the project's "Media" folder (beside the project file) joined
// with the clip's file name. The name comes from the file, so a name that
// would lead out of the Media folder ("..", or nothing at all) gives no
// "ClipPath"; the importer then reports the entry instead of reading a file
// elsewhere. Nothing is reported here. One thread at a time.
class IMovieProjectFileReader {
public:
    explicit IMovieProjectFileReader(const QString& projectPath);

    void setImportsFromShelf(bool importsFromShelf) { m_importsFromShelf = importsFromShelf; }
    bool importsFromShelf() const { return m_importsFromShelf; }

    // The file's text holds "iMovie Project File".
    bool isProjectPathValid();
    // Reads the file in the form it has and fills the clip list (and, for the
    // text form, the project properties). A file that is neither gives no clips.
    void processProjectFile();
    // The text form's properties; nothing for the property-list form.
    std::optional<QVariantMap> projectProperties() const { return m_fileProps; }
    QVariantList clipInfos() const { return m_clipInfoDicts; }

    QString pathToMediaFolder();
    // The media folder joined with `fileName`; empty when the result would not
    // lie inside the media folder.
    static QString resolvedClipPath(const QString& mediaFolder, const QString& fileName);
    // Text in the older Mac encoding (Mac OS Roman) as Unicode, through iconv;
    // a null text when it cannot be decoded.
    static QString decodeMacRoman(const QByteArray& bytes);

private:
    void processIMovie5Project(const QVariantMap& root);
    void processOlderIMovieProject();
    const QString& fileContents();

    QString m_projFilePath;
    QString m_pathToMediaFolder;
    QVariantList m_clipInfoDicts;
    std::optional<QVariantMap> m_fileProps;
    std::optional<QString> m_fileContents;
    bool m_importsFromShelf = false;
};
