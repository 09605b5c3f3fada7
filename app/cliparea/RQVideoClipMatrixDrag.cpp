// The clip matrix as a drag source and drop target, its context menu and its printing.
#include "app/cliparea/RQClipAreaServices.h"
#include "app/cliparea/RQVideoClipMatrix.h"
#include "app/cliparea/RQVideoClipMatrixDelegate.h"
#include "catalog/files/RQClipFiles.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/support/Prefs.h"
#include "platform/Localization.h"
#include "widgets/RQPrivateDragData.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QDrag>
#include <QMenu>
#include <QMimeData>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QUrl>

#include <QCoreApplication>

#include <cmath>
#include <set>

namespace {

// The live matrices, so a drag's source mark is checked before it is used.
std::set<const RQVideoClipMatrix*>& liveMatrices()
{
    // The set is built on first use, so a matrix can register itself at any time without depending
    // on the order in which static objects of other files are set up.
    static std::set<const RQVideoClipMatrix*> matrices;
    return matrices;
}

QString sourceMarkType()
{
    return QStringLiteral("application/x-reelquill-clip-matrix");
}

// The mark is the process id and the matrix address in decimal, joined by a colon: process 4312
// with a matrix at address 0x1000 gives "4312:4096". The process id is needed because another
// running copy of the program could have a matrix at the same address.
QByteArray sourceMark(const RQVideoClipMatrix* matrix)
{
    return QByteArray::number(QCoreApplication::applicationPid()) + ':' +
           QByteArray::number(quintptr(matrix));
}

} // namespace

// Registration is by address in a set, so adding a matrix twice or removing one that is not there
// changes nothing. A matrix has to be taken out before it is destroyed, or sourceMatrixOf could
// hand out a dangling pointer.
void RQVideoClipMatrix::registerLive(const RQVideoClipMatrix* matrix, bool live)
{
    if (live)
        liveMatrices().insert(matrix);
    else
        liveMatrices().erase(matrix);
}

RQVideoClipMatrix* RQVideoClipMatrix::sourceMatrixOf(const QMimeData* data)
{
    if (!data || !data->hasFormat(sourceMarkType()))
        return nullptr;
    const QByteArray mark = data->data(sourceMarkType());
    // The address in the mark is never turned back into a pointer. Each live matrix has its mark
    // built afresh and compared as text, so a drag from another process, or from a matrix that has
    // since gone, matches nothing and yields null.
    for (const RQVideoClipMatrix* matrix : liveMatrices()) {
        if (sourceMark(matrix) == mark)
            return const_cast<RQVideoClipMatrix*>(matrix);
    }
    return nullptr;
}

// --- Drag source

QStringList RQVideoClipMatrix::dvFilenamesForSelectedCells() const
{
    const RQClipAreaServices& services = RQClipAreaServices::shared();
    QStringList files;
    for (const RQVideoClipPtr& clip : selectedVideoClips()) {
        // A clip whose original is gone adds no entry, so the result can be shorter than the
        // selection, or empty.
        if (!RQClipFiles::doesOriginalClipStillExist(*clip))
            continue;
        if (!clip->hasBeenSplit()) {
            files << RQClipFiles::pathToOriginalClip(*clip);
            continue;
        }
        // A split clip is represented by a reference movie instead of its original file. An unset
        // service gives an empty string and so takes the same path as a failed creation: the
        // failure is logged, the clip is left out and the loop goes on.
        const QString reference =
            services.createRefMovieToDVClip ? services.createRefMovieToDVClip(clip) : QString();
        if (reference.isEmpty())
            services.writeConsole(
                QStringLiteral("_dvFilenamesForSelectedCells: failed to create ref movie to our DV clip."));
        else
            files << reference;
    }
    return files;
}

QStringList RQVideoClipMatrix::compressedFilenamesForSelectedCells() const
{
    QStringList files;
    for (const RQVideoClipPtr& clip : selectedVideoClips()) {
        if (RQClipFiles::hasClipBeenCompressed(*clip))
            files << RQClipFiles::compressedMoviePath(*clip);
    }
    return files;
}

QMimeData* RQVideoClipMatrix::mimeDataForSelection() const
{
    // The application's own drag data, so the outline takes it as clips (and
    // never as files to import) and knows the container they come from.
    auto* data = new RQPrivateDragData(videoClipPasteboardType(), QByteArrayLiteral("hi there"));
    if (m_delegate)
        data->setClipSourceContainer(m_delegate->matrixContainer());
    const QStringList dvFiles = dvFilenamesForSelectedCells();
    // Compressed files are looked up only when the preference allows it, and they stand in for the
    // DV list as a whole, not clip by clip. With three clips selected and one DV original left,
    // the drag carries that one file and no compressed ones.
    const QStringList compressed = Prefs::sharedPrefs().dragCompressedClipsIfDVNotAvailable()
                                       ? compressedFilenamesForSelectedCells()
                                       : QStringList();
    const QStringList& files = dvFiles.isEmpty() ? compressed : dvFiles;
    if (!files.isEmpty()) {
        QList<QUrl> urls;
        for (const QString& file : files)
            urls << QUrl::fromLocalFile(file);
        data->setUrls(urls);
    }
    // The clip type is a marker only: the receiver takes the clips from the main window's selection.
    data->setData(sourceMarkType(), sourceMark(this));
    return data;
}

// The cell is first drawn alone into its own pixmap, so that the finished picture can be faded as
// one piece to 75 percent. The frame and the count go on top at full opacity.
QPixmap RQVideoClipMatrix::dragImageForCell(int index) const
{
    const QSize size = cellSize().toSize();
    QPixmap cellImage(size);
    cellImage.fill(Qt::transparent);
    // The inner block ends the painter on cellImage before that pixmap is drawn into the second
    // one. With no cell at the index the picture stays transparent behind the frame and the count.
    if (RQVideoClipCell* c = cell(index)) {
        QPainter painter(&cellImage);
        c->drawWithFrame(painter, QRectF(QPointF(0, 0), cellSize()), this);
    }
    QPixmap image(size);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setOpacity(0.75);
    painter.drawPixmap(0, 0, cellImage);
    painter.setOpacity(1.0);
    painter.setPen(Qt::gray);
    // The half-pixel inset centres the one-pixel pen on the outermost pixels. For a width of 100
    // the edges lie at 0.5 and 99.5, so the right and bottom lines are not cut off.
    painter.drawRect(QRectF(0.5, 0.5, size.width() - 1.0, size.height() - 1.0));
    QFont font = QApplication::font();
    font.setPixelSize(14);
    font.setBold(true);
    painter.setFont(font);
    const QString count = QString::number(selectedVideoClips().size());
    // The bounding rectangle is relative to the text's baseline origin, so it is moved by the same
    // (10, 20) that drawText uses below. Changing one without the other would separate the digits
    // from their black box.
    const QRectF textRect = QFontMetricsF(font).boundingRect(count).translated(10.0, 20.0);
    painter.fillRect(textRect, Qt::black);
    painter.setPen(Qt::white);
    painter.drawText(QPointF(10.0, 20.0), count);
    return image;
}

void RQVideoClipMatrix::startDrag()
{
    // Copying is offered whatever the delegate answers, so a container that does not let its clips
    // go can still be dragged from.
    const Qt::DropActions allowed =
        (m_delegate ? m_delegate->possibleSourceDragOperations() : Qt::CopyAction) | Qt::CopyAction;
    auto* drag = new QDrag(this);
    drag->setMimeData(mimeDataForSelection());
    drag->setPixmap(dragImageForCell(m_press.cell));
    // The hot spot is the press position within the cell, which keeps the picture under the
    // pointer where it was grabbed. A press at (130, 45) in a cell starting at (120, 40) gives
    // (10, 5).
    drag->setHotSpot((m_press.point - m_layout.cellFrame(m_press.cell).topLeft()).toPoint());
    // exec() runs its own event loop, during which this matrix can be destroyed. The drag object
    // is its child and would go with it, so neither may be touched afterwards unless the guarded
    // pointer still holds.
    QPointer<RQVideoClipMatrix> self(this);
    const Qt::DropAction done = drag->exec(allowed, Qt::CopyAction);
    if (self)
        dragEnded(done, drag->target());
}

void RQVideoClipMatrix::dragEnded(Qt::DropAction done, QObject* target)
{
    // Only a move that another place of this application took (the outline
    // moving the clips into another container) removes them here; a move
    // into this matrix is a reordering, one outside the application a copy.
    auto* targetWidget = qobject_cast<QWidget*>(target);
    // The reported target may be a child widget of the matrix, so descendants count as this matrix
    // too.
    const bool intoThisMatrix = targetWidget && (targetWidget == this || isAncestorOf(targetWidget));
    if (done == Qt::MoveAction && target && !intoThisMatrix)
        deleteSelection();
    eraseDropLineIfNeeded();
}

// --- Drop target

bool RQVideoClipMatrix::acceptsDropFrom(const QDropEvent* event) const
{
    if (!event->mimeData()->hasFormat(videoClipPasteboardType()))
        return false;
    // Clips dragged from another container would arrive here as this
    // matrix's own selection; only a matrix of the same container may drop.
    const RQVideoClipMatrix* source = sourceMatrixOf(event->mimeData());
    if (!source)
        return false;
    // A drop within the same matrix needs no comparison of containers.
    if (source == this)
        return true;
    const RQVideoClipContainerPtr ours = m_delegate ? m_delegate->matrixContainer() : nullptr;
    const RQVideoClipContainerPtr theirs =
        source->delegate() ? source->delegate()->matrixContainer() : nullptr;
    // The test of ours keeps two matrices that both lack a container from counting as a match,
    // since null would equal null.
    return ours && ours == theirs;
}

void RQVideoClipMatrix::dragEnterEvent(QDragEnterEvent* event)
{
    if (acceptsDropFrom(event))
        event->acceptProposedAction();
    else
        event->ignore();
}

// This runs for each pointer move and keeps the drop line and the answer to the drag in step. The
// cell and side it stores through updateDropLine are what dropEvent later acts on.
void RQVideoClipMatrix::dragMoveEvent(QDragMoveEvent* event)
{
    if (!acceptsDropFrom(event)) {
        eraseDropLineIfNeeded();
        event->ignore();
        return;
    }
    const QPointF point = event->position();
    const int index = m_layout.cellIndexAt(point);
    const int side = index >= 0 ? RQClipMatrixLayout::dropSide(m_layout.cellFrame(index), point) : 0;
    // The index is tested first so that cell(index) is dereferenced only for a position inside a
    // cell. Cells without a clip are refused because a move needs a clip to go before or after.
    if (index < 0 || side == 0 || !cell(index)->videoClip()) {
        eraseDropLineIfNeeded();
        event->ignore(m_layout.cellFrame(index).toAlignedRect());
        return;
    }
    updateDropLine(index, side);
    // startDrag names copy as its default action, so the move has to be set here explicitly before
    // the event is accepted.
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void RQVideoClipMatrix::dragLeaveEvent(QDragLeaveEvent*)
{
    eraseDropLineIfNeeded();
}

void RQVideoClipMatrix::dropEvent(QDropEvent* event)
{
    // The target is read before the drop line is erased, because erasing resets the cell to -1 and
    // the side to 0, and every drop would then be refused below.
    const int index = m_droppedOnCell;
    const int side = m_dragSide;
    eraseDropLineIfNeeded();
    const RQVideoClipPtr target = cell(index) ? cell(index)->videoClip() : nullptr;
    if (!acceptsDropFrom(event) || !target || side == 0 || !m_delegate) {
        event->ignore();
        return;
    }
    // The dragged clips are the source matrix's selection (this matrix's own
    // or that of another section of the same container).
    const RQVideoClipMatrix* source = sourceMatrixOf(event->mimeData());
    const RQVideoClipList clips = source->selectedVideoClips();
    // A negative side means before the target clip and a positive one after it; zero was turned
    // away above.
    const bool moved = side < 0 ? m_delegate->moveClipsBeforeClip(clips, target)
                                : m_delegate->moveClipsAfterClip(clips, target);
    if (!moved) {
        event->ignore();
        return;
    }
    event->setDropAction(Qt::MoveAction);
    event->accept();
}

void RQVideoClipMatrix::updateDropLine(int index, int side)
{
    const QRectF bar = RQClipMatrixLayout::dropLineRect(m_layout.cellFrame(index), side);
    // The old bar is repainted only when the line has moved. The one-pixel margin covers what
    // rounding to whole pixels could leave behind at the edges.
    if (bar != m_lastDropLineRect)
        update(m_lastDropLineRect.toAlignedRect().adjusted(-1, -1, 1, 1));
    m_lastDropLineRect = bar;
    m_droppedOnCell = index;
    m_dragSide = side;
    update(bar.toAlignedRect().adjusted(-1, -1, 1, 1));
}

// Besides repainting the bar's area, this withdraws the drop target: with side 0 stored, dropEvent
// refuses the drop until a later drag move sets a new place.
void RQVideoClipMatrix::eraseDropLineIfNeeded()
{
    if (!m_lastDropLineRect.isNull())
        update(m_lastDropLineRect.toAlignedRect().adjusted(-1, -1, 1, 1));
    m_droppedOnCell = -1;
    m_dragSide = 0;
}

// --- Context menu

QMenu* RQVideoClipMatrix::defaultMenu()
{
    // One menu is shared by all matrices and built on the first call. The guarded pointer turns
    // null if the menu is deleted, and the next call then builds it again.
    static QPointer<QMenu> menu;
    if (menu)
        return menu;
    menu = new QMenu(platform::tr("Clip"));
    // The object name carries the command, which contextMenuEvent reads back from the chosen
    // action. Titles can therefore be translated freely, while the command names must stay as the
    // receiver expects them.
    const auto item = [](const char* title, const char* actionName) {
        QAction* action = menu->addAction(platform::tr(title));
        action->setObjectName(QString::fromLatin1(actionName));
    };
    item("Play DV Clip", "openDVMovieViewerForClips:");
    item("Play Compressed Clip", "openCompressedMovieViewerForClips:");
    menu->addSeparator();
    item("Compress Clips...", "archiveClipsInVideoSource:");
    menu->addSeparator();
    item("Delete Clip", "delete:");
    item("Delete Compressed Clip", "deleteCompressedClips:");
    item("Delete Original DV Clip", "deleteDVClips:");
    menu->addSeparator();
    item("Show DV Clip in File Manager", "revealDVClipInFinder:");
    item("Show Compressed Clip in File Manager", "revealCompressedClipInFinder:");
    return menu;
}

// This settles the selection before the menu opens, since the commands work on the selection. A
// click on an already selected cell leaves a multiple selection whole; a click on another clip
// selects that one alone, and a click on no clip clears the selection.
void RQVideoClipMatrix::prepareMenuAtPoint(QPointF point)
{
    const int index = m_layout.cellIndexAt(point);
    RQVideoClipCell* under = cell(index);
    if (!under || !under->videoClip()) {
        deselectAllCells();
        return;
    }
    if (!isCellSelected(index)) {
        selectOnly(index);
        delayedSelectionChangedNotification();
    }
}

void RQVideoClipMatrix::contextMenuEvent(QContextMenuEvent* event)
{
    prepareMenuAtPoint(event->pos());
    QAction* chosen = defaultMenu()->exec(event->globalPos());
    if (!chosen)
        return;
    const QString name = chosen->objectName();
    // Deletion is handled by the matrix itself. The other commands go to the service with this
    // matrix as their origin, and do nothing if no service is set.
    if (name == QLatin1String("delete:"))
        deleteSelection();
    else if (const auto& perform = RQClipAreaServices::shared().performCommand)
        perform(name, this);
}

// --- Printing

qreal RQVideoClipMatrix::adjustPageHeightNew(qreal proposedBottom, qreal top, qreal bottom) const
{
    // The limit is a fraction of the page height, measured back from the page's end. With top 0,
    // bottom 800 and a limit of 0.25 the value passed is 600.
    return m_layout.adjustPageEnd(Qt::Vertical, proposedBottom,
                                  bottom - (bottom - top) * heightAdjustLimit());
}

qreal RQVideoClipMatrix::adjustPageWidthNew(qreal proposedRight, qreal left, qreal right) const
{
    return m_layout.adjustPageEnd(Qt::Horizontal, proposedRight, right - (right - left) * widthAdjustLimit());
}

// The matrix is cut into a grid of page slices, printed left to right and then downwards, so two
// row starts and three column starts give six pages. Each page draws the cells that touch its
// slice.
void RQVideoClipMatrix::printToDevice(QPagedPaintDevice& device)
{
    const QRectF page = device.pageLayout().paintRectPixels(device.logicalDpiX());
    // Cells are laid out in points; the device's pixels are scaled to them.
    const qreal scale = device.logicalDpiX() / 72.0;
    const qreal pageWidth = page.width() / scale, pageHeight = page.height() / scale;
    const std::vector<qreal> columnsStarts =
        m_layout.pageStarts(Qt::Horizontal, pageWidth, widthAdjustLimit());
    const std::vector<qreal> rowStarts = m_layout.pageStarts(Qt::Vertical, pageHeight, heightAdjustLimit());
    const QSizeF total = m_layout.matrixSize();
    QPainter painter(&device);
    bool first = true;
    for (size_t r = 0; r < rowStarts.size(); ++r) {
        const qreal top = rowStarts[r];
        // A slice ends where the next begins, and the last one ends at the edge of the matrix.
        const qreal bottom = r + 1 < rowStarts.size() ? rowStarts[r + 1] : total.height();
        for (size_t c = 0; c < columnsStarts.size(); ++c) {
            const qreal left = columnsStarts[c];
            const qreal right = c + 1 < columnsStarts.size() ? columnsStarts[c + 1] : total.width();
            // The painter already starts on a first page, so a new one is requested only before
            // the later slices; otherwise the output would begin with a blank page.
            if (!first)
                device.newPage();
            first = false;
            const QRectF slice(left, top, right - left, bottom - top);
            painter.save();
            // Scaling comes before translating so that left and top are taken in points. The clip
            // is set last, in matrix coordinates, and save and restore keep one page's transform
            // from adding to the next.
            painter.scale(scale, scale);
            painter.translate(-left, -top);
            painter.setClipRect(slice);
            for (int i = 0; i < cellCount(); ++i) {
                const QRectF frame = m_layout.cellFrame(i);
                // A cell that crosses a page edge is drawn on both pages, and the clip leaves each
                // with its own part.
                if (frame.intersects(slice))
                    m_cells[size_t(i)]->drawWithFrame(painter, frame, this);
            }
            painter.restore();
        }
    }
}
