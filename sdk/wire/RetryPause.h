#pragma once

#include <algorithm>
#include <chrono>

namespace kestrel::wire {

// The pause before the next attempt to reach a device that stays away: it grows from about a
// second to five, so that a device back after a short restart is found again soon and one that is
// gone for long costs little.
class RetryPause final
{
public:
    static constexpr std::chrono::milliseconds kFirst{1000};
    static constexpr std::chrono::milliseconds kLongest{5000};

    std::chrono::milliseconds next()
    {
        const auto pause = m_next;
        m_next = std::min(m_next * 2, kLongest);
        return pause;
    }
    void reset() { m_next = kFirst; }

private:
    std::chrono::milliseconds m_next = kFirst;
};

} // namespace kestrel::wire
