#include "wire/RecoveryWorkers.h"

#include <thread>

namespace kestrel::wire {

RecoveryWorkers& RecoveryWorkers::instance()
{
    // Never destroyed, so that tasks may still end while the process exits.
    static RecoveryWorkers* workers = new RecoveryWorkers;
    return *workers;
}

void RecoveryWorkers::schedule(std::weak_ptr<Task> task, std::chrono::milliseconds delay)
{
    {
        std::lock_guard lock(m_mutex);
        m_due.emplace(Clock::now() + delay, std::move(task));
        // The threads start with the first task: a process that never loses a device has none.
        for (; m_threads < kThreads; ++m_threads)
            std::thread([this] { run(); }).detach();
    }
    m_wake.notify_one();
}

std::size_t RecoveryWorkers::pending() const
{
    std::lock_guard lock(m_mutex);
    return m_due.size();
}

void RecoveryWorkers::run()
{
    for (;;) {
        std::shared_ptr<Task> task;
        {
            std::unique_lock lock(m_mutex);
            for (;;) {
                if (m_due.empty()) {
                    m_wake.wait(lock);
                    continue;
                }
                const auto first = m_due.begin();
                // A copy: another worker may take the entry while this one waits.
                const Clock::time_point due = first->first;
                if (due > Clock::now()) {
                    m_wake.wait_until(lock, due);
                    continue;
                }
                task = first->second.lock();
                m_due.erase(first);
                if (task)
                    break;
            }
        }
        // Another worker may take the next task meanwhile.
        m_wake.notify_one();
        task->recover();
    }
}

} // namespace kestrel::wire
