#pragma once

#include "platform/Object.h"
#include "widgets/OAGradientOutlineView.h"

#include <QMenu>

#include <vector>

class OutlineViewDataSource;
class RQVideoSourceOutlineView;

// What the source outline asks of its delegate (the main window's side).
class RQVideoSourceOutlineViewDelegate {
public:
    virtual ~RQVideoSourceOutlineViewDelegate() = default;
    // Offered every key press first; true consumes it.
    virtual bool handleKeyDownEvent(RQVideoSourceOutlineView& view, QKeyEvent* event) = 0;
    // A single click on the one selected row.
    virtual void didClickOnSelectedItem(RQVideoSourceOutlineView& view, const platform::ObjectPtr& item) = 0;
    // Whether the item's name may be edited in place; the trigger is the
    // event that asks (null when editing is started by a command).
    virtual bool shouldEditTableColumn(RQVideoSourceOutlineView& view, const platform::ObjectPtr& item,
                                       const QEvent* trigger) = 0;
    // The context menu's "Delete Original DV Clips" command.
    virtual void deleteOriginalCapturedClips() = 0;
};

// The source outline of the main window: a gradient outline over an
// OutlineViewDataSource, with icon-and-text rows, the context menu, the
// delegate's say over keys, clicks and editing, and the outline's drags and
// drops (judged and performed by the data source).
//
// Rows count the visible items from 0, top to bottom; -1 is no row. The
// selected row is the last row selected (the current row when selected).
//
// Editing ends with Return or Tab and never moves on to the next row. When a
// drag leaves the outline the placeholder tape of a file drag goes away.
class RQVideoSourceOutlineView : public OAGradientOutlineView {
    Q_OBJECT

public:
    explicit RQVideoSourceOutlineView(QWidget* parent = nullptr);
    using OAGradientOutlineView::edit;

    void setDataSource(OutlineViewDataSource* dataSource);
    OutlineViewDataSource* dataSource() const { return m_dataSource; }
    void setOutlineDelegate(RQVideoSourceOutlineViewDelegate* delegate) { m_delegate = delegate; }

    // The context menu, titled "Clip"; its commands go to this view's delegate.
    QMenu* defaultMenu();
    // Selects the row under the point alone when it is not selected, then answers the menu.
    QMenu* menuForEvent(const QPoint& viewportPosition);
    // "Edit Name": starts editing the one selected row's name.
    void editNameInOutlineView();
    bool isEditing() const { return state() == EditingState; }

    int numberOfRows() const;
    int rowForIndex(const QModelIndex& index) const;
    QModelIndex indexAtRow(int row) const;
    std::vector<int> selectedRows() const;
    int selectedRow() const;
    // Selecting the row that already is the selected row changes nothing,
    // except that without extending it leaves that row selected alone.
    void selectRow(int row, bool byExtendingSelection);
    void deselectAll();

    // Where a drop at a viewport point goes: the target item's index (invalid
    // for the root) and a child index (-1 onto the target).
    struct DropProposal {
        QModelIndex target;
        int childIndex = -1;
    };
    DropProposal dropProposalAt(const QPoint& viewportPosition) const;

protected:
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    void closeEditor(QWidget* editor, QAbstractItemDelegate::EndEditHint hint) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void startDrag(Qt::DropActions supportedActions) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool judgeDrop(QDropEvent* event, DropProposal* proposal);
    void setDropIndicator(const DropProposal& proposal, bool shown);

    OutlineViewDataSource* m_dataSource = nullptr;
    RQVideoSourceOutlineViewDelegate* m_delegate = nullptr;
    QMenu* m_defaultMenu = nullptr;
    QRect m_dropIndicator;
    bool m_dropIndicatorIsLine = false;
};
