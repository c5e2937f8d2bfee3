#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace kestrel::wire {

// A lock whose waiters may give up at a deadline, for calls that take turns on one connection
// and must end within their time-out. Built on a condition variable rather than a timed mutex,
// whose deadline wait the thread checker cannot follow.
class TurnLock final
{
public:
    void lock()
    {
        std::unique_lock guard(m_mutex);
        m_free.wait(guard, [this] { return !m_held; });
        m_held = true;
    }

    bool try_lock()
    {
        std::lock_guard guard(m_mutex);
        if (m_held)
            return false;
        m_held = true;
        return true;
    }

    bool try_lock_until(std::chrono::steady_clock::time_point deadline)
    {
        std::unique_lock guard(m_mutex);
        if (!m_free.wait_until(guard, deadline, [this] { return !m_held; }))
            return false;
        m_held = true;
        return true;
    }

    void unlock()
    {
        {
            std::lock_guard guard(m_mutex);
            m_held = false;
        }
        m_free.notify_one();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_free;
    bool m_held = false;
};

} // namespace kestrel::wire
