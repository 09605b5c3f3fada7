#pragma once

#include "app/cliparea/RQVideoClipMatrixDelegate.h"
#include "catalog/model/RQVideoClipContainer.h"
#include "platform/NotificationCenter.h"

#include <QObject>
#include <QPointer>
#include <QSizeF>

#include <QLabel>
class QWidget;
class MultiVideoClipViewController;
class RQVideoClipMatrix;
class RQVideoClipListModel;

// One section of the clip browser: a title line over the clip matrix of one
// container. Idle (no container, no browser) while in the browser's pool.
//
// Reloading with the container already shown keeps the selected clips that
// are still shown selected; a new container starts with no selection.
// Main thread only.
class SingleContainerVideoClipViewController : public QObject, public RQVideoClipMatrixDelegate {
    Q_OBJECT

public:
    // The title field's height within the 25 points a section adds to its matrix.
    static constexpr qreal kTitleHeight = 20.0;
    static constexpr qreal kMatrixTop = 22.0;

    explicit SingleContainerVideoClipViewController(QObject* parent = nullptr);
    ~SingleContainerVideoClipViewController() override;

    const RQVideoClipContainerPtr& ourContainer() const { return m_container; }
    QWidget* holderView() const { return m_holderView; }
    RQVideoClipMatrix* imageMatrix() const { return m_imageMatrix; }
    QLabel* titleTF() const { return m_titleTF; }
    RQVideoClipListModel* clipModel() const { return m_clipModel; }

    // Loads the container's displayed clips (the same container reloads); null empties the section.
    void setClipContainer(const RQVideoClipContainerPtr& container);
    RQVideoClipList selectedVideoClips() const;
    void clearSelectedClips();
    void clearSelectedClipsNoNotification();
    void selectVideoClips(const RQVideoClipList& clips);
    MultiVideoClipViewController* multiController() const { return m_multi; }
    void setMultiController(MultiVideoClipViewController* controller) { m_multi = controller; }

    void clipImageSizeChanged(QSizeF size);
    void clipDisplayModeChanged(const QString& mode);
    void clipBadgesVisibilityChanged();
    void adjustViewWidth();
    void prepareViewForDisplay() {}
    void prepareForViewRemoval();
    void clipDoubleClicked();
    // Removes the selected clips after the container's rules; true when removed.
    bool tryToDeleteSelectedClips();

    // --- RQVideoClipMatrixDelegate
    Qt::DropActions possibleSourceDragOperations() const override;
    bool keyDownInMatrix(QKeyEvent* event, RQVideoClipMatrix* matrix) override;
    bool handleDeleteAction(RQVideoClipMatrix* matrix) override;
    bool moveClipsBeforeClip(const RQVideoClipList& clips, const RQVideoClipPtr& clip) override;
    bool moveClipsAfterClip(const RQVideoClipList& clips, const RQVideoClipPtr& clip) override;
    RQVideoClipContainerPtr matrixContainer() const override { return m_container; }

    // The title line: "path (n clips - m filtered)", with " - k selected".
    QString titleForContainer() const;
    // The names from the topmost container down to ours, joined by " > ".
    QString containerPath() const;

private:
    void initializeUI();
    void setupClipImageMatrix();
    void setCellSizeFromImageSize(QSizeF size);
    void resizeMatrixUsingClips(const RQVideoClipList& clips, bool preserveSelection);
    void setTitleForContainer();
    void showTitleInWidth();
    void matrixSelectionDidChange();
    // The title follows renames of the container and of the containers above it.
    void observeContainerPath();
    void containerDidChange(const platform::Notification& notice);
    void setSectionHeight(qreal height);

    QPointer<QWidget> m_holderView;
    QPointer<QLabel> m_titleTF;
    QPointer<RQVideoClipMatrix> m_imageMatrix;
    RQVideoClipContainerPtr m_container;
    MultiVideoClipViewController* m_multi = nullptr;
    platform::ObserverToken m_matrixObserver;
    std::vector<platform::ObserverToken> m_containerObservers;
    RQVideoClipListModel* m_clipModel = nullptr;
    QString m_fullTitle;
};
