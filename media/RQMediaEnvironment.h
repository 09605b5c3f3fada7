#pragma once

#include <QSize>
#include <QString>

#include <functional>

// The few services the media layer takes from the layers around it. The
// preferred clip image sizes are read through functions the preferences
// install at start-up; until they do, the sizes are the registered defaults
// (240 x 180 and 240 x 135), so the media layer works (and is tested) on its
// own. Log lines go to the application log (RQLogger), console lines to
// stderr through RQClipFiles::console (which tests may redirect).
class RQMediaEnvironment {
public:
    using SizeFunction = std::function<QSize()>;

    static void setPreferredClipImageSize(SizeFunction function);
    static void setPreferredAnamorphicClipImageSize(SizeFunction function);

    static QSize preferredClipImageSize();           // default 240 x 180
    static QSize preferredAnamorphicClipImageSize(); // default 240 x 135
    static void appendLog(const QString& line);      // the application log
    static void console(const QString& line);        // a direct console line
};
