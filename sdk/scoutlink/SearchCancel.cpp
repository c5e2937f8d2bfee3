#include "SearchCancel.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace kestrel::scoutlink {

SearchCancel& SearchCancel::instance()
{
    // Never destroyed: a search may still wait on the descriptor while the process exits.
    static SearchCancel* cancel = new SearchCancel;
    return *cancel;
}

SearchCancel::SearchCancel() : m_wakeFd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

void SearchCancel::set(bool cancelled)
{
    std::lock_guard lock(m_mutex);
    if (cancelled == m_cancelled.load(std::memory_order_relaxed))
        return;
    if (cancelled) {
        // The switch goes on before the descriptor wakes the waiting searches, so that every
        // search that wakes sees it.
        m_cancelled.store(true, std::memory_order_release);
        if (m_wakeFd >= 0) {
            const std::uint64_t one = 1;
            [[maybe_unused]] const auto written = ::write(m_wakeFd, &one, sizeof one);
        }
    } else {
        // Drained before the switch goes off, so that no search sees a readable descriptor
        // while the switch is off (it would wake without end).
        if (m_wakeFd >= 0) {
            std::uint64_t count = 0;
            [[maybe_unused]] const auto drained = ::read(m_wakeFd, &count, sizeof count);
        }
        m_cancelled.store(false, std::memory_order_release);
    }
}

} // namespace kestrel::scoutlink
