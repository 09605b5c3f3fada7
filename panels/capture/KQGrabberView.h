#pragma once

#include "KQ/KQGrabberDisplay.h"

#include <QImage>
#include <QWidget>

// The live preview of the capture window: the grabber's picture scaled to the
// view while one is attached, else the last frame it kept, else blue.
class KQGrabberView : public QWidget, public KQGrabberDisplay {
    Q_OBJECT

public:
    explicit KQGrabberView(QWidget* parent = nullptr);

    QSize previewSize() const override;
    void setGWorld(const QImage* gworld) override;
    void cacheLastFrame() override;
    bool needsDisplay() const override { return m_needsDisplay; }
    void setNeedsDisplay() override;

    const QImage* gworld() const { return m_gworld; }
    const QImage& keptFrame() const { return m_image; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const QImage* m_gworld = nullptr;
    QImage m_image;
    bool m_needsDisplay = false;
};
