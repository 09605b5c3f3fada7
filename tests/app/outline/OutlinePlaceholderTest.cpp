/*
 * Covers files dragged over the outline, where the data source shows an extra tape row for the
 * drag and hands accepted paths to an import callback. Judging a drop with validateDrop brings the
 * placeholder row up; leaving the view or dropping on another tape takes it away, and dropping on
 * the placeholder turns it into a real tape of the catalog. The tests compare model rows with
 * catalog contents, since the placeholder must be in the first and not in the second. The last
 * test goes through the view's own event handlers, which derive the target from the mouse
 * position.
 */
#include "tests/app/LogCollector.h"
#include "tests/app/OutlineFixture.h"

#include <QDir>
#include <QDragLeaveEvent>
#include <QDropEvent>
#include <gtest/gtest.h>

using namespace rqtest;
using platform::ObjectPtr;

namespace {

// Stands in for the importer: it notes each tape and its paths and starts nothing.
struct Imports {
    std::vector<std::pair<std::shared_ptr<RQVideoTape>, QStringList>> calls;
    // The returned function keeps a pointer to this object, so the Imports must stay in place as
    // long as the data source may call it. Returning true reports the import as started, which
    // lets acceptDrop succeed.
    OutlineViewDataSource::ImportStarter starter()
    {
        return [this](const std::shared_ptr<RQVideoTape>& tape, const QStringList& paths) {
            calls.emplace_back(tape, paths);
            return true;
        };
    }
};

QStringList entriesOf(const QString& folder)
{
    // Hidden entries count too, so that a stray dot file would be noticed. A folder that doesn't
    // exist gives an empty list, which suits a trash nobody has used yet.
    return QDir(folder).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

// Follows the desktop trash layout under XDG_DATA_HOME, which has to be set for the tests; if it's
// empty, the path starts at the file system root.
QString trashFiles()
{
    return qEnvironmentVariable("XDG_DATA_HOME") + QStringLiteral("/Trash/files");
}

// The placeholder is shown only: nothing reaches the catalog, its files or the trash.
TEST(OutlinePlaceholder, AFileDragShowsExactlyOneNewTapeAndLeavingLeavesNothingBehind)
{
    OutlineFixture o;
    const QStringList folderBefore = entriesOf(o.f.folder);
    const QStringList trashBefore = entriesOf(trashFiles());
    // Collecting has to start before the drag, or a save tried while the placeholder is made would
    // go unseen.
    const auto log = LogCollector::start();
    std::unique_ptr<QMimeData> data(OutlineFixture::files({QStringLiteral("/tmp/a.dv")}));
    // A real drag asks again with each mouse move. Three questions must still leave a single
    // placeholder: the row count below is 3 tapes + 1 = 4.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(o.ds->validateDrop(data.get(), Qt::CopyAction, o.a, -1), Qt::CopyAction);
    const auto placeholder = o.ds->placeholderTape();
    ASSERT_TRUE(placeholder);
    EXPECT_EQ(o.ds->rowCount(o.indexOf(o.ungrouped)), 4);
    EXPECT_EQ(o.indexOf(placeholder).row(), 3); // shown at once, at the end
    EXPECT_EQ(o.ds->data(o.indexOf(placeholder)).toString(), QStringLiteral("New Tape"));
    EXPECT_EQ(o.tapeNames(o.ungrouped), QStringList({"alpha", "beta", "cid"})) << "not in the catalog";
    EXPECT_FALSE(o.f.undo->canUndo()); // not an edit of the user's

    QDragLeaveEvent leave;
    o.view.dragLeaveEvent(&leave);
    // Anything the leave event has put off is finished here, before the state is compared with the
    // one from before the drag.
    CatalogFixture::finishPass();
    EXPECT_FALSE(o.ds->placeholderTape());
    EXPECT_EQ(o.ds->rowCount(o.indexOf(o.ungrouped)), 3);
    EXPECT_EQ(o.tapeNames(o.ungrouped), QStringList({"alpha", "beta", "cid"}));
    EXPECT_EQ(entriesOf(o.f.folder), folderBefore);
    EXPECT_EQ(entriesOf(trashFiles()), trashBefore);
    EXPECT_FALSE(o.f.undo->canUndo());
    EXPECT_TRUE(log->linesContaining(QStringLiteral("Saved video source 'New Tape'")).isEmpty())
        << "a tape without a folder is not saved, so no failed save is logged";
}

// The user's own empty tape with the default name is no placeholder: it is never removed.
TEST(OutlinePlaceholder, AnEmptyTapeOfTheUsersNamedNewTapeStays)
{
    OutlineFixture o;
    // A real tape with the placeholder's default name, empty and last in Ungrouped, so name,
    // content and position can't tell the two apart.
    const auto mine = o.f.addTape(QStringLiteral("New Tape"), 0);
    std::unique_ptr<QMimeData> data(OutlineFixture::files({QStringLiteral("/tmp/a.dv")}));
    o.ds->validateDrop(data.get(), Qt::CopyAction, o.a, -1);
    ASSERT_TRUE(o.ds->placeholderTape());
    EXPECT_NE(o.ds->placeholderTape(), mine);
    // Removes the placeholder of the drag; the tape of the same name, now last again, must
    // survive.
    o.ds->removeNewTapeAtEndIfNeeded(nullptr);
    EXPECT_EQ(o.tapeNames(o.ungrouped), QStringList({"alpha", "beta", "cid", "New Tape"}));
    EXPECT_EQ(o.ungrouped->videoSources().back(), mine);
}

TEST(OutlinePlaceholder, DroppingOntoItKeepsItDroppingElsewhereRemovesItFirst)
{
    OutlineFixture o;
    Imports imports;
    o.ds->setImportStarter(imports.starter());
    std::unique_ptr<QMimeData> data(
        OutlineFixture::files({QStringLiteral("/tmp/a.dv"), QStringLiteral("/tmp/b")}));

    // Judging the drop first brings up the placeholder, as in a real drag, so the drop onto beta
    // has one to remove.
    o.ds->validateDrop(data.get(), Qt::CopyAction, o.b, -1);
    ASSERT_TRUE(o.ds->acceptDrop(data.get(), o.b, -1));
    ASSERT_EQ(imports.calls.size(), 1u);
    EXPECT_EQ(imports.calls[0].first, o.b);
    // Both paths reach the importer in one call and in their order. Expanding the folder /tmp/b is
    // not the outline's job.
    EXPECT_EQ(imports.calls[0].second, QStringList({"/tmp/a.dv", "/tmp/b"}));
    EXPECT_EQ(o.tapeNames(o.ungrouped), QStringList({"alpha", "beta", "cid"}));

    o.ds->validateDrop(data.get(), Qt::CopyAction, o.a, -1);
    const auto placeholder = o.ds->placeholderTape();
    ASSERT_TRUE(placeholder);
    // The placeholder is itself a valid target for the files and stays the same object while the
    // drag is over it.
    ASSERT_EQ(o.ds->validateDrop(data.get(), Qt::CopyAction, placeholder, -1), Qt::CopyAction);
    const QStringList folderBefore = entriesOf(o.f.folder);
    ASSERT_TRUE(o.ds->acceptDrop(data.get(), placeholder, -1));
    EXPECT_EQ(imports.calls.back().first, placeholder);
    // The new tape is the user's now, with its folder: leaving or another drag leaves it in place.
    EXPECT_EQ(o.tapeNames(o.ungrouped), QStringList({"alpha", "beta", "cid", "New Tape"}));
    // Only the drop gives the new tape a folder on disk, hence exactly one more entry than just
    // before it.
    EXPECT_EQ(entriesOf(o.f.folder).size(), folderBefore.size() + 1);
    EXPECT_FALSE(placeholder->videoSourcePath().isEmpty());
    o.ds->removeNewTapeAtEndIfNeeded(nullptr);
    EXPECT_EQ(o.ungrouped->videoSources().back(), placeholder);
    // A second drag must bring its own placeholder. The four tapes now in the catalog plus that
    // row make five.
    o.ds->validateDrop(data.get(), Qt::CopyAction, o.a, -1);
    EXPECT_NE(o.ds->placeholderTape(), placeholder);
    EXPECT_EQ(o.ds->rowCount(o.indexOf(o.ungrouped)), 5);
}

TEST(OutlinePlaceholder, FilesAreRefusedOnImportedLockedAndBetweenRows)
{
    OutlineFixture o;
    std::unique_ptr<QMimeData> data(OutlineFixture::files({QStringLiteral("/tmp/a.dv")}));
    o.a->setAllClipsImported(true);
    o.b->setEditable(false);
    // The tape drop is tried on one fully imported tape, one locked tape and one gap before cid
    // shows that the same data is acceptable elsewhere.
    EXPECT_EQ(o.ds->validateDrop(data.get(), Qt::CopyAction, o.a, -1), Qt::IgnoreAction);
    EXPECT_EQ(o.ds->validateDrop(data.get(), Qt::CopyAction, o.b, -1), Qt::IgnoreAction);
    EXPECT_EQ(o.ds->validateDrop(data.get(), Qt::CopyAction, o.ungrouped, 1), Qt::IgnoreAction);
    EXPECT_EQ(o.ds->validateDrop(data.get(), Qt::CopyAction, o.c, -1), Qt::CopyAction);
}

// The view's drop handlers with synthetic events: the target comes from the point.
TEST(OutlineView, DropHandlersJudgeAndPerformAtThePoint)
{
    OutlineFixture o;
    Imports imports;
    o.ds->setImportStarter(imports.starter());
    // Without showing the view its rows may have no proper geometry, and the points below are
    // taken from visualRect.
    o.view.show();
    const QRect cid = o.view.visualRect(o.indexOf(o.c));
    std::unique_ptr<QMimeData> data(OutlineFixture::files({QStringLiteral("/tmp/a.dv")}));

    // The centre of a row means onto the item, which the file rules accept for a tape.
    QDragMoveEvent over(cid.center(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    o.view.dragMoveEvent(&over);
    EXPECT_TRUE(over.isAccepted());
    EXPECT_EQ(over.dropAction(), Qt::CopyAction);

    // The top edge of the row is between rows: refused.
    QDragMoveEvent edge(QPoint(cid.center().x(), cid.top()), Qt::CopyAction, data.get(), Qt::LeftButton,
                        Qt::NoModifier);
    // Judged as a gap, the same data over the same tape is turned down, and the handler has to say
    // so by leaving the event unaccepted.
    o.view.dragMoveEvent(&edge);
    EXPECT_FALSE(edge.isAccepted());

    // Measured again, because the earlier moves may have added the placeholder row and changed the
    // layout.
    const QRect cidNow = o.view.visualRect(o.indexOf(o.c));
    QDropEvent drop(cidNow.center(), Qt::CopyAction, data.get(), Qt::LeftButton, Qt::NoModifier);
    o.view.dropEvent(&drop);
    EXPECT_TRUE(drop.isAccepted());
    ASSERT_EQ(imports.calls.size(), 1u);
    EXPECT_EQ(imports.calls[0].first, o.c);
    EXPECT_FALSE(o.ds->placeholderTape()); // removed before the import started
}

} // namespace
