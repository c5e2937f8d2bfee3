#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

// Ends the test program when a call on the UI thread has not returned in time. A UI thread that
// waits for a worker which waits for it never returns; without this the program would only end
// at the test's time-out, with nothing said.
class DeadlockWatchdog final
{
public:
    DeadlockWatchdog(const char* what, std::chrono::seconds limit)
        : m_thread([this, what, limit] {
              std::unique_lock<std::mutex> lock(m_mutex);
              if (!m_disarmed.wait_for(lock, limit, [this] { return m_returned; })) {
                  std::fprintf(stderr, "%s has not returned after %lld s: the UI thread is deadlocked\n",
                               what, static_cast<long long>(limit.count()));
                  std::_Exit(3);
              }
          })
    {}
    ~DeadlockWatchdog()
    {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            m_returned = true;
        }
        m_disarmed.notify_one();
        m_thread.join();
    }
    DeadlockWatchdog(const DeadlockWatchdog&) = delete;
    DeadlockWatchdog& operator=(const DeadlockWatchdog&) = delete;

private:
    std::mutex m_mutex;
    std::condition_variable m_disarmed;
    bool m_returned = false;
    std::thread m_thread;
};
