#pragma once

#include <QString>
#include <QStringList>

#include <vector>

// What a burned disc holds: one folder per chosen tape, in the order the tapes
// were chosen, each a copy of the tape's folder in the catalog under the
// folder's own name; the disc itself carries the disc name. With DV files left
// out, a tape folder's direct children whose extension is exactly "dv" are
// skipped; files in deeper folders, and "DV" in other cases, are burned.
//
// The layout is read from disk once, when it is made; its entries are what the
// image is built from and what its size is counted from, so the capacity check
// and the burn always agree. Pure data, any thread.
class RQDiscLayout {
public:
    enum class Kind { Folder, File, Link };
    struct Entry {
        Kind kind = Kind::File;
        QString sourcePath; // absolute path on disk
        QString discPath;   // inside the disc, "/" separated, no leading slash
        qint64 size = 0;    // bytes of a file's data; 0 otherwise
        QString linkTarget; // for links
    };

    RQDiscLayout() = default;
    RQDiscLayout(const QString& discName, const QStringList& tapeFolders, bool excludesDVClips);

    const QString& discName() const { return m_discName; }
    // Parents before their children; siblings by name.
    const std::vector<Entry>& entries() const { return m_entries; }
    int folderCount() const { return m_folders; }
    int fileCount() const { return m_files; }
    qint64 dataBytes() const { return m_dataBytes; }

    // An upper bound of the image's size: every file's data rounded up to
    // whole 2 KiB blocks, plus the file system's own structures (system area,
    // volume descriptors, path tables, and the directory records of the ISO
    // 9660, Joliet and Rock Ridge trees).
    qint64 imageBytes() const;
    static qint64 imageBytes(qint64 dataBlocksBytes, int folders, int files);

    // The disc name as a volume id: trimmed, at most 32 characters.
    static QString volumeId(const QString& discName);

private:
    void addFolder(const QString& sourceFolder, const QString& discPath, bool skipDVFiles);
    void addEntry(const class QFileInfo& info, const QString& discPath, bool skipDVFiles);

    QString m_discName;
    std::vector<Entry> m_entries;
    int m_folders = 0;
    int m_files = 0;
    qint64 m_dataBytes = 0;
    qint64 m_blockBytes = 0;
};
