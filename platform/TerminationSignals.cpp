#include "platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace platform {

namespace {

constexpr std::array<int, 3> terminationSignals = {SIGTERM, SIGINT, SIGHUP};

// Set before the handlers are installed; the handlers only read them.
int pipeFds[2] = {-1, -1};
volatile sig_atomic_t signalPending = 0;

// write, signal and raise only, all async-signal-safe; errno is kept for the
// code the signal interrupted.
void handleTerminationSignal(int signal)
{
    const int savedErrno = errno;
    if (signalPending) {
        ::signal(signal, SIG_DFL);
        ::raise(signal);
    } else {
        signalPending = 1;
        const unsigned char number = static_cast<unsigned char>(signal);
        [[maybe_unused]] const ssize_t written = ::write(pipeFds[1], &number, 1);
    }
    errno = savedErrno;
}

} // namespace

bool TerminationSignals::install(Callback callback)
{
    if (m_notifier)
        return true;
    if (::pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0)
        return false;
    m_callback = std::move(callback);
    m_notifier = new QSocketNotifier(pipeFds[0], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &TerminationSignals::readSignals);
    struct sigaction action = {};
    action.sa_handler = handleTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (const int signal : terminationSignals)
        ::sigaction(signal, &action, nullptr);
    return true;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_notifier)
        return;
    for (const int signal : terminationSignals)
        ::signal(signal, SIG_DFL);
    delete m_notifier;
    ::close(pipeFds[0]);
    ::close(pipeFds[1]);
    pipeFds[0] = pipeFds[1] = -1;
}

void TerminationSignals::readSignals()
{
    unsigned char number = 0;
    while (::read(pipeFds[0], &number, 1) == 1) {
        if (m_callback)
            m_callback(int(number));
    }
    signalPending = 0;
}

} // namespace platform
