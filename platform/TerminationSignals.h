#pragma once

#include <QObject>

#include <functional>

class QSocketNotifier;

namespace platform {

// SIGTERM, SIGINT and SIGHUP (a logout, a shutdown, Ctrl+C, a closed
// terminal) as an event of the main event loop: the handler only writes the
// signal's number into a pipe, and a socket notifier on the pipe's other end
// hands it to the callback on the thread that installed it, where quitting
// may save, wait and tear down. A second such signal that arrives before the
// callback has returned ends the process as the signal would have, so a quit
// that hangs can still be broken off.
//
// One per process; main thread. The fatal-signal crash handler (CrashLog)
// uses other signals and is not touched.
class TerminationSignals : public QObject {
    Q_OBJECT

public:
    using Callback = std::function<void(int signal)>;

    // Installs the handlers; false when the pipe could not be made (the
    // signals then keep their default action).
    bool install(Callback callback);
    ~TerminationSignals() override;

private:
    void readSignals();

    Callback m_callback;
    QSocketNotifier* m_notifier = nullptr;
};

} // namespace platform
