/*
 * Sends a URL to the installed handler or, when none is set, to the desktop. openURLOrExplain()
 * goes through openURL(), so a handler that answers false or an invalid URL raises the same alert
 * as a desktop failure.
 */
#include "widgets/RQURLOpener.h"

#include "platform/Localization.h"
#include "widgets/RQAlertService.h"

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
    // After the swap the by-value parameter holds the previous handler, so a caller can keep the
    // result and put it back later.
    std::swap(installedHandler(), handler);
    return handler;
}

bool RQURLOpener::openURLOrExplain(const QUrl& url)
{
    if (openURL(url))
        return true;
    RQAlert alert;
    // QUrl stores schemes in lower case, so this comparison also matches "MAILTO:".
    if (url.scheme() == QLatin1String("mailto")) {
        alert.title = platform::tr("The mail message could not be started.");
        alert.message = platform::tr("No mail program is set up to write to %@. Choose a mail program in the "
                                     "desktop's settings, or write to the address yourself.",
                                     {url.path()});
    } else {
        alert.title = platform::tr("The web page could not be opened.");
        alert.message =
            platform::tr("No web browser is set up to open %@. Install or choose a web browser in "
                         "the desktop's settings, or visit the address yourself.",
                         {url.toString()});
    }
    alert.buttons = {platform::tr("OK")};
    RQAlertService::shared().runAlert(alert);
    return false;
}
