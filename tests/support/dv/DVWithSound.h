#pragma once

#include <QByteArray>
#include <QString>

#include <vector>

namespace rqtest {

// PAL DV frames with a 440 Hz stereo tone (48 kHz, 16 bits), through
// libavformat's DV muxer. Failures throw std::runtime_error.
void writeDVWithTone(const std::vector<QByteArray>& frames, const QString& path);

} // namespace rqtest
