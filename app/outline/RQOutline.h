#pragma once

#include "platform/Object.h"

#include <QString>

#include <memory>
#include <vector>

class QWidget;

// The two top-level items of the source outline, "Tapes" and "Groups", one
// shared object each. Their texts are also what the outline stores to find
// them again after a restart.
class RQOutlineTopLevelItem : public platform::Object {
public:
    enum class Root { Tapes, Groups };

    explicit RQOutlineTopLevelItem(Root root) : m_root(root) {}
    Root root() const { return m_root; }
    QString text() const { return textOf(m_root); }

    static QString tapesText() { return QStringLiteral("Tapes"); }
    static QString groupsText() { return QStringLiteral("Groups"); }
    static QString textOf(Root root) { return root == Root::Tapes ? tapesText() : groupsText(); }
    static const std::shared_ptr<RQOutlineTopLevelItem>& tapes();
    static const std::shared_ptr<RQOutlineTopLevelItem>& groups();
    // True when the item is that top-level item.
    static bool isRoot(const platform::ObjectPtr& item, Root root);
    // True for either top-level item.
    static bool isTopLevelItem(const platform::ObjectPtr& item);

private:
    Root m_root;
};

// The source outline of tapes and groups, as the main window drives it. Its
// items are the top-level items, tape groups, tapes, clip groups, catalog-wide
// groups and smart groups. Rows count the visible items from 0; -1 is no row.
//
// selectRow follows the outline's own rule: selecting the row that already is
// the selected row (the last one selected) changes nothing, so a caller that
// wants that row alone deselects all first.
class RQOutline {
public:
    virtual ~RQOutline() = default;

    virtual QWidget* widget() = 0;

    // Ascending.
    virtual std::vector<int> selectedRows() const = 0;
    // The last row selected; -1 when nothing is selected.
    virtual int selectedRow() const = 0;
    // Null for a row without an item.
    virtual platform::ObjectPtr itemAtRow(int row) const = 0;
    virtual int rowForItem(const platform::ObjectPtr& item) const = 0;

    virtual bool isItemExpanded(const platform::ObjectPtr& item) const = 0;
    virtual void expandItem(const platform::ObjectPtr& item) = 0;
    virtual void reloadData() = 0;
    virtual void reloadItem(const platform::ObjectPtr& item, bool reloadChildren) = 0;

    virtual void selectRow(int row, bool byExtendingSelection) = 0;
    virtual void deselectAll() = 0;
    virtual void scrollRowToVisible(int row) = 0;
    // Starts editing the name of the one selected row, its text selected.
    virtual void editNameOfSelectedRow() {}
};
