#pragma once

#include <atomic>
#include <mutex>

namespace kestrel::scoutlink {

// The process-wide switch that ends running searches early and makes new ones return at once.
// While it is on, an event descriptor stays readable, so a search that waits for answers wakes
// at once instead of at its next time-out.
class SearchCancel final
{
public:
    static SearchCancel& instance();

    void set(bool cancelled);
    bool cancelled() const { return m_cancelled.load(std::memory_order_acquire); }
    // Readable while searches are cancelled; -1 when the system gave us none (searches then
    // notice the switch at their next short wait).
    int wakeFd() const { return m_wakeFd; }

private:
    SearchCancel();

    std::mutex m_mutex; // orders the switch and the descriptor's state
    std::atomic<bool> m_cancelled{false};
    const int m_wakeFd;
};

} // namespace kestrel::scoutlink
