#pragma once

#include <QString>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>

// The running workers (import, compression, iMovie generation, update
// check). A worker registers with a function that asks it to stop and keeps
// the registration until its run has ended: the registration's end (reset or
// destruction, on any thread) is its "finished". At quit the application asks
// every worker to stop and waits for them while the main event loop keeps
// serving the workers' blocking queued calls to the main thread.
//
// A cancel function runs on the main thread under the registry's lock: it
// only raises the worker's flag (it must not wait for the worker), and a
// worker never ends its registration while holding a lock its cancel takes.
class RQWorkerRegistry {
public:
    class Registration {
    public:
        Registration() = default;
        Registration(Registration&& other) noexcept : m_registry(other.m_registry), m_id(other.m_id)
        {
            other.m_registry = nullptr;
        }
        Registration& operator=(Registration&& other) noexcept;
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration() { reset(); }
        // The worker has finished.
        void reset();
        bool isActive() const { return m_registry != nullptr; }

    private:
        friend class RQWorkerRegistry;
        Registration(RQWorkerRegistry* registry, std::uint64_t id) : m_registry(registry), m_id(id) {}
        RQWorkerRegistry* m_registry = nullptr;
        std::uint64_t m_id = 0;
    };

    static RQWorkerRegistry& shared();

    RQWorkerRegistry() = default;
    RQWorkerRegistry(const RQWorkerRegistry&) = delete;
    RQWorkerRegistry& operator=(const RQWorkerRegistry&) = delete;

    // Any thread. A worker that registers once the application is quitting is
    // asked to stop at once.
    [[nodiscard]] Registration add(const QString& name, std::function<void()> cancel);
    std::size_t count() const;
    bool isQuitting() const;

    // Main thread. Asks every worker to stop, then runs the event loop (user
    // input excluded) until all have finished, or until timeoutMsecs (negative:
    // no limit) have passed. True when all finished.
    bool cancelAllAndWait(int timeoutMsecs = -1);

private:
    void finished(std::uint64_t id);

    struct Worker {
        QString name;
        std::function<void()> cancel;
    };
    mutable std::mutex m_mutex;
    std::map<std::uint64_t, Worker> m_workers;
    std::uint64_t m_nextId = 1;
    bool m_quitting = false;
};
