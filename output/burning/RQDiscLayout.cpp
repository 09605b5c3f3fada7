#include "output/burning/RQDiscLayout.h"

#include <QDir>
#include <QFileInfo>

namespace {

constexpr qint64 blockSize = 2048;

qint64 roundedToBlocks(qint64 bytes)
{
    return (bytes + blockSize - 1) / blockSize * blockSize;
}

} // namespace

RQDiscLayout::RQDiscLayout(const QString& discName, const QStringList& tapeFolders, bool excludesDVClips)
    : m_discName(discName)
{
    for (const QString& folder : tapeFolders) {
        const QFileInfo info(folder);
        if (!info.isDir())
            continue;
        const QString name = info.fileName();
        m_entries.push_back({Kind::Folder, info.absoluteFilePath(), name, 0, {}});
        ++m_folders;
        addFolder(info.absoluteFilePath(), name, excludesDVClips);
    }
}

void RQDiscLayout::addFolder(const QString& sourceFolder, const QString& discPath, bool skipDVFiles)
{
    const QFileInfoList children =
        QDir(sourceFolder)
            .entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Name);
    for (const QFileInfo& child : children)
        addEntry(child, discPath + QLatin1Char('/') + child.fileName(), skipDVFiles);
}

void RQDiscLayout::addEntry(const QFileInfo& info, const QString& discPath, bool skipDVFiles)
{
    if (info.isSymLink()) {
        // Links are burned as links (Rock Ridge keeps them); what they point at
        // is not copied.
        m_entries.push_back({Kind::Link, info.absoluteFilePath(), discPath, 0, info.symLinkTarget()});
        ++m_files;
        return;
    }
    if (info.isDir()) {
        m_entries.push_back({Kind::Folder, info.absoluteFilePath(), discPath, 0, {}});
        ++m_folders;
        // Only a tape folder's own children are filtered.
        addFolder(info.absoluteFilePath(), discPath, false);
        return;
    }
    if (!info.isFile())
        return; // sockets, pipes and devices have no place on a disc
    if (skipDVFiles && info.suffix() == QLatin1String("dv"))
        return;
    m_entries.push_back({Kind::File, info.absoluteFilePath(), discPath, info.size(), {}});
    ++m_files;
    m_dataBytes += info.size();
    m_blockBytes += roundedToBlocks(info.size());
}

qint64 RQDiscLayout::imageBytes() const
{
    return imageBytes(m_blockBytes, m_folders, m_files);
}

qint64 RQDiscLayout::imageBytes(qint64 dataBlocksBytes, int folders, int files)
{
    // 16 blocks of system area, the volume descriptors and four path tables
    // (ISO 9660 and Joliet, both byte orders), with room to spare.
    const qint64 fixed = 64 * blockSize;
    // The root and each folder: a directory extent in each of the two trees,
    // growing by a block for every 2 KiB of records; a record with Rock Ridge
    // fields (and its continuation area) stays under 512 bytes, a Joliet one
    // under 256 bytes. Path table entries come to far less than a block each.
    const qint64 directories = qint64(folders + 1) * 3 * blockSize;
    const qint64 records = qint64(folders + files) * (512 + 256);
    return fixed + directories + roundedToBlocks(records) + dataBlocksBytes;
}

QString RQDiscLayout::volumeId(const QString& discName)
{
    return discName.trimmed().left(32);
}
