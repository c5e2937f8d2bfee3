#include "wire/DescriptorReserve.h"

#include "wire/DescriptorCount.h"

namespace kestrel::wire {

DescriptorReserve& DescriptorReserve::instance()
{
    static DescriptorReserve* reserve = new DescriptorReserve;
    return *reserve;
}

bool DescriptorReserve::admit()
{
    std::lock_guard lock(m_mutex);
    const auto now = Clock::now();
    const auto room = [&] { return m_free >= 0 && m_free - m_admittedSince > kReserve; };
    const bool fresh = m_free >= 0 && now - m_countedAt < kCountKept;
    // An old count, or one that says there is no room, is taken again before anything is refused.
    if (!fresh || !room()) {
        m_free = DescriptorCount::instance().free();
        m_admittedSince = 0;
        m_countedAt = now;
    }
    if (!room())
        return false;
    ++m_admittedSince;
    return true;
}

} // namespace kestrel::wire
