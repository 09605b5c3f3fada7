/*
 * Opens the default output device for one fixed sample format and passes pushed bytes to it;
 * without a running sink, writes are dropped and the counters read 0.
 */
#include "media/RQQtAudioOutput.h"

#include <QAudioDevice>
#include <QAudioFormat>
#include <QMediaDevices>

std::unique_ptr<RQAudioOutput> RQAudioOutput::createDefault()
{
    return std::make_unique<RQQtAudioOutput>();
}

RQQtAudioOutput::~RQQtAudioOutput()
{
    stop();
}

bool RQQtAudioOutput::start()
{
    // Starting again drops the old sink first, so the played time counts from 0 again.
    stop();
    const QAudioDevice device = QMediaDevices::defaultAudioOutput();
    if (device.isNull())
        return false;
    QAudioFormat format;
    format.setSampleRate(48000);
    format.setChannelCount(2);
    format.setSampleFormat(QAudioFormat::Int16);
    if (!device.isFormatSupported(format))
        return false;
    m_sink = std::make_unique<QAudioSink>(device, format);
    // 38400 bytes, set before the sink starts because the size is fixed from then on.
    m_sink->setBufferSize(48000 * 4 / 5); // 200 ms
    m_device = m_sink->start();
    if (!m_device || m_sink->error() != QAudio::NoError) {
        m_sink.reset();
        return false;
    }
    return true;
}

void RQQtAudioOutput::stop()
{
    if (m_sink)
        m_sink->stop();
    m_sink.reset();
    // The device belongs to the sink, so it is only forgotten here and not deleted.
    m_device = nullptr;
}

qint64 RQQtAudioOutput::bytesFree() const
{
    return m_sink && m_device ? m_sink->bytesFree() : 0;
}

void RQQtAudioOutput::write(const QByteArray& bytes)
{
    if (m_device)
        m_device->write(bytes);
}

qint64 RQQtAudioOutput::playedMicroseconds() const
{
    return m_sink ? qint64(m_sink->processedUSecs()) : 0;
}
