#pragma once

#include <QUrl>

#include <functional>

// Opens addresses in the user's browser or mail program (QDesktopServices),
// through one replaceable function so tests can watch what would be opened.
// Main thread only.
class RQURLOpener {
public:
    using Handler = std::function<bool(const QUrl& url)>;

    // False when nothing could open it.
    static bool openURL(const QUrl& url);
    // Opens it, or tells the user in an alert that no browser (or, for a
    // mail address, no mail program) could open it; false in that case.
    static bool openURLOrExplain(const QUrl& url);
    // Installs a handler (empty: the desktop again); returns the previous one.
    static Handler setHandler(Handler handler);
};
