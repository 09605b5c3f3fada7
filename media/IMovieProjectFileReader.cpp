#include "media/IMovieProjectFileReader.h"

#include "platform/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <iconv.h>

namespace {

QString trimmedSpacesAndTabs(QStringView text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    const auto blank = [](QChar c) { return c == u' ' || c == u'\t'; };
    while (begin < end && blank(text[begin]))
        ++begin;
    while (end > begin && blank(text[end - 1]))
        --end;
    return text.sliced(begin, end - begin).toString();
}

// Scans "<n> In: <n> Out: <n> Thumb: <n>" with blanks between the parts; a
// number that is missing (and every one after it) reads 0.
class FramesScanner {
public:
    explicit FramesScanner(QStringView text) : m_text(text) {}

    std::array<qint64, 4> scan()
    {
        std::array<qint64, 4> numbers{0, 0, 0, 0};
        static const char* const words[] = {nullptr, "In:", "Out:", "Thumb:"};
        for (int i = 0; i < 4; ++i) {
            if (words[i] && !word(QLatin1String(words[i])))
                break;
            const auto number = integer();
            if (!number)
                break;
            numbers[size_t(i)] = *number;
        }
        return numbers;
    }

private:
    void skipBlanks()
    {
        while (m_at < m_text.size() && m_text[m_at].isSpace())
            ++m_at;
    }
    bool word(QLatin1String expected)
    {
        skipBlanks();
        if (!m_text.sliced(m_at).startsWith(expected))
            return false;
        m_at += expected.size();
        return true;
    }
    std::optional<qint64> integer()
    {
        skipBlanks();
        qsizetype end = m_at;
        if (end < m_text.size() && (m_text[end] == u'-' || m_text[end] == u'+'))
            ++end;
        const qsizetype digits = end;
        while (end < m_text.size() && m_text[end].isDigit())
            ++end;
        if (end == digits)
            return std::nullopt;
        bool ok = false;
        const qint64 value = m_text.sliced(m_at, end - m_at).toLongLong(&ok);
        m_at = end;
        return ok ? std::optional<qint64>(value) : std::nullopt;
    }

    QStringView m_text;
    qsizetype m_at = 0;
};

} // namespace

IMovieProjectFileReader::IMovieProjectFileReader(const QString& projectPath) : m_projFilePath(projectPath) {}

QString IMovieProjectFileReader::decodeMacRoman(const QByteArray& bytes)
{
    iconv_t converter = iconv_open("UTF-16LE", "MACINTOSH");
    if (converter == iconv_t(-1))
        return {};
    // Every Mac OS Roman byte is one UTF-16 unit.
    QByteArray input = bytes;
    QByteArray output(bytes.size() * 2 + 4, Qt::Uninitialized);
    char* in = input.data();
    size_t inLeft = size_t(input.size());
    char* out = output.data();
    size_t outLeft = size_t(output.size());
    const size_t result = iconv(converter, &in, &inLeft, &out, &outLeft);
    iconv_close(converter);
    if (result == size_t(-1))
        return {};
    const qsizetype written = output.size() - qsizetype(outLeft);
    QString text = QString::fromUtf16(reinterpret_cast<const char16_t*>(output.constData()), written / 2);
    if (text.isNull())
        text = QStringLiteral("");
    return text;
}

const QString& IMovieProjectFileReader::fileContents()
{
    if (!m_fileContents) {
        QFile file(m_projFilePath);
        m_fileContents = file.open(QIODevice::ReadOnly) ? decodeMacRoman(file.readAll()) : QString();
    }
    return *m_fileContents;
}

bool IMovieProjectFileReader::isProjectPathValid()
{
    const bool valid = fileContents().contains(QStringLiteral("iMovie Project File"));
    m_fileContents.reset();
    return valid;
}

QString IMovieProjectFileReader::pathToMediaFolder()
{
    if (m_pathToMediaFolder.isEmpty())
        m_pathToMediaFolder = QDir::cleanPath(QFileInfo(m_projFilePath).path() + QStringLiteral("/Media"));
    return m_pathToMediaFolder;
}

QString IMovieProjectFileReader::resolvedClipPath(const QString& mediaFolder, const QString& fileName)
{
    // A name from the file stays inside Media: no NUL (which would cut the
    // path short), no ".." out of it, and no link inside it that leads out.
    if (fileName.contains(QChar(0)))
        return {};
    const QString folder = QDir::cleanPath(mediaFolder);
    const QString path = QDir::cleanPath(folder + QLatin1Char('/') + fileName);
    if (!path.startsWith(folder + QLatin1Char('/')))
        return {};
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    const QString canonicalPath = QFileInfo(path).canonicalFilePath();
    if (!canonicalPath.isEmpty() &&
        (canonicalFolder.isEmpty() || !canonicalPath.startsWith(canonicalFolder + QLatin1Char('/'))))
        return {};
    return path;
}

void IMovieProjectFileReader::processProjectFile()
{
    m_clipInfoDicts.clear();
    m_fileProps.reset();
    QFile file(m_projFilePath);
    QVariant root;
    if (file.open(QIODevice::ReadOnly))
        root = platform::PropertyList::read(file.readAll());
    if (root.metaType() == QMetaType::fromType<QVariantMap>())
        processIMovie5Project(root.toMap());
    else
        processOlderIMovieProject();
    m_fileContents.reset();
}

void IMovieProjectFileReader::processIMovie5Project(const QVariantMap& root)
{
    // Keys of an entry, and the clip info keys they become.
    static const std::pair<const char*, const char*> copied[] = {
        {"in", "InPoint"},          {"out", "OutPoint"},    {"name", "ClipName"},
        {"timeScale", "TimeScale"}, {"duration", "Frames"},
    };
    const QString media = pathToMediaFolder();
    for (const QVariant& item : root.value(QStringLiteral("videoClips")).toList()) {
        if (item.metaType() != QMetaType::fromType<QVariantMap>())
            continue;
        const QVariantMap entry = item.toMap();
        const qint64 track = entry.value(QStringLiteral("track")).toLongLong();
        if (m_importsFromShelf ? track != 0 : track < 1)
            continue;
        QVariantMap clip;
        const QVariant file = entry.value(QStringLiteral("file"));
        if (file.isValid()) {
            const QString path = resolvedClipPath(media, file.toString());
            if (!path.isEmpty())
                clip.insert(QStringLiteral("ClipPath"), path);
        }
        for (const auto& [from, to] : copied) {
            const auto found = entry.constFind(QLatin1String(from));
            if (found != entry.constEnd())
                clip.insert(QLatin1String(to), *found);
        }
        m_clipInfoDicts.append(clip);
    }
}

void IMovieProjectFileReader::processOlderIMovieProject()
{
    const QString headerKey = m_importsFromShelf ? QStringLiteral("Shelf") : QStringLiteral("Clip");
    const QString media = pathToMediaFolder();
    QVariantMap properties;
    std::optional<QVariantMap> open;
    for (QStringView line : QStringView(fileContents()).split(QLatin1Char('\r'))) {
        const qsizetype colon = line.indexOf(QLatin1Char(':'));
        if (colon < 0)
            continue;
        const QString key = trimmedSpacesAndTabs(line.first(colon));
        const QString value = trimmedSpacesAndTabs(line.sliced(colon + 1));
        if (key == headerKey) {
            if (open)
                m_clipInfoDicts.append(*open);
            open = QVariantMap{{QStringLiteral("ClipName"), value}, {key, value}};
        } else if (!open) {
            properties.insert(key, value);
        } else if (key == QLatin1String("File")) {
            QString name = value;
            name.replace(QLatin1Char(':'), QLatin1Char(' '));
            // A later "File" line replaces an earlier one, also when it is refused.
            const QString path = resolvedClipPath(media, name);
            if (path.isEmpty())
                open->remove(QStringLiteral("ClipPath"));
            else
                open->insert(QStringLiteral("ClipPath"), path);
        } else if (key == QLatin1String("Frames")) {
            const auto numbers = FramesScanner(value).scan();
            open->insert(QStringLiteral("Frames"), numbers[0]);
            open->insert(QStringLiteral("InPoint"), numbers[1]);
            open->insert(QStringLiteral("OutPoint"), numbers[2]);
            open->insert(QStringLiteral("Thumb"), numbers[3]);
        } else {
            open->insert(key, value);
        }
    }
    if (open)
        m_clipInfoDicts.append(*open);
    m_fileProps = properties;
}
