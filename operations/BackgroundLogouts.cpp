/*
 * Each log-out runs on a thread of its own, paired with a shared done flag, so the page's thread
 * can join finished threads without blocking. Each call first joins the threads already ended, and
 * the destructor joins whatever remains.
 */
#include "BackgroundLogouts.h"

#include "Scoutlink.h"

#include <algorithm>

BackgroundLogouts::~BackgroundLogouts()
{
    for (Task& task : m_tasks)
        task.thread.join();
}

void BackgroundLogouts::Logout(int loginHandle)
{
    // Joining first keeps the list from gaining one ended thread for every call.
    JoinEnded();
    if (loginHandle == 0)
        return;
    // The flag is held by a shared pointer because the Task moves inside the vector, when it grows
    // and when JoinEnded partitions it, while the thread still writes the flag.
    auto done = std::make_shared<std::atomic<bool>>(false);
    ++m_underWay;
    // The destructor joins every thread, so the count outlives them.
    m_tasks.push_back({std::thread([this, loginHandle, done] {
                           SDK_Logout(loginHandle);
                           --m_underWay;
                           *done = true;
                       }),
                       done});
}

void BackgroundLogouts::JoinEnded()
{
    // Unfinished tasks move to the front. A set flag means the thread body has run to its end, so
    // its join returns almost at once.
    const auto ended =
        std::partition(m_tasks.begin(), m_tasks.end(), [](const Task& task) { return !*task.done; });
    for (auto task = ended; task != m_tasks.end(); ++task)
        task->thread.join();
    m_tasks.erase(ended, m_tasks.end());
}
