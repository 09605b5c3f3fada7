#pragma once

#include <QSize>
#include <QString>

#include <functional>

// The few services the media layer takes from the layers that configure it.
// The preferences and the application log install their own functions at
// start-up; until they do, sizes are the registered defaults and log lines go
// to the console, so the media layer works (and is tested) on its own.
class RQMediaEnvironment {
public:
    using SizeFunction = std::function<QSize()>;
    using LogFunction = std::function<void(const QString&)>;

    static void setPreferredClipImageSize(SizeFunction function);
    static void setPreferredAnamorphicClipImageSize(SizeFunction function);
    static void setApplicationLog(LogFunction function);

    static QSize preferredClipImageSize();            // default 240 x 180
    static QSize preferredAnamorphicClipImageSize();  // default 240 x 135
    static void appendLog(const QString& line);       // the application log
    static void console(const QString& line);         // a direct console line
};
