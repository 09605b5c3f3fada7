/*
 * Stands in for the outline, the clip-area controllers and the inspector, so that a window
 * controller can be tested without the real ones. A test fills the public rows and children, then
 * calls userSelects() or lets the tested code select; both ways store the row numbers and run
 * selectionDidChange before they return. The clip controllers write their swaps into a journal
 * they share, which shows the order of swaps across several controllers. Other calls leave
 * counters or copied arguments in public members for the test to read.
 */
#pragma once

#include "app/cliparea/RQClipContainerHolder.h"
#include "app/cliparea/RQClipViewController.h"
#include "app/outline/RQOutline.h"
#include "widgets/RQInspectable.h"

#include <QStringList>
#include <QWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <vector>

// An outline over a flat list of rows. Expanding an item inserts its
// children (given beforehand) below its row. Selecting the row that already
// is the selected row changes nothing, as in the real outline.
class FakeOutline : public RQOutline {
public:
    QWidget* widget() override { return &m_widget; }

    // Sorts a copy, so callers get ascending rows while m_selection keeps the order of selecting
    // that selectedRow() depends on.
    std::vector<int> selectedRows() const override
    {
        std::vector<int> rows = m_selection;
        std::sort(rows.begin(), rows.end());
        return rows;
    }
    // The row added last counts as the selected one, not the lowest: after userSelects({4, 1})
    // this is 1 while selectedRows() gives {1, 4}.
    int selectedRow() const override { return m_selection.empty() ? -1 : m_selection.back(); }
    platform::ObjectPtr itemAtRow(int row) const override
    {
        return row >= 0 && row < int(rows.size()) ? rows[row] : nullptr;
    }
    int rowForItem(const platform::ObjectPtr& item) const override
    {
        const auto found = std::find(rows.begin(), rows.end(), item);
        return found == rows.end() ? -1 : int(found - rows.begin());
    }
    bool isItemExpanded(const platform::ObjectPtr& item) const override
    {
        return expanded.count(item.get()) > 0;
    }
    // Children go in directly below their parent: two children of row 2 become rows 3 and 4, and
    // the later rows move down by two. An unknown item or one already expanded is left alone,
    // since a second insertion would list the children twice. An item without prepared children
    // still counts as expanded.
    void expandItem(const platform::ObjectPtr& item) override
    {
        const int row = rowForItem(item);
        if (row < 0 || isItemExpanded(item))
            return;
        expanded.insert(item.get());
        const auto& kids = children[item.get()];
        rows.insert(rows.begin() + row + 1, kids.begin(), kids.end());
    }
    void reloadData() override { ++reloadDataCount; }
    void reloadItem(const platform::ObjectPtr& item, bool reloadChildren) override
    {
        reloadedItems.emplace_back(item, reloadChildren);
    }
    // With rows 1 and 3 selected in that order, selecting 3 without extending returns early, so
    // row 1 stays selected and no notice is sent.
    void selectRow(int row, bool byExtendingSelection) override
    {
        if (!byExtendingSelection && row == selectedRow())
            return;
        if (!byExtendingSelection)
            m_selection.clear();
        m_selection.push_back(row);
        changed();
    }
    // Sends the notice even when nothing was selected.
    void deselectAll() override
    {
        m_selection.clear();
        changed();
    }
    void scrollRowToVisible(int) override {}

    // The user selects these rows (the delegate is told).
    void userSelects(const std::vector<int>& selection)
    {
        // Replaces the selection without comparing it, so choosing the same rows again does
        // notify, unlike selectRow().
        m_selection = selection;
        changed();
    }

    std::vector<platform::ObjectPtr> rows;
    std::set<const platform::Object*> expanded;
    // Keyed by raw pointer, which keeps no item alive; the test must hold the parents for as long
    // as it uses the map.
    std::map<const platform::Object*, std::vector<platform::ObjectPtr>> children;
    std::function<void()> selectionDidChange;
    int reloadDataCount = 0;
    std::vector<std::pair<platform::ObjectPtr, bool>> reloadedItems;

private:
    void changed()
    {
        if (selectionDidChange)
            selectionDidChange();
    }

    QWidget m_widget;
    std::vector<int> m_selection;
};

// A clip-area controller that notes what it is told in a shared journal.
class FakeClipViewController : public RQClipViewController {
public:
    FakeClipViewController(QString name, QStringList& journal) : m_name(std::move(name)), m_journal(journal)
    {
    }
    // The view is made without a parent on the first request, so it is deleted here; deleting null
    // is harmless if it was never requested.
    ~FakeClipViewController() override { delete m_view; }

    QWidget* clipViewForDisplay() override
    {
        if (!m_view)
            m_view = new QWidget;
        return m_view;
    }
    void viewWillBeSwappedOut() override { note("out"); }
    void viewWillBeSwappedIn() override { note("in"); }
    bool wantsControlOfImageSizeSlider() const override { return wantsSlider; }
    void outlineSelectionContentsHaveChanged() override { ++contentsChanged; }
    // Like the real controllers: a new outline selection starts with no clips selected.
    void outlineSelectionHasChanged() override
    {
        if (clipContainerHolder())
            clipContainerHolder()->setSelectedVideoClips({}, this);
    }
    std::vector<platform::ObjectPtr> objectsToInspect() const override { return inspected; }
    bool selectVideoClips(const RQVideoClipList& clips, const RQVideoClipContainerPtr&) override
    {
        selectedClips = clips;
        return true;
    }
    void setVideoTapes(const std::vector<std::shared_ptr<RQVideoSource>>& tapes) override
    {
        shownTapes = tapes;
    }
    void setMessage(const QString& text) override { message = text; }

    const QString& name() const { return m_name; }

    bool wantsSlider = false;
    int contentsChanged = 0;
    std::vector<platform::ObjectPtr> inspected;
    RQVideoClipList selectedClips;
    std::vector<std::shared_ptr<RQVideoSource>> shownTapes;
    QString message;

private:
    void note(const char* what) { m_journal << m_name + QLatin1Char(' ') + QLatin1String(what); }

    QString m_name;
    // A reference, so the journal must outlive each controller that writes to it.
    QStringList& m_journal;
    QWidget* m_view = nullptr;
};

class FakeInspector : public RQInspector {
public:
    void inspectObjects(const std::vector<platform::ObjectPtr>& objects, const QString& context) override
    {
        ++updates;
        last = objects;
        lastContext = context;
    }
    int updates = 0;
    std::vector<platform::ObjectPtr> last;
    // The starting text differs from an empty context, so a test can tell an update with no
    // context from no update at all.
    QString lastContext = QStringLiteral("unset");
};
