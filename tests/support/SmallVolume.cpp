#include "tests/support/SmallVolume.h"

#include <QFile>

#include <sys/mount.h>

namespace rqtest {

SmallVolume::SmallVolume(qint64 bytes)
{
    if (!folder_.isValid())
        return;
    const QByteArray options = "size=" + QByteArray::number(bytes) + ",mode=0700";
    mounted_ =
        ::mount("tmpfs", QFile::encodeName(folder_.path()).constData(), "tmpfs", 0, options.constData()) == 0;
}

SmallVolume::~SmallVolume()
{
    if (mounted_)
        ::umount2(QFile::encodeName(folder_.path()).constData(), MNT_DETACH);
}

void SmallVolume::fill()
{
    QFile filler(filePath(QStringLiteral(".filler")));
    if (!filler.open(QIODevice::WriteOnly | QIODevice::Append))
        return;
    const QByteArray block(4096, 'x');
    while (filler.write(block) == block.size() && filler.flush()) {
    }
    // Top up the last partial block byte by byte.
    while (filler.write("x", 1) == 1 && filler.flush()) {
    }
}

} // namespace rqtest
