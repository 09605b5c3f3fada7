#include "media/RQMediaEnvironment.h"

#include "catalog/files/RQClipFiles.h"
#include "catalog/support/RQLogger.h"

#include <QMutex>

namespace {
struct Hooks {
    QMutex mutex;
    RQMediaEnvironment::SizeFunction clipImageSize;
    RQMediaEnvironment::SizeFunction anamorphicClipImageSize;
};

Hooks& hooks()
{
    static Hooks instance;
    return instance;
}

template <typename F> F copyOf(F Hooks::*member)
{
    QMutexLocker lock(&hooks().mutex);
    return hooks().*member;
}
} // namespace

void RQMediaEnvironment::setPreferredClipImageSize(SizeFunction function)
{
    QMutexLocker lock(&hooks().mutex);
    hooks().clipImageSize = std::move(function);
}

void RQMediaEnvironment::setPreferredAnamorphicClipImageSize(SizeFunction function)
{
    QMutexLocker lock(&hooks().mutex);
    hooks().anamorphicClipImageSize = std::move(function);
}

QSize RQMediaEnvironment::preferredClipImageSize()
{
    const auto function = copyOf(&Hooks::clipImageSize);
    return function ? function() : QSize(240, 180);
}

QSize RQMediaEnvironment::preferredAnamorphicClipImageSize()
{
    const auto function = copyOf(&Hooks::anamorphicClipImageSize);
    return function ? function() : QSize(240, 135);
}

void RQMediaEnvironment::appendLog(const QString& line)
{
    RQLogger::appendln(line);
}

void RQMediaEnvironment::console(const QString& line)
{
    RQClipFiles::console(line);
}
