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

#include <QKeyEvent>
#include <QLabel>
#include <QWidget>

#include <algorithm>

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
    delete m_holderView.data();
}

void SingleContainerVideoClipViewController::initializeUI()
{
    m_imageMatrix->setDelegate(this);
    m_imageMatrix->setPrototype(std::make_unique<RQTitledVideoClipCell>());
    connect(m_imageMatrix, &RQVideoClipMatrix::doubleAction, this, [this] { clipDoubleClicked(); });
    setupClipImageMatrix();
    m_matrixObserver = platform::NotificationCenter::defaultCenter().addObserver(
        RQVideoClipMatrix::selectionDidChangeNotification(),
        [this](const platform::Notification&) { matrixSelectionDidChange(); }, m_imageMatrix->noticeSender());
}

void SingleContainerVideoClipViewController::setupClipImageMatrix()
{
    m_imageMatrix->replaceAllCells();
    const bool detail = Prefs::sharedPrefs().clipDisplayMode() == PrefsValue::DetailDisplayMode;
    m_imageMatrix->setDisplayTypeOfAllCells(detail ? RQTitledVideoClipCell::DetailType
                                                   : RQTitledVideoClipCell::IconType);
    setCellSizeFromImageSize(QSizeF(Prefs::sharedPrefs().displayClipImageSize()));
}

void SingleContainerVideoClipViewController::setCellSizeFromImageSize(QSizeF size)
{
    const bool icon = Prefs::sharedPrefs().clipDisplayMode() == PrefsValue::IconDisplayMode;
    m_imageMatrix->setCellSize(QSizeF(size.width() + (icon ? 8.0 : 200.0), size.height() + 18.0));
    m_imageMatrix->setDisplayTypeOfAllCells(icon ? RQTitledVideoClipCell::IconType
                                                 : RQTitledVideoClipCell::DetailType);
    resizeMatrixUsingClips(m_imageMatrix->videoClips(), true);
    m_imageMatrix->update();
}

void SingleContainerVideoClipViewController::resizeMatrixUsingClips(const RQVideoClipList& clips,
                                                                    bool preserveSelection)
{
    RQVideoClipMatrix& matrix = *m_imageMatrix;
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
        if (index < matrix.cellCount() && matrix.cell(index)->videoClip())
            matrix.selectCellAtRow(matrix.layout().rowOf(index), matrix.layout().columnOf(index));
    }
}

void SingleContainerVideoClipViewController::resizeMatrixAndLoadUsingClips(const RQVideoClipList& clips)
{
    resizeMatrixUsingClips(clips, false);
    RQVideoClipMatrix& matrix = *m_imageMatrix;
    for (int i = 0; i < matrix.cellCount(); ++i)
        matrix.cell(i)->setVideoClip(size_t(i) < clips.size() ? clips[size_t(i)] : nullptr);
    matrix.update();
}

void SingleContainerVideoClipViewController::setSectionHeight(qreal height)
{
    m_holderView->resize(m_holderView->width(), int(std::ceil(height)));
}

void SingleContainerVideoClipViewController::setClipContainer(const RQVideoClipContainerPtr& container)
{
    const bool same = container && container == m_container;
    const RQVideoClipList previouslySelected = same ? selectedVideoClips() : RQVideoClipList();
    m_container = container;
    setSectionHeight(4000.0);
    const RQVideoClipList clips = container ? container->displayClips() : RQVideoClipList();
    m_imageMatrix->deselectAllCellsNoNotification();
    resizeMatrixAndLoadUsingClips(clips);
    // The same clips stay selected across a reload; a clip that left drops out
    // of the selection, and the browser hears of it.
    int kept = 0;
    for (const RQVideoClipPtr& clip : previouslySelected) {
        const int index = m_imageMatrix->cellIndexForVideoClip(clip);
        if (index >= 0) {
            m_imageMatrix->cell(index)->setHighlighted(true);
            ++kept;
        }
    }
    if (kept != int(previouslySelected.size()))
        m_imageMatrix->selectVideoClips(m_imageMatrix->selectedVideoClips());
    setSectionHeight(m_imageMatrix->height() + 25.0);
    setTitleForContainer();
    unregisterForChangeNotificationsForClips();
    registerForChangeNotificationsForClips(clips);
}

RQVideoClipList SingleContainerVideoClipViewController::selectedVideoClips() const
{
    return m_imageMatrix->selectedVideoClips();
}

void SingleContainerVideoClipViewController::clearSelectedClips()
{
    if (!m_imageMatrix->selectedCellIndexes().empty())
        m_imageMatrix->deselectAllCells();
}

void SingleContainerVideoClipViewController::clearSelectedClipsNoNotification()
{
    if (!m_imageMatrix->selectedCellIndexes().empty())
        m_imageMatrix->deselectAllCellsNoNotification();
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
    const qreal width = m_multi ? m_multi->visibleWidth() : m_holderView->width();
    m_holderView->resize(int(width), m_holderView->height());
    m_titleTF->resize(int(width), int(kTitleHeight));
    m_imageMatrix->resize(int(width), m_imageMatrix->height());
    resizeMatrixUsingClips(m_imageMatrix->videoClips(), true);
    setSectionHeight(m_imageMatrix->height() + 25.0);
}

void SingleContainerVideoClipViewController::prepareForViewRemoval()
{
    unregisterForChangeNotificationsForClips();
}

void SingleContainerVideoClipViewController::setTitleForContainer()
{
    m_titleTF->setText(titleForContainer());
}

QString SingleContainerVideoClipViewController::titleForContainer() const
{
    if (!m_container)
        return QString();
    QStringList path;
    for (RQVideoClipContainerPtr c = m_container; c; c = c->parentVideoClipContainer())
        path.prepend(c->name());
    QString title = platform::tr("%1 (%2 %3clips - %4 filtered)")
                        .arg(path.join(QStringLiteral(" > ")))
                        .arg(m_container->displayClips().size())
                        .arg(m_container->isCurrentlySearchingClips() ? platform::tr("matching ") : QString())
                        .arg(m_container->numberOfFilteredClips());
    const size_t selected = selectedVideoClips().size();
    if (selected > 0)
        title += platform::tr(" - %1 selected").arg(selected);
    return title;
}

void SingleContainerVideoClipViewController::registerForChangeNotificationsForClips(
    const RQVideoClipList& clips)
{
    // One observer for every clip: notices are coalesced by name, so the
    // posting objects tell whether one of ours changed.
    for (const RQVideoClipPtr& clip : clips)
        m_observedClips.insert(clip.get());
    if (clips.empty())
        return;
    m_clipObserver = platform::NotificationCenter::defaultCenter().addObserver(
        RQNotice::VideoClipDidChange,
        [this](const platform::Notification& notice) { clipDidChange(notice); });
}

void SingleContainerVideoClipViewController::unregisterForChangeNotificationsForClips()
{
    m_clipObserver.reset();
    m_observedClips.clear();
}

void SingleContainerVideoClipViewController::clipDidChange(const platform::Notification& notice)
{
    const auto ours = [this](const platform::ObjectPtr& object) {
        return m_observedClips.count(object.get()) > 0;
    };
    const bool any =
        ours(notice.object) || std::any_of(notice.postingObjects.begin(), notice.postingObjects.end(), ours);
    if (!any)
        return;
    for (int i = 0; i < m_imageMatrix->cellCount(); ++i) {
        RQVideoClipCell* cell = m_imageMatrix->cell(i);
        if (cell->videoClip())
            cell->setVideoClip(cell->videoClip());
    }
    m_imageMatrix->update();
}

void SingleContainerVideoClipViewController::matrixSelectionDidChange()
{
    if (m_multi)
        m_multi->takeSelectionFromController(this);
    setTitleForContainer();
}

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
    const RQVideoClipList clips = selectedVideoClips();
    if (clips.empty())
        return false;
    if (m_container->confirmClipRemoval()) {
        const int answer =
            RQAlertService::run(platform::tr("Are you sure you want to delete the selected clips?"),
                                platform::tr("You can still undo this operation if you choose OK."),
                                {platform::tr("OK"), platform::tr("Cancel")});
        if (answer != RQAlertService::DefaultButton)
            return false;
    }
    for (const RQVideoClipPtr& clip : clips)
        m_container->removeFromClips(clip);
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
    if (!m_container)
        return false;
    m_container->moveClipsBeforeClip(clips, clip);
    if (m_multi)
        m_multi->outlineSelectionContentsHaveChanged();
    return true;
}

bool SingleContainerVideoClipViewController::moveClipsAfterClip(const RQVideoClipList& clips,
                                                                const RQVideoClipPtr& clip)
{
    if (!m_container)
        return false;
    m_container->moveClipsAfterClip(clips, clip);
    if (m_multi)
        m_multi->outlineSelectionContentsHaveChanged();
    return true;
}
