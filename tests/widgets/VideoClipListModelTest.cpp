/*
 * Checks the clip list model over two real clips, first without columns, then with a name and a
 * duration column. An edit goes in through setData and is read back from the clip itself. A change
 * made directly on a clip must come out of the model as dataChanged.
 */
#include "catalog/display/RQVideoClipExporting.h"
#include "catalog/model/RQVideoClip.h"
#include "tests/support/EventLoop.h"
#include "widgets/RQVideoClipListModel.h"

#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

RQVideoClipList twoClips()
{
    RQVideoClipList clips;
    for (const char* name : {"Beach", "Party"}) {
        clips.push_back(RQVideoClip::create());
        clips.back()->setName(QString::fromLatin1(name));
        clips.back()->setDurationInSeconds(12.5f);
    }
    return clips;
}

// A table's columns over the clips: each column's text is its role's value,
// only the name column edits, and a changed clip repaints its whole row.
TEST(VideoClipListModel, ColumnsShowTheirRolesAndTheNameColumnEdits)
{
    RQVideoClipListModel model;
    const RQVideoClipList clips = twoClips();
    model.setClips(clips);
    EXPECT_EQ(model.columnCount(), 1) << "without columns: the name alone";
    EXPECT_EQ(model.index(1, 0).data().toString(), QStringLiteral("Party"));

    model.setColumns({{Qt::DisplayRole, QStringLiteral("Name"), true},
                      {RQVideoClipListModel::DurationRole, QStringLiteral("Duration")}});
    ASSERT_EQ(model.columnCount(), 2);
    EXPECT_EQ(model.headerData(1, Qt::Horizontal, Qt::DisplayRole).toString(), QStringLiteral("Duration"));
    EXPECT_EQ(model.index(0, 1).data().toString(), RQVideoClipExporting::durationString(*clips[0]));
    EXPECT_EQ(RQVideoClipListModel::clipOf(model.index(0, 1)), clips[0]);
    EXPECT_FALSE(model.flags(model.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_FALSE(model.setData(model.index(0, 1), QStringLiteral("1:00"), Qt::EditRole));

    ASSERT_TRUE(model.flags(model.index(0, 0)) & Qt::ItemIsEditable);
    EXPECT_TRUE(model.setData(model.index(0, 0), QStringLiteral("Dunes"), Qt::EditRole));
    EXPECT_EQ(clips[0]->name(), QStringLiteral("Dunes"));

    // The spy is set up after the rename above, so signals already sent for it are not recorded.
    // The result is read only after endPass, so the test does not demand that setName emits the
    // signal itself.
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    clips[1]->setName(QStringLiteral("Picnic"));
    rqtest::endPass();
    ASSERT_FALSE(changed.isEmpty());
    // Argument 1 of dataChanged is the bottom-right index. With two clips and two columns, (1, 1)
    // is the last cell of the renamed clip's row.
    const QModelIndex last = changed.last().at(1).toModelIndex();
    EXPECT_EQ(last.row(), 1);
    EXPECT_EQ(last.column(), 1) << "the whole row";
}

} // namespace
