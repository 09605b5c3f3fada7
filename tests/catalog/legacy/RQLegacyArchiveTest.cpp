// Tapes of old catalogs ("object.data"): every stored version of the tape and
// the clip, the links repaired after reading, and damaged input.
#include "tests/catalog/ClipFakes.h"
#include "tests/catalog/TapeFakes.h"

#include "catalog/legacy/RQLegacyArchive.h"
#include "catalog/model/RQClipCategorization.h"
#include "tests/catalog/LegacyTapeFixture.h"
#include "tests/support/TypedStreamWriter.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTimeZone>

#include <gtest/gtest.h>

using rqtest::TypedStreamWriter;
using namespace rqtest::legacy;
using namespace tapetest;

namespace {
std::shared_ptr<RQVideoTape> read(const QByteArray& data, QString* error = nullptr)
{
    QString why;
    auto tape = RQLegacyArchive::readTape(data, &why);
    if (error)
        *error = why;
    return tape;
}

// What node-typedstream, a parser written by others, reads from the data.
QJsonDocument nodeReading(const QByteArray& data)
{
    const QString node = QStandardPaths::findExecutable(QStringLiteral("node"));
    const QString modules = QStringLiteral(RQ_SOURCE_DIR "/scripts/deps/node/node_modules");
    if (node.isEmpty() || !QFile::exists(modules + QStringLiteral("/node-typedstream/package.json")))
        return {};
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("object.data")));
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    file.close();
    QProcess process;
    process.start(node,
                  {QStringLiteral(RQ_SOURCE_DIR "/tests/support/typedstream-check.js"), file.fileName()});
    process.waitForFinished(60000);
    return QJsonDocument::fromJson(process.readAllStandardOutput());
}
} // namespace

TEST(LegacyTapeArchive, EveryStoredVersionReadsItsFields)
{
    struct Case {
        int version;
        QString description;
        qint32 sortOrder;
        QString id;
        QString prefix;
        bool editable;
    };
    const std::vector<Case> cases = {
        {0, "", 0, "", "Old Tape", true},
        {1, "Desc", 0, "", "Old Tape", true},
        {2, "Desc", 7, "", "Old Tape", true},
        {3, "Desc", 7, "TAPE-GID", "Old Tape", true},
        {4, "Desc", 0, "TAPE-GID", "Old Tape", true},
        {5, "Desc", 0, "TAPE-GID", "Pre", false},
    };
    for (const auto& c : cases) {
        QString error;
        const auto tape = read(oldTape(c.version, 6), &error);
        ASSERT_TRUE(tape) << c.version << ": " << error.toStdString();
        EXPECT_EQ(tape->name(), "Old Tape") << c.version;
        EXPECT_EQ(tape->sourceDescription(), c.description) << c.version;
        EXPECT_FALSE(tape->sourceDescription().isNull()) << c.version;
        EXPECT_EQ(tape->sortOrder(), c.sortOrder) << c.version;
        EXPECT_EQ(tape->newClipNamePrefix(), c.prefix) << c.version;
        EXPECT_EQ(tape->isEditable(), c.editable) << c.version;
        if (!c.id.isEmpty()) {
            EXPECT_EQ(tape->globallyUniqueId(), c.id) << c.version;
        }
        EXPECT_EQ(tape->nextClipNumber(), 3) << c.version;
        EXPECT_TRUE(tape->allClipsImported()) << c.version;
        EXPECT_EQ(tape->tapeLengthInMinutes(), 60) << c.version;
        EXPECT_EQ(tape->internalTapeType(), "DV tape") << c.version;
        EXPECT_FALSE(tape->allowDVDatesToBeEditable()) << c.version;
        ASSERT_TRUE(tape->dateAdded()) << c.version;
        EXPECT_EQ(tape->dateAdded()->dateTime, kRecorded) << c.version;
        EXPECT_TRUE(tape->isSaveOnDidChangeEnabled()) << c.version;
    }
}

TEST(LegacyTapeArchive, ClipsOfEachVersionAndTheirLinks)
{
    for (int version = 0; version <= 6; ++version) {
        QString error;
        const auto tape = read(oldTape(5, version), &error);
        ASSERT_TRUE(tape) << version << ": " << error.toStdString();
        ASSERT_EQ(tape->allClips().size(), 2u) << version;
        const auto clip = tape->allClips().front();
        EXPECT_EQ(clip->name(), "A") << version;
        EXPECT_EQ(clip->videoSource().get(), static_cast<RQClipOwner*>(tape.get())) << version;
        EXPECT_FLOAT_EQ(clip->durationInSeconds(), 12.5f) << version;
        EXPECT_EQ(clip->sizeInBytes(), 3600) << version;
        // Shown at the same wall-clock time in the local zone.
        EXPECT_EQ(clip->dateRecorded().toString("yyyy-MM-dd HH:mm:ss"), "2005-06-07 08:09:10") << version;
        EXPECT_EQ(clip->uniqueId(), "00000042") << version;
        EXPECT_EQ(clip->pathToOriginalClip(), "/Movies/A.dv") << version;
        ASSERT_TRUE(clip->timecodeIn()) << version;
        EXPECT_EQ(clip->timecodeIn()->timecodeString(), "00:01:02;03") << version;
        EXPECT_FALSE(clip->timecodeOut()) << version;
        EXPECT_EQ(clip->offset(), 200) << version;
        EXPECT_EQ(clip->durationInMovieTime(), 300) << version;
        EXPECT_EQ(clip->importOrdering(), version >= 2 ? 4 : 0) << version;
        EXPECT_EQ(clip->keywordIds(), version >= 4 ? QStringList{"KW-1"} : QStringList{}) << version;
        EXPECT_EQ(clip->wasCaptured(), version >= 5) << version;
        EXPECT_EQ(clip->isAnamorphic(), version >= 6) << version;
        if (version >= 3) {
            EXPECT_EQ(clip->globallyUniqueId(), "CLIP-GID-A") << version;
        }
    }
}

TEST(LegacyTapeArchive, OldCategorizationsBecomeKeywordsOnceTheCatalogIsKnown)
{
    const QString name = RQClipCategorization::nameForCatValue(1);
    ASSERT_FALSE(name.isEmpty());
    const auto tape = read(oldTape(4, 3, 1));
    ASSERT_TRUE(tape);
    auto keywords = std::make_shared<cliptest::FakeKeywordSource>();
    keywords->all.push_back(std::make_shared<cliptest::FakeKeyword>("KW-CAT", name));
    auto catalog = std::make_shared<FakeCatalog>();
    catalog->keywords = keywords;
    tape->setMasterCatalog(catalog);
    for (const auto& clip : tape->allClips()) {
        EXPECT_EQ(clip->keywordIds(), QStringList{"KW-CAT"});
        EXPECT_EQ(clip->categorization(), -1);
    }
    // Version 4 clips keep their categorization as it is.
    const auto newer = read(oldTape(4, 4, 1));
    newer->setMasterCatalog(catalog);
    EXPECT_EQ(newer->allClips().front()->keywordIds(), QStringList{"KW-1"});
}

TEST(LegacyTapeArchive, AnIndependentParserReadsTheFixture)
{
    // Without the clips' links back to the tape, which the checker's plain
    // form cannot print (a cycle); the reader repairs them.
    const QByteArray data = oldTape(5, 6, -1, false);
    const auto tape = read(data);
    ASSERT_TRUE(tape);
    EXPECT_EQ(tape->allClips().front()->videoSource().get(), static_cast<RQClipOwner*>(tape.get()));
    const QJsonDocument json = nodeReading(data);
    if (json.isNull())
        GTEST_SKIP() << "node or node-typedstream is not installed (scripts/install-deps)";
    ASSERT_TRUE(json.isArray()) << json.toJson().toStdString();
    const QJsonObject root = json.array().at(0).toObject();
    const QJsonArray chain = root.value("class").toArray();
    ASSERT_GE(chain.size(), 2);
    EXPECT_EQ(chain.at(0).toArray().at(0).toString(), "RQVideoTape");
    EXPECT_EQ(chain.at(1).toArray().at(0).toString(), "RQVideoSource");
    EXPECT_EQ(chain.at(1).toArray().at(1).toInt(), 5);
    EXPECT_TRUE(json.toJson().contains("Old Tape"));
    EXPECT_TRUE(json.toJson().contains("/Movies/B.dv"));
}

TEST(LegacyTapeArchive, DamagedAndHostileArchivesEndInAnError)
{
    const QByteArray good = oldTape(5, 6);
    ASSERT_TRUE(read(good));
    // Every truncation.
    for (qsizetype size = 0; size < good.size(); ++size) {
        QString error;
        EXPECT_FALSE(read(good.left(size), &error)) << size;
        EXPECT_FALSE(error.isEmpty()) << size;
    }
    // Garbage, and garbage after a valid header.
    QRandomGenerator random(1234);
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes(int(random.bounded(1, 400)), Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char(random.bounded(256));
        if (round % 2)
            bytes.prepend(good.left(16));
        EXPECT_FALSE(read(bytes)) << round;
    }
    // Overwritten bytes of a good archive never crash; what reads is a tape.
    for (int round = 0; round < 300; ++round) {
        QByteArray bytes = good;
        for (int n = 0; n < 3; ++n)
            bytes[int(random.bounded(int(bytes.size())))] = char(random.bounded(256));
        QString error;
        const auto tape = read(bytes, &error);
        EXPECT_TRUE(tape || !error.isEmpty()) << round;
    }
    // Versions from the future and values of the wrong kind.
    QString error;
    EXPECT_FALSE(read(oldTape(6, 6), &error));
    EXPECT_TRUE(error.contains("RQVideoSource of version 6")) << error.toStdString();
    EXPECT_FALSE(read(oldTape(5, 7), &error));
    TypedStreamWriter w;
    w.beginObject({{"RQVideoTape", 0}, {"RQVideoSource", 5}, {"NSObject", 0}});
    w.encodeNumber("i", 12); // a number where the name belongs
    w.endObject();
    EXPECT_FALSE(read(w.data(), &error));
    EXPECT_TRUE(error.contains("tape name")) << error.toStdString();
}

TEST(LegacyTapeArchive, FilesThatAreNotThereOrNotArchives)
{
    QTemporaryDir dir;
    QString error;
    EXPECT_FALSE(RQLegacyArchive::readTapeFromFile(dir.filePath("object.data"), &error));
    EXPECT_FALSE(error.isEmpty());
    QFile file(dir.filePath("object.data"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("this is not a typed stream at all");
    file.close();
    EXPECT_FALSE(RQLegacyArchive::readTapeFromFile(file.fileName(), &error));
    EXPECT_FALSE(error.isEmpty());
}

TEST(LegacyTapeArchive, AFolderWithOnlyTheOldFileReadsAndSavesTheNewOne)
{
    QTemporaryDir dir;
    const QString folder = dir.filePath("Old Tape");
    QDir().mkpath(folder);
    QFile file(QDir(folder).filePath(RQVideoSource::archiveFilename()));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(oldTape(4, 6));
    file.close();

    bool oldForm = false;
    QString error;
    auto tape = RQVideoTape::readFromFolder(folder, &oldForm, &error);
    ASSERT_TRUE(tape) << error.toStdString();
    EXPECT_TRUE(oldForm);
    tape->setVideoSourcePath(folder);
    ASSERT_TRUE(tape->save());
    tape = RQVideoTape::readFromFolder(folder, &oldForm, &error);
    ASSERT_TRUE(tape) << error.toStdString();
    EXPECT_FALSE(oldForm);
    EXPECT_EQ(tape->globallyUniqueId(), "TAPE-GID");
    EXPECT_EQ(namesOf(tape->allClips()), (QStringList{"A", "B"}));
    EXPECT_TRUE(QFile::exists(file.fileName())); // left in place
}
