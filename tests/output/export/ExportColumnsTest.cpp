/*
 * Tests how export columns are ordered, checked and saved. A choices object merges the names the
 * program knows with those in a settings file, and the table model edits it through check boxes
 * and drags, writing the file after each change. The tests prepare or read these files directly to
 * compare what is stored with what is shown. Clip export, tape export and the batch list each have
 * a file of their own, and a change in one must not touch the others.
 */
#include "catalog/display/RQVideoClipExporting.h"
#include "catalog/display/RQVideoSourceExporting.h"
#include "output/export/RQBCLExportController.h"
#include "output/export/RQCSVExportController.h"
#include "output/export/RQExportColumnChoices.h"
#include "output/export/RQExportColumnTableModel.h"
#include "output/export/RQExportFile.h"
#include "platform/PropertyList.h"
#include "tests/output/OutputFixture.h"

#include <QDir>
#include <QFile>
#include <QMimeData>

namespace {

class ExportColumnsTest : public ::testing::Test {
protected:
    void SetUp() override { QDir(RQExportFile::exportingFolderPath()).removeRecursively(); }
    // Cleared afterwards as well, so that files written here do not become the starting choices of
    // other tests.
    void TearDown() override { QDir(RQExportFile::exportingFolderPath()).removeRecursively(); }

    static QVariantMap readChoiceFile(const QString& name)
    {
        // Anything that is not a map, including an invalid value, turns into an empty map, so a
        // failed read shows up as missing keys.
        return platform::PropertyList::readFile(RQExportFile::exportingFilePath(name)).toMap();
    }
    static void writeChoiceFile(const QString& name, const QVariantMap& dict)
    {
        // SetUp removed the folder, so it has to be made again before a file can be written.
        QDir().mkpath(RQExportFile::exportingFolderPath());
        // A failed ASSERT leaves only this helper, not the test that called it, and it needs a
        // function returning void.
        ASSERT_TRUE(platform::PropertyList::writeFile(dict, RQExportFile::exportingFilePath(name),
                                                      platform::PropertyList::Format::Xml));
    }
};

TEST(ExportMoveRuleTest, DraggedRowsLandAsOneBlockInFrontOfTheDropRow)
{
    const QStringList items{"1", "2", "3", "4", "5", "6"};
    // The drop row counts in the list as it was before the move. For rows 0 and 1 dropped at 4,
    // taking them out leaves 3 4 5 6, and the block goes in front of 5, which gives 3 4 1 2 5 6. A
    // drop row past the end, such as 99, means the end.
    const struct {
        QList<int> rows;
        int dropRow;
        QStringList expected;
    } cases[] = {
        {{0, 1}, 4, {"3", "4", "1", "2", "5", "6"}}, // first two below the fourth
        {{2, 3}, 0, {"3", "4", "1", "2", "5", "6"}}, // third and fourth above the first
        {{3, 2}, 0, {"3", "4", "1", "2", "5", "6"}}, // relative order kept whatever the drag order
        {{1, 2}, 1, {"1", "2", "3", "4", "5", "6"}}, // onto its own place
        {{1, 2}, 3, {"1", "2", "3", "4", "5", "6"}}, // just below itself
        {{0, 4}, 6, {"2", "3", "4", "6", "1", "5"}}, // past the end
        {{5}, 99, {"1", "2", "3", "4", "5", "6"}},
        {{0, 9, -1}, 2, {"2", "1", "3", "4", "5", "6"}}, // out-of-range rows ignored
        {{}, 2, {"1", "2", "3", "4", "5", "6"}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(movedRowsToDropRow(items, c.rows, c.dropRow), c.expected)
            << "rows " << c.rows.size() << " drop " << c.dropRow;
}

TEST_F(ExportColumnsTest, WithoutFileEveryNameIsCheckedInTableOrder)
{
    RQExportColumnChoices choices(RQCSVExportController::clipSettingsFileName(),
                                  RQVideoClipExporting::userReadableExportKeys());
    choices.load();
    // With no file at all every column starts checked, unlike a file without the expected keys,
    // which leaves them all unchecked.
    EXPECT_EQ(choices.orderedNames(), RQVideoClipExporting::userReadableExportKeys());
    EXPECT_EQ(choices.selectedNamesInOrder(), RQVideoClipExporting::userReadableExportKeys());
}

TEST_F(ExportColumnsTest, FileOrderIsKeptMissingNamesAppendedUnknownNamesStay)
{
    const QStringList table = RQVideoClipExporting::userReadableExportKeys();
    // The file below uses the names at positions 0 and 2, so a shorter table would be read out of
    // range.
    ASSERT_GE(table.size(), 3);
    writeChoiceFile(RQCSVExportController::clipSettingsFileName(),
                    {{"orderedExportProperties", QVariantList{table[2], "Gone field", table[0]}},
                     {"selectedExportProperties", QVariantList{"Gone field", table[2]}}});
    RQExportColumnChoices choices(RQCSVExportController::clipSettingsFileName(), table);
    choices.load();
    // Names absent from the file follow its own in table order. They are shown but not checked, so
    // a column added later does not slip into an export unasked.
    QStringList expected{table[2], "Gone field", table[0]};
    for (const QString& name : table)
        if (!expected.contains(name))
            expected << name;
    EXPECT_EQ(choices.orderedNames(), expected);
    // The file lists the checked names the other way round; the result follows the column order
    // instead.
    EXPECT_EQ(choices.selectedNamesInOrder(), (QStringList{table[2], "Gone field"}));
}

TEST_F(ExportColumnsTest, FileMissingKeysOrNotAPropertyListGivesEveryNameUnchecked)
{
    const QStringList table = RQVideoSourceExporting::userReadableExportKeys();
    writeChoiceFile(RQCSVExportController::tapeSettingsFileName(), {{"somethingElse", 1}});
    RQExportColumnChoices choices(RQCSVExportController::tapeSettingsFileName(), table);
    choices.load();
    EXPECT_EQ(choices.orderedNames(), table);
    EXPECT_TRUE(choices.selectedNamesInOrder().isEmpty());

    // Overwrites the file from the first half with text that cannot be parsed, which must give the
    // same outcome as the missing keys.
    QFile garbage(RQExportFile::exportingFilePath(RQCSVExportController::tapeSettingsFileName()));
    ASSERT_TRUE(garbage.open(QIODevice::WriteOnly | QIODevice::Truncate));
    garbage.write("not a property list");
    garbage.close();
    // A new object, so nothing loaded by the first one can hide a failed read.
    RQExportColumnChoices again(RQCSVExportController::tapeSettingsFileName(), table);
    again.load();
    EXPECT_EQ(again.orderedNames(), table);
    EXPECT_TRUE(again.selectedNamesInOrder().isEmpty());
}

TEST_F(ExportColumnsTest, TableChecksAndDropsWriteTheCurrentModesFileOnly)
{
    rqtest::FakeExportSelection selection;
    RQCSVExportController csv(selection);
    QWidget parent;
    csv.view(&parent);
    csv.willDisplayView();
    ASSERT_TRUE(csv.isDisplayingClipKeys());
    RQExportColumnTableModel* model = csv.tableModel();
    const QStringList table = RQVideoClipExporting::userReadableExportKeys();
    ASSERT_EQ(model->rowCount(), table.size());

    // Unchecking the first row writes the clip file, not the tape file.
    EXPECT_TRUE(model->setData(model->index(0, RQExportColumnTableModel::CheckColumn), Qt::Unchecked,
                               Qt::CheckStateRole));
    // The file is read straight after setData with no save call between, so each check is stored
    // at once. The unchecked name leaves the selected list but keeps its place in the order.
    QVariantMap clipFile = readChoiceFile(RQCSVExportController::clipSettingsFileName());
    EXPECT_FALSE(clipFile.value("selectedExportProperties").toStringList().contains(table[0]));
    EXPECT_EQ(clipFile.value("orderedExportProperties").toStringList(), table);
    EXPECT_FALSE(
        QFile::exists(RQExportFile::exportingFilePath(RQCSVExportController::tapeSettingsFileName())));

    // Drag rows 0 and 1 to the end: a drop onto a row is refused, between rows accepted and saved.
    std::unique_ptr<QMimeData> drag(
        model->mimeData({model->index(0, 1), model->index(1, 1), model->index(1, 0)}));
    // mimeData returns an object the caller owns, hence the unique_ptr. Two of the three indexes
    // lie in row 1, and that row must still be moved only once.
    ASSERT_TRUE(drag && drag->hasFormat(RQExportColumnTableModel::dragType()));
    EXPECT_FALSE(model->canDropMimeData(drag.get(), Qt::CopyAction, -1, -1, model->index(3, 1)));
    QMimeData foreign;
    // The right type with the wrong contents: the format name alone must not be enough for a drop
    // to be accepted.
    foreign.setData(RQExportColumnTableModel::dragType(), "I am Reelquill. I am here to help you.");
    EXPECT_FALSE(model->canDropMimeData(&foreign, Qt::CopyAction, 2, 0, {}));
    // Row -1 with no parent index is how Qt reports a drop in the empty space below the rows, and
    // it is taken as the end of the list.
    EXPECT_TRUE(model->dropMimeData(drag.get(), Qt::CopyAction, -1, -1, {}));
    const QStringList moved = movedRowsToDropRow(table, {0, 1}, int(table.size()));
    EXPECT_EQ(csv.clipChoices().orderedNames(), moved);
    EXPECT_EQ(model->data(model->index(0, 1), Qt::DisplayRole).toString(), moved[0]);
    clipFile = readChoiceFile(RQCSVExportController::clipSettingsFileName());
    EXPECT_EQ(clipFile.value("orderedExportProperties").toStringList(), moved);

    // Tape mode shows and writes the tape list.
    csv.outlets().tapesRadio->click();
    EXPECT_FALSE(csv.isDisplayingClipKeys());
    // The same model object now shows the other list, so the row count must follow the mode.
    EXPECT_EQ(model->rowCount(), RQVideoSourceExporting::userReadableExportKeys().size());
    EXPECT_TRUE(csv.outlets().doAllTapesSwitch->isEnabled());
    model->setData(model->index(0, 0), Qt::Unchecked, Qt::CheckStateRole);
    EXPECT_TRUE(
        QFile::exists(RQExportFile::exportingFilePath(RQCSVExportController::tapeSettingsFileName())));
    // Compared with the contents read before the mode changed, to show that the tape edit left the
    // clip file alone.
    EXPECT_EQ(readChoiceFile(RQCSVExportController::clipSettingsFileName()), clipFile);
}

TEST_F(ExportColumnsTest, BatchListChooserKeepsItsOwnFile)
{
    RQBCLExportController bcl;
    QWidget parent;
    bcl.view(&parent);
    bcl.willDisplayView();
    RQExportColumnTableModel* model = bcl.tableModel();
    ASSERT_EQ(model->rowCount(), RQVideoClipExporting::userReadableBCLExportKeys().size());
    model->setData(model->index(1, 0), Qt::Unchecked, Qt::CheckStateRole);
    const QVariantMap file = readChoiceFile(RQBCLExportController::settingsFileName());
    // One name fewer than the full list: with no file yet, all were checked before this edit.
    EXPECT_EQ(file.value("selectedExportProperties").toStringList().size(),
              RQVideoClipExporting::userReadableBCLExportKeys().size() - 1);
    // The batch list also exports clips, yet its edits must not create the settings file of the
    // clip export.
    EXPECT_FALSE(
        QFile::exists(RQExportFile::exportingFilePath(RQCSVExportController::clipSettingsFileName())));
}

} // namespace
