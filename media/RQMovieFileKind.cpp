#include "media/RQMovieFileKind.h"

#include <QFile>
#include <QFileInfo>

namespace {
// The DIF block ID of a header block (section type 0, sequence 0, block 0),
// then the DSF byte with its system bit (0x80) masked out: 1F 07 00 3F.
bool startsWithDIFHeader(const QByteArray& head)
{
    if (head.size() < 4)
        return false;
    const auto byte = [&head](int i) { return quint32(quint8(head[i])); };
    const quint32 word = byte(0) << 24 | byte(1) << 16 | byte(2) << 8 | byte(3);
    return (word & 0xFFFFFF7Fu) == 0x1F07003Fu;
}

// The first atom of a QuickTime movie file: a 32-bit size (0: to the end of
// the file, 1: a 64-bit size follows, else at least the 8 header bytes) and
// one of the top-level atom types.
QString typeCodeForFirstAtom(const QByteArray& head)
{
    if (head.size() < 8)
        return {};
    const quint32 size = quint32(quint8(head[0])) << 24 | quint32(quint8(head[1])) << 16 |
                         quint32(quint8(head[2])) << 8 | quint32(quint8(head[3]));
    if (size > 1 && size < 8)
        return {};
    const QByteArray type = head.mid(4, 4);
    if (type == "ftyp") {
        // Only the QuickTime brand is a QuickTime movie; other brands are
        // MPEG-4 files of some kind.
        return head.mid(8, 4) == "qt  " ? RQMovieFileKind::MovieTypeCode : QStringLiteral("mpg4");
    }
    static const char* const movieAtoms[] = {"moov", "mdat", "wide", "free", "skip", "pnot"};
    for (const char* atom : movieAtoms) {
        if (type == atom)
            return RQMovieFileKind::MovieTypeCode;
    }
    return {};
}
} // namespace

QString RQMovieFileKind::typeCodeForContent(const QByteArray& head)
{
    if (startsWithDIFHeader(head))
        return DVTypeCode;
    return typeCodeForFirstAtom(head);
}

QString RQMovieFileKind::typeCodeForExtension(const QString& path)
{
    const QString extension = QFileInfo(path).suffix().toLower();
    if (extension == QLatin1String("dv") || extension == QLatin1String("dif"))
        return DVTypeCode;
    if (extension == QLatin1String("mov") || extension == QLatin1String("qt"))
        return MovieTypeCode;
    return {};
}

QString RQMovieFileKind::typeCodeAtPath(const QString& path)
{
    QFile file(path);
    if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly))
        return {};
    const QString code = typeCodeForContent(file.read(16));
    return code.isEmpty() ? typeCodeForExtension(path) : code;
}
