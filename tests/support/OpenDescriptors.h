#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <dirent.h>
#include <mutex>
#include <string>
#include <sys/resource.h>
#include <thread>
#include <unistd.h>

// The descriptors this process holds open, read from /proc/self/fd.
struct OpenDescriptors
{
    int open = 0;
    int sockets = 0; // of those, the sockets
};

inline OpenDescriptors CountOpenDescriptors()
{
    OpenDescriptors count;
    if (DIR* dir = ::opendir("/proc/self/fd")) {
        while (const dirent* entry = ::readdir(dir)) {
            if (entry->d_name[0] == '.')
                continue;
            ++count.open;
            char target[32] = {};
            const std::string path = std::string("/proc/self/fd/") + entry->d_name;
            if (::readlink(path.c_str(), target, sizeof target - 1) > 0 &&
                std::string(target).starts_with("socket:"))
                ++count.sockets;
        }
        ::closedir(dir);
    }
    --count.open; // the directory's own descriptor
    return count;
}

// The most descriptors seen while it runs, sampled on a thread of its own (a job may hold the
// event loop, and descriptors come and go between two looks of the job's own thread).
class DescriptorPeak final
{
public:
    explicit DescriptorPeak(std::chrono::milliseconds interval = std::chrono::milliseconds(5))
        : m_interval(interval)
    {}
    ~DescriptorPeak() { Stop(); }
    DescriptorPeak(const DescriptorPeak&) = delete;
    DescriptorPeak& operator=(const DescriptorPeak&) = delete;

    void Start()
    {
        Stop();
        m_most = {};
        m_running = true;
        m_thread = std::thread([this] {
            while (m_running) {
                const OpenDescriptors now = CountOpenDescriptors();
                {
                    const std::lock_guard<std::mutex> lock(m_mutex);
                    m_most.open = std::max(m_most.open, now.open);
                    m_most.sockets = std::max(m_most.sockets, now.sockets);
                }
                std::this_thread::sleep_for(m_interval);
            }
        });
    }
    OpenDescriptors Stop()
    {
        m_running = false;
        if (m_thread.joinable())
            m_thread.join();
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_most;
    }

private:
    const std::chrono::milliseconds m_interval;
    std::atomic<bool> m_running{false};
    std::thread m_thread;
    std::mutex m_mutex;
    OpenDescriptors m_most;
};

// Sets the soft descriptor limit for a while; the one before comes back when it goes. The hard
// limit stays: a soft limit can always be raised again up to it.
class ScopedSoftDescriptorLimit final
{
public:
    explicit ScopedSoftDescriptorLimit(long soft)
    {
        m_set = ::getrlimit(RLIMIT_NOFILE, &m_saved) == 0;
        rlimit lowered = m_saved;
        lowered.rlim_cur = static_cast<rlim_t>(soft);
        m_set = m_set && ::setrlimit(RLIMIT_NOFILE, &lowered) == 0;
    }
    ~ScopedSoftDescriptorLimit()
    {
        if (m_set)
            ::setrlimit(RLIMIT_NOFILE, &m_saved);
    }
    ScopedSoftDescriptorLimit(const ScopedSoftDescriptorLimit&) = delete;
    ScopedSoftDescriptorLimit& operator=(const ScopedSoftDescriptorLimit&) = delete;

    // False when the limit could not be set.
    bool IsSet() const { return m_set; }

private:
    rlimit m_saved{};
    bool m_set = false;
};
