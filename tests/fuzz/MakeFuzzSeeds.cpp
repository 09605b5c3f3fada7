// Writes the seed inputs of the fuzz targets, made the way the tests make
// their fixtures: rq_fuzz_seeds <folder> fills <folder>/<target>/.
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQTimecode.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/model/RQVideoTape.h"
#include "catalog/storage/RQMasterCatalog.h"
#include "platform/KeyedArchiver.h"
#include "platform/PropertyList.h"
#include "tests/support/dv/DVFixture.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTimeZone>

#include <cstdio>

namespace {

QString g_folder;

void put(const QString& target, const QString& name, const QByteArray& bytes)
{
    const QString folder = QDir(g_folder).filePath(target);
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        std::fprintf(stderr, "could not write %s\n", qPrintable(file.fileName()));
}

QByteArray fileBytes(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QByteArray tapeArchive()
{
    auto tape = RQVideoTape::create();
    tape->setName(QStringLiteral("Summer"));
    auto clip = RQVideoClip::create();
    clip->setName(QStringLiteral("Waves"));
    clip->setDateRecorded(QDateTime(QDate(2004, 7, 1), QTime(9, 30), QTimeZone("Europe/Berlin")));
    clip->setTimecodeIn(RQTimecode(0, 1, 2, 3));
    clip->setFilesystemName(QStringLiteral("Waves"));
    clip->setUniqueId(QStringLiteral("00000001"));
    tape->addToClips(clip);
    auto group = RQClipGroup::create();
    group->setName(QStringLiteral("Shore"));
    tape->addToClipContainers(group);
    group->addToClips(clip);
    return platform::KeyedArchiver::archivedData(tape);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: rq_fuzz_seeds <folder>\n");
        return 2;
    }
    g_folder = QString::fromLocal8Bit(argv[1]);
    RQMasterCatalog::registerArchiveClasses();

    const QVariantMap dictionary{{"name", "Beach"},
                                 {"duration", 12.5},
                                 {"keywords", QStringList{"Sea", "Family"}},
                                 {"dateRecorded", QDateTime(QDate(2005, 1, 1), QTime(1, 0), Qt::UTC)},
                                 {"data", QByteArray("\x01\x02", 2)}};
    put("property_list", "xml.plist",
        platform::PropertyList::write(dictionary, platform::PropertyList::Format::Xml));
    put("property_list", "binary.plist",
        platform::PropertyList::write(dictionary, platform::PropertyList::Format::Binary));
    const QByteArray tape = tapeArchive();
    put("keyed_archive", "tape.data", tape);
    put("typed_stream", "header", QByteArray("\x04\x0bstreamtyped\x81\xe8\x03\x84\x01@\x84\x84\x84", 22));

    rqtest::DVFixture dv;
    dv.recordings = {
        {3, QDateTime(QDate(2005, 8, 1), QTime(15, 0), Qt::LocalTime), rqtest::DVTimecodeValue{0, 0, 10, 0}}};
    const QString scratch = QDir(g_folder).filePath("scratch");
    QDir().mkpath(scratch);
    put("dv_frame", "pal.frame", dv.frame(0));
    dv.writeRaw(scratch + "/clip.dv");
    put("dv_movie", "clip.dv", fileBytes(scratch + "/clip.dv"));
    dv.writeQuickTime(scratch + "/clip.mov");
    put("dv_movie", "clip.mov", fileBytes(scratch + "/clip.mov"));
    dv.standard = rqtest::DVStandard::NTSC;
    put("dv_frame", "ntsc.frame", dv.frame(0));
    QDir(scratch).removeRecursively();

    put("imovie_project", "project.plist",
        platform::PropertyList::write(
            QVariantMap{{"videoClips", QVariantList{QVariantMap{{"track", 1},
                                                                {"file", "Beach.dv"},
                                                                {"name", "Beach"},
                                                                {"in", 0},
                                                                {"out", 10},
                                                                {"timeScale", 600}}}}},
            platform::PropertyList::Format::Xml));
    put("imovie_project", "project.txt",
        "iMovie 3.0\rTitle: Trip\rClip: Beach\rFile: Beach.dv\rFrames: 100 0 99 0\rClip: Sand\rFile: "
        "Sand.dv\r");
    put("compression_setting", "setting.compressSetting",
        platform::PropertyList::write(
            QVariantMap{{"name", "Small"}, {"ordering", 1}, {"type", 1}, {"settings", QByteArray("codec")}},
            platform::PropertyList::Format::Xml));
    put("clip_metadata_reader", "clip.reelquill",
        platform::PropertyList::write(QVariantMap{{"name", "Beach"},
                                                  {"videoTapeName", "Tape 1"},
                                                  {"keywords", "Sea, Family"},
                                                  {"duration", 12.6},
                                                  {"dateRecorded", 1104541200.0}},
                                      platform::PropertyList::Format::Xml));
    return 0;
}
