#pragma once

#include <QString>

namespace platform {

// The application's own crash log and console copy, both in its state folder
// ($XDG_STATE_HOME/Reelquill, by default ~/.local/state/Reelquill):
// - a fatal-signal handler appends the signal and a backtrace to
//   "Reelquill.crash.log", using only async-signal-safe calls, then lets the
//   signal end the process as it would have;
// - the console lines (Qt's debug, warning and error messages) are copied to
//   "Reelquill.console.log", each as "<date> Reelquill[<pid>]: <text>".
// Install both once, early in main().
class CrashLog {
public:
    static QString stateFolder();
    static QString crashLogPath();
    static QString consoleLogPath();

    // Catches SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT (on an alternate
    // stack, so a stack overflow is logged too).
    static void installCrashHandler();
    // Tees the messages to the console copy, after the previous handler. A
    // copy over 1 MB is moved aside to "Reelquill.console.log.old" first.
    static void installConsoleCopy();
};

} // namespace platform
