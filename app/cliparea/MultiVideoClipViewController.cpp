#include "app/cliparea/MultiVideoClipViewController.h"

#include "app/cliparea/MultiVideoClipView.h"
#include "app/cliparea/RQClipContainerHolder.h"
#include "app/cliparea/RQVideoClipMatrix.h"
#include "app/cliparea/SingleContainerVideoClipViewController.h"
#include "catalog/support/Prefs.h"
#include "widgets/RQTitledVideoClipCell.h"
#include "widgets/RQViewPrinting.h"

#include <QEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>

#include <algorithm>
#include <cmath>

MultiVideoClipViewController::MultiVideoClipViewController(QObject* parent) : VideoClipViewController(parent)
{
    m_prefObserver = platform::NotificationCenter::defaultCenter().addObserver(
        PrefsValue::DidChangeNotification,
        [this](const platform::Notification& notice) { prefDidChange(notice); });
    initializeUI();
}

MultiVideoClipViewController::~MultiVideoClipViewController()
{
    m_prefObserver.reset();
    if (m_scrollView)
        m_scrollView->viewport()->removeEventFilter(this);
    m_active.clear();
    m_available.clear();
    delete m_scrollView.data();
}

void MultiVideoClipViewController::initializeUI()
{
    m_scrollView = new QScrollArea;
    m_scrollView->setWidgetResizable(false);
    m_scrollView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scrollView->setBackgroundRole(QPalette::Base);
    m_stackView = new MultiVideoClipView;
    m_stackView->setAutoFillBackground(true);
    m_stackView->setBackgroundRole(QPalette::Base);
    m_scrollView->setWidget(m_stackView);
    m_scrollView->verticalScrollBar()->setSingleStep(20);
    m_scrollView->viewport()->installEventFilter(this);
}

bool MultiVideoClipViewController::eventFilter(QObject* watched, QEvent* event)
{
    if (m_scrollView && watched == m_scrollView->viewport() && event->type() == QEvent::Resize)
        scrollViewFrameChanged();
    return VideoClipViewController::eventFilter(watched, event);
}

qreal MultiVideoClipViewController::visibleWidth() const
{
    return m_scrollView ? m_scrollView->viewport()->width() : 0.0;
}

QWidget* MultiVideoClipViewController::clipViewForDisplay()
{
    return m_scrollView;
}

RQVideoClipList MultiVideoClipViewController::selectedVideoClips() const
{
    for (SingleContainerVideoClipViewController* section : m_active) {
        RQVideoClipList clips = section->selectedVideoClips();
        if (!clips.empty())
            return clips;
    }
    return m_active.empty() ? RQVideoClipList() : m_active.back()->selectedVideoClips();
}

void MultiVideoClipViewController::createAvailableControllersIfNeeded(size_t count)
{
    while (m_available.size() < count)
        m_available.push_back(std::make_unique<SingleContainerVideoClipViewController>());
}

void MultiVideoClipViewController::outlineSelectionHasChanged()
{
    const RQVideoClipContainerList containers = clipContainerHolder()
                                                    ? clipContainerHolder()->selectedVideoClipContainers()
                                                    : RQVideoClipContainerList();
    const size_t n = containers.size();
    while (m_active.size() > n) {
        SingleContainerVideoClipViewController* section = m_active.back();
        section->prepareForViewRemoval();
        section->holderView()->setParent(nullptr);
        section->setMultiController(nullptr);
        section->setClipContainer(nullptr);
        m_active.pop_back();
    }
    createAvailableControllersIfNeeded(n);
    while (m_active.size() < n) {
        const auto idle = std::find_if(m_available.begin(), m_available.end(), [this](const auto& section) {
            return std::find(m_active.begin(), m_active.end(), section.get()) == m_active.end();
        });
        SingleContainerVideoClipViewController* section = idle->get();
        section->holderView()->setParent(m_stackView);
        section->holderView()->show();
        section->setMultiController(this);
        section->prepareViewForDisplay();
        m_active.push_back(section);
    }
    resizeSingleViewsAndSetClipContainer(true);
}

void MultiVideoClipViewController::resizeSingleViewsAndSetClipContainer(bool setContainers)
{
    if (m_restacking)
        return;
    m_restacking = true;
    const RQVideoClipContainerList containers = setContainers && clipContainerHolder()
                                                    ? clipContainerHolder()->selectedVideoClipContainers()
                                                    : RQVideoClipContainerList();
    const qreal width = visibleWidth();
    createAvailableControllersIfNeeded(m_active.size());
    qreal y = 0;
    for (size_t i = 0; i < m_active.size(); ++i) {
        SingleContainerVideoClipViewController* section = m_active[i];
        QWidget* view = section->holderView();
        view->resize(int(width), view->height());
        if (setContainers)
            section->setClipContainer(i < containers.size() ? containers[i] : nullptr);
        view->move(int(kSectionX), int(y));
        y += view->height() + kSectionGap;
    }
    m_stackView->resize(int(width), int(std::ceil(y)));
    m_scrollView->update();
    m_restacking = false;
}

void MultiVideoClipViewController::scrollViewFrameChanged()
{
    for (SingleContainerVideoClipViewController* section : m_active)
        section->adjustViewWidth();
    resizeSingleViewsAndSetClipContainer(false);
}

void MultiVideoClipViewController::viewWillBeSwappedIn()
{
    QSlider* slider = clipContainerHolder() ? clipContainerHolder()->imageSizeSlider() : nullptr;
    if (!slider)
        return;
    slider->setRange(120, 240);
    slider->setValue(Prefs::sharedPrefs().displayClipImageSize().width());
    // The slider reaches the controller while it is shown.
    QObject::disconnect(m_sliderConnection);
    m_sliderConnection =
        connect(slider, &QSlider::valueChanged, this, [this, slider] { imageSizeSliderChanged(slider); });
}

void MultiVideoClipViewController::viewWillBeSwappedOut()
{
    QObject::disconnect(m_sliderConnection);
    for (const auto& section : m_available)
        section->setClipContainer(nullptr);
}

void MultiVideoClipViewController::takeSelectionFromController(
    SingleContainerVideoClipViewController* section)
{
    if (RQClipContainerHolder* holder = clipContainerHolder())
        holder->setSelectedVideoClips(section->selectedVideoClips(), this);
    for (SingleContainerVideoClipViewController* other : m_active) {
        if (other != section)
            other->clearSelectedClipsNoNotification();
    }
}

bool MultiVideoClipViewController::selectVideoClips(const RQVideoClipList& clips,
                                                    const RQVideoClipContainerPtr& container)
{
    for (SingleContainerVideoClipViewController* section : m_active) {
        if (section->ourContainer() == container) {
            section->selectVideoClips(clips);
            return true;
        }
    }
    return false;
}

void MultiVideoClipViewController::imageSizeSliderChanged(QSlider* slider)
{
    if (!slider)
        return;
    const qreal value = slider->value();
    if (std::abs(value - Prefs::sharedPrefs().displayClipImageSize().width()) <= 2.0)
        return;
    Prefs::sharedPrefs().setDisplayClipImageSize(QSize(int(value), int(value * 3.0 * 0.25)));
}

void MultiVideoClipViewController::prefDidChange(const platform::Notification& notice)
{
    const QString key = notice.value.toString();
    if (key == PrefsKey::DisplayClipImageSize) {
        const QSizeF size(Prefs::sharedPrefs().displayClipImageSize());
        for (SingleContainerVideoClipViewController* section : m_active)
            section->clipImageSizeChanged(size);
        resizeSingleViewsAndSetClipContainer(true);
    } else if (key == PrefsKey::ClipDisplayMode) {
        for (SingleContainerVideoClipViewController* section : m_active)
            section->clipDisplayModeChanged(Prefs::sharedPrefs().clipDisplayMode());
        resizeSingleViewsAndSetClipContainer(true);
    } else if (key == PrefsValue::ClipBadgeVisibility) {
        RQTitledVideoClipCell::recheckBadgeVisibilityUserDefaults();
        for (SingleContainerVideoClipViewController* section : m_active)
            section->clipBadgesVisibilityChanged();
    }
}

void MultiVideoClipViewController::print()
{
    // Page breaks fall between the rows of the matrix the page's edge cuts.
    RQViewPrinting::print(m_stackView, [this](qreal proposed, qreal top, qreal limit) {
        qreal bottom = proposed;
        for (SingleContainerVideoClipViewController* section : m_active) {
            RQVideoClipMatrix* matrix = section->imageMatrix();
            const qreal origin = section->holderView()->y() + matrix->y();
            if (proposed <= origin || proposed >= origin + matrix->height())
                continue;
            bottom = std::min(bottom, origin + matrix->adjustPageHeightNew(proposed - origin, top - origin,
                                                                           proposed - origin));
        }
        return bottom < limit ? proposed : bottom;
    });
}

void MultiVideoClipViewController::clipDoubleClicked(QObject*)
{
    for (SingleContainerVideoClipViewController* section : m_active) {
        if (!section->selectedVideoClips().empty()) {
            section->clipDoubleClicked();
            return;
        }
    }
}
