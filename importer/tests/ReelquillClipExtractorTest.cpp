#include "ClipPropertyListReader.h"

#include <KFileMetaData/Extractor>
#include <KFileMetaData/ExtractorCollection>
#include <KFileMetaData/PropertyInfo>
#include <KFileMetaData/SimpleExtractionResult>

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QMimeDatabase>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace KFileMetaData;

namespace {

const QString clipMimeType = QStringLiteral("application/x-reelquill-clip");

QByteArray plist(const QByteArray& root)
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
           "<!DOCTYPE plist PUBLIC \"-//Apple//DTD PLIST 1.0//EN\" "
           "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">\n"
           "<plist version=\"1.0\">\n" +
           root + "\n</plist>\n";
}

QByteArray dict(const QByteArray& entries)
{
    return "<dict>\n" + entries + "</dict>";
}

QByteArray entry(const QByteArray& key, const QByteArray& value)
{
    return "\t<key>" + key + "</key>" + value + "\n";
}

QByteArray string(const QByteArray& text)
{
    return "<string>" + text + "</string>";
}

// The file as the application writes it for a clip on a named tape.
QByteArray fullClip()
{
    return plist(
        dict(entry("compressedMoviePath", string("/home/u/Tapes/Tape 1/Beach.mov")) +
             entry("dateRecorded", "<real>1104541200</real>") +
             entry("description", string("Waves &amp; sand")) + entry("duration", "<real>12.6</real>") +
             entry("isAnamorphic", string("N")) + entry("keywords", string("Sea, Family")) +
             entry("name", string("Beach")) + entry("pathToOriginalDVFile", string("/home/u/DV/beach.dv")) +
             entry("timecodeIn", string("00:01:02;03")) + entry("timecodeOut", string("00:01:14;18")) +
             entry("uniqueKey", string("6A1F0C4E-1D2B-4C55-9E0A-2B7D5C3E8F11")) +
             entry("videoTapeName", string("Tape 1")) +
             entry("videoTapeUniqueKey", string("0F3C2A9B-7E61-4D08-A5C4-91B2E6D7F033"))));
}

// Properties as sorted "name=value" texts, so a table row can state them.
QStringList describe(const SimpleExtractionResult& result)
{
    QStringList lines;
    const PropertyMultiMap properties = result.properties(PropertiesMapType::MultiMap);
    for (auto it = properties.cbegin(); it != properties.cend(); ++it) {
        const QVariant& value = it.value();
        const QString text = value.userType() == QMetaType::QDateTime
                                 ? value.toDateTime().toUTC().toString(Qt::ISODate)
                                 : value.toString();
        lines << PropertyInfo(it.key()).name() + QLatin1Char('=') + text;
    }
    lines.sort();
    return lines;
}

} // namespace

class ReelquillClipExtractorTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void extractsClipWrittenByApplication();
    void mapsEachKey_data();
    void mapsEachKey();
    void skipsValuesOfWrongType_data();
    void skipsValuesOfWrongType();
    void rejectsUnreadableFiles_data();
    void rejectsUnreadableFiles();
    void honoursRequestedFlags();
    void mimeTypeFindsExtractor();

private:
    QString writeClip(const QByteArray& content);
    SimpleExtractionResult extract(const QString& path,
                                   ExtractionResult::Flags flags = ExtractionResult::ExtractMetaData |
                                                                   ExtractionResult::ExtractPlainText);

    QTemporaryDir m_dir;
    std::unique_ptr<ExtractorCollection> m_collection;
    Extractor* m_extractor = nullptr;
};

void ReelquillClipExtractorTest::initTestCase()
{
    QVERIFY(m_dir.isValid());
    m_collection = std::make_unique<ExtractorCollection>();
    const QList<Extractor*> extractors = m_collection->fetchExtractors(clipMimeType);
    QCOMPARE(extractors.size(), 1);
    m_extractor = extractors.first();
    QCOMPARE(m_extractor->mimetypes(), QStringList{clipMimeType});
}

QString ReelquillClipExtractorTest::writeClip(const QByteArray& content)
{
    const QString path = m_dir.filePath(QStringLiteral("clip_00000001.reelquill"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(content) != content.size())
        qFatal("cannot write the clip file");
    return path;
}

SimpleExtractionResult ReelquillClipExtractorTest::extract(const QString& path, ExtractionResult::Flags flags)
{
    SimpleExtractionResult result(path, clipMimeType, flags);
    m_extractor->extract(&result);
    return result;
}

void ReelquillClipExtractorTest::extractsClipWrittenByApplication()
{
    const SimpleExtractionResult result = extract(writeClip(fullClip()));
    // The date is 2005-01-01T01:00:00Z as a 32-bit float: 16 s earlier.
    const QStringList expected{
        QStringLiteral("album=Tape 1"),
        QStringLiteral("creationDate=2005-01-01T00:59:44Z"),
        QStringLiteral("description=Waves & sand"),
        QStringLiteral("duration=13"),
        QStringLiteral("generator=Reelquill"),
        QStringLiteral("keywords=Family"),
        QStringLiteral("keywords=Sea"),
        QStringLiteral("title=Beach"),
    };
    QCOMPARE(describe(result), expected);
    QCOMPARE(result.text().trimmed(), QStringLiteral("Beach (Tape 1)-RQ"));
    QVERIFY(result.types().isEmpty());
}

void ReelquillClipExtractorTest::mapsEachKey_data()
{
    QTest::addColumn<QByteArray>("entries");
    QTest::addColumn<QStringList>("properties");
    QTest::addColumn<QString>("text");

    const QString generator = QStringLiteral("generator=Reelquill");
    QTest::newRow("name only") << entry("name", string("Beach"))
                               << QStringList{generator, QStringLiteral("title=Beach")}
                               << QStringLiteral("Beach - RQ");
    QTest::newRow("empty tape name") << entry("name", string("Beach")) + entry("videoTapeName", string(""))
                                     << QStringList{QStringLiteral("album="), generator,
                                                    QStringLiteral("title=Beach")}
                                     << QStringLiteral("Beach ()-RQ");
    QTest::newRow("empty name") << entry("name", string(""))
                                << QStringList{generator, QStringLiteral("title=")} << QStringLiteral("- RQ");
    QTest::newRow("tape without name") << entry("videoTapeName", string("Tape 1"))
                                       << QStringList{QStringLiteral("album=Tape 1"), generator} << QString();
    QTest::newRow("percent signs stay literal")
        << entry("name", string("%2 off")) + entry("videoTapeName", string("%1"))
        << QStringList{QStringLiteral("album=%1"), generator, QStringLiteral("title=%2 off")}
        << QStringLiteral("%2 off (%1)-RQ");
    QTest::newRow("empty keyword text")
        << entry("keywords", string("")) << QStringList{generator, QStringLiteral("keywords=")} << QString();
    QTest::newRow("forbidden characters are dropped")
        << entry("name", "<string>Be\x01"
                         "ach</string>") +
               entry("description", "<string>Sea&#x1;side</string>")
        << QStringList{QStringLiteral("description=Seaside"), generator, QStringLiteral("title=Beach")}
        << QStringLiteral("Beach - RQ");
    QTest::newRow("comma without blank does not split")
        << entry("keywords", string("Sea,Family"))
        << QStringList{generator, QStringLiteral("keywords=Sea,Family")} << QString();
    QTest::newRow("integer duration") << entry("duration", "<integer>95</integer>")
                                      << QStringList{QStringLiteral("duration=95"), generator} << QString();
    QTest::newRow("date of 1970") << entry("dateRecorded", "<real>0</real>")
                                  << QStringList{QStringLiteral("creationDate=1970-01-01T00:00:00Z"),
                                                 generator}
                                  << QString();
    QTest::newRow("date after 2038") << entry("dateRecorded", "<real>4102444800</real>")
                                     << QStringList{QStringLiteral("creationDate=2100-01-01T00:00:00Z"),
                                                    generator}
                                     << QString();
    QTest::newRow("empty dictionary") << QByteArray() << QStringList{generator} << QString();
}

void ReelquillClipExtractorTest::mapsEachKey()
{
    QFETCH(QByteArray, entries);
    QFETCH(QStringList, properties);
    QFETCH(QString, text);

    const SimpleExtractionResult result = extract(writeClip(plist(dict(entries))));
    QCOMPARE(describe(result), properties);
    QCOMPARE(result.text().trimmed(), text);
}

void ReelquillClipExtractorTest::skipsValuesOfWrongType_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<QString>("text");

    const QString plain = QStringLiteral("Beach - RQ");
    QTest::newRow("tape name as array")
        << entry("videoTapeName", "<array><string>T</string></array>") << plain;
    QTest::newRow("tape name as boolean") << entry("videoTapeName", "<true/>") << plain;
    QTest::newRow("keywords as array") << entry("keywords", "<array><string>Sea</string></array>") << plain;
    QTest::newRow("description as dictionary") << entry("description", "<dict/>") << plain;
    QTest::newRow("duration as string") << entry("duration", string("12")) << plain;
    QTest::newRow("duration as boolean") << entry("duration", "<false/>") << plain;
    QTest::newRow("duration not a number") << entry("duration", "<real>nan</real>") << plain;
    QTest::newRow("duration beyond int") << entry("duration", "<real>1e300</real>") << plain;
    QTest::newRow("duration infinite") << entry("duration", "<real>+infinity</real>") << plain;
    QTest::newRow("date as date") << entry("dateRecorded", "<date>2005-01-01T00:00:00Z</date>") << plain;
    QTest::newRow("date as string") << entry("dateRecorded", string("1104541200")) << plain;
    QTest::newRow("date beyond float") << entry("dateRecorded", "<real>1e39</real>") << plain;
    QTest::newRow("date beyond any calendar") << entry("dateRecorded", "<real>3e38</real>") << plain;
    QTest::newRow("date negative infinite") << entry("dateRecorded", "<real>-infinity</real>") << plain;
    QTest::newRow("date as data") << entry("dateRecorded", "<data>AAEC</data>") << plain;
}

// Every entry comes with a clip name of the right type, which must survive.
void ReelquillClipExtractorTest::skipsValuesOfWrongType()
{
    QFETCH(QByteArray, entry);
    QFETCH(QString, text);

    const SimpleExtractionResult result =
        extract(writeClip(plist(dict(::entry("name", string("Beach")) + entry))));
    QCOMPARE(describe(result),
             (QStringList{QStringLiteral("generator=Reelquill"), QStringLiteral("title=Beach")}));
    QCOMPARE(result.text().trimmed(), text);
}

void ReelquillClipExtractorTest::rejectsUnreadableFiles_data()
{
    QTest::addColumn<QByteArray>("content");

    const QByteArray full = fullClip();
    QTest::newRow("empty") << QByteArray();
    QTest::newRow("cut in the middle") << full.left(full.size() / 2);
    QTest::newRow("cut before the end tag") << full.left(full.lastIndexOf("</plist>"));
    QTest::newRow("cut inside a value") << full.left(full.indexOf("Beach") + 3);
    QTest::newRow("not XML") << QByteArray("name = Beach\n");
    QTest::newRow("not a property list") << QByteArray("<?xml version=\"1.0\"?><html><body/></html>");
    QTest::newRow("root is an array") << plist("<array><string>Beach</string></array>");
    QTest::newRow("root is a string") << plist(string("Beach"));
    QTest::newRow("two roots") << plist(dict(entry("name", string("Beach"))) + "<dict/>");
    QTest::newRow("key without value") << plist(dict("<key>name</key>"));
    QTest::newRow("value without key") << plist(dict(string("Beach")));
    QTest::newRow("unknown element") << plist(dict(entry("name", "<text>Beach</text>")));
    QTest::newRow("element inside a string") << plist(dict(entry("name", "<string>a<b/></string>")));
    QTest::newRow("malformed real") << plist(
        dict(entry("name", string("Beach")) + entry("duration", "<real>12s</real>")));
    QTest::newRow("nested too deep") << plist(
        dict(entry("name", QByteArray("<array>").repeated(40) + QByteArray("</array>").repeated(40))));
    QTest::newRow("expanding entities") << QByteArray(
        "<?xml version=\"1.0\"?>\n<!DOCTYPE plist [\n<!ENTITY a \"aaaaaaaaaaaaaaaa\">\n"
        "<!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\">\n"
        "<!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">\n"
        "<!ENTITY d \"&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;\">\n]>\n"
        "<plist version=\"1.0\"><dict><key>name</key><string>&d;&d;&d;&d;</string></dict></plist>");
    QTest::newRow("larger than the cap") << plist(
        dict(entry("name", string("Beach")) +
             entry("description", string(QByteArray(ClipPropertyListReader::maximumFileSize, 'x')))));
}

// Nothing at all comes back, not even the generator.
void ReelquillClipExtractorTest::rejectsUnreadableFiles()
{
    QFETCH(QByteArray, content);

    const SimpleExtractionResult result = extract(writeClip(content));
    QCOMPARE(describe(result), QStringList());
    QVERIFY(result.text().isEmpty());
}

void ReelquillClipExtractorTest::honoursRequestedFlags()
{
    const QString path = writeClip(fullClip());
    const SimpleExtractionResult metaData = extract(path, ExtractionResult::ExtractMetaData);
    QVERIFY(metaData.text().isEmpty());
    QCOMPARE(describe(metaData).size(), 8);

    const SimpleExtractionResult text = extract(path, ExtractionResult::ExtractPlainText);
    QCOMPARE(describe(text), QStringList());
    QCOMPARE(text.text().trimmed(), QStringLiteral("Beach (Tape 1)-RQ"));

    for (const QString& missing : {m_dir.filePath(QStringLiteral("absent.reelquill")), m_dir.path()}) {
        const SimpleExtractionResult none = extract(missing);
        QCOMPARE(describe(none), QStringList());
        QVERIFY(none.text().isEmpty());
    }
}

// The installed type is what makes desktop search hand these files to the
// plug-in: a clip file must resolve to it, and it to the extractor.
void ReelquillClipExtractorTest::mimeTypeFindsExtractor()
{
    const QMimeType type = QMimeDatabase().mimeTypeForFile(writeClip(fullClip()));
    QCOMPARE(type.name(), clipMimeType);
    QVERIFY(type.inherits(QStringLiteral("application/xml")));
    QCOMPARE(m_collection->fetchExtractors(type.name()), QList<Extractor*>{m_extractor});
}

QTEST_GUILESS_MAIN(ReelquillClipExtractorTest)
#include "ReelquillClipExtractorTest.moc"
