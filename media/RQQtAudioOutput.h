#pragma once

#include "media/RQAudioOutput.h"

#include <QAudioSink>
#include <QPointer>

#include <memory>

// The player's sound through Qt Multimedia's audio sink on the default
// output device, fed by pushing.
class RQQtAudioOutput : public RQAudioOutput {
public:
    RQQtAudioOutput() = default;
    ~RQQtAudioOutput() override;

    bool start() override;
    void stop() override;
    qint64 bytesFree() const override;
    void write(const QByteArray& bytes) override;
    qint64 playedMicroseconds() const override;

private:
    std::unique_ptr<QAudioSink> m_sink;
    QPointer<QIODevice> m_device;
};
