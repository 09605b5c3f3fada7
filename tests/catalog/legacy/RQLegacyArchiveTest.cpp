// Tapes of old catalogs ("object.data"): every stored version of the tape and
// the clip, the links repaired after reading, and damaged input.
#include "tests/catalog/ClipFakes.h"
#include "tests/catalog/TapeFakes.h"

#include "catalog/legacy/RQLegacyArchive.h"
#include "catalog/model/RQClipCategorization.h"
#include "catalog/support/RQStorageProblem.h"
#include "platform/NotificationCenter.h"
#include "tests/catalog/CatalogFixture.h"
#include "tests/catalog/LegacyTapeFixture.h"
#include "tests/catalog/LogCapture.h"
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
// Hands back the tape, or null, and copies the reader's message whenever the caller wants it. The
// message matters beside a tape as well: an archive that was read in part gives both.
std::shared_ptr<RQVideoTape> read(const QByteArray& data, QString* error = nullptr)
{
    QString why;
    auto tape = RQLegacyArchive::readTape(data, &why);
    if (error)
        *error = why;
    return tape;
}

// Whether node-typedstream, a parser written by others, is installed.
bool hasNodeChecker()
{
    return !QStandardPaths::findExecutable(QStringLiteral("node")).isEmpty() &&
           QFile::exists(
               QStringLiteral(RQ_SOURCE_DIR "/scripts/deps/node/node_modules/node-typedstream/package.json"));
}

// What node-typedstream reads from the data: null when it gives no answer
// that parses (the caller fails then: the checker is installed).
QJsonDocument nodeReading(const QByteArray& data, QString* output)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("object.data")));
    // A short write counts as a failure too. The caller's output text stays as it was then, and
    // the null document makes its check fail.
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size())
        return {};
    // Closed before the other process starts, so that the bytes have left the buffer and the whole
    // file can be read.
    file.close();
    QProcess process;
    process.start(QStandardPaths::findExecutable(QStringLiteral("node")),
                  {QStringLiteral(RQ_SOURCE_DIR "/tests/support/typedstream-check.js"), file.fileName()});
    process.waitForFinished(60000);
    // Only standard output is parsed; the error text goes along in the output for the failure
    // message. After a timeout there is no complete reading, so the parse gives a null document
    // and the test fails rather than waits.
    const QByteArray out = process.readAllStandardOutput();
    *output = QString::fromUtf8(out + process.readAllStandardError());
    return QJsonDocument::fromJson(out);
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
    // What each version adds shows in the rows: the description from 1, the id from 3, the prefix
    // and the editable flag from 5. The sort order is read in versions 2 and 3 alone and is 0
    // elsewhere. Where no prefix is stored, the tape's name serves as one.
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
        // The clips stay at version 6, so that a failure points to the tape's own fields.
        const auto tape = read(oldTape(c.version, 6), &error);
        ASSERT_TRUE(tape) << c.version << ": " << error.toStdString();
        EXPECT_EQ(tape->name(), "Old Tape") << c.version;
        EXPECT_EQ(tape->sourceDescription(), c.description) << c.version;
        // Qt treats a null string and an empty one as equal, so the comparison above can't tell
        // them apart. Version 0 has to give an empty text, not a null one.
        EXPECT_FALSE(tape->sourceDescription().isNull()) << c.version;
        EXPECT_EQ(tape->sortOrder(), c.sortOrder) << c.version;
        EXPECT_EQ(tape->newClipNamePrefix(), c.prefix) << c.version;
        EXPECT_EQ(tape->isEditable(), c.editable) << c.version;
        // Versions 0 to 2 store no id, so there is no fixed value to compare with.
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
        // The tape stays at version 5 while the clip versions vary, the reverse of the test above.
        const auto tape = read(oldTape(5, version), &error);
        ASSERT_TRUE(tape) << version << ": " << error.toStdString();
        ASSERT_EQ(tape->allClips().size(), 2u) << version;
        const auto clip = tape->allClips().front();
        EXPECT_EQ(clip->name(), "A") << version;
        // Both sides are brought to the same base type, so the addresses can be compared even if
        // that base lies elsewhere within the tape object.
        EXPECT_EQ(clip->videoSource().get(), static_cast<RQClipOwner*>(tape.get())) << version;
        EXPECT_FLOAT_EQ(clip->durationInSeconds(), 12.5f) << version;
        EXPECT_EQ(clip->sizeInBytes(), 3600) << version;
        // Shown at the same wall-clock time in the local zone.
        EXPECT_EQ(clip->dateRecorded().toString("yyyy-MM-dd HH:mm:ss"), "2005-06-07 08:09:10") << version;
        EXPECT_EQ(clip->uniqueId(), "00000042") << version;
        EXPECT_EQ(clip->pathToOriginalClip(), "/Movies/A.dv") << version;
        ASSERT_TRUE(clip->timecodeIn()) << version;
        EXPECT_EQ(clip->timecodeIn()->timecodeString(), "00:01:02;03") << version;
        // A timecode the clip doesn't have comes back as null and not as zero.
        EXPECT_FALSE(clip->timecodeOut()) << version;
        EXPECT_EQ(clip->offset(), 200) << version;
        EXPECT_EQ(clip->durationInMovieTime(), 300) << version;
        // The conditions from here on give the clip version that brought each field: the import
        // order came with 2, the id with 3, keywords with 4, the captured flag with 5 and the
        // anamorphic flag with 6. Below that version the clip has to show the default, which also
        // proves the reader didn't take the next field for it.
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
    // Version 3 clips are the last without keywords of their own, so a keyword found on them later
    // can only come from the categorization.
    const auto tape = read(oldTape(4, 3, 1));
    ASSERT_TRUE(tape);
    auto keywords = std::make_shared<cliptest::FakeKeywordSource>();
    keywords->all.push_back(std::make_shared<cliptest::FakeKeyword>("KW-CAT", name));
    auto catalog = std::make_shared<FakeCatalog>();
    catalog->keywords = keywords;
    // The archive has a category but no keyword id. The match is made by name among the catalog's
    // keywords, so it has to wait until the tape gets its catalog.
    tape->setMasterCatalog(catalog);
    for (const auto& clip : tape->allClips()) {
        EXPECT_EQ(clip->keywordIds(), QStringList{"KW-CAT"});
        // With the value set to -1 the category is used up and can't be turned into a keyword a
        // second time.
        EXPECT_EQ(clip->categorization(), -1);
    }
    // Version 4 clips keep their categorization as it is.
    const auto newer = read(oldTape(4, 4, 1));
    newer->setMasterCatalog(catalog);
    EXPECT_EQ(newer->allClips().front()->keywordIds(), QStringList{"KW-1"});
}

TEST(LegacyTapeArchive, AnIndependentParserReadsTheFixtures)
{
    if (!hasNodeChecker())
        GTEST_SKIP() << "node or node-typedstream is not installed (scripts/install-deps)";
    // Tape and clip versions with different field lists. Without the clips'
    // links back to the tape, which the checker's plain form cannot print (a
    // cycle); the reader repairs them.
    const struct {
        int tape;
        int clip;
        const char* onlyInThisForm; // a text only this form holds
    } cases[] = {{0, 0, nullptr}, {1, 1, "Desc"}, {4, 4, "KW-1"}, {5, 6, "Pre"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tape);
        const QByteArray data = oldTape(c.tape, c.clip, 2, false);
        const auto tape = read(data);
        ASSERT_TRUE(tape);
        // The fixture was written without the links from clip to tape, so a correct link here is
        // the reader's own repair.
        EXPECT_EQ(tape->allClips().front()->videoSource().get(), static_cast<RQClipOwner*>(tape.get()));
        QString output;
        const QJsonDocument json = nodeReading(data, &output);
        ASSERT_TRUE(json.isArray()) << "the checker gave no reading: " << output.toStdString();
        const QJsonObject root = json.array().at(0).toObject();
        // Each entry of the chain is a pair of class name and version, from the class itself up
        // through its parents. The version that oldTape() takes for the tape belongs to
        // RQVideoSource, the second entry.
        const QJsonArray chain = root.value("class").toArray();
        ASSERT_GE(chain.size(), 2);
        EXPECT_EQ(chain.at(0).toArray().at(0).toString(), "RQVideoTape");
        EXPECT_EQ(chain.at(1).toArray().at(0).toString(), "RQVideoSource");
        EXPECT_EQ(chain.at(1).toArray().at(1).toInt(), c.tape);
        // The compact form has no spaces, which the search for a text such as ["RQVideoClip",6]
        // below depends on.
        const QByteArray text = json.toJson(QJsonDocument::Compact);
        EXPECT_TRUE(text.contains(QByteArray("[\"RQVideoClip\",") + QByteArray::number(c.clip) + "]"))
            << text.constData();
        EXPECT_TRUE(text.contains("Old Tape"));
        EXPECT_TRUE(text.contains("/Movies/B.dv"));
        // The first case is the plainest form and has no text of its own to look for.
        if (c.onlyInThisForm) {
            EXPECT_TRUE(text.contains(c.onlyInThisForm)) << text.constData();
        }
        // What our reader took from the same bytes.
        EXPECT_EQ(tape->sourceDescription(), c.tape >= 1 ? "Desc" : "");
        EXPECT_EQ(tape->allClips().front()->keywordIds(), c.clip >= 4 ? QStringList{"KW-1"} : QStringList{});
    }
}

// Clip A's size is past 2^31, stored in 4 bytes; clip C's offset is an
// integer in a form the reader does not know (a wider tag).
QByteArray tapeStoppingAtClipC()
{
    ClipSpec large{6, "A"};
    // As a signed 32-bit number 3000000000 turns into -1294967296. The bytes are the same, and the
    // reader has to take them as unsigned to get the size back.
    large.size = qint32(quint32(3000000000u));
    ClipSpec unreadable{6, "C"};
    unreadable.rawOffset = QByteArray("\x87", 1) + QByteArray(8, '\0');
    // D is a good clip placed after the unreadable one, to show that reading ends at C and doesn't
    // pick up again further on.
    return oldTape(5, 6, -1, true, {large, {6, "B"}, unreadable, {6, "D"}});
}

TEST(LegacyTapeArchive, LargeSizesAndAClipThatStopsTheReading)
{
    LogCapture log;
    QString error;
    const auto tape = read(tapeStoppingAtClipC(), &error);
    ASSERT_TRUE(tape) << error.toStdString();
    // Fields follow one another without markers to jump to, so once C can't be read the start of D
    // is unknown. The clips before C are complete and are kept.
    ASSERT_EQ(namesOf(tape->allClips()), (QStringList{"A", "B"}));
    EXPECT_EQ(tape->allClips().front()->sizeInBytes(), 3000000000LL);
    EXPECT_EQ(tape->name(), "Old Tape");
    // The links have to be repaired in a tape that was read in part, too.
    EXPECT_EQ(tape->allClips().front()->videoSource().get(), static_cast<RQClipOwner*>(tape.get()));
    // The third outcome beside a tape or an error: the tape is returned and the message tells what
    // it lacks. The caller has to look at both.
    EXPECT_TRUE(error.contains("past the clip 'C'")) << error.toStdString();
    EXPECT_TRUE(error.contains("the 2 clips before it are kept")) << error.toStdString();
    rqtest::endPass();
    EXPECT_TRUE(log.all().contains("past the clip 'C'")) << log.all().toStdString();
}

TEST(LegacyTapeArchive, ACatalogKeepsThePartlyReadArchiveBeforeSavingTheTape)
{
    rqtest::CatalogFixture f;
    const QByteArray data = tapeStoppingAtClipC();
    const QString archive = QDir(f.folder).filePath("Old Tape/cataloged_tape.data");
    // The older form is put under the name of the present one before the catalog is opened, so
    // that opening it meets the partly readable archive.
    rqtest::writeBytes(archive, data);
    QStringList problems;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        RQStorageProblem::StorageProblemNotification, [&](const platform::Notification& n) {
            problems << n.userInfo.value(RQStorageProblem::MessageKey).toString();
        });
    // The first turn reads the older form, keeps a copy and saves the tape anew. The second reads
    // what the first one saved.
    for (int restart = 0; restart < 2; ++restart) {
        SCOPED_TRACE(restart);
        f.open();
        const auto tape = f.tapeNamed("Old Tape");
        ASSERT_TRUE(tape);
        EXPECT_EQ(namesOf(tape->allClips()), (QStringList{"A", "B"}));
        // Saving the two clips would lose C and D for good, so the full bytes have to survive
        // beside the new file. Checked in both turns, this also shows that the second opening
        // doesn't replace the copy with the shortened tape.
        EXPECT_EQ(rqtest::fileBytes(archive + ".older"), data);
        EXPECT_NE(rqtest::fileBytes(archive), data); // saved in the keyed form
    }
    // Told once, when the older archive was read.
    ASSERT_EQ(problems.size(), 1);
    EXPECT_TRUE(problems[0].contains(archive + ".older")) << problems[0].toStdString();
}

TEST(LegacyTapeArchive, DamagedAndHostileArchivesEndInAnError)
{
    const QByteArray good = oldTape(5, 6);
    ASSERT_TRUE(read(good));
    // Every truncation: an error, and inside a clip the clips before it.
    for (qsizetype size = 0; size < good.size(); ++size) {
        QString error;
        const auto tape = read(good.left(size), &error);
        // Lengths run from 0 to one byte short of the whole, and each has to leave a message, even
        // where a tape is returned.
        EXPECT_FALSE(error.isEmpty()) << size;
        if (tape) {
            // The whole archive has two clips. A cut one can give a tape with none or one, but
            // never look complete.
            EXPECT_LT(tape->allClips().size(), 2u) << size;
        }
    }
    // Garbage, and garbage after a valid header.
    QRandomGenerator random(1234);
    // The generator has a fixed seed, so a failing round gives the same bytes when the test is run
    // again.
    for (int round = 0; round < 200; ++round) {
        QByteArray bytes(int(random.bounded(1, 400)), Qt::Uninitialized);
        for (char& byte : bytes)
            byte = char(random.bounded(256));
        // Every other round starts with the first 16 bytes of the good archive, which takes the
        // garbage past the header check and into the reading of objects.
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
        // Three changed bytes may land in a text or a number and leave the archive readable, so a
        // tape is as good a result here as an error. Neither of the two would be wrong.
        EXPECT_TRUE(tape || !error.isEmpty()) << round;
    }
    // Versions from the future and values of the wrong kind.
    QString error;
    // Version 5 of the tape and 6 of the clip are the highest the reader knows. One more has to be
    // refused by name and number, since the fields of an unknown version can't be told apart.
    EXPECT_FALSE(read(oldTape(6, 6), &error));
    EXPECT_TRUE(error.contains("RQVideoSource of version 6")) << error.toStdString();
    EXPECT_FALSE(read(oldTape(5, 7), &error));
    EXPECT_TRUE(error.contains("RQVideoClip of version 7")) << error.toStdString();
    TypedStreamWriter w;
    // The class chain is a valid one, so the reading gets as far as the first field and fails on
    // its type, with a message that names the field.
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
    // The same path as before, but now with a file: a wrong content has to end in an error just as
    // a missing file does.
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
    // The flag is an output: it tells whether the tape came from the older file.
    auto tape = RQVideoTape::readFromFolder(folder, &oldForm, &error);
    ASSERT_TRUE(tape) << error.toStdString();
    EXPECT_TRUE(oldForm);
    // save() takes no path, so the tape has to know its folder first.
    tape->setVideoSourcePath(folder);
    ASSERT_TRUE(tape->save());
    tape = RQVideoTape::readFromFolder(folder, &oldForm, &error);
    ASSERT_TRUE(tape) << error.toStdString();
    // Both files are in the folder by now, and the new one has to win. Reading the old one again
    // would bring back the state before the save.
    EXPECT_FALSE(oldForm);
    // The id was stored in the old file and has to pass through the save, so that the tape remains
    // the same one to whatever refers to it by id.
    EXPECT_EQ(tape->globallyUniqueId(), "TAPE-GID");
    EXPECT_EQ(namesOf(tape->allClips()), (QStringList{"A", "B"}));
    EXPECT_TRUE(QFile::exists(file.fileName())); // left in place
}
