#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

namespace kestrel::wire {

// A few threads of the process that make device connections again in the background, so that the
// thread of a caller (the window's, most often) never waits for a device that is away. A task is
// run once per schedule, at its time, by whichever worker is free.
class RecoveryWorkers final
{
public:
    class Task
    {
    public:
        virtual ~Task() = default;
        // On a worker thread; may schedule itself again.
        virtual void recover() = 0;
    };

    static constexpr std::size_t kThreads = 4;

    static RecoveryWorkers& instance();

    void schedule(std::weak_ptr<Task> task, std::chrono::milliseconds delay);
    // Tasks waiting for their time; for tests.
    std::size_t pending() const;

private:
    RecoveryWorkers() = default;
    void run();

    using Clock = std::chrono::steady_clock;

    mutable std::mutex m_mutex;
    std::condition_variable m_wake;
    std::multimap<Clock::time_point, std::weak_ptr<Task>> m_due;
    std::size_t m_threads = 0;
};

} // namespace kestrel::wire
