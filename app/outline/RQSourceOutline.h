#pragma once

#include "app/outline/RQOutline.h"
#include "app/outline/RQVideoSourceOutlineView.h"

#include <QObject>
#include <QPointer>

class MainWindowController;
class OutlineViewDataSource;

// The main window's source outline: the outline view over its data source,
// and the delegate work the main window controller does for it: each row's
// icon, which names may be edited in place, the selection change (the search
// in force applied to the newly selected containers, then the controller's
// choice of clip area), clicks on the selected row, the Delete key, and the
// expanded items remembered under "TapeGroupExpandedInfo".
//
// The Delete key deletes only what the Delete command would: a tape group
// that is not on removable media, or one editable clip container (a locked
// tape is not trashed); on the Ungrouped group it shows why that group stays.
// Any other selection passes the key on.
//
// Main thread only; the view is owned by whoever takes widget() into a layout.
class RQSourceOutline : public QObject, public RQOutline, public RQVideoSourceOutlineViewDelegate {
    Q_OBJECT

public:
    static inline const QString kExpandedItemsKey = QStringLiteral("TapeGroupExpandedInfo");
    // A double click this close to the outline's left edge on a smart group opens its editor.
    static constexpr int kSmartGroupIconAreaWidth = 55;

    explicit RQSourceOutline(MainWindowController& controller);
    ~RQSourceOutline() override;

    RQVideoSourceOutlineView* outlineView() const { return m_view; }
    OutlineViewDataSource* dataSource() const { return m_dataSource; }
    QIcon iconForItem(const platform::ObjectPtr& item) const;
    // The Delete command's enabling rule for the current selection.
    bool deleteIsEnabled() const;

    // --- RQOutline
    QWidget* widget() override { return m_view; }
    std::vector<int> selectedRows() const override { return m_view->selectedRows(); }
    int selectedRow() const override { return m_view->selectedRow(); }
    platform::ObjectPtr itemAtRow(int row) const override;
    int rowForItem(const platform::ObjectPtr& item) const override;
    bool isItemExpanded(const platform::ObjectPtr& item) const override;
    void expandItem(const platform::ObjectPtr& item) override;
    void reloadData() override;
    void reloadItem(const platform::ObjectPtr& item, bool reloadChildren) override;
    void selectRow(int row, bool byExtendingSelection) override
    {
        m_view->selectRow(row, byExtendingSelection);
    }
    void deselectAll() override { m_view->deselectAll(); }
    void scrollRowToVisible(int row) override;
    void editNameOfSelectedRow() override { m_view->editNameInOutlineView(); }

    // --- RQVideoSourceOutlineViewDelegate
    bool handleKeyDownEvent(RQVideoSourceOutlineView& view, QKeyEvent* event) override;
    void didClickOnSelectedItem(RQVideoSourceOutlineView& view, const platform::ObjectPtr& item) override;
    bool shouldEditTableColumn(RQVideoSourceOutlineView& view, const platform::ObjectPtr& item,
                               const QEvent* trigger) override;
    void deleteOriginalCapturedClips() override;

    void outlineViewSelectionDidChange();

private:
    void saveExpandedItems();
    void restoreExpandedItems();

    MainWindowController& m_controller;
    QPointer<RQVideoSourceOutlineView> m_view;
    OutlineViewDataSource* m_dataSource = nullptr;
    bool m_restoringExpansion = false;
};
