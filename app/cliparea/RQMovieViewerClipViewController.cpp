/*
 * Plays one or more clips in the clip area and lets the user step through their container, split a
 * clip, take its image from the shown frame or copy values from the clip before. openClips builds
 * the movie first and then hands container, kind, clips and movie to the setters, which refresh
 * labels, buttons and frame. Clip notifications come back through _ourClipDidChange and repeat the
 * parts that may be stale. The viewing width lives in the preferences: the slider writes it, and
 * _displayViewResized reads it and sets the slider in turn.
 */
#include "app/cliparea/RQMovieViewerClipViewController.h"

#include "app/cliparea/RQClipAreaServices.h"
#include "app/cliparea/RQClipContainerHolder.h"
#include "catalog/display/RQUserDisplayValues.h"
#include "catalog/files/RQClipFiles.h"
#include "catalog/keywords/RQClipKeyword.h"
#include "catalog/model/RQChangeTypes.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/support/Prefs.h"
#include "media/RQClipMovies.h"
#include "media/RQClipSplitter.h"
#include "media/RQMovieCreationException.h"
#include "media/RQVideoClipMovies.h"
#include "platform/Localization.h"
#include "widgets/PopUpImage.h"
#include "widgets/RQAlertService.h"
#include "widgets/RQMovieView.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLibraryInfo>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace {
// Lower end of the slider in units of view width; layoutForBounds lowers it further when the
// fitting width is smaller.
constexpr double MinimumViewingWidth = 120.0;
}

// Fits the largest 16:9 or 4:3 frame into the bounds, shrinks it to the preferred width if that is
// smaller, and centres it. Bounds of 800 x 400 at 4:3 fit a width of 533.3; a preferred width of
// 400 then gives a frame of 400 x 300 at (200, 50), with a slider from 120 to 533.3 standing at
// 400.
RQMovieViewerClipViewController::Layout
RQMovieViewerClipViewController::layoutForBounds(QSizeF bounds, bool anamorphic, double preferredWidth)
{
    const double w = bounds.width(), h = bounds.height();
    // Height for a width of one: 0.5625 is 9/16 and 0.75 is 3/4.
    const double heightPerWidth = anamorphic ? 9 * 0.0625 : 3 * 0.25;
    double width = anamorphic ? h * 16 / 9 : h * 4 / 3;
    double height = h;
    // The height was taken in full first; when that makes the frame too wide, the width limits it
    // instead. Bounds of 400 x 400 at 4:3 would need 533.3, so the frame becomes 400 x 300.
    if (width > w) {
        width = w;
        height = w * heightPerWidth;
    }
    // Kept before the preferred width is applied, because the slider's maximum must stay the
    // fitting width; otherwise a frame once made smaller could not be enlarged again.
    const double fitWidth = width;
    // Zero or less means no preference. A preference at or above the fitting width has no effect
    // on this layout, but it stays stored and counts again once the bounds grow.
    if (preferredWidth > 0.0 && preferredWidth < fitWidth) {
        width = preferredWidth;
        height = width * heightPerWidth;
    }
    Layout layout;
    layout.frame = QRectF((w - width) * 0.5, (h - height) * 0.5, width, height);
    // A container narrower than the smallest viewing width still gets a
    // slider whose minimum does not lie above its maximum.
    layout.sliderMinimum = std::min(MinimumViewingWidth, fitWidth);
    layout.sliderMaximum = fitWidth;
    layout.sliderValue = width;
    return layout;
}

RQMovieViewerClipViewController::RQMovieViewerClipViewController()
{
    _initializeUI();
}

RQMovieViewerClipViewController::~RQMovieViewerClipViewController()
{
    // The observer callbacks use the labels and buttons, so they are dropped before the view that
    // owns those widgets is deleted.
    m_clipObservers.clear();
    delete m_containingView;
}

// Builds the view once, from the constructor. Widgets made without a parent become children of
// m_containingView when their row layout is added to the column, so deleting that one widget frees
// them all.
void RQMovieViewerClipViewController::_initializeUI()
{
    m_containingView = new QWidget;
    m_containingView->setObjectName(nibName());
    auto* column = new QVBoxLayout(m_containingView);
    auto* titleRow = new QHBoxLayout;
    m_clipDetailsTF = new QLabel;
    m_movieKindTF = new QLabel;
    m_movieKindTF->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    titleRow->addWidget(m_clipDetailsTF, 1);
    titleRow->addWidget(m_movieKindTF);
    column->addLayout(titleRow);

    m_display = new QWidget;
    m_display->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // The filter lets the controller follow the size of this plain widget. No layout manages the
    // movie view inside it; _displayViewResized sets its geometry.
    m_display->installEventFilter(this);
    m_movieView = new RQMovieView(m_display);
    m_movieView->setControllerVisible(true);
    column->addWidget(m_display, 1);

    auto* buttons = new QHBoxLayout;
    m_previousButton = new QToolButton;
    m_previousButton->setArrowType(Qt::LeftArrow);
    m_previousButton->setToolTip(platform::tr("Previous Clip"));
    m_nextButton = new QToolButton;
    m_nextButton->setArrowType(Qt::RightArrow);
    m_nextButton->setToolTip(platform::tr("Next Clip"));
    m_setClipImageButton = new QPushButton(platform::tr("Set Clip Image"));
    m_splitAtFrontButton = new QPushButton(platform::tr("Split Clip"));
    // The menu sits in no layout, so it needs its parent given here to be deleted with the view.
    m_actionPopUpMenu = new QMenu(m_containingView);
    const std::pair<const char*, int> items[] = {
        {"Copy Name from Previous Clip", CopyName},
        {"Copy Description from Previous Clip", CopyDescription},
        {"Copy Keywords from Previous Clip", CopyKeywords},
        {"Copy Name and Description from Previous Clip", CopyNameAndDescription},
        {"Copy All from Previous Clip", CopyAll}};
    for (const auto& [title, tag] : items) {
        QAction* action = m_actionPopUpMenu->addAction(platform::tr(title));
        action->setData(tag);
        connect(action, &QAction::triggered, this, [this, tag] { takeValueFromPreviousClip(tag); });
    }
    // Whether a previous clip exists depends on the container's current order, so it is asked each
    // time the menu opens.
    connect(m_actionPopUpMenu, &QMenu::aboutToShow, this, [this] {
        for (QAction* action : m_actionPopUpMenu->actions())
            action->setEnabled(canTakeValueFromPreviousClip());
    });
    // The 10.5-style icon: every platform here draws that generation of art.
    m_actionPopUp = new PopUpImage(QPixmap(QStringLiteral(":/images/action_popup_leo.png")));
    m_actionPopUp->setMenu(m_actionPopUpMenu);
    m_actionPopUp->setToolTip(platform::tr("Action"));
    m_helpButton = new QToolButton;
    m_helpButton->setText(QStringLiteral("?"));
    m_closeButton = new QPushButton(platform::tr("Close"));
    buttons->addWidget(m_previousButton);
    buttons->addWidget(m_nextButton);
    buttons->addStretch(1);
    buttons->addWidget(m_setClipImageButton);
    buttons->addWidget(m_splitAtFrontButton);
    buttons->addWidget(m_actionPopUp);
    buttons->addStretch(1);
    buttons->addWidget(m_helpButton);
    buttons->addWidget(m_closeButton);
    column->addLayout(buttons);

    connect(m_previousButton, &QToolButton::clicked, this,
            &RQMovieViewerClipViewController::viewPreviousClip);
    connect(m_nextButton, &QToolButton::clicked, this, &RQMovieViewerClipViewController::viewNextClip);
    connect(m_setClipImageButton, &QPushButton::clicked, this,
            &RQMovieViewerClipViewController::setClipImage);
    connect(m_splitAtFrontButton, &QPushButton::clicked, this,
            &RQMovieViewerClipViewController::splitAtFront);
    connect(m_closeButton, &QPushButton::clicked, this, &RQMovieViewerClipViewController::closeViewer);
    // showHelp is looked up at the click, so it can be set after construction; while it is empty
    // the button does nothing.
    connect(m_helpButton, &QToolButton::clicked, this, [this] {
        if (showHelp)
            showHelp();
    });
    m_movieKindTF->clear();
    _setButtonsEnabledOrDisabled();
}

bool RQMovieViewerClipViewController::eventFilter(QObject* watched, QEvent* event)
{
    // The widget already has its new size when the resize event arrives, so the layout can read
    // it. The event is passed on, not consumed.
    if (watched == m_display && event->type() == QEvent::Resize)
        _displayViewResized();
    return RQClipViewController::eventFilter(watched, event);
}

// Recomputes the frame from the current size, clips and stored width, then applies it to the
// slider and the movie view. Call it whenever one of those inputs changes.
void RQMovieViewerClipViewController::_displayViewResized()
{
    const Layout layout = layoutForBounds(m_display->size(), _isAtLeastOneClipAnamorphic(),
                                          Prefs::sharedPrefs().currentMovieViewingWidth());
    if (QSlider* slider = clipContainerHolder() ? clipContainerHolder()->imageSizeSlider() : nullptr) {
        // Without the blocker, setting the slider would run imageSizeSliderChanged, which would
        // overwrite the stored width with one that merely fits the present window, and call back
        // into this method.
        const QSignalBlocker blocker(slider);
        // The maximum is cut and the value rounded: a fit of 533.6 gives a maximum of 533 and a
        // value of 534, which the slider holds to 533.
        slider->setRange(int(layout.sliderMinimum), int(layout.sliderMaximum));
        slider->setValue(int(std::lround(layout.sliderValue)));
    }
    m_movieView->setGeometry(layout.frame.toRect());
    m_display->update();
}

QWidget* RQMovieViewerClipViewController::clipViewForDisplay()
{
    return m_containingView;
}

void RQMovieViewerClipViewController::viewWillBeSwappedIn()
{
    RQClipViewController::viewWillBeSwappedIn();
    // The old connection is cut first, so that two swap-ins in a row do not leave the slider
    // connected twice. The holder has to be set before this call, or there is no slider to find.
    QObject::disconnect(m_sliderConnection);
    if (QSlider* slider = clipContainerHolder() ? clipContainerHolder()->imageSizeSlider() : nullptr)
        m_sliderConnection =
            connect(slider, &QSlider::valueChanged, this, [this, slider] { imageSizeSliderChanged(slider); });
}

void RQMovieViewerClipViewController::viewDidSwapIn()
{
    RQClipViewController::viewDidSwapIn();
    // The view is in place only now, so its size is the one to lay out for. The focus then sends
    // key presses to the movie view.
    _displayViewResized();
    m_movieView->setFocus(Qt::OtherFocusReason);
}

void RQMovieViewerClipViewController::viewWillBeSwappedOut()
{
    RQClipViewController::viewWillBeSwappedOut();
    // The slider belongs to the window and outlives this showing; while still connected, its moves
    // would go on changing the stored movie width.
    QObject::disconnect(m_sliderConnection);
    setClipsToPlay({});
    setClipContainer(nullptr);
    setMovieToPlay(nullptr);
}

void RQMovieViewerClipViewController::imageSizeSliderChanged(QSlider* slider)
{
    if (!slider)
        return;
    Prefs::sharedPrefs().setCurrentMovieViewingWidth(float(slider->value()));
    _displayViewResized();
}

std::vector<platform::ObjectPtr> RQMovieViewerClipViewController::objectsToInspect() const
{
    return {m_ourClips.begin(), m_ourClips.end()};
}

RQVideoClipPtr RQMovieViewerClipViewController::ourSingleClip() const
{
    // Null for no clip as well as for several, so callers need just one test.
    return m_ourClips.size() == 1 ? m_ourClips.front() : nullptr;
}

// Replaces the clips together with their observers and refreshes title, kind and buttons. The kind
// text depends on m_isDisplayingDVClips, so set that first. An equal list returns early and leaves
// the labels as they are.
void RQMovieViewerClipViewController::setClipsToPlay(const RQVideoClipList& clips)
{
    if (clips == m_ourClips)
        return;
    // The old clips' observers go before the new ones are added, so a clip in both lists is not
    // observed twice.
    m_clipObservers.clear();
    m_ourClips = clips;
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const RQVideoClipPtr& clip : m_ourClips)
        m_clipObservers.push_back(center.addObserver(
            clip->didChangeNotificationName(),
            [this](const platform::Notification& notice) { _ourClipDidChange(notice); }, clip));
    if (!m_ourClips.empty()) {
        // With the DV flag off, the first clip's files decide the text for the whole list. The
        // text can thus differ from the flag, which itself is not changed here.
        const bool compressed =
            !m_isDisplayingDVClips && RQClipFiles::wouldPlayCompressedMovie(*m_ourClips.front());
        m_movieKindTF->setText(compressed ? platform::tr("Compressed") : platform::tr("Original DV"));
    }
    _setTitleForClips();
    _setButtonsEnabledOrDisabled();
}

void RQMovieViewerClipViewController::setMovieToPlay(const RQMoviePtr& movie)
{
    // The view lets go of the old movie before the controller does. With a null movie it stays
    // empty.
    m_movieView->setMovie(nullptr);
    m_movieToPlay = movie;
    if (movie) {
        m_movieView->setMovie(movie);
        // The aspect ratio comes from m_ourClips, so the clips have to be set before their movie.
        _displayViewResized();
    }
}

void RQMovieViewerClipViewController::setIsDisplayingDVClips(bool dv)
{
    // The flag outlasts the present clip: _switchToPreviousOrNextClip reads it to decide whether
    // to try the source movie first.
    m_isDisplayingDVClips = dv;
    m_movieKindTF->setText(dv ? platform::tr("Original DV") : platform::tr("Compressed"));
}

void RQMovieViewerClipViewController::setClipContainer(const RQVideoClipContainerPtr& container)
{
    if (container != m_clipContainer)
        m_clipContainer = container;
    // Refreshed even for the same container, since the clips around ours may have changed.
    _setButtonsEnabledOrDisabled();
}

// Brings the viewer up to date after one of its clips changed. With several clips the combined
// movie is left alone, and just title, frame and buttons follow.
void RQMovieViewerClipViewController::_ourClipDidChange(const platform::Notification& notice)
{
    _setTitleForClips();
    if (const RQVideoClipPtr clip = ourSingleClip()) {
        bool isDV = false;
        const RQMoviePtr now = RQClipMovies::movieToPlayAndIsDV(*clip, &isDV);
        // Compared in whole seconds, so a change from 12.2 to 12.9 keeps the playing movie, while
        // 12.9 to 13.1 replaces it. The -1 stands for no movie and differs from the length of any
        // real one.
        const int shown = m_movieToPlay ? int(m_movieToPlay->durationInSeconds()) : -1;
        if (now && int(now->durationInSeconds()) != shown)
            setMovieToPlay(now);
    }
    // The clip's shape changed, so the frame needs the other aspect ratio even if the movie stays.
    if (notice.userInfo.value(RQChangeType::Key).toString() == RQChangeType::VideoClipAnamorphicChanged)
        _displayViewResized();
    _setButtonsEnabledOrDisabled();
}

void RQMovieViewerClipViewController::_setTitleForClips()
{
    // With no clips the label keeps its last text.
    if (m_ourClips.empty())
        return;
    if (const RQVideoClipPtr clip = ourSingleClip()) {
        m_clipDetailsTF->setText(QStringLiteral("%1 - %2").arg(
            clip->name(),
            RQUserDisplayValues::longFormatStringForDuration(qint32(clip->durationInSeconds()))));
        return;
    }
    // The lengths are added before the fraction is cut: two clips of 1.6 seconds give 3, not 2.
    float total = 0;
    for (const RQVideoClipPtr& clip : m_ourClips)
        total += clip->durationInSeconds();
    m_clipDetailsTF->setText(platform::tr("%1 clips - %2")
                                 .arg(m_ourClips.size())
                                 .arg(RQUserDisplayValues::longFormatStringForDuration(qint32(total))));
}

void RQMovieViewerClipViewController::_setButtonsEnabledOrDisabled()
{
    const RQVideoClipPtr single = ourSingleClip();
    m_setClipImageButton->setEnabled(single != nullptr);
    m_splitAtFrontButton->setEnabled(single && single->canSplitClip());
    // Also guards the two lines below: when it is false, the container, which may be null, and the
    // front and back of an empty list are not touched.
    const bool any = !m_ourClips.empty() && m_clipContainer;
    m_previousButton->setEnabled(any && m_clipContainer->clipBeforeVideoClip(m_ourClips.front()));
    m_nextButton->setEnabled(any && m_clipContainer->clipAfterVideoClip(m_ourClips.back()));
}

// One anamorphic clip is enough to give the whole combined movie the 16:9 frame.
bool RQMovieViewerClipViewController::_isAtLeastOneClipAnamorphic() const
{
    return std::any_of(m_ourClips.begin(), m_ourClips.end(),
                       [](const RQVideoClipPtr& clip) { return clip->isAnamorphic(); });
}

// Shows a neighbouring clip and moves the selection to it. A null clip, as at either end of the
// container, changes nothing.
void RQMovieViewerClipViewController::_switchToPreviousOrNextClip(const RQVideoClipPtr& clip)
{
    if (!clip)
        return;
    RQMoviePtr movie;
    if (m_isDisplayingDVClips || !RQClipFiles::wouldPlayCompressedMovie(*clip))
        movie = RQClipMovies::sourceMovie(*clip);
    // Reached when the source movie was not wanted or not found. The flag is turned off before
    // setClipsToPlay below, which reads it for the kind text.
    if (!movie) {
        movie = RQClipMovies::compressedMovie(*clip);
        if (movie)
            setIsDisplayingDVClips(false);
    }
    RQClipContainerHolder* holder = clipContainerHolder();
    if (movie) {
        setClipsToPlay({clip});
        setMovieToPlay(movie);
    }
    // The selection moves even when no movie was found; the viewer then keeps the clips and movie
    // it had.
    if (holder)
        holder->setSelectedVideoClips({clip}, this);
}

void RQMovieViewerClipViewController::viewPreviousClip()
{
    // Steps from the outer edges of the played clips: with clips 3 to 5 open, previous goes to 2
    // and viewNextClip to 6.
    if (m_clipContainer && !m_ourClips.empty())
        _switchToPreviousOrNextClip(m_clipContainer->clipBeforeVideoClip(m_ourClips.front()));
}

void RQMovieViewerClipViewController::viewNextClip()
{
    if (m_clipContainer && !m_ourClips.empty())
        _switchToPreviousOrNextClip(m_clipContainer->clipAfterVideoClip(m_ourClips.back()));
}

void RQMovieViewerClipViewController::setClipImage()
{
    const RQVideoClipPtr clip = ourSingleClip();
    if (!clip)
        return;
    const QImage frame = m_movieView->currentImage();
    if (frame.isNull())
        return;
    const QSize size = clip->isAnamorphic() ? Prefs::sharedPrefs().preferredAnamorphicClipImageSize()
                                            : Prefs::sharedPrefs().preferredClipImageSize();
    // The target size alone sets the shape, so the frame is stretched to fill it; this is why
    // anamorphic clips have a preferred size of their own.
    clip->setClipImage(frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

bool RQMovieViewerClipViewController::canSplitAtFront() const
{
    return !m_ourClips.empty() && m_ourClips.front()->canSplitClip();
}

void RQMovieViewerClipViewController::splitAtFront()
{
    const RQVideoClipPtr clip = ourSingleClip();
    if (!clip || !m_movieToPlay)
        return;
    // Paused before the time is read, so that the split falls on the frame the user sees.
    m_movieView->pause();
    const qint64 time = m_movieView->player().currentTime();
    // Both ends are excluded because one part would be empty: with a duration of 1000, times 1 to
    // 999 can split. The time is in the unit of duration(), not in seconds.
    if (time <= 0 || time >= m_movieToPlay->duration())
        return;
    const RQVideoClipPtr made = RQClipSplitter::splitClip(clip, m_movieToPlay, time);
    if (!made)
        return;
    // The viewer goes on with the new clip. The kind is set last, because setClipsToPlay writes
    // that label too.
    setClipsToPlay({made});
    setMovieToPlay(RQClipMovies::sourceMovie(*made));
    setIsDisplayingDVClips(true);
}

void RQMovieViewerClipViewController::closeViewer()
{
    m_movieView->pause();
    m_movieView->setMovie(nullptr);
    // Copies, because the handler gets references: if it swaps the viewer out,
    // viewWillBeSwappedOut empties both members while the handler is still using its arguments.
    const RQVideoClipList clips = m_ourClips;
    const RQVideoClipContainerPtr container = m_clipContainer;
    if (closeHandler)
        closeHandler(clips, container);
}

bool RQMovieViewerClipViewController::canTakeValueFromPreviousClip() const
{
    return m_clipContainer && !m_ourClips.empty() && m_clipContainer->clipBeforeVideoClip(m_ourClips.front());
}

// Copies the values the tag names from the clip before the first played one; with several clips
// open, just the first receives them. Tag 3 sets name and description and leaves the keywords
// alone, and an unknown tag copies nothing.
void RQMovieViewerClipViewController::takeValueFromPreviousClip(int tag)
{
    if (!canTakeValueFromPreviousClip())
        return;
    const RQVideoClipPtr previous = m_clipContainer->clipBeforeVideoClip(m_ourClips.front());
    const RQVideoClipPtr clip = m_ourClips.front();
    const bool name = tag == CopyName || tag == CopyNameAndDescription || tag == CopyAll;
    const bool description = tag == CopyDescription || tag == CopyNameAndDescription || tag == CopyAll;
    const bool keywords = tag == CopyKeywords || tag == CopyAll;
    if (name)
        clip->setName(previous->name());
    if (description)
        clip->setClipDescription(previous->clipDescription());
    if (keywords) {
        // Keywords are added, while name and description are replaced: a clip with a and b after
        // one with b and c ends up with a, b and c.
        for (const QString& id : previous->keywordIds()) {
            if (!clip->keywordIds().contains(id))
                clip->addToKeywords(id);
        }
    }
}

void RQMovieViewerClipViewController::revealDVClipInFinder()
{
    // Does nothing unless exactly one clip is open and the service has been set; the same holds
    // for the compressed clip below.
    if (const RQVideoClipPtr clip = ourSingleClip(); clip && RQClipAreaServices::shared().revealDVClip)
        RQClipAreaServices::shared().revealDVClip(clip);
}

void RQMovieViewerClipViewController::revealCompressedClipInFinder()
{
    if (const RQVideoClipPtr clip = ourSingleClip();
        clip && RQClipAreaServices::shared().revealCompressedClip)
        RQClipAreaServices::shared().revealCompressedClip(clip);
}

// The movie is built and checked before any member is touched, so a failed call leaves the viewer
// as it was. When both kinds are required, DV wins.
bool RQMovieViewerClipViewController::openClips(const RQVideoClipList& clips,
                                                const RQVideoClipContainerPtr& container, bool needsDV,
                                                bool needsCompressed)
{
    if (clips.empty())
        return false;
    RQMoviePtr movie;
    bool isDV = false;
    try {
        if (needsDV) {
            movie = RQVideoClipMovies::dvMovieForClips(clips);
            isDV = true;
        } else if (needsCompressed) {
            movie = RQVideoClipMovies::compressedMovieForClips(clips);
        } else {
            // With either kind allowed, the call reports through isDV which one it used.
            movie = RQVideoClipMovies::movieForClips(clips, &isDV);
        }
    } catch (const RQMovieCreationException&) {
        RQAlertService::run(
            platform::tr("The selected clips don't share a common movie format that could be combined. "
                         "Either all the source movies need to be available or all the compressed "
                         "movies."),
            platform::tr("Try compressing all the clips and try again."), {platform::tr("OK")});
        return false;
    }
    // A movie without a video track is refused just like a missing one.
    if (!movie || !movie->hasVideo()) {
        RQAlertService::run(
            platform::tr("No movie to play"),
            platform::tr("The selected clip's original footage is not available and a compressed copy "
                         "was not found."),
            {platform::tr("OK")});
        return false;
    }
    // The order matters: the clips need the flag for their kind text, and the movie needs the
    // clips for its aspect ratio.
    setClipContainer(container);
    setIsDisplayingDVClips(isDV);
    setClipsToPlay(clips);
    setMovieToPlay(movie);
    // Set again because setClipsToPlay may have written the kind from the first clip's files. If a
    // compressed movie was built although that clip would play its original, the label would say
    // Original DV without this.
    setIsDisplayingDVClips(isDV);
    return true;
}
