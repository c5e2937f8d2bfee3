#pragma once

#include <functional>
#include <map>
#include <memory>
#include <set>

class QObject;
class QTimer;

// Timers by id for one window, standing in for SetTimer / KillTimer / WM_TIMER. Setting an id
// that runs already restarts it with the new period. Timers fire on the owner's thread.
namespace platform {

class TimerSet final
{
public:
    using Handler = std::function<void(unsigned id)>;

    TimerSet(QObject* owner, Handler onTimer);
    ~TimerSet();
    TimerSet(const TimerSet&) = delete;
    TimerSet& operator=(const TimerSet&) = delete;

    void setTimer(unsigned id, int milliseconds);
    void killTimer(unsigned id);
    bool isActive(unsigned id) const;
    int interval(unsigned id) const; // -1 when the id is not set

    // Runs the handler as if timer id had fired (tests use it instead of waiting).
    void fire(unsigned id);

private:
    QObject* m_owner;
    Handler m_onTimer;
    std::map<unsigned, std::unique_ptr<QTimer>> m_timers;
    std::set<unsigned> m_killed; // ids whose timer is kept, stopped, after killTimer
};

} // namespace platform
