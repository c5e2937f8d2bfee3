/*
 * Keeps the process-wide maps from handle numbers to login sessions and to upgrade jobs, both
 * behind one mutex and numbered from one shared counter. A login handle and an upgrade handle
 * therefore never share a number until the counter wraps. Lookups return a shared pointer, so
 * whoever got one keeps the object alive even after a take removes it. A take finds and erases
 * under the same lock, so only one caller ever receives a given entry.
 */
#include "SessionTable.h"

#include "LoginSession.h"
#include "UpgradeJob.h"

#include <climits>

namespace kestrel::scoutlink {

SessionTable& SessionTable::instance()
{
    static SessionTable table;
    return table;
}

namespace {
// Handles count up and never repeat while they fit, so a stale handle never reaches a new login.
int nextHandle(int& counter)
{
    const int handle = counter;
    // Wraps from INT_MAX back to 1, never to 0 (the failure value) or a negative. A counter at
    // INT_MAX returns INT_MAX, and the next call returns 1.
    counter = counter == INT_MAX ? 1 : counter + 1;
    return handle;
}
} // namespace

int SessionTable::addLogin(std::shared_ptr<LoginSession> session)
{
    std::lock_guard lock(m_mutex);
    const int handle = nextHandle(m_nextHandle);
    m_logins[handle] = std::move(session);
    return handle;
}

std::shared_ptr<LoginSession> SessionTable::login(int handle) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_logins.find(handle);
    return it == m_logins.end() ? nullptr : it->second;
}

std::shared_ptr<LoginSession> SessionTable::takeLogin(int handle)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_logins.find(handle);
    if (it == m_logins.end())
        return nullptr;
    // Moved out before the erase, so the caller gets the table's reference and the map drops none
    // of its own.
    auto session = std::move(it->second);
    m_logins.erase(it);
    return session;
}

std::size_t SessionTable::loginCount() const
{
    std::lock_guard lock(m_mutex);
    return m_logins.size();
}

int SessionTable::addUpgrade(std::shared_ptr<UpgradeJob> job)
{
    std::lock_guard lock(m_mutex);
    const int handle = nextHandle(m_nextHandle);
    m_upgrades[handle] = std::move(job);
    return handle;
}

std::shared_ptr<UpgradeJob> SessionTable::upgrade(int handle) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_upgrades.find(handle);
    return it == m_upgrades.end() ? nullptr : it->second;
}

std::shared_ptr<UpgradeJob> SessionTable::takeUpgrade(int handle)
{
    std::lock_guard lock(m_mutex);
    const auto it = m_upgrades.find(handle);
    if (it == m_upgrades.end())
        return nullptr;
    auto job = std::move(it->second);
    m_upgrades.erase(it);
    return job;
}

} // namespace kestrel::scoutlink
