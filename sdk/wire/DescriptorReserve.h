#pragma once

#include <chrono>
#include <mutex>

namespace kestrel::wire {

// The guard that every device connection of the process passes before its socket is made: it
// keeps a reserve of descriptors free for the window, its files and the toolkit, which need one
// now and then and may hang without it. A connection that would eat into the reserve is not made.
class DescriptorReserve final
{
public:
    static constexpr long kReserve = 64;

    static DescriptorReserve& instance();

    // Whether one more connection may be made; counts it when so. The free descriptors are
    // DescriptorCount's: at the limit itself, where its list cannot be opened, there is no room.
    bool admit();

    // Counting the open descriptors costs a walk of all of them, so a count is used again for a
    // moment, with every connection admitted since added to it; closes are not followed, which
    // only ever counts too many. What other parts of the process open meanwhile shows at the next
    // count; the reserve is there for them.
    static constexpr auto kCountKept = std::chrono::milliseconds(50);

private:
    DescriptorReserve() = default;

    using Clock = std::chrono::steady_clock;

    std::mutex m_mutex;
    long m_free = -1; // under the soft limit, at the last count
    long m_admittedSince = 0;
    Clock::time_point m_countedAt;
};

} // namespace kestrel::wire
