#pragma once

#include <QWidget>

// Shown in place of the preview while no picture runs: a blue field.
class CameraStatusView : public QWidget {
    Q_OBJECT

public:
    explicit CameraStatusView(QWidget* parent = nullptr) : QWidget(parent) {}

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool _cameraIsConnected = false;
};
