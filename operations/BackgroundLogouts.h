#pragma once

#include <atomic>
#include <cstddef>
#include <memory>
#include <thread>
#include <vector>

// Log-outs of the search library that the page's thread hands off: a log-out waits up to a second
// for the device's answer, and a device given up on may not answer at all. Each runs on a thread
// of its own, so that such a device holds up neither the window nor the others' log-outs, and the
// owner's end waits only for the slowest one under way. Used from one thread only, except
// UnderWay.
class BackgroundLogouts final
{
public:
    BackgroundLogouts() = default;
    // Waits for the log-outs under way.
    ~BackgroundLogouts();
    BackgroundLogouts(const BackgroundLogouts&) = delete;
    BackgroundLogouts& operator=(const BackgroundLogouts&) = delete;

    // Logs out a login handle of the search library; 0 is no login.
    void Logout(int loginHandle);
    // The log-outs not ended yet; each holds its connection's descriptor until it ends. Readable
    // from any thread.
    std::size_t UnderWay() const { return m_underWay; }

private:
    struct Task
    {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> done;
    };
    // Joins the threads whose log-out has ended.
    void JoinEnded();

    std::vector<Task> m_tasks;
    std::atomic<std::size_t> m_underWay{0};
};
