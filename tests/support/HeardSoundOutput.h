#pragma once

#include "media/RQAudioOutput.h"

#include <QByteArray>

#include <memory>

namespace rqtest {

// An audio output that takes all sound at once and keeps what it was given in
// a buffer the test holds, so the test hears capture sound as speakers would.
class HeardSoundOutput : public RQNullAudioOutput {
public:
    explicit HeardSoundOutput(std::shared_ptr<QByteArray> heard) : m_heard(std::move(heard))
    {
        setAcceptsSound(true);
    }
    qint64 bytesFree() const override { return 1 << 20; }
    void write(const QByteArray& bytes) override { m_heard->append(bytes); }

private:
    std::shared_ptr<QByteArray> m_heard;
};

} // namespace rqtest
