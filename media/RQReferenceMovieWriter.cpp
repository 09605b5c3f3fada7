/*
 * Builds a QuickTime movie that holds only headers and sample tables, while the DV frames stay in
 * the file they are already in. The movie's samples are first checked and gathered into tables,
 * then the first frame is compared with the bytes in the source file, and only then are the alias
 * and the boxes put together in memory. The picture and sound tracks share the same tables and
 * alias, since a DV frame carries both. The finished bytes are written in one step, so a failed
 * check leaves no partial movie.
 */
#include "media/RQReferenceMovieWriter.h"

#include "platform/AtomicFile.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <vector>

namespace {

// Seconds from 1904-01-01 (QuickTime's epoch) to 1970-01-01.
constexpr qint64 kQuickTimeEpochOffset = 2082844800;

void setError(QString* error, const QString& text)
{
    if (error)
        *error = text;
}

// Big-endian box writing; open() and close() bracket a box and fill in its size.
class Boxes {
public:
    void u8(quint8 v) { data_.append(char(v)); }
    void u16(quint16 v) { u8(quint8(v >> 8)), u8(quint8(v)); }
    void u32(quint32 v) { u16(quint16(v >> 16)), u16(quint16(v)); }
    void u64(quint64 v) { u32(quint32(v >> 32)), u32(quint32(v)); }
    // Takes exactly four bytes, so a code may hold zero bytes, as "H+\0\0" does, and must not be
    // shorter.
    void fourcc(const char* code) { data_.append(code, 4); }
    void zeros(int count) { data_.append(count, '\0'); }
    void bytes(const QByteArray& bytes) { data_.append(bytes); }
    // A Pascal string in a field of `field` bytes (length byte included).
    void pascal(const QByteArray& text, int field)
    {
        // Longer text is cut to fit and shorter text is padded: "DV" in a field of 32 is the
        // length 2, two letters and 29 zeros.
        const QByteArray cut = text.left(field - 1);
        u8(quint8(cut.size()));
        bytes(cut);
        zeros(field - 1 - int(cut.size()));
    }
    void open(const char* type)
    {
        // The starts form a stack, so boxes can nest; each open needs its own close, innermost
        // first.
        starts_.push_back(data_.size());
        u32(0);
        fourcc(type);
    }
    void openFull(const char* type, quint8 version = 0, quint32 flags = 0)
    {
        open(type);
        u32((quint32(version) << 24) | (flags & 0xFFFFFF));
    }
    void close()
    {
        const qsizetype start = starts_.back();
        starts_.pop_back();
        // The size counts the box's own header and everything nested in it: a box with no content
        // gets 8.
        const quint32 size = quint32(data_.size() - start);
        for (int i = 0; i < 4; ++i)
            data_[start + i] = char(size >> (24 - 8 * i));
    }
    void matrix()
    {
        // The identity matrix: 1.0 is 0x00010000 in 16.16 fixed point, but 0x40000000 in the last
        // place, which is 2.30.
        for (quint32 v : {0x00010000u, 0u, 0u, 0u, 0x00010000u, 0u, 0u, 0u, 0x40000000u})
            u32(v);
    }
    const QByteArray& data() const { return data_; }

private:
    QByteArray data_;
    std::vector<qsizetype> starts_;
};

struct DVKind {
    const char* fourcc;
    int width;
    int height;
};

// The frame size alone tells the kinds apart. The dv5 kinds are twice the size of the dvc ones at
// the same picture height, and a size not listed here is taken as not DV.
std::optional<DVKind> dvKindForFrameSize(qint32 size)
{
    switch (size) {
    case 144000:
        return DVKind{"dvcp", 720, 576};
    case 120000:
        return DVKind{"dvc ", 720, 480};
    case 288000:
        return DVKind{"dv5p", 720, 576};
    case 240000:
        return DVKind{"dv5n", 720, 480};
    default:
        return std::nullopt;
    }
}

// What the data reference needs: the levels FFmpeg and QuickTime walk from
// the movie's folder up to the common folder (counting the movie's folder as
// 1) and down to the file (counting the file as 1).
struct Reference {
    QByteArray path;
    QByteArray fileName;
    QByteArray folderName;
    quint16 levelsFrom = 0;
    quint16 levelsTo = 0;
};

std::optional<Reference> referenceFor(const QString& target, const QString& moviePath, QString* error)
{
    // The canonical path is empty for a file that does not exist. The movie may not be written
    // yet, so only its folder is resolved. Links are followed on both sides, which makes the
    // folder names comparable.
    const QString targetPath = QFileInfo(target).canonicalFilePath();
    const QString movieFolder = QFileInfo(QFileInfo(moviePath).absolutePath()).canonicalFilePath();
    if (targetPath.isEmpty() || movieFolder.isEmpty()) {
        setError(error, QStringLiteral("cannot resolve '%1' or the folder of '%2'").arg(target, moviePath));
        return std::nullopt;
    }
    const QStringList to = targetPath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    const QStringList from = movieFolder.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    qsizetype common = 0;
    // The last part of the target is kept out of the comparison, so the way down holds at least
    // the file name.
    while (common < from.size() && common < to.size() - 1 && from[common] == to[common])
        ++common;
    const QStringList down = to.mid(common);
    // A folder named ".." would lead a reader out of the common folder, and
    // readers take ':' in the stored path for a folder separator, so such a
    // path cannot be stored; dots inside a name ("My..Videos") are fine.
    if (targetPath.contains(QLatin1Char(':')) || down.contains(QStringLiteral(".."))) {
        setError(error, QStringLiteral("'%1' cannot be referred to: its path holds ':' or a folder '..'")
                            .arg(targetPath));
        return std::nullopt;
    }
    Reference reference;
    reference.path = QFile::encodeName(targetPath);
    reference.fileName = QFile::encodeName(to.last());
    // A file directly under the root has no folder to name.
    reference.folderName = to.size() > 1 ? QFile::encodeName(to[to.size() - 2]) : QByteArray();
    // For a movie in /a/b and a target /a/c/x.dv, one folder is common: 2 levels from the movie (2
    // - 1 + 1) and 2 down to the file.
    reference.levelsFrom = quint16(from.size() - common + 1);
    reference.levelsTo = quint16(down.size());
    return reference;
}

// A version 2 alias record (the Mac OS file alias a QuickTime data reference holds).
QByteArray aliasRecord(const Reference& reference)
{
    Boxes a;
    a.u32(0);         // user type
    a.u16(0);         // record size, set below
    a.u16(2);         // version
    a.u16(0);         // kind: file
    a.pascal({}, 28); // volume name
    a.u32(0);         // volume creation date
    a.fourcc("H+\0\0");
    a.u32(0); // parent folder id
    // A name over 63 bytes is cut here; the full one is still in the path stored below.
    a.pascal(reference.fileName, 64);
    a.u32(0);         // file number
    a.u32(0);         // file creation date
    a.fourcc("dvc!"); // file type
    a.fourcc("TVOD"); // file creator
    a.u16(reference.levelsFrom);
    a.u16(reference.levelsTo);
    a.zeros(16); // volume attributes, file system id, reserved
    // Each extra is a type, a length and the value, padded to an even size. The length leaves the
    // padding out: a value of 5 bytes is stored as 2 + 2 + 5 + 1 = 10.
    auto extra = [&a](quint16 type, const QByteArray& value) {
        a.u16(type);
        a.u16(quint16(value.size()));
        a.bytes(value);
        if (value.size() % 2)
            a.u8(0);
    };
    extra(0, reference.folderName);
    extra(2, reference.path);
    // This type with a length of 0 ends the list of extras.
    a.u16(0xFFFF);
    a.u16(0);
    QByteArray record = a.data();
    // The total is known only now. It goes in big-endian after the four bytes of user type: 300 is
    // stored as 1 and 44.
    record[4] = char(record.size() >> 8);
    record[5] = char(record.size());
    return record;
}

// Both tracks are written from one of these; entry n of sizes and offsets belongs to the same
// frame.
struct Tables {
    std::vector<std::pair<quint32, quint32>> timeToSample; // count, duration
    std::vector<qint32> sizes;
    std::vector<qint64> offsets;
    qint64 duration = 0;
};

void writeSampleTable(Boxes& b, const Tables& t, const DVKind& kind, bool sound)
{
    b.open("stbl");
    b.openFull("stsd");
    b.u32(1);
    // The sound description tells a reader to take the sound out of the DV frames, so no separate
    // sound samples are needed.
    if (sound) {
        b.open("dvca");
        b.zeros(6);
        b.u16(1);                     // data reference index
        b.u16(0), b.u16(0), b.u32(0); // version, revision, vendor
        b.u16(2);                     // channels
        b.u16(16);                    // bits per sample
        b.u16(0), b.u16(0);
        // The rate is 16.16 fixed point. The unsigned literal matters: 48000 shifted by 16 is
        // 3145728000, too large for a signed 32-bit value.
        b.u32(48000u << 16);
        b.close();
    } else {
        b.open(kind.fourcc);
        b.zeros(6);
        b.u16(1);
        b.u16(0), b.u16(0);
        b.fourcc("appl");
        b.u32(0), b.u32(0x200); // temporal, spatial quality
        b.u16(quint16(kind.width)), b.u16(quint16(kind.height));
        b.u32(0x00480000), b.u32(0x00480000); // 72 dpi
        b.u32(0);
        b.u16(1); // frames per sample
        b.pascal("DV", 32);
        b.u16(24);
        b.u16(0xFFFF);
        b.close();
    }
    b.close();

    b.openFull("stts");
    b.u32(quint32(t.timeToSample.size()));
    for (const auto& [count, duration] : t.timeToSample)
        b.u32(count), b.u32(duration);
    b.close();

    b.openFull("stsc");
    b.u32(1);
    // With one sample in each chunk, the chunk offsets below are the frame positions themselves,
    // and frames may lie anywhere in the file.
    b.u32(1), b.u32(1), b.u32(1); // from chunk 1: one sample a chunk, description 1
    b.close();

    b.openFull("stsz");
    // If every frame is 144000 bytes, that one number is the whole table; with mixed sizes a 0 is
    // written and the sizes follow one by one. The tables need at least one frame, which movieData
    // makes sure of.
    const bool uniform =
        std::all_of(t.sizes.begin(), t.sizes.end(), [&](qint32 s) { return s == t.sizes.front(); });
    b.u32(uniform ? quint32(t.sizes.front()) : 0);
    b.u32(quint32(t.sizes.size()));
    if (!uniform) {
        for (qint32 size : t.sizes)
            b.u32(quint32(size));
    }
    b.close();

    // One offset beyond 32 bits switches the whole table to 64-bit entries, as the box type holds
    // for all of them.
    const bool wide =
        std::any_of(t.offsets.begin(), t.offsets.end(), [](qint64 o) { return o > 0xFFFFFFFFLL; });
    b.openFull(wide ? "co64" : "stco");
    b.u32(quint32(t.offsets.size()));
    for (qint64 offset : t.offsets) {
        if (wide)
            b.u64(quint64(offset));
        else
            b.u32(quint32(offset));
    }
    b.close();
    b.close();
}

void writeTrack(Boxes& b, int trackId, bool sound, const Tables& t, const DVKind& kind, quint32 timeScale,
                quint32 created, const QByteArray& alias)
{
    b.open("trak");
    b.openFull("tkhd", 0, 0x0F);
    b.u32(created), b.u32(created);
    b.u32(quint32(trackId));
    b.u32(0);
    // This duration is in the movie's time scale and the one in mdhd in the track's own. The same
    // number fits both only because both headers are given the same scale.
    b.u32(quint32(t.duration));
    b.zeros(8);
    b.u16(0), b.u16(sound ? 1 : 0); // layer, alternate group
    // The volume is 8.8 fixed point, so 0x0100 is full volume; the picture track has none.
    b.u16(sound ? 0x0100 : 0);
    b.u16(0);
    b.matrix();
    // Width and height are 16.16 fixed point: 720 becomes 0x02D00000.
    b.u32(sound ? 0 : quint32(kind.width) << 16);
    b.u32(sound ? 0 : quint32(kind.height) << 16);
    b.close();

    b.open("mdia");
    b.openFull("mdhd");
    b.u32(created), b.u32(created);
    b.u32(timeScale);
    b.u32(quint32(t.duration));
    b.u16(0), b.u16(0); // language, quality
    b.close();
    b.openFull("hdlr");
    // The first of two handlers names the kind of media; the second, inside minf, says that the
    // data is reached through an alias.
    b.fourcc("mhlr");
    b.fourcc(sound ? "soun" : "vide");
    b.zeros(12);
    // The field is the longer text's 19 letters and its length byte, so a longer name needs a
    // larger number here or it is cut.
    b.pascal(sound ? "Sound Media Handler" : "Video Media Handler", 20);
    b.close();

    b.open("minf");
    if (sound) {
        b.openFull("smhd");
        b.u16(0), b.u16(0);
    } else {
        b.openFull("vmhd", 0, 1);
        b.u16(0x40), b.u16(0x8000), b.u16(0x8000), b.u16(0x8000);
    }
    b.close();
    b.openFull("hdlr");
    b.fourcc("dhlr");
    b.fourcc("alis");
    b.zeros(12);
    b.pascal("Alias Data Handler", 19);
    b.close();
    b.open("dinf");
    b.openFull("dref");
    b.u32(1);
    b.openFull("alis"); // flags 0: the media is in another file
    b.bytes(alias);
    b.close();
    b.close();
    b.close();
    writeSampleTable(b, t, kind, sound);
    b.close(); // minf
    b.close(); // mdia
    b.close(); // trak
}

// The sample at the reference's position must be the sample the movie reads,
// or the positions belong to another file (a source that is itself a reference).
bool positionsAreInFile(const RQMovie& movie, const QString& path, QString* error)
{
    // These bytes are what the movie itself delivers for frame 1; below they are compared with
    // what lies at the same position in the named file.
    const auto bytes = movie.frameBytes(1, error);
    if (!bytes)
        return false;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly) || !file.seek(movie.sample(1)->position)) {
        setError(error, QStringLiteral("%1: %2").arg(path, file.errorString()));
        return false;
    }
    const QByteArray stored = file.read(bytes->size());
    // The lengths are compared first, so a short read at the end of the file fails and the
    // comparison stays inside both buffers.
    if (stored.size() != bytes->size() ||
        !std::equal(bytes->bytes().begin(), bytes->bytes().end(),
                    reinterpret_cast<const std::uint8_t*>(stored.constData()))) {
        setError(error, QStringLiteral("%1: the movie's samples are not stored in this file").arg(path));
        return false;
    }
    return true;
}

} // namespace

QByteArray RQReferenceMovieWriter::movieData(const RQMovie& movie, const QString& moviePath, QString* error)
{
    if (movie.sampleCount() < 1) {
        setError(error, QStringLiteral("the movie has no frames"));
        return {};
    }
    const QString source = movie.samplePath(1);
    const auto kind = dvKindForFrameSize(movie.sample(1)->size);
    // The first frame decides the description of the whole picture track.
    if (!kind) {
        setError(error, QStringLiteral("%1: not a DV movie").arg(source));
        return {};
    }
    Tables tables;
    qint64 minimumDuration = movie.sample(1)->duration;
    // The first pass checks every frame before durations are scaled, as the factor depends on the
    // shortest one. One alias serves the whole movie, so all frames must come from one file.
    for (int n = 1; n <= movie.sampleCount(); ++n) {
        const RQMovie::Sample* sample = movie.sample(n);
        if (movie.samplePath(n) != source) {
            setError(error, QStringLiteral("the movie's frames come from more than one file"));
            return {};
        }
        if (!dvKindForFrameSize(sample->size)) {
            setError(error, QStringLiteral("%1: frame %2 is not a DV frame").arg(source).arg(n));
            return {};
        }
        minimumDuration = std::min(minimumDuration, sample->duration);
        tables.sizes.push_back(sample->size);
        tables.offsets.push_back(sample->position);
    }
    // Scaling both values keeps the speed: a frame of 1 at 25 units a second becomes 100 at 2500,
    // still 1/25 s. Durations of 2 and more stay as they are.
    const qint64 factor = minimumDuration < 2 ? 100 : 1;
    const qint64 timeScale = movie.timeScale() * factor;
    for (int n = 1; n <= movie.sampleCount(); ++n) {
        const auto duration = quint32(movie.sample(n)->duration * factor);
        // Equal durations in a row share one entry: 100, 100, 200 becomes (2, 100), (1, 200).
        if (!tables.timeToSample.empty() && tables.timeToSample.back().second == duration)
            ++tables.timeToSample.back().first;
        else
            tables.timeToSample.emplace_back(1, duration);
        tables.duration += duration;
    }
    // The headers hold both values in 32 bits. At 2500 units a second that is room for nearly 20
    // days.
    if (timeScale > 0xFFFFFFFFLL || tables.duration > 0xFFFFFFFFLL) {
        setError(error, QStringLiteral("the movie is too long for a reference movie"));
        return {};
    }
    if (!positionsAreInFile(movie, source, error))
        return {};
    const auto reference = referenceFor(source, moviePath, error);
    if (!reference)
        return {};
    const QByteArray alias = aliasRecord(*reference);
    // Seconds since 1904 need the full unsigned range; as a signed 32-bit number they would
    // already be negative.
    const auto created = quint32(QDateTime::currentSecsSinceEpoch() + kQuickTimeEpochOffset);

    Boxes b;
    b.open("ftyp");
    b.fourcc("qt  ");
    b.u32(0x20050300);
    b.fourcc("qt  ");
    b.close();
    // No media data box is written beside this one, as the samples are reached through the alias.
    b.open("moov");
    b.openFull("mvhd");
    b.u32(created), b.u32(created);
    b.u32(quint32(timeScale));
    b.u32(quint32(tables.duration));
    b.u32(0x00010000); // rate
    b.u16(0x0100);     // volume
    b.zeros(10);
    b.matrix();
    b.zeros(24); // preview, poster, selection and current times
    // Tracks 1 and 2 are used below, so this number must grow if a track is added.
    b.u32(3);    // next track id
    b.close();
    // Both tracks read the same frames at the same offsets, the first for pictures and the second
    // for sound.
    writeTrack(b, 1, false, tables, *kind, quint32(timeScale), created, alias);
    writeTrack(b, 2, true, tables, *kind, quint32(timeScale), created, alias);
    b.close();
    return b.data();
}

bool RQReferenceMovieWriter::write(const RQMovie& movie, const QString& path, QString* error)
{
    // The path is needed before anything is written, because the levels in the alias are counted
    // from its folder. Empty data means failure, with the error already set.
    const QByteArray data = movieData(movie, path, error);
    if (data.isEmpty())
        return false;
    return platform::AtomicFile::write(path, data, error);
}
