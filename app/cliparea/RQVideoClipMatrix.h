#pragma once

#include "catalog/model/RQVideoClipContainer.h"
#include "platform/Object.h"
#include "widgets/RQClipMatrixLayout.h"
#include "widgets/RQVideoClipCell.h"
#include "widgets/RQVideoClipListModel.h"

#include <QPointer>
#include <QWidget>

#include <memory>
#include <vector>

class QDrag;
class QItemSelection;
class QItemSelectionModel;
class QMenu;
class QMimeData;
class QPagedPaintDevice;
class RQVideoClipMatrixDelegate;

// The grid of clip cells of one clip container: a view of the clip list
// model. Cell i shows the model's row i; cells flow row by row and the cells
// after the last clip are empty. The selection is the selection model over
// the model (one selected row per selected clip, its current index the last
// selected cell); a cell is highlighted while its row is selected. The matrix
// is no scroll area of its own: the browser stacks its sections in one.
//
// Selection rules: a plain click selects its clip alone 0.1 s later unless a
// double click comes first; Control toggles a clip, Shift adds the run of
// cells from the last selected cell; Left on a row's first cell goes to the
// previous row's last, Right on a row's last to the next row's first. Every
// selection-changing call schedules its own RQMatrixSelectionDidChangeNotification
// (object: noticeSender()) for the next pass of the event loop; the delayed
// click selection posts one at once as well.
//
// Dragging the selection out carries "VideoClipPboardType" (a marker: the
// receiver takes the clips from the main window's selection) and, when there
// are any, the DV files (or reference movies of split clips) or else the
// compressed previews as file URLs. A drop of clips is a reordering and is
// taken only from a matrix of the same container; a drag that another
// container took as a move removes the clips here through the delegate.
class RQVideoClipMatrix : public QWidget {
    Q_OBJECT

public:
    static QString selectionDidChangeNotification()
    {
        return QStringLiteral("RQMatrixSelectionDidChangeNotification");
    }
    static QString videoClipPasteboardType() { return QStringLiteral("VideoClipPboardType"); }
    static constexpr qreal widthAdjustLimit() { return 0.5; }
    static constexpr qreal heightAdjustLimit() { return 0.75; }

    explicit RQVideoClipMatrix(QWidget* parent = nullptr);
    ~RQVideoClipMatrix() override;

    const platform::ObjectPtr& noticeSender() const { return m_noticeSender; }
    void setDelegate(RQVideoClipMatrixDelegate* delegate) { m_delegate = delegate; }
    RQVideoClipMatrixDelegate* delegate() const { return m_delegate; }
    void setPrototype(std::unique_ptr<RQVideoClipCell> prototype);

    // --- The clips shown
    // The matrix shows the model's rows: a reset reloads the grid (for the
    // visible width, without a selection), a changed row repaints its cell.
    // A new selection model comes with each model. Without a model set the
    // matrix shows a model of its own (null sets that one back).
    void setModel(RQVideoClipListModel* model);
    RQVideoClipListModel* model() const { return m_model; }
    QItemSelectionModel* selectionModel() const { return m_selection; }
    // Re-lays the grid for the model's rows and loads every cell.
    void loadFromModel();

    // --- Grid
    const RQClipMatrixLayout& layout() const { return m_layout; }
    void setCellSize(QSizeF size);
    QSizeF cellSize() const { return m_layout.cellSize(); }
    void setIntercellSpacing(QSizeF spacing);
    int numberOfRows() const { return m_layout.rows(); }
    int numberOfColumns() const { return m_layout.columns(); }
    int cellCount() const { return int(m_cells.size()); }
    RQVideoClipCell* cell(int index) const;
    RQVideoClipCell* cellAt(int row, int column) const;
    // The same cells keep their order and flow into the new shape; more are
    // made from the prototype, surplus ones dropped.
    void renewRows(int rows, int columns);
    void sizeToCells();
    // Every cell replaced by a new empty one from the prototype.
    void replaceAllCells();
    // The width of the enclosing scroll area's visible part (own width without one).
    qreal visibleWidth() const;
    // Re-lays the grid when the column count for the visible width changed.
    void possiblyResizeMatrixUsingClips(const RQVideoClipList& clips, bool preserveSelection);
    // The section sets the frame; a width change re-flows the clips.
    void setFrame(const QRectF& frame);
    void setDisplayTypeOfAllCells(int type);

    // --- Clips and selection
    RQVideoClipList videoClips() const;
    RQVideoClipList selectedVideoClips() const;
    std::vector<int> selectedCellIndexes() const;
    void selectVideoClips(const RQVideoClipList& clips);
    int cellIndexForVideoClip(const RQVideoClipPtr& clip) const;
    // The last selected cell (the anchor of Shift clicks); -1 for none.
    int selectedCellIndex() const;
    bool isCellSelected(int index) const;
    void selectCellAtRow(int row, int column); // adds to the selection
    void deselectAllCells();
    void deselectAllCellsNoNotification();
    void highlightCellNoNotification(int index);
    // Adds the cells to the selection in one step; no notice.
    void highlightCellsNoNotification(std::vector<int> indexes);
    void deselectSelectedCell();
    void selectAll();
    // Highlights (or clears) the cells from..to in cell order; anchor becomes the selected cell.
    void setSelectionFrom(int from, int to, int anchor, bool highlight);
    // The Delete command: the delegate removes the selected clips.
    void deleteSelection();

    // --- Dragging and dropping
    QStringList dvFilenamesForSelectedCells() const;
    QStringList compressedFilenamesForSelectedCells() const;
    // The data of a drag of the current selection.
    QMimeData* mimeDataForSelection() const;
    QPixmap dragImageForCell(int index) const;
    // The matrix a drag came from, by the source mark in its data (any
    // widget's drag event in this process); null for another source.
    static RQVideoClipMatrix* sourceMatrixOf(const QMimeData* data);
    // After a drag of the selection ended with done, taken by target (null:
    // outside the application): a move into another place removes the clips.
    void dragEnded(Qt::DropAction done, QObject* target);
    int droppedOnCellIndex() const { return m_droppedOnCell; }
    int dragSide() const { return m_dragSide; }
    QRectF lastDropLineRect() const { return m_lastDropLineRect; }

    // --- Context menu and printing
    static QMenu* defaultMenu();
    // Prepares the selection for the context menu over point: an unselected
    // cell becomes the only selected one, no cell deselects all.
    void prepareMenuAtPoint(QPointF point);
    // The new bottom (right) edge of a page in matrix coordinates.
    qreal adjustPageHeightNew(qreal proposedBottom, qreal top, qreal bottom) const;
    qreal adjustPageWidthNew(qreal proposedRight, qreal left, qreal right) const;
    // Prints every cell on the device's pages, breaking pages at cell edges.
    void printToDevice(QPagedPaintDevice& device);

signals:
    void action();
    void doubleAction();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dragLeaveEvent(QDragLeaveEvent* event) override;
    void dropEvent(QDropEvent* event) override;

    // Runs the drag of the selection (synchronously) and then dragEnded.
    virtual void startDrag();

private:
    struct Press {
        QPointF point;
        int cell = -1;
        RQVideoClipPtr clip;
        bool shift = false;
        bool command = false;
        int clickCount = 1;
        bool tracking = false;
    };

    void beginPress(QMouseEvent* event, int clickCount);
    void trackDragged(QMouseEvent* event);
    void finishClick(QPointF releasePoint);
    void selectCellAfterDelay(int index);
    void delayedSelectCell(int index);
    void delayedSelectionChangedNotification();
    void sendSelectionChangeNotification();
    void selectOnly(int index);
    void highlight(int index, bool on);
    // Selects or deselects the shown clips from..to (in order) in one step.
    void selectRange(int from, int to, bool on);
    void setAnchor(int index);
    int shownCount() const;
    void fillCells(int from, int to);
    void selectionModelChanged(const QItemSelection& selected, const QItemSelection& deselected);
    bool acceptsDropFrom(const QDropEvent* event) const;
    void updateDropLine(int cell, int side);
    void eraseDropLineIfNeeded();
    static void registerLive(const RQVideoClipMatrix* matrix, bool live);
    void modelRowsChanged(int first, int last);

    platform::ObjectPtr m_noticeSender;
    RQVideoClipMatrixDelegate* m_delegate = nullptr;
    RQVideoClipListModel* m_ownModel = nullptr;
    QPointer<RQVideoClipListModel> m_model;
    QItemSelectionModel* m_selection = nullptr;
    int m_displayType = -1;
    std::unique_ptr<RQVideoClipCell> m_prototype;
    std::vector<std::unique_ptr<RQVideoClipCell>> m_cells;
    RQClipMatrixLayout m_layout;
    bool m_doubleActionPerformed = false;
    Press m_press;
    QRectF m_lastDropLineRect;
    int m_droppedOnCell = -1;
    int m_dragSide = 0;
};
