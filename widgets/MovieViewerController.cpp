/*
 * Builds the movie viewer window and keeps its size, title, pop-up and buttons in step with the
 * clips it plays. Once buildInterface has filled the outlets, windowDidLoad places the window and
 * fixes its aspect ratio. Later resizes arrive through the event filter, and
 * m_ignoreResizeMessages keeps the class's own resizes from being handled there again. Changes to
 * the clips arrive through observers and refresh title, movie and buttons. setClipsToPlay does not
 * load a movie; the caller hands that over with setMovieToPlay.
 */
#include "widgets/MovieViewerController.h"

#include "catalog/display/RQUserDisplayValues.h"
#include "catalog/files/RQClipFiles.h"
#include "catalog/model/RQVideoClip.h"
#include "catalog/support/Prefs.h"
#include "media/RQClipMovies.h"
#include "media/RQClipSplitter.h"
#include "platform/Assert.h"
#include "platform/Localization.h"
#include "widgets/RQMovieView.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <cmath>

namespace {
const QString CustomTitle = QStringLiteral("Custom");

bool buildMovieViewerWindow(RQWindowController& owner)
{
    // The cast is unchecked, so the owner must be a MovieViewerController; buildInterface passes
    // itself.
    auto& c = static_cast<MovieViewerController&>(owner);
    auto* window = new QWidget(nullptr, Qt::Window);
    window->setObjectName(QStringLiteral("MovieViewer"));
    // Closing deletes the window and its child widgets, so the outlets set below are valid only
    // while the window exists.
    window->setAttribute(Qt::WA_DeleteOnClose);
    c.movieView = new RQMovieView(window);
    c.setClipImageButton = new QPushButton(platform::tr("Set Clip Image"), window);
    c.splitAtFrontButton = new QPushButton(platform::tr("Split Clip"), window);
    c.sizePopUp = new QComboBox(window);
    // The second argument is the tag that sizeChanged receives. It must match the cases in
    // windowSizeForTag.
    c.sizePopUp->addItem(QStringLiteral("320x240"), 0);
    c.sizePopUp->addItem(QStringLiteral("480x360"), 1);
    c.sizePopUp->addItem(QStringLiteral("640x480"), 2);
    c.movieKindTF = new QLabel(window);
    c.helpButton = new QToolButton(window);
    c.helpButton->setText(QStringLiteral("?"));
    auto* row = new QHBoxLayout;
    row->addWidget(c.setClipImageButton);
    row->addWidget(c.splitAtFrontButton);
    row->addWidget(c.sizePopUp);
    row->addStretch(1);
    row->addWidget(c.movieKindTF);
    row->addWidget(c.helpButton);
    auto* column = new QVBoxLayout(window);
    column->setContentsMargins(0, 0, 0, 4);
    column->addWidget(c.movieView, 1);
    column->addLayout(row);
    QObject::connect(c.setClipImageButton, &QPushButton::clicked, &c, &MovieViewerController::setClipImage);
    QObject::connect(c.splitAtFrontButton, &QPushButton::clicked, &c, &MovieViewerController::splitAtFront);
    // activated is emitted when the user picks an item, not on setCurrentIndex, so
    // _setSizePopupValue can update the pop-up without triggering another resize.
    QObject::connect(c.sizePopUp, &QComboBox::activated, &c,
                     [&c](int index) { c.sizeChanged(c.sizePopUp->itemData(index).toInt()); });
    window->resize(MovieViewerController::windowSizeForTag(0));
    c.setWindow(window);
    return true;
}
} // namespace

QSize MovieViewerController::windowSizeForTag(int tag)
{
    switch (tag) {
    case 1:
        return {520, 475};
    case 2:
        return {680, 595};
    default:
        return {360, 355};
    }
}

QString MovieViewerController::sizeTitleForWidth(int width)
{
    // Only exact widths have a title: 520 gives 480x360, while 521 gives Custom. These widths must
    // agree with those in windowSizeForTag.
    switch (width) {
    case 360:
        return QStringLiteral("320x240");
    case 520:
        return QStringLiteral("480x360");
    case 680:
        return QStringLiteral("640x480");
    default:
        return CustomTitle;
    }
}

MovieViewerController::~MovieViewerController()
{
    // The observers' callbacks capture this, so they are dropped before the other members are
    // destroyed.
    m_observers.clear();
}

std::vector<MovieViewerController*> MovieViewerController::visibleMovieViewerControllers()
{
    std::vector<MovieViewerController*> found;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        // The application's top-level widgets include hidden windows and those of other
        // controllers. The cast gives null for the latter.
        if (auto* viewer = qobject_cast<MovieViewerController*>(delegateOfWindow(window));
            viewer && window->isVisible())
            found.push_back(viewer);
    }
    return found;
}

MovieViewerController* MovieViewerController::rightmostVisibleMovieController()
{
    MovieViewerController* rightmost = nullptr;
    int left = 0;
    for (MovieViewerController* viewer : visibleMovieViewerControllers()) {
        const int x = viewer->window()->frameGeometry().left();
        // Only a larger x replaces the current choice, so of two viewers with the same left edge
        // the first one found stays.
        if (x > left) {
            left = x;
            rightmost = viewer;
        }
    }
    return rightmost;
}

void MovieViewerController::init()
{
    RQWindowController::init();
}

void MovieViewerController::windowDidLoad()
{
    RQWindowController::windowDidLoad();
    QWidget* w = window();
    movieKindTF->clear();
    // One viewer keeps the saved frame; the next ones cascade from the rightmost.
    if (MovieViewerController* rightmost = rightmostVisibleMovieController()) {
        // The new window is still hidden, so the search cannot return this viewer itself. If the
        // rightmost frame starts at (100, 80), this window goes to (125, 105).
        w->move(rightmost->window()->frameGeometry().topLeft() + QPoint(25, 25));
    } else {
        setFrameAutosaveName(w, QStringLiteral("MovieViewer"));
    }
    w->installEventFilter(this);
    // Taken after the placement above and before the remembered size is applied, so that size does
    // not alter the ratio. The lower bound of 1 avoids a division by zero.
    m_aspect = double(w->width()) / double(std::max(w->height(), 1));
    const QSize last = Prefs::sharedPrefs().lastMovieViewerSize();
    if (last.width() > 0 && last.width() != w->width()) {
        _sizeWindowWithNewSize(last);
        _setSizePopupValue();
    }
    _setSizePopupValue();
    _setButtonsEnabledOrDisabled();
}

void MovieViewerController::windowWillClose(QWidget* closing)
{
    // Playback stops before the base class handles the close, as window and controller are both
    // released on closing.
    if (movieView && movieView->isPlaying())
        movieView->pause();
    RQWindowController::windowWillClose(closing);
}

bool MovieViewerController::eventFilter(QObject* watched, QEvent* event)
{
    // The flag is set while this class resizes the window itself; without it, such a resize would
    // be corrected as if the user had made it.
    if (watched == window() && event->type() == QEvent::Resize && !m_ignoreResizeMessages) {
        keepAspectRatio();
        _setSizePopupValue();
    }
    return RQWindowController::eventFilter(watched, event);
}

void MovieViewerController::keepAspectRatio()
{
    QWidget* w = window();
    if (m_aspect <= 0 || !w)
        return;
    // The width leads and the height follows. A window locked at 360 by 355 and dragged to a width
    // of 400 gets a height of 394.
    const int height = int(std::lround(w->width() / m_aspect));
    // A difference of one pixel is accepted, so rounding alone does not cause another resize.
    if (std::abs(height - w->height()) > 1) {
        m_ignoreResizeMessages = true;
        w->resize(w->width(), height);
        m_ignoreResizeMessages = false;
    }
}

void MovieViewerController::sizeChanged(int tag)
{
    // A fixed size was chosen, so the Custom entry goes. _setSizePopupValue puts it back if the
    // resulting width has no title.
    const int custom = sizePopUp->findText(CustomTitle);
    if (custom >= 0)
        sizePopUp->removeItem(custom);
    m_ignoreResizeMessages = true;
    _sizeWindowWithNewSize(windowSizeForTag(tag));
    m_ignoreResizeMessages = false;
    _setSizePopupValue();
}

void MovieViewerController::_sizeWindowWithNewSize(QSize size)
{
    QWidget* w = window();
    // Only the width is compared. With an equal width nothing happens, even if the height differs,
    // and the stored size stays.
    if (!w || size.width() == w->width())
        return;
    // Qt keeps the top-left corner, and with it the top edge, in place.
    const bool ignoring = m_ignoreResizeMessages;
    // The previous value is restored afterwards instead of false, because sizeChanged has already
    // set the flag and still relies on it.
    m_ignoreResizeMessages = true;
    w->resize(size);
    m_ignoreResizeMessages = ignoring;
    // Reached from the pop-up and from loading, so dragging the window's edge does not change the
    // stored size.
    Prefs::sharedPrefs().setLastMovieViewerSize(size);
}

void MovieViewerController::_setSizePopupValue()
{
    if (!sizePopUp || !window())
        return;
    const QString title = sizeTitleForWidth(window()->width());
    // Custom is added on demand and at most once, so the search below finds an entry for every
    // title.
    if (title == CustomTitle && sizePopUp->findText(CustomTitle) < 0)
        sizePopUp->addItem(CustomTitle, -1);
    sizePopUp->setCurrentIndex(sizePopUp->findText(title));
}

void MovieViewerController::setClipsToPlay(const RQVideoClipList& clips)
{
    // The code below dereferences the first clip, so an empty list is not allowed.
    RQ_ASSERT(!clips.empty(), "theClips != nil");
    // Observers of the previous clips go first; otherwise their changes would keep refreshing this
    // viewer.
    m_observers.clear();
    m_ourClips = clips;
    for (const RQVideoClipPtr& clip : m_ourClips)
        m_observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            clip->didChangeNotificationName(), [this](const platform::Notification&) { _ourClipDidChange(); },
            clip));
    // The first clip decides for the whole list. setIsDisplayingDVClips writes the same label, so
    // the later of the two calls determines its text.
    const bool compressed = !m_isDisplayingDVClips && RQClipFiles::wouldPlayCompressedMovie(*clips.front());
    movieKindTF->setText(compressed ? platform::tr("Compressed") : platform::tr("Original DV"));
    _setWindowTitleForClips();
    _setButtonsEnabledOrDisabled();
}

void MovieViewerController::setMovieToPlay(const RQMoviePtr& movie)
{
    m_movieToPlay = movie;
    movieView->setMovie(movie);
}

void MovieViewerController::setIsDisplayingDVClips(bool dv)
{
    m_isDisplayingDVClips = dv;
    movieKindTF->setText(dv ? platform::tr("Original DV") : platform::tr("Compressed"));
}

RQVideoClipPtr MovieViewerController::ourSingleClip() const
{
    // Null stands for no clip as well as for several, and callers treat both as nothing to edit.
    return m_ourClips.size() == 1 ? m_ourClips.front() : nullptr;
}

std::vector<platform::ObjectPtr> MovieViewerController::objectsToInspect() const
{
    return {m_ourClips.begin(), m_ourClips.end()};
}

void MovieViewerController::_ourClipDidChange()
{
    _setWindowTitleForClips();
    if (const RQVideoClipPtr clip = ourSingleClip()) {
        const RQMoviePtr now = RQClipMovies::movieToPlayAndIsDV(*clip);
        // Lengths are compared in whole seconds, so 12.4 and 12.9 count as equal and the current
        // movie stays. A mere rename therefore does not set the movie again.
        if (now &&
            (!m_movieToPlay || int(now->durationInSeconds()) != int(m_movieToPlay->durationInSeconds())))
            setMovieToPlay(now);
    }
    _setButtonsEnabledOrDisabled();
}

void MovieViewerController::_setWindowTitleForClips()
{
    if (m_ourClips.empty() || !window())
        return;
    if (const RQVideoClipPtr clip = ourSingleClip()) {
        // Passing both strings to one arg call replaces them in a single pass, so a "%2" inside a
        // clip's name is left as it is.
        window()->setWindowTitle(QStringLiteral("%1 - %2").arg(
            clip->name(),
            RQUserDisplayValues::longFormatStringForDuration(qint32(clip->durationInSeconds()))));
        return;
    }
    // The sum is cut to whole seconds once, at the end: two clips of 1.6 seconds give 3, not 2.
    float total = 0;
    for (const RQVideoClipPtr& clip : m_ourClips)
        total += clip->durationInSeconds();
    window()->setWindowTitle(platform::tr("%1 clips - %2")
                                 .arg(m_ourClips.size())
                                 .arg(RQUserDisplayValues::longFormatStringForDuration(qint32(total))));
}

bool MovieViewerController::canSplit() const
{
    return !m_ourClips.empty() && m_ourClips.front()->canSplitClip();
}

void MovieViewerController::_setButtonsEnabledOrDisabled()
{
    // Both buttons are created together in buildMovieViewerWindow, so testing one covers the
    // other.
    if (!setClipImageButton)
        return;
    const RQVideoClipPtr single = ourSingleClip();
    setClipImageButton->setEnabled(single != nullptr);
    splitAtFrontButton->setEnabled(single && single->canSplitClip());
}

void MovieViewerController::setClipImage()
{
    const RQVideoClipPtr clip = ourSingleClip();
    // Without a single clip the image is null too, so the check below covers both cases and clip
    // is valid after it.
    const QImage frame = clip ? movieView->currentImage() : QImage();
    if (frame.isNull())
        return;
    const QSize size = clip->isAnamorphic() ? Prefs::sharedPrefs().preferredAnamorphicClipImageSize()
                                            : Prefs::sharedPrefs().preferredClipImageSize();
    // The frame is stretched to exactly the preferred size, whatever its own proportions.
    clip->setClipImage(frame.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
}

void MovieViewerController::splitAtFront()
{
    const RQVideoClipPtr clip = ourSingleClip();
    if (!clip || !m_movieToPlay)
        return;
    const qint64 time = movieView->player().currentTime();
    // A split at the very start or end would leave one part empty.
    if (time <= 0 || time >= m_movieToPlay->duration())
        return;
    // Only a successful split replaces the movie, with the one now belonging to the clip;
    // otherwise the current movie stays.
    if (RQClipSplitter::splitClip(clip, m_movieToPlay, time))
        setMovieToPlay(RQClipMovies::sourceMovie(*clip));
}

bool MovieViewerController::buildInterface()
{
    return buildMovieViewerWindow(*this);
}
