#include "TimerSet.h"

#include <QObject>
#include <QTimer>

namespace platform {

TimerSet::TimerSet(QObject* owner, Handler onTimer) : m_owner(owner), m_onTimer(std::move(onTimer)) {}

TimerSet::~TimerSet() = default;

void TimerSet::setTimer(unsigned id, int milliseconds)
{
    auto& timer = m_timers[id];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        // Timers fire on the owner's thread; the owner as context also stops calls after it is gone.
        QObject* context = m_owner != nullptr ? m_owner : timer.get();
        QObject::connect(timer.get(), &QTimer::timeout, context, [this, id] {
            if (m_onTimer) {
                m_onTimer(id);
            }
        });
    }
    m_killed.erase(id);
    timer->start(milliseconds < 0 ? 0 : milliseconds);
}

void TimerSet::killTimer(unsigned id)
{
    // Stopped, not deleted: a handler commonly kills its own timer while that timer is emitting.
    const auto it = m_timers.find(id);
    if (it != m_timers.end()) {
        it->second->stop();
        m_killed.insert(id);
    }
}

bool TimerSet::isActive(unsigned id) const
{
    const auto it = m_timers.find(id);
    return it != m_timers.end() && it->second->isActive();
}

int TimerSet::interval(unsigned id) const
{
    const auto it = m_timers.find(id);
    return it == m_timers.end() || m_killed.count(id) != 0 ? -1 : it->second->interval();
}

void TimerSet::fire(unsigned id)
{
    if (m_onTimer) {
        m_onTimer(id);
    }
}

} // namespace platform
