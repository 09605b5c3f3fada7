// The timing values and comparators of RQVideoClip.
#include "catalog/model/RQVideoClip.h"

#include "catalog/model/RQClipOwner.h"
#include "catalog/model/RQClipType.h"
#include "catalog/model/RQVideoClipServices.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <limits>
#include <optional>

namespace {

using Int128 = __int128;

// A float as the decimal number of its shortest text: mantissa × 10^exponent.
struct Decimal {
    Int128 mantissa = 0;
    int exponent = 0;
};

std::optional<Decimal> decimalOf(float value)
{
    if (!std::isfinite(value))
        return std::nullopt;
    char text[64];
    const auto [end, error] = std::to_chars(text, text + sizeof text, value);
    if (error != std::errc())
        return std::nullopt;
    Decimal decimal;
    bool negative = false;
    bool fraction = false;
    const char* p = text;
    if (p < end && *p == '-') {
        negative = true;
        ++p;
    }
    for (; p < end && *p != 'e'; ++p) {
        if (*p == '.') {
            fraction = true;
            continue;
        }
        decimal.mantissa = decimal.mantissa * 10 + (*p - '0'); // at most 9 significant digits
        if (fraction)
            --decimal.exponent;
    }
    if (p < end && *p == 'e') {
        int exponent = 0;
        std::from_chars(p + 1 + (p[1] == '+'), end, exponent);
        decimal.exponent += exponent;
    }
    if (negative)
        decimal.mantissa = -decimal.mantissa;
    return decimal;
}

bool multiply(Int128& value, Int128 factor)
{
    return !__builtin_mul_overflow(value, factor, &value);
}

bool scaleByPowerOfTen(Int128& value, int exponent)
{
    for (int i = 0; i < exponent; ++i) {
        if (!multiply(value, 10))
            return false;
    }
    return true;
}

qint32 saturated(long double value)
{
    if (std::isnan(value))
        return 0;
    constexpr long double low = std::numeric_limits<qint32>::min();
    constexpr long double high = std::numeric_limits<qint32>::max();
    return static_cast<qint32>(std::trunc(std::clamp(value, low, high)));
}

// trunc(numerator × seconds / denominator), exact in decimal: seconds is taken
// at its decimal text, so 4.04 s at 25 frames per second is 101 frames, not 100.
qint32 framesFor(Int128 numerator, float seconds, Int128 denominator)
{
    const std::optional<Decimal> decimal = decimalOf(seconds);
    if (!decimal || denominator == 0)
        return 0;
    Int128 top = numerator;
    Int128 bottom = denominator;
    const bool exact = multiply(top, decimal->mantissa) &&
                       scaleByPowerOfTen(top, std::max(decimal->exponent, 0)) &&
                       scaleByPowerOfTen(bottom, std::max(-decimal->exponent, 0));
    if (!exact) // values far outside any real clip: the nearest answer will do
        return saturated(static_cast<long double>(numerator) * seconds /
                         static_cast<long double>(denominator));
    const Int128 frames = top / bottom; // truncates toward zero
    return saturated(static_cast<long double>(frames));
}

// The frame rate of the timing conversions, as numerator / denominator: 29.97
// for clip type 1 (NTSC), 25 for every other type.
struct Rate {
    Int128 numerator;
    Int128 denominator;
};

Rate frameRate(qint32 clipType)
{
    return clipType == RQClipType::NTSC ? Rate{2997, 100} : Rate{25, 1};
}

template <typename T> int compareValues(const T& a, const T& b)
{
    if (a < b)
        return -1;
    if (b < a)
        return 1;
    return 0;
}

} // namespace

qint32 RQVideoClip::calculatedDurationInFrames() const
{
    const Rate rate = frameRate(m_clipType);
    return framesFor(rate.numerator, m_durationInSeconds, rate.denominator);
}

// The time scale is durationInMovieTime / durationInSeconds and the offset in
// seconds offset / scale, so frames = rate × offset × durationInSeconds /
// durationInMovieTime. A zero duration of either kind gives no scale: 0.
qint32 RQVideoClip::calculatedOffsetInFrames() const
{
    if (m_durationInMovieTime == 0 || m_durationInSeconds == 0.0f)
        return 0;
    const Rate rate = frameRate(m_clipType);
    return framesFor(rate.numerator * m_offset, m_durationInSeconds,
                     rate.denominator * m_durationInMovieTime);
}

qint64 RQVideoClip::fullClipDurationInFrames() const
{
    const RQVideoClipServices services = RQVideoClipServices::current();
    if (!services.files || !services.files->originalFileExists(*this) || !services.movieDurations)
        return 0;
    return services.movieDurations->movieDurationInFrames(m_pathToOriginalClip);
}

float RQVideoClip::secondsFromBeginningOfTape() const
{
    if (m_secondsFromBeginningOfTape == 0.0f) {
        if (const auto owner = videoSource())
            m_secondsFromBeginningOfTape = owner->secondsFromBeginningOfTape(*this);
    }
    return m_secondsFromBeginningOfTape;
}

bool RQVideoClip::canSplitClip() const
{
    const auto files = RQVideoClipServices::current().files;
    return files && files->originalFileExists(*this);
}

// Every comparator below is a strict weak order, as sorting needs: each
// compares one key of both clips, and a clip that lacks a key sorts after one
// that has it instead of comparing as the same.

int RQVideoClip::compareClipsByOffset(const RQVideoClip& other) const
{
    if (hasOffsetInFrames() != other.hasOffsetInFrames())
        return hasOffsetInFrames() ? -1 : 1;
    if (hasOffsetInFrames())
        return compareValues(m_offsetInFrames, other.m_offsetInFrames);
    return compareValues(m_offset, other.m_offset);
}

int RQVideoClip::compareClipsByOriginalPath(const RQVideoClip& other) const
{
    const int order = m_pathToOriginalClip.compare(other.m_pathToOriginalClip);
    return order < 0 ? -1 : (order > 0 ? 1 : 0);
}

// Clips are ordered in time by one date each: the recording date, or for a
// clip without one its original file's creation date, so an undated clip
// stands among the dated ones where its file was made. (Comparing a dated
// and an undated clip by both creation dates, while two dated clips compare
// by recording dates, can make three clips a cycle, which no sort survives.)
// Clips with neither date come last. On the same date a clip with a
// recording date comes first; clips without one go by their original paths;
// then by offset.
int RQVideoClip::compareVideoClip(const RQVideoClip& other) const
{
    const bool dated = m_dateRecorded.isValid();
    const bool otherDated = other.m_dateRecorded.isValid();
    const QDateTime& date = dated ? m_dateRecorded : m_originalClipCreationDate;
    const QDateTime& otherDate = otherDated ? other.m_dateRecorded : other.m_originalClipCreationDate;
    if (date.isValid() != otherDate.isValid())
        return date.isValid() ? -1 : 1;
    if (date.isValid()) {
        if (const int order = compareValues(date, otherDate))
            return order;
    }
    if (dated != otherDated)
        return dated ? -1 : 1;
    if (!dated) {
        if (const int order = compareClipsByOriginalPath(other))
            return order;
    }
    return compareClipsByOffset(other);
}

int RQVideoClip::compareVideoClipByImportOrder(const RQVideoClip& other) const
{
    return compareValues(m_importOrdering, other.m_importOrdering);
}

bool RQVideoClip::lessByDateRecorded(const std::shared_ptr<RQVideoClip>& a,
                                     const std::shared_ptr<RQVideoClip>& b)
{
    return a->compareVideoClip(*b) < 0;
}
