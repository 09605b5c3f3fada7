#pragma once

#include "app/cliparea/VideoClipViewController.h"
#include "platform/NotificationCenter.h"

#include <QPointer>

#include <memory>
#include <vector>

#include "app/cliparea/MultiVideoClipView.h"
#include <QScrollArea>
class SingleContainerVideoClipViewController;

// The clip browser: one section (title line and clip matrix) per container
// selected in the outline, stacked in one scrolling view, with one clip
// selection shared by all sections: a selection in one section clears the
// others without a notice. Sections come from a pool that only grows.
// Follows the image size slider and the display preferences. Main thread only.
class MultiVideoClipViewController : public VideoClipViewController {
    Q_OBJECT

public:
    static constexpr qreal kSectionX = 5.0;
    static constexpr qreal kSectionGap = 15.0;

    explicit MultiVideoClipViewController(QObject* parent = nullptr);
    ~MultiVideoClipViewController() override;

    RQVideoClipList selectedVideoClips() const override;
    void outlineSelectionHasChanged() override;
    void outlineSelectionContentsHaveChanged() override { outlineSelectionHasChanged(); }
    QWidget* clipViewForDisplay() override;
    MultiVideoClipView* multiVideoClipView() const { return m_stackView; }
    QScrollArea* videoClipView() const { return m_scrollView; }
    void viewWillBeSwappedIn() override;
    void viewDidSwapIn() override {}
    void viewWillBeSwappedOut() override;
    void takeSelectionFromController(SingleContainerVideoClipViewController* section);
    bool selectVideoClips(const RQVideoClipList& clips, const RQVideoClipContainerPtr& container) override;
    bool wantsControlOfImageSizeSlider() const override { return true; }
    void imageSizeSliderChanged(QSlider* slider) override;
    void selectAll() override {}
    void print() override;
    void clipDoubleClicked(QObject* sender) override;

    const std::vector<SingleContainerVideoClipViewController*>& activeSections() const { return m_active; }
    size_t poolSize() const { return m_available.size(); }
    qreal visibleWidth() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createAvailableControllersIfNeeded(size_t count);
    void resizeSingleViewsAndSetClipContainer(bool setContainers);
    void prefDidChange(const platform::Notification& notice);
    void scrollViewFrameChanged();
    void initializeUI();

    QPointer<QScrollArea> m_scrollView;
    QPointer<MultiVideoClipView> m_stackView;
    std::vector<SingleContainerVideoClipViewController*> m_active;
    std::vector<std::unique_ptr<SingleContainerVideoClipViewController>> m_available;
    platform::ObserverToken m_prefObserver;
    QMetaObject::Connection m_sliderConnection;
    bool m_restacking = false;
};
