#pragma once

#include <functional>

class RQApplicationAssembly;

// What the entry function does: the crash log, the application object and
// its names, the single-instance hand-over, the application's assembly and
// its launch sequence, the termination signals (a logout, a shutdown, Ctrl+C)
// as a quit that cannot be refused, and the event loop. Programs that run the
// application as a child process in tests call it the same way, with
// `launched`, which runs once the launch sequence has finished.
class RQApplicationMain {
public:
    using Launched = std::function<void(RQApplicationAssembly&)>;
    static int run(int argc, char* argv[], const Launched& launched = {});
};
