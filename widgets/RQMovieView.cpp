/*
 * Shows a movie player's current image above a controller bar and drives the player from keys,
 * button and slider. Input handlers only change the player; its frameChanged and rateChanged
 * signals then bring the bar and the picture up to date through updateController and update. A key
 * press is first turned into a KeyAction by a static function without state, then carried out by
 * performKey. The two shuttle settings are read lazily and kept in optionals for the life of the
 * view.
 */
#include "widgets/RQMovieView.h"

#include "catalog/support/RQLogger.h"
#include "platform/UserDefaults.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QSlider>
#include <QStyle>
#include <QToolButton>

#include <cmath>

namespace {
constexpr int BarHeight = 24;

std::optional<QString> defaultText(const QString& key)
{
    const QVariant value = platform::UserDefaults::standardUserDefaults().objectForKey(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

// Whole seconds as h:mm:ss, with fractions cut off. A time of 2235000 at scale 600 is 3725
// seconds, shown as 1:02:05; a scale of zero or less gives 0:00:00 instead of a division by zero.
QString timeText(qint64 time, qint64 scale)
{
    const qint64 seconds = scale > 0 ? time / scale : 0;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}
} // namespace

RQMovieView::KeyAction RQMovieView::actionForKey(int key, Qt::KeyboardModifiers modifiers)
{
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool option = modifiers & Qt::AltModifier;
    // Shift and Alt together step 300 frames, Shift alone 10, Alt alone 30, and neither 1. The
    // other keys ignore the modifiers.
    const int frames = shift && option ? 300 : shift ? 10 : option ? 30 : 1;
    switch (key) {
    case Qt::Key_Left:
        return {KeyCommand::Step, -frames};
    case Qt::Key_Right:
        return {KeyCommand::Step, frames};
    case Qt::Key_Home:
        return {KeyCommand::Beginning, 0};
    case Qt::Key_End:
        return {KeyCommand::End, 0};
    case Qt::Key_K:
        return {KeyCommand::Stop, 0};
    case Qt::Key_J:
        return {KeyCommand::Reverse, 0};
    case Qt::Key_L:
        return {KeyCommand::Forward, 0};
    default:
        return {};
    }
}

// While moving, each key adds or subtracts delta: with 0.25, L takes 1.0 to 1.25 and J takes it to
// 0.75. J at 0.25 gives 0, and the next J starts from rest at -1.0, or at -0.25 when the first key
// does not play at full rate.
float RQMovieView::rateAfterShuttle(KeyCommand command, float rate, float delta, bool firstKeyPlaysFullRate)
{
    const float sign = command == KeyCommand::Reverse ? -1.0f : 1.0f;
    if (rate != 0.0f)
        return rate + sign * delta;
    return sign * (firstKeyPlaysFullRate ? 1.0f : delta);
}

float RQMovieView::rateDeltaFromText(const std::optional<QString>& text)
{
    if (!text)
        return 0.25f;
    // " -0.5 " gives 0.5, so the sign cannot swap J and L. A result of 0 makes J and L leave a
    // moving rate unchanged.
    return std::fabs(text->trimmed().toFloat()); // no number: 0
}

bool RQMovieView::firstJLFromText(const std::optional<QString>& text)
{
    if (!text)
        return true;
    // The match is exact and case-sensitive: "yes" or a padded "YES" counts as no.
    return *text == QLatin1String("YES") || *text == QLatin1String("Y");
}

RQMovieView::RQMovieView(QWidget* parent) : QWidget(parent)
{
    setFocusPolicy(Qt::StrongFocus);
    // Qt does not clear the background for this attribute, so paintEvent has to cover the whole
    // widget itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMinimumSize(120, 90 + BarHeight);
    m_bar = new QWidget(this);
    auto* layout = new QHBoxLayout(m_bar);
    layout->setContentsMargins(4, 0, 4, 0);
    m_playButton = new QToolButton(m_bar);
    m_playButton->setAutoRaise(true);
    // Neither the button nor the slider takes the focus; a focused slider would use the arrow,
    // Home and End keys itself before keyPressEvent saw them.
    m_playButton->setFocusPolicy(Qt::NoFocus);
    m_position = new QSlider(Qt::Horizontal, m_bar);
    m_position->setFocusPolicy(Qt::NoFocus);
    m_timeLabel = new QLabel(m_bar);
    layout->addWidget(m_playButton);
    layout->addWidget(m_position, 1);
    layout->addWidget(m_timeLabel);
    connect(m_playButton, &QToolButton::clicked, this, [this] { isPlaying() ? pause() : play(); });
    // sliderMoved comes from dragging and not from setValue, so updateController can move the
    // handle without seeking the player again.
    connect(m_position, &QSlider::sliderMoved, this, [this](int frame) { m_player.setCurrentFrame(frame); });
    connect(&m_player, &RQMoviePlayer::frameChanged, this, [this] {
        updateController();
        update();
    });
    // A new rate changes the play icon but not the picture, so no repaint is asked for here.
    connect(&m_player, &RQMoviePlayer::rateChanged, this, &RQMovieView::updateController);
    updateController();
}

RQMovieView::~RQMovieView() = default;

void RQMovieView::setMovie(const RQMoviePtr& movie)
{
    m_player.setMovie(movie);
    updateController();
    update();
}

float RQMovieView::playRateDelta()
{
    if (!m_playRateDelta)
        m_playRateDelta = rateDeltaFromText(defaultText(QStringLiteral("MoviePlayRateDelta")));
    RQLogger::appendln(QString::asprintf("the play rate delta is %f", double(*m_playRateDelta)));
    return *m_playRateDelta;
}

bool RQMovieView::firstJLKeyPlaysFullRate()
{
    if (!m_firstJLKeyPlaysFullRate)
        m_firstJLKeyPlaysFullRate = firstJLFromText(defaultText(QStringLiteral("FirstJLPlaysFullRate")));
    return *m_firstJLKeyPlaysFullRate;
}

void RQMovieView::setControllerVisible(bool visible)
{
    m_bar->setVisible(visible);
    // Showing or hiding the bar changes the height of pictureRect, so the picture has to be drawn
    // again at its new size.
    update();
}

QRect RQMovieView::pictureRect() const
{
    return QRect(0, 0, width(), height() - (m_bar->isVisible() ? BarHeight : 0));
}

void RQMovieView::keyPressEvent(QKeyEvent* event)
{
    const KeyAction action = actionForKey(event->key(), event->modifiers());
    if (action.command == KeyCommand::None) {
        // Keys without an action go to the base class, which lets a parent widget handle them.
        QWidget::keyPressEvent(event);
        return;
    }
    performKey(action);
    event->accept();
}

void RQMovieView::performKey(const KeyAction& action)
{
    switch (action.command) {
    case KeyCommand::Step:
        m_player.step(action.frames);
        update();
        break;
    case KeyCommand::Beginning:
        m_player.goToBeginning();
        break;
    case KeyCommand::End:
        m_player.goToEnd();
        break;
    case KeyCommand::Stop:
        m_player.setRate(0.0f);
        break;
    case KeyCommand::Reverse:
    case KeyCommand::Forward: {
        // From rest the current rate is taken as 0, which makes rateAfterShuttle use its starting
        // rule; the full-rate setting matters only in that case.
        const float current = isPlaying() ? rate() : 0.0f;
        const bool full = isPlaying() ? false : firstJLKeyPlaysFullRate();
        m_player.setRate(rateAfterShuttle(action.command, current, playRateDelta(), full));
        break;
    }
    case KeyCommand::None:
        break;
    }
}

void RQMovieView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QRect area = pictureRect();
    painter.fillRect(rect(), Qt::black);
    const QImage image = m_player.currentImage();
    // The image is stretched to fill the area, whatever its own proportions. Without an image the
    // view stays black.
    if (!image.isNull())
        painter.drawImage(area, image);
}

void RQMovieView::resizeEvent(QResizeEvent* event)
{
    // The bar is in no layout of the view, so it is placed by hand at the bottom edge on each
    // resize.
    m_bar->setGeometry(0, height() - BarHeight, width(), BarHeight);
    QWidget::resizeEvent(event);
}

void RQMovieView::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    QWidget::mousePressEvent(event);
}

void RQMovieView::updateController()
{
    const int frames = m_player.frameCount();
    // Slider values are frame indexes: 100 frames give 0 to 99, and an empty movie gives 0 to 0
    // rather than a negative end.
    m_position->setRange(0, std::max(frames - 1, 0));
    // During a drag the handle belongs to the user; setting it here would pull it from under the
    // pointer.
    if (!m_position->isSliderDown())
        m_position->setValue(m_player.currentFrame());
    m_position->setEnabled(frames > 0);
    m_playButton->setEnabled(frames > 0);
    m_playButton->setIcon(style()->standardIcon(isPlaying() ? QStyle::SP_MediaPause : QStyle::SP_MediaPlay));
    const RQMoviePtr movie = m_player.movie();
    const qint64 scale = movie ? movie->timeScale() : 1;
    m_timeLabel->setText(timeText(m_player.currentTime(), scale));
}
