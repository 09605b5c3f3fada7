#pragma once

// A folder's files as one fuzz input and back: for each file a line "@@" and
// its path relative to the folder, then a newline and its bytes. Unpacking
// keeps only plain relative names (letters, digits, " ._-", and "/" between
// them; no "." or ".." component; at most three deep), so an input never
// names a place outside the folder it is unpacked into.
#include <QByteArray>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QString>

#include <cctype>

namespace rqfuzz {

inline const QByteArray& fileMark()
{
    static const QByteArray mark = QByteArrayLiteral("\n@@");
    return mark;
}

inline bool isPlainRelativePath(const QByteArray& path)
{
    const QList<QByteArray> parts = path.split('/');
    if (parts.size() > 3)
        return false;
    for (const QByteArray& part : parts) {
        if (part.isEmpty() || part == "." || part == "..")
            return false;
        for (const char c : part) {
            const bool plain =
                std::isalnum(static_cast<unsigned char>(c)) || c == ' ' || c == '.' || c == '_' || c == '-';
            if (!plain)
                return false;
        }
    }
    return true;
}

inline QByteArray packFolder(const QString& folder)
{
    QByteArray packed;
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    QStringList paths;
    while (it.hasNext())
        paths.append(it.next());
    paths.sort();
    for (const QString& path : paths) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly))
            packed += fileMark().mid(packed.isEmpty() ? 1 : 0) +
                      QDir(folder).relativeFilePath(path).toUtf8() + '\n' + file.readAll();
    }
    return packed;
}

inline void unpackFolder(const QByteArray& packed, const QString& folder)
{
    const QByteArray text = '\n' + packed;
    qsizetype at = text.indexOf(fileMark());
    while (at >= 0) {
        const qsizetype nameStart = at + fileMark().size();
        const qsizetype nameEnd = text.indexOf('\n', nameStart);
        if (nameEnd < 0)
            return;
        const qsizetype next = text.indexOf(fileMark(), nameEnd);
        const QByteArray name = text.mid(nameStart, nameEnd - nameStart);
        const QByteArray contents = text.mid(nameEnd + 1, next < 0 ? -1 : next - nameEnd - 1);
        if (isPlainRelativePath(name)) {
            const QString path = QDir(folder).filePath(QString::fromLatin1(name));
            QDir().mkpath(QFileInfo(path).path());
            QFile file(path);
            if (file.open(QIODevice::WriteOnly | QIODevice::Truncate))
                file.write(contents);
        }
        at = next;
    }
}

} // namespace rqfuzz
