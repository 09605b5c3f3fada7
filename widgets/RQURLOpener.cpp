#include "widgets/RQURLOpener.h"

#include <QDesktopServices>

namespace {

RQURLOpener::Handler& installedHandler()
{
    static RQURLOpener::Handler handler;
    return handler;
}

} // namespace

bool RQURLOpener::openURL(const QUrl& url)
{
    if (!url.isValid())
        return false;
    if (const auto& handler = installedHandler())
        return handler(url);
    return QDesktopServices::openUrl(url);
}

RQURLOpener::Handler RQURLOpener::setHandler(Handler handler)
{
    std::swap(installedHandler(), handler);
    return handler;
}
