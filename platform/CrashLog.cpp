#include "platform/CrashLog.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <array>
#include <csignal>
#include <cstring>
#include <execinfo.h>
#include <fcntl.h>
#include <mutex>
#include <unistd.h>

namespace platform {

namespace {

// Filled before the handler is installed; the handler only reads it.
char crashLogFile[4096];
constexpr std::array<int, 5> fatalSignals = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

void writeText(int fd, const char* text)
{
    const size_t length = std::strlen(text);
    size_t written = 0;
    while (written < length) {
        const ssize_t n = ::write(fd, text + written, length - written);
        if (n <= 0)
            return;
        written += size_t(n);
    }
}

void writeNumber(int fd, long value)
{
    char digits[24];
    int i = sizeof digits - 1;
    digits[i] = '\0';
    const bool negative = value < 0;
    unsigned long rest =
        negative ? 0UL - static_cast<unsigned long>(value) : static_cast<unsigned long>(value);
    do {
        digits[--i] = char('0' + rest % 10);
        rest /= 10;
    } while (rest && i > 1);
    if (negative)
        digits[--i] = '-';
    writeText(fd, digits + i);
}

const char* signalName(int signal)
{
    switch (signal) {
    case SIGSEGV:
        return "SIGSEGV";
    case SIGBUS:
        return "SIGBUS";
    case SIGILL:
        return "SIGILL";
    case SIGFPE:
        return "SIGFPE";
    case SIGABRT:
        return "SIGABRT";
    default:
        return "signal";
    }
}

// open, write, backtrace_symbols_fd, close and raise only: nothing here may
// allocate or take a lock the crashed code could hold.
void handleFatalSignal(int signal)
{
    const int fd = ::open(crashLogFile, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (fd >= 0) {
        writeText(fd, "Reelquill[");
        writeNumber(fd, long(::getpid()));
        writeText(fd, "] crashed: ");
        writeText(fd, signalName(signal));
        writeText(fd, " (");
        writeNumber(fd, signal);
        writeText(fd, ") at ");
        writeNumber(fd, long(::time(nullptr)));
        writeText(fd, "\nBacktrace:\n");
        void* frames[64];
        const int count = ::backtrace(frames, 64);
        ::backtrace_symbols_fd(frames, count, fd);
        writeText(fd, "\n");
        ::close(fd);
    }
    // The handler was installed with SA_RESETHAND: the signal now ends the
    // process the usual way (core dump, exit status).
    ::raise(signal);
}

std::mutex consoleMutex;
QtMessageHandler previousHandler = nullptr;

void copyMessage(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (previousHandler)
        previousHandler(type, context, text);
    const QByteArray line = QStringLiteral("%1 Reelquill[%2]: %3\n")
                                .arg(QDateTime::currentDateTime().toString(Qt::ISODate))
                                .arg(QCoreApplication::applicationPid())
                                .arg(text)
                                .toUtf8();
    std::lock_guard<std::mutex> lock(consoleMutex);
    QFile file(CrashLog::consoleLogPath());
    if (file.open(QIODevice::WriteOnly | QIODevice::Append))
        file.write(line);
}

} // namespace

QString CrashLog::stateFolder()
{
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::home().filePath(QStringLiteral(".local/state"));
    return QDir(base).filePath(QStringLiteral("Reelquill"));
}

QString CrashLog::crashLogPath()
{
    return QDir(stateFolder()).filePath(QStringLiteral("Reelquill.crash.log"));
}

QString CrashLog::consoleLogPath()
{
    return QDir(stateFolder()).filePath(QStringLiteral("Reelquill.console.log"));
}

void CrashLog::installCrashHandler()
{
    QDir().mkpath(stateFolder());
    const QByteArray path = QFile::encodeName(crashLogPath());
    if (size_t(path.size()) >= sizeof crashLogFile)
        return;
    std::memcpy(crashLogFile, path.constData(), size_t(path.size()) + 1);
    // The first backtrace() loads the unwinder; do it now, not in the handler.
    void* warmUp[2];
    ::backtrace(warmUp, 2);

    static std::array<char, 64 * 1024> alternateStack;
    stack_t stack{};
    stack.ss_sp = alternateStack.data();
    stack.ss_size = alternateStack.size();
    ::sigaltstack(&stack, nullptr);

    struct sigaction action {};
    action.sa_handler = &handleFatalSignal;
    action.sa_flags = SA_ONSTACK | SA_RESETHAND;
    sigemptyset(&action.sa_mask);
    for (int signal : fatalSignals)
        ::sigaction(signal, &action, nullptr);
}

void CrashLog::installConsoleCopy()
{
    QDir().mkpath(stateFolder());
    const QString path = consoleLogPath();
    if (QFileInfo(path).size() > 1024 * 1024) {
        QFile::remove(path + QStringLiteral(".old"));
        QFile::rename(path, path + QStringLiteral(".old"));
    }
    previousHandler = qInstallMessageHandler(&copyMessage);
}

} // namespace platform
