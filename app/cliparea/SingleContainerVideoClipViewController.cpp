/*
 * Runs one section of the clip browser: a title label and a clip matrix inside a holder widget,
 * with a list model feeding the matrix from the current container. Setting a container reloads the
 * model, restores the selection, fits the height, rebuilds the title and observes the container
 * and its ancestors. The matrix calls back through the delegate methods for keys, deletion and
 * drops, and its selection notices update the browser and the title. The browser pointer may be
 * null, so it is tested before use.
 */
#include "app/cliparea/SingleContainerVideoClipViewController.h"

#include "app/cliparea/MultiVideoClipViewController.h"
#include "app/cliparea/RQClipAreaServices.h"
#include "app/cliparea/RQVideoClipMatrix.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/support/Prefs.h"
#include "platform/Localization.h"
#include "platform/UndoManager.h"
#include "widgets/RQAlertService.h"
#include "widgets/RQTitledVideoClipCell.h"
#include "widgets/RQVideoClipListModel.h"

#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QWidget>

#include <algorithm>
#include <set>

// The holder is created without a parent, so the destructor has to delete it; the label and the
// matrix are its children and go with it. The title takes 20 units and the matrix starts at 22,
// leaving a gap of two.
SingleContainerVideoClipViewController::SingleContainerVideoClipViewController(QObject* parent)
    : QObject(parent)
{
    m_holderView = new QWidget;
    m_titleTF = new QLabel(m_holderView);
    m_titleTF->setGeometry(0, 0, 400, int(kTitleHeight));
    QFont bold = m_titleTF->font();
    bold.setBold(true);
    m_titleTF->setFont(bold);
    m_imageMatrix = new RQVideoClipMatrix(m_holderView);
    m_imageMatrix->move(0, int(kMatrixTop));
    initializeUI();
}

SingleContainerVideoClipViewController::~SingleContainerVideoClipViewController()
{
    // The guarded pointer is null if a parent widget has already deleted the holder, and deleting
    // null does nothing.
    delete m_holderView.data();
}

void SingleContainerVideoClipViewController::initializeUI()
{
    m_imageMatrix->setDelegate(this);
    m_imageMatrix->setPrototype(std::make_unique<RQTitledVideoClipCell>());
    m_clipModel = new RQVideoClipListModel(this);
    m_imageMatrix->setModel(m_clipModel);
    connect(m_imageMatrix, &RQVideoClipMatrix::doubleAction, this, [this] { clipDoubleClicked(); });
    setupClipImageMatrix();
    // The sender argument limits the notices to this section's own matrix; other sections post
    // under the same name.
    m_matrixObserver = platform::NotificationCenter::defaultCenter().addObserver(
        RQVideoClipMatrix::selectionDidChangeNotification(),
        [this](const platform::Notification&) { matrixSelectionDidChange(); }, m_imageMatrix->noticeSender());
}

void SingleContainerVideoClipViewController::setupClipImageMatrix()
{
    // The cells are replaced first, so the display type and size set below apply to the new ones.
    m_imageMatrix->replaceAllCells();
    const bool detail = Prefs::sharedPrefs().clipDisplayMode() == PrefsValue::DetailDisplayMode;
    m_imageMatrix->setDisplayTypeOfAllCells(detail ? RQTitledVideoClipCell::DetailType
                                                   : RQTitledVideoClipCell::IconType);
    setCellSizeFromImageSize(QSizeF(Prefs::sharedPrefs().displayClipImageSize()));
}

void SingleContainerVideoClipViewController::setCellSizeFromImageSize(QSizeF size)
{
    const bool icon = Prefs::sharedPrefs().clipDisplayMode() == PrefsValue::IconDisplayMode;
    // An image size of 160 by 120 gives cells of 168 by 138 in icon mode and 360 by 138 in detail
    // mode.
    m_imageMatrix->setCellSize(QSizeF(size.width() + (icon ? 8.0 : 200.0), size.height() + 18.0));
    m_imageMatrix->setDisplayTypeOfAllCells(icon ? RQTitledVideoClipCell::IconType
                                                 : RQTitledVideoClipCell::DetailType);
    // The number of columns depends on the cell width, so the grid is laid out again only after
    // the new size is set.
    resizeMatrixUsingClips(m_imageMatrix->videoClips(), true);
    m_imageMatrix->update();
}

void SingleContainerVideoClipViewController::resizeMatrixUsingClips(const RQVideoClipList& clips,
                                                                    bool preserveSelection)
{
    RQVideoClipMatrix& matrix = *m_imageMatrix;
    // The selection is noted as cell indexes before renewRows changes the grid, because a cell's
    // row and column depend on the number of columns while its index does not.
    const std::vector<int> selected = matrix.selectedCellIndexes();
    const int columns = RQClipMatrixLayout::columnsForWidth(matrix.visibleWidth(), matrix.cellSize().width());
    matrix.renewRows(RQClipMatrixLayout::rowsForCount(int(clips.size()), columns), columns);
    const bool detail = Prefs::sharedPrefs().clipDisplayMode() == PrefsValue::DetailDisplayMode;
    matrix.setDisplayTypeOfAllCells(detail ? RQTitledVideoClipCell::DetailType
                                           : RQTitledVideoClipCell::IconType);
    matrix.sizeToCells();
    if (!preserveSelection)
        return;
    // The cells keep their order, so each selected cell is selected again at its new place.
    for (int index : selected) {
        // An index beyond the new grid, or one whose cell holds no clip, drops out of the
        // selection.
        if (index < matrix.cellCount() && matrix.cell(index)->videoClip())
            matrix.selectCellAtRow(matrix.layout().rowOf(index), matrix.layout().columnOf(index));
    }
}

void SingleContainerVideoClipViewController::setSectionHeight(qreal height)
{
    // Rounding up keeps a fractional height from cutting the last line: 310.2 becomes 311.
    m_holderView->resize(m_holderView->width(), int(std::ceil(height)));
}

void SingleContainerVideoClipViewController::setClipContainer(const RQVideoClipContainerPtr& container)
{
    // Null never counts as the same container, so emptying the section also drops the selection.
    const bool same = container && container == m_container;
    // The selected clips are copied before the model is reset, as the reset clears the selection
    // in the matrix.
    const RQVideoClipList previouslySelected = same ? selectedVideoClips() : RQVideoClipList();
    m_container = container;
    // This height lasts only while loading; the real one is set below, once the matrix has its
    // rows.
    setSectionHeight(4000.0);
    // The model's reset reloads the matrix without a selection.
    m_clipModel->setContainer(container);
    // The same clips stay selected across a reload; a clip that left drops out
    // of the selection, and the browser hears of it.
    std::vector<int> kept;
    for (const RQVideoClipPtr& clip : previouslySelected) {
        const int index = m_imageMatrix->cellIndexForVideoClip(clip);
        if (index >= 0)
            kept.push_back(index);
    }
    // Selecting quietly means that a reload which keeps every clip is not announced as a change of
    // selection.
    m_imageMatrix->highlightCellsNoNotification(kept);
    // If three clips were selected and one has left, two are kept, the counts differ and the
    // remaining two are selected again, this time with a notification.
    if (kept.size() != previouslySelected.size())
        m_imageMatrix->selectVideoClips(m_imageMatrix->selectedVideoClips());
    // The matrix starts at 22, so adding 25 leaves 3 below it; a matrix 300 high gives a section
    // of 325.
    setSectionHeight(m_imageMatrix->height() + 25.0);
    setTitleForContainer();
    observeContainerPath();
}

void SingleContainerVideoClipViewController::observeContainerPath()
{
    // The old observers go first, so that notices about the former container's path no longer
    // reach this section.
    m_containerObservers.clear();
    // Containers on the path may share a notification name. The set registers each name once, so
    // one notice does not rebuild the title several times.
    std::set<QString> names;
    for (RQVideoClipContainerPtr c = m_container; c; c = c->parentVideoClipContainer())
        names.insert(c->didChangeNotificationName());
    // No sender is given, so notices from unrelated containers arrive too; containerDidChange
    // filters them.
    for (const QString& name : names)
        m_containerObservers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            name, [this](const platform::Notification& notice) { containerDidChange(notice); }));
}

void SingleContainerVideoClipViewController::containerDidChange(const platform::Notification& notice)
{
    // Notices are coalesced by name: any of the posting objects may be on our path.
    const auto onPath = [this](const platform::ObjectPtr& object) {
        for (RQVideoClipContainerPtr c = m_container; c && object; c = c->parentVideoClipContainer()) {
            // Casting to void gives the address of the complete object. The two pointers have
            // different static types and could otherwise point to different base parts of the same
            // object. A null object ends the loop at once and gives false.
            if (dynamic_cast<const void*>(c.get()) == dynamic_cast<const void*>(object.get()))
                return true;
        }
        return false;
    };
    if (onPath(notice.object) ||
        std::any_of(notice.postingObjects.begin(), notice.postingObjects.end(), onPath))
        setTitleForContainer();
}

RQVideoClipList SingleContainerVideoClipViewController::selectedVideoClips() const
{
    return m_imageMatrix->selectedVideoClips();
}

void SingleContainerVideoClipViewController::clearSelectedClips()
{
    // With nothing selected the call is skipped, so no needless selection change is started.
    if (!m_imageMatrix->selectedCellIndexes().empty())
        m_imageMatrix->deselectAllCells();
}

void SingleContainerVideoClipViewController::clearSelectedClipsNoNotification()
{
    if (!m_imageMatrix->selectedCellIndexes().empty())
        m_imageMatrix->deselectAllCellsNoNotification();
    // No notification will arrive to refresh the title, so the selected count is brought up to
    // date here.
    setTitleForContainer();
}

void SingleContainerVideoClipViewController::selectVideoClips(const RQVideoClipList& clips)
{
    m_imageMatrix->selectVideoClips(clips);
}

void SingleContainerVideoClipViewController::clipImageSizeChanged(QSizeF size)
{
    setCellSizeFromImageSize(size);
}

void SingleContainerVideoClipViewController::clipDisplayModeChanged(const QString&)
{
    setupClipImageMatrix();
}

void SingleContainerVideoClipViewController::clipBadgesVisibilityChanged()
{
    m_imageMatrix->update();
}

void SingleContainerVideoClipViewController::adjustViewWidth()
{
    // Inside a browser the section takes the browser's visible width; on its own it keeps the
    // holder's width.
    const qreal width = m_multi ? m_multi->visibleWidth() : m_holderView->width();
    m_holderView->resize(int(width), m_holderView->height());
    // The label is 10 narrower than the section, and never negative when the section is narrower
    // than that.
    m_titleTF->resize(std::max(0, int(width) - 10), int(kTitleHeight));
    showTitleInWidth();
    m_imageMatrix->resize(int(width), m_imageMatrix->height());
    // The matrix must have its new width before the columns are counted, and the section height
    // follows last because the number of rows may have changed.
    resizeMatrixUsingClips(m_imageMatrix->videoClips(), true);
    setSectionHeight(m_imageMatrix->height() + 25.0);
}

// This stops the title updates and empties the model, but m_container is left set, so
// ourContainer() still returns it.
void SingleContainerVideoClipViewController::prepareForViewRemoval()
{
    m_containerObservers.clear();
    m_clipModel->setContainer(nullptr);
}

void SingleContainerVideoClipViewController::setTitleForContainer()
{
    // The full text is kept apart from the shown text, so a later change of width shortens it
    // afresh and not from an already shortened title.
    m_fullTitle = titleForContainer();
    showTitleInWidth();
}

void SingleContainerVideoClipViewController::showTitleInWidth()
{
    // A title wider than a narrow window loses its middle, not its counts;
    // the whole title is the label's tool tip.
    // The path gives way first, so the counts stay readable.
    const QFontMetrics metrics(m_titleTF->font());
    const int width = std::max(1, m_titleTF->width());
    QString shown = m_fullTitle;
    if (metrics.horizontalAdvance(shown) > width) {
        const QString path = containerPath();
        // The rest is the part with the counts. With a width of 300 and counts taking 180, the
        // path is shortened to 120. If a translation does not put the path first, the rest is
        // empty and the whole title is shortened at its end.
        const QString rest = m_fullTitle.startsWith(path) ? m_fullTitle.mid(path.size()) : QString();
        shown = rest.isEmpty() ? metrics.elidedText(m_fullTitle, Qt::ElideRight, width)
                               : metrics.elidedText(path, Qt::ElideRight,
                                                    std::max(1, width - metrics.horizontalAdvance(rest))) +
                                     rest;
    }
    m_titleTF->setText(shown);
    m_titleTF->setToolTip(m_fullTitle);
}

QString SingleContainerVideoClipViewController::containerPath() const
{
    QStringList path;
    for (RQVideoClipContainerPtr c = m_container; c; c = c->parentVideoClipContainer())
        path.prepend(c->name());
    return path.join(QStringLiteral(" > "));
}

QString SingleContainerVideoClipViewController::titleForContainer() const
{
    if (!m_container)
        return QString();
    // The word "matching " brings its own trailing space, so leaving it out does not double the
    // space before "clips". A search with 12 hits reads "A > B (12 matching clips - 3 filtered)".
    QString title =
        platform::tr("%@ (%d %@clips - %d filtered)",
                     {containerPath(), QString::number(m_container->displayClips().size()),
                      m_container->isCurrentlySearchingClips() ? platform::tr("matching ") : QString(),
                      QString::number(m_container->numberOfFilteredClips())});
    const size_t selected = selectedVideoClips().size();
    if (selected > 0)
        title += platform::tr(" - %d selected", {QString::number(selected)});
    return title;
}

void SingleContainerVideoClipViewController::matrixSelectionDidChange()
{
    if (m_multi)
        m_multi->takeSelectionFromController(this);
    setTitleForContainer();
}

// The Return and Enter keys come here too. The whole selection is opened, not just the clip under
// the pointer, and an empty selection opens nothing.
void SingleContainerVideoClipViewController::clipDoubleClicked()
{
    const RQVideoClipList clips = selectedVideoClips();
    const auto& open = RQClipAreaServices::shared().openMovieViewer;
    if (!clips.empty() && open)
        open(clips, m_container);
}

bool SingleContainerVideoClipViewController::tryToDeleteSelectedClips()
{
    if (!m_container || !m_container->canRemoveClips()) {
        RQClipAreaServices::shared().doBeep();
        return false;
    }
    // This list is a copy, so the loop below is unaffected when removing clips changes the matrix
    // and its selection.
    const RQVideoClipList clips = selectedVideoClips();
    if (clips.empty())
        return false;
    if (m_container->confirmClipRemoval()) {
        const int answer =
            RQAlertService::run(platform::tr("Are you sure you want to delete the selected clips?"),
                                platform::tr("You can still undo this operation if you choose OK."),
                                {platform::tr("OK"), platform::tr("Cancel")});
        // Any answer other than OK leaves the clips in place and reports that nothing was removed.
        if (answer != RQAlertService::DefaultButton)
            return false;
    }
    for (const RQVideoClipPtr& clip : clips)
        m_container->removeFromClips(clip);
    // The undo step is named after the removals, and only if the container has an undo manager.
    if (const auto undo = m_container->undoManager())
        undo->setActionName(platform::tr("Delete Clip"));
    return true;
}

Qt::DropActions SingleContainerVideoClipViewController::possibleSourceDragOperations() const
{
    if (m_container && m_container->canMoveClipsOutOfContainer())
        return Qt::CopyAction | Qt::MoveAction;
    return Qt::CopyAction;
}

bool SingleContainerVideoClipViewController::keyDownInMatrix(QKeyEvent* event, RQVideoClipMatrix*)
{
    switch (event->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        clipDoubleClicked();
        return true;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        // The result is passed on, so a refused or cancelled deletion returns false here, whereas
        // handleDeleteAction returns true in either case.
        return tryToDeleteSelectedClips();
    default:
        return false;
    }
}

bool SingleContainerVideoClipViewController::handleDeleteAction(RQVideoClipMatrix*)
{
    tryToDeleteSelectedClips();
    return true;
}

bool SingleContainerVideoClipViewController::moveClipsBeforeClip(const RQVideoClipList& clips,
                                                                 const RQVideoClipPtr& clip)
{
    // Returning false makes the matrix's dropEvent ignore the drop.
    if (!m_container)
        return false;
    m_container->moveClipsBeforeClip(clips, clip);
    // The browser is told after the move, when the container already has its new order.
    if (m_multi)
        m_multi->outlineSelectionContentsHaveChanged();
    return true;
}

bool SingleContainerVideoClipViewController::moveClipsAfterClip(const RQVideoClipList& clips,
                                                                const RQVideoClipPtr& clip)
{
    if (!m_container)
        return false;
    // As in moveClipsBeforeClip, the container does the reordering and the browser is told
    // afterwards.
    m_container->moveClipsAfterClip(clips, clip);
    if (m_multi)
        m_multi->outlineSelectionContentsHaveChanged();
    return true;
}
