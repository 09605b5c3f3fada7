/*
 * Writes comma-separated files and reads them back with Python's csv module, so the quoting is
 * judged by an independent reader. The first tests call the static text functions directly; the
 * others go through the controller, with a fake selection standing in for the tapes chosen in the
 * catalog. Column choices and switches are saved between runs, so the fixture removes them before
 * each test. Where the reader would hide a difference, the raw bytes are compared instead.
 */
#include "catalog/display/RQVideoSourceExporting.h"
#include "output/export/RQCSVExportController.h"
#include "output/export/RQExportFile.h"
#include "platform/PropertyList.h"
#include "platform/UserDefaults.h"
#include "tests/output/OutputFixture.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTemporaryDir>

namespace {

// Python's csv reader over the file: the spreadsheet mode with the default
// dialect, the other with backslash escapes.
QList<QStringList> readWithPython(const QString& path, bool excel)
{
    // newline='' stops Python from translating line breaks, so a CR or LF inside a field arrives
    // unchanged. The rows come back as JSON, which carries any text without a second quoting
    // scheme. The four backslashes reach Python as two, which it reads as a single escape
    // character.
    const QString script =
        QStringLiteral("import csv, json, sys\n"
                       "kw = {} if sys.argv[2] == 'excel' else {'escapechar': '\\\\', 'doublequote': False}\n"
                       "with open(sys.argv[1], newline='', encoding='utf-8') as f:\n"
                       "    print(json.dumps(list(csv.reader(f, **kw))))\n");
    // Starts as a failure, so a tool that never ran is not mistaken for one that returned 0.
    int code = -1;
    QByteArray errors;
    const QByteArray out = rqtest::runTool(
        QStringLiteral("python3"),
        {QStringLiteral("-c"), script, path, excel ? QStringLiteral("excel") : QStringLiteral("other")},
        &code, &errors);
    EXPECT_EQ(code, 0) << errors.constData();
    QList<QStringList> rows;
    for (const auto& row : QJsonDocument::fromJson(out).array()) {
        QStringList fields;
        for (const auto& field : row.toArray())
            fields << field.toString();
        rows << fields;
    }
    return rows;
}

class CSVExportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Both the saved column files and the three saved switches would otherwise carry over from
        // an earlier test.
        QDir(RQExportFile::exportingFolderPath()).removeRecursively();
        auto& defaults = platform::UserDefaults::standardUserDefaults();
        for (const QString& key :
             {RQCSVExportController::includeTitlesKey(), RQCSVExportController::doAllTapesKey(),
              RQCSVExportController::excelCompatibleKey()})
            defaults.removeObjectForKey(key);
    }
    QTemporaryDir dir;
};

TEST_F(CSVExportTest, FieldsReadBackUnchangedInBothDialects)
{
    // Title and field texts that need quoting: comma, quote, LF, bare CR, backslash, non-Latin.
    const QStringList titles{"Name, first", "Say \"hi\"", "Plain"};
    // Fields ending in a backslash are the hard case for the escaping dialect: unescaped, the
    // backslash would swallow the closing quote.
    const QList<QStringList> rows{
        {"a,b", "\"", "plain"},
        {"two\nlines", "bare\rcr", "C:\\path\\"},
        {"", "Zoë 映像 🎬", "end\\"},
    };
    for (bool excel : {true, false}) {
        SCOPED_TRACE(excel ? "excel" : "other");
        const QString path = dir.filePath(excel ? "excel.csv" : "other.csv");
        ASSERT_TRUE(RQExportFile::writeText(path, RQCSVExportController::csvText(&titles, rows, excel)).ok);
        QList<QStringList> expected{titles};
        // Copied on purpose, because the replacement below must not alter the rows used for the
        // second dialect.
        for (QStringList row : rows) {
            if (excel)
                row.replaceInStrings("\n", "\r"); // the spreadsheet mode writes line breaks as CR
            expected << row;
        }
        EXPECT_EQ(readWithPython(path, excel), expected);
    }
}

TEST_F(CSVExportTest, FieldQuotingFollowsTheDialect)
{
    // A lone quote shows the difference best: the spreadsheet mode doubles it to give four quotes
    // in all, and the other mode writes a backslash before it. A backslash alone is left bare in
    // the first mode but quoted and doubled in the second, where it is the escape character.
    const struct {
        const char* value;
        const char* excel;
        const char* other;
    } cases[] = {
        {"\"", "\"\"\"\"", "\"\\\"\""},
        {"a,b", "\"a,b\"", "\"a,b\""},
        {"one\ntwo", "\"one\rtwo\"", "\"one\ntwo\""},
        {"cr\ronly", "\"cr\ronly\"", "\"cr\ronly\""},
        {"plain", "plain", "plain"},
        {"back\\slash", "back\\slash", "\"back\\\\slash\""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RQCSVExportController::csvField(c.value, true), QString::fromUtf8(c.excel)) << c.value;
        EXPECT_EQ(RQCSVExportController::csvField(c.value, false), QString::fromUtf8(c.other)) << c.value;
    }
}

TEST_F(CSVExportTest, ClipModeWritesChosenColumnsInOrderWithTheExtensionRule)
{
    // The controller reads the selection through this object, so it is declared first and outlives
    // the controller.
    rqtest::FakeExportSelection selection;
    RQCSVExportController csv(selection);
    QWidget parent;
    csv.view(&parent);
    csv.willDisplayView();
    auto& choices = csv.clipChoices();
    for (const QString& name : choices.orderedNames())
        choices.setSelected(name, name == "Clip name" || name == "Clip description" || name == "Tape name");
    // indexOf gives -1 for a name that is not in the list, so the row is checked before it is used
    // for the move.
    const int descriptionRow = int(choices.orderedNames().indexOf("Clip description"));
    ASSERT_GE(descriptionRow, 0);
    // Moving the description to the top must make it the first column of the file, since columns
    // follow the list order.
    choices.moveRows({descriptionRow}, 0);
    csv.outlets().includeTitlesSwitch->setChecked(true);

    const auto tape = rqtest::memoryTape("Tape, one");
    rqtest::addClip(tape, "Beach", "Sand\nand \"sea\"");
    csv.setVideoClipContainersForExporting({tape});

    // A name already ending in .csv is kept, and any other gets .csv added, even after another
    // extension: c.txt becomes c.txt.csv. The result reports the path really written.
    const struct {
        const char* chosen;
        const char* written;
    } names[] = {{"a.csv", "a.csv"}, {"b", "b.csv"}, {"c.txt", "c.txt.csv"}};
    for (const auto& n : names) {
        const RQExportResult result = csv.doExportUsingPath(dir.filePath(n.chosen));
        ASSERT_TRUE(result.ok) << result.error.toStdString();
        EXPECT_EQ(result.path, dir.filePath(n.written));
    }
    // SetUp removed the saved dialect, so the default applies, which is the backslash one. The LF
    // surviving inside the description below confirms it.
    const QList<QStringList> rows = readWithPython(dir.filePath("a.csv"), false);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].first(), "Clip description");
    EXPECT_EQ(rows[0].size(), 3);
    EXPECT_EQ(rows[1], (QStringList{"Sand\nand \"sea\"", "Beach", "Tape, one"}))
        << rqtest::readAll(dir.filePath("a.csv")).constData();
}

TEST_F(CSVExportTest, UnknownCheckedNamesAreLeftOutOfTitlesAndRowsAlike)
{
    // The settings file must exist before willDisplayView, where the saved choices are picked up.
    // It checks one name the program does not know and one that it does.
    const QStringList table = RQVideoSourceExporting::userReadableExportKeys();
    QDir().mkpath(RQExportFile::exportingFolderPath());
    platform::PropertyList::writeFile(
        QVariantMap{{"orderedExportProperties", QVariantList{"Old field", table[0]}},
                    {"selectedExportProperties", QVariantList{"Old field", table[0]}}},
        RQExportFile::exportingFilePath(RQCSVExportController::tapeSettingsFileName()),
        platform::PropertyList::Format::Xml);
    platform::UserDefaults::standardUserDefaults().setBool(true, RQCSVExportController::includeTitlesKey());

    rqtest::FakeExportSelection selection;
    selection.tapes = {rqtest::memoryTape("All one"), rqtest::memoryTape("All two")};
    selection.selectedTapes = {selection.tapes[1]};
    RQCSVExportController csv(selection);
    QWidget parent;
    csv.view(&parent);
    csv.willDisplayView();
    csv.outlets().tapesRadio->click();

    ASSERT_TRUE(csv.doExportUsingPath(dir.filePath("tapes")).ok);
    QList<QStringList> rows = readWithPython(dir.filePath("tapes.csv"), false);
    ASSERT_EQ(rows.size(), 2);
    // The unknown name is dropped from the titles and, below, from the data row too. Dropping it
    // from only one would shift the columns against their titles.
    EXPECT_EQ(rows[0], QStringList{table[0]});
    EXPECT_EQ(rows[1].size(), 1);

    csv.outlets().doAllTapesSwitch->setChecked(true);
    ASSERT_TRUE(csv.doExportUsingPath(dir.filePath("all")).ok);
    // The titles line and both tapes, although only one tape is selected.
    EXPECT_EQ(readWithPython(dir.filePath("all.csv"), false).size(), 3);

    // No tape selected and all-tapes off: the titles line alone.
    csv.outlets().doAllTapesSwitch->setChecked(false);
    // Cleared after the controller was built, which shows that the selection is read at export
    // time and not copied earlier.
    selection.selectedTapes.clear();
    ASSERT_TRUE(csv.doExportUsingPath(dir.filePath("none")).ok);
    EXPECT_EQ(rqtest::readAll(dir.filePath("none.csv")), QByteArray(table[0].toUtf8() + "\n"));
}

TEST_F(CSVExportTest, NoColumnsGiveEmptyLines)
{
    rqtest::FakeExportSelection selection;
    RQCSVExportController csv(selection);
    csv.willDisplayView();
    for (const QString& name : csv.clipChoices().orderedNames())
        csv.clipChoices().setSelected(name, false);
    const auto tape = rqtest::memoryTape("T");
    rqtest::addClip(tape, "a");
    rqtest::addClip(tape, "b");
    csv.setClipsForExporting(tape->allClips());
    ASSERT_TRUE(csv.doExportUsingPath(dir.filePath("e.csv")).ok);
    // Titles are off by default after SetUp, so there is one empty line for each of the two clips
    // and none for titles.
    EXPECT_EQ(rqtest::readAll(dir.filePath("e.csv")), QByteArray("\n\n"));
}

} // namespace
