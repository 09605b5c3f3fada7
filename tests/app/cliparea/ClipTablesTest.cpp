/*
 * Exercises the clip area's table and message controllers directly, without a main window. The
 * tape tests share a fixture that puts three catalog tapes into one controller, then read and edit
 * through its item model and select through its table view, so a row number is also an index into
 * the tapes vector. The group test passes a tape in through the container list instead, and the
 * message test needs no catalog. Double clicks leave the controller through a handler in the
 * shared services, which a test replaces.
 */
#include "app/cliparea/RQClipAreaServices.h"
#include "app/cliparea/RQClipContainerClipViewController.h"
#include "app/cliparea/RQMessageClipViewController.h"
#include "app/cliparea/RQVideoTapeClipViewController.h"
#include "catalog/model/RQVideoTape.h"
#include "platform/UndoManager.h"
#include "tests/catalog/CatalogFixture.h"

#include <QItemSelectionModel>
#include <gtest/gtest.h>

namespace {

struct TapeTable : ::testing::Test {
    rqtest::CatalogFixture catalog;
    RQVideoTapeClipViewController controller;
    std::vector<std::shared_ptr<RQVideoSource>> tapes;

    void SetUp() override
    {
        catalog.open();
        for (const char* name : {"Alps", "Beach", "Coast"})
            tapes.push_back(catalog.addTape(QString::fromLatin1(name), 2));
        controller.setVideoTapes(tapes);
        controller.outlineSelectionHasChanged();
    }
    void TearDown() override { rqtest::endPass(); }

    QModelIndex index(int row, int column) const { return controller.model()->index(row, column); }
    void selectRows(std::initializer_list<int> rows)
    {
        // Select only adds rows, so clearing first makes each call replace the earlier selection.
        controller.tableView()->clearSelection();
        for (int row : rows)
            controller.tableView()->selectionModel()->select(index(row, 0), QItemSelectionModel::Select |
                                                                                QItemSelectionModel::Rows);
    }
};

TEST_F(TapeTable, RowsShowTheTapesAndOnlyTheFirstColumnEdits)
{
    ASSERT_EQ(controller.model()->rowCount(), 3);
    EXPECT_EQ(index(1, 0).data().toString(), QStringLiteral("Beach"));
    EXPECT_EQ(index(1, 1).data().toString(), tapes[1]->numberOfClipsString());
    EXPECT_TRUE(controller.model()->flags(index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_FALSE(controller.model()->flags(index(0, 2)) & Qt::ItemIsEditable);
    // The flags merely advise a view; the model itself has to refuse an edit to any other column.
    EXPECT_FALSE(controller.model()->setData(index(0, 2), QStringLiteral("Nope"), Qt::EditRole));

    EXPECT_TRUE(controller.model()->setData(index(0, 0), QStringLiteral("Alps 2004"), Qt::EditRole));
    EXPECT_EQ(tapes[0]->name(), QStringLiteral("Alps 2004"));
    // The pass is finished between edit and undo, so the undo runs in a later pass than the
    // rename.
    rqtest::CatalogFixture::finishPass();
    catalog.undo->undo();
    EXPECT_EQ(tapes[0]->name(), QStringLiteral("Alps")) << "renamed through the undoable setter";
}

TEST_F(TapeTable, SelectionGoesToTheInspectorAndDoubleClicksToTheOutline)
{
    controller.viewWillBeSwappedIn();
    EXPECT_TRUE(controller.selectedVideoTapes().empty()) << "a swapped-in table starts with no selected row";
    std::vector<platform::ObjectPtr> selectedInOutline;
    RQClipAreaServices::shared().selectItemInOutline = [&](const platform::ObjectPtr& item) {
        selectedInOutline.push_back(item);
    };
    // Rows are picked as 2, then 0, but the tapes are expected in table order: 0, then 2.
    selectRows({2, 0});
    EXPECT_EQ(controller.selectedVideoTapes(),
              (std::vector<std::shared_ptr<RQVideoSource>>{tapes[0], tapes[2]}));
    EXPECT_EQ(controller.objectsToInspect().size(), 2u);
    controller.tapeDoubleClicked();
    EXPECT_TRUE(selectedInOutline.empty()) << "two tapes: nothing";
    // With exactly one row selected, the double click hands that tape to the outline.
    selectRows({1});
    controller.tapeDoubleClicked();
    ASSERT_EQ(selectedInOutline.size(), 1u);
    EXPECT_EQ(selectedInOutline[0], tapes[1]);
    // Row 1 is still selected here, so this swap-in has something to clear.
    controller.viewWillBeSwappedIn();
    EXPECT_TRUE(controller.selectedVideoTapes().empty());
    // The handler captures a local vector by reference, so it must not stay in the shared services
    // after this test.
    RQClipAreaServices::shared().selectItemInOutline = nullptr;
}

TEST(GroupTable, ListsTheGroupsAndRenamesThem)
{
    rqtest::CatalogFixture catalog;
    catalog.open();
    RQClipContainerClipViewController controller;
    // A tape is a clip container too, so it can stand in for a group here.
    const RQVideoClipContainerList tapesAsContainers{catalog.addTape(QStringLiteral("One"), 1)};
    controller.setClipContainers(tapesAsContainers);
    EXPECT_EQ(controller.model()->rowCount(), 1);
    EXPECT_TRUE(
        controller.model()->setData(controller.model()->index(0, 0), QStringLiteral("Two"), Qt::EditRole));
    EXPECT_EQ(tapesAsContainers[0]->name(), QStringLiteral("Two"));
    rqtest::endPass();
}

TEST(MessageView, IsEmptiedWhenSwappedOut)
{
    RQMessageClipViewController controller;
    controller.setMessage(QStringLiteral("Multiple Selected Items"));
    EXPECT_EQ(controller.message(), QStringLiteral("Multiple Selected Items"));
    controller.viewWillBeSwappedOut();
    EXPECT_TRUE(controller.message().isEmpty());
}

} // namespace
