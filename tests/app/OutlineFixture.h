/*
 * Builds a small catalog, connects an outline view to it through a data source and expands the
 * tree, so that its items have rows to select or drag. Tape a gets the clip groups g1 and g2, g1
 * gets g11, and b gets other; d is added to groupB. The helpers then turn model objects into
 * indexes, selections and drag data for the tests. The constructor completes the model and clears
 * the undo stack before the view is attached, so tests start from a settled state.
 */
#pragma once

// A catalog with tapes, a tape group, clip groups and catalog-wide groups,
// shown by an outline view over its data source (no main window).
#include "app/outline/OutlineViewDataSource.h"
#include "app/outline/RQVideoSourceOutlineView.h"
#include "catalog/model/RQClipGroup.h"
#include "catalog/model/RQNonTapeClipGroup.h"
#include "tests/catalog/CatalogFixture.h"
#include "widgets/RQPrivateDragData.h"

#include <QMimeData>
#include <QUrl>

namespace rqtest {

// The cast goes through the dynamic type; a null container, or one that is not a platform::Object,
// gives null.
inline platform::ObjectPtr obj(const RQVideoClipContainerPtr& container)
{
    return std::dynamic_pointer_cast<platform::Object>(container);
}

// The drop handlers within reach: drags cannot run offscreen, so tests hand
// them synthetic events.
class TestOutlineView : public RQVideoSourceOutlineView {
public:
    using RQVideoSourceOutlineView::dragLeaveEvent;
    using RQVideoSourceOutlineView::dragMoveEvent;
    using RQVideoSourceOutlineView::dropEvent;
};

struct OutlineFixture {
    // Declared first and therefore destroyed last: the view and the model pointers below go away
    // while the catalog fixture still exists.
    CatalogFixture f;
    std::shared_ptr<RQVideoTape> a, b, c, d;
    std::shared_ptr<RQVideoSourceGroup> ungrouped, groupB;
    std::shared_ptr<RQClipGroup> g1, g2, g11, other;
    std::shared_ptr<RQNonTapeClipGroup> n1, n2;
    TestOutlineView view;
    OutlineViewDataSource* ds = nullptr;

    OutlineFixture()
    {
        // Has to come before open(), or the catalog would start with the tapes an earlier test
        // left in the folder.
        QDir(f.folder).removeRecursively(); // tests of one process share their home
        f.open();
        a = f.addTape(QStringLiteral("alpha"));
        b = f.addTape(QStringLiteral("beta"));
        c = f.addTape(QStringLiteral("cid"));
        d = f.addTape(QStringLiteral("dee"));
        ungrouped = f.catalog->ungroupedVideoSourceGroup();
        groupB = f.catalog->createNewVideoSourceGroup();
        groupB->setName(QStringLiteral("B"));
        groupB->addToVideoSources(d);
        g1 = clipGroup(QStringLiteral("g1"), a);
        g2 = clipGroup(QStringLiteral("g2"), a);
        g11 = clipGroup(QStringLiteral("g11"), g1);
        other = clipGroup(QStringLiteral("other"), b);
        n1 = f.catalog->createNewNonTapeClipGroup();
        n1->setName(QStringLiteral("n1"));
        n2 = f.catalog->createNewNonTapeClipGroup();
        n2->setName(QStringLiteral("n2"));
        // Pending work of the setup is finished before the undo stack is emptied, so that a test's
        // first undo takes back the test's own change and not the building of the fixture.
        CatalogFixture::finishPass();
        f.undo->removeAllActions();
        ds = new OutlineViewDataSource(&view);
        ds->setMasterCatalog(f.catalog);
        view.setDataSource(ds);
        view.resize(300, 600);
        view.expandAll();
    }

    static std::shared_ptr<RQClipGroup> clipGroup(const QString& name, const RQVideoClipContainerPtr& parent)
    {
        auto group = RQClipGroup::create();
        group->setName(name);
        parent->addToClipContainers(group);
        return group;
    }

    QModelIndex indexOf(const platform::ObjectPtr& item) const { return ds->indexForItem(item); }
    // The first item replaces the selection and the later ones extend it, so the last item given
    // is the last one selected. An empty list just deselects.
    void select(std::initializer_list<platform::ObjectPtr> items)
    {
        view.deselectAll();
        bool first = true;
        for (const auto& item : items) {
            view.selectRow(view.rowForIndex(indexOf(item)), !first);
            first = false;
        }
    }
    QMimeData* startDrag(std::vector<platform::ObjectPtr> items) { return ds->writeItems(items); }
    // The caller receives a bare pointer to new data and has to delete it or hand it on.
    static QMimeData* files(const QStringList& paths)
    {
        auto* data = new QMimeData;
        QList<QUrl> urls;
        for (const QString& path : paths)
            urls << QUrl::fromLocalFile(path);
        data->setUrls(urls);
        return data;
    }
    QStringList tapeNames(const std::shared_ptr<RQVideoSourceGroup>& group) const
    {
        return CatalogFixture::namesOf(group->videoSources());
    }
};

} // namespace rqtest
