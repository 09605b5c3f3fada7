#pragma once

#include "media/RQMoviePlayer.h"

#include <QWidget>

#include <optional>

class QSlider;
class QToolButton;
class QLabel;

// The movie view of the movie players: the movie's picture scaled into the
// view, a small controller bar (play and pause, position, time), and keyboard
// control: J, K and L shuttle (a configurable rate step), the arrow keys step
// 1, 10, 30 or 300 frames by modifier, Home and End go to the ends.
//
// "MoviePlayRateDelta" (text; its value made positive; absent: 0.25) and
// "FirstJLPlaysFullRate" (text; "YES" or "Y" is yes; absent: yes) are read
// from the user defaults on first use.
class RQMovieView : public QWidget {
    Q_OBJECT

public:
    enum class KeyCommand { None, Step, Beginning, End, Stop, Reverse, Forward };
    struct KeyAction {
        KeyCommand command = KeyCommand::None;
        int frames = 0; // Step: signed frame count
        friend bool operator==(const KeyAction&, const KeyAction&) = default;
    };
    // What a key does (Alt is the option key).
    static KeyAction actionForKey(int key, Qt::KeyboardModifiers modifiers);
    // The rate after J (Reverse) or L (Forward) from `rate`.
    static float rateAfterShuttle(KeyCommand command, float rate, float delta, bool firstKeyPlaysFullRate);
    // The defaults' values as read from their texts (absent: nothing).
    static float rateDeltaFromText(const std::optional<QString>& text);
    static bool firstJLFromText(const std::optional<QString>& text);

    explicit RQMovieView(QWidget* parent = nullptr);
    ~RQMovieView() override;

    RQMoviePlayer& player() { return m_player; }
    // Stops and shows the movie; null: an empty view.
    void setMovie(const RQMoviePtr& movie);
    RQMoviePtr movie() const { return m_player.movie(); }

    bool isPlaying() const { return m_player.isPlaying(); }
    float rate() const { return m_player.rate(); }
    void setRate(float rate) { m_player.setRate(rate); }
    void play() { setRate(1.0f); }
    void pause() { setRate(0.0f); }

    float playRateDelta();
    bool firstJLKeyPlaysFullRate();

    void setControllerVisible(bool visible);
    // The picture now shown, at the file's size.
    QImage currentImage() { return m_player.currentImage(); }
    // The rectangle the picture is drawn into.
    QRect pictureRect() const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void performKey(const KeyAction& action);
    void updateController();

    RQMoviePlayer m_player;
    QWidget* m_bar = nullptr;
    QToolButton* m_playButton = nullptr;
    QSlider* m_position = nullptr;
    QLabel* m_timeLabel = nullptr;
    std::optional<float> m_playRateDelta;
    std::optional<bool> m_firstJLKeyPlaysFullRate;
};
