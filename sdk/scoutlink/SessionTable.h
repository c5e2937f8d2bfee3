#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

namespace kestrel::scoutlink {

class LoginSession;
class UpgradeJob;

// The process-wide tables behind the login and upgrade handles.
class SessionTable final
{
public:
    static SessionTable& instance();

    int addLogin(std::shared_ptr<LoginSession> session);
    std::shared_ptr<LoginSession> login(int handle) const;
    std::shared_ptr<LoginSession> takeLogin(int handle);
    // How many login handles the table holds, for the tests.
    std::size_t loginCount() const;

    int addUpgrade(std::shared_ptr<UpgradeJob> job);
    std::shared_ptr<UpgradeJob> upgrade(int handle) const;
    std::shared_ptr<UpgradeJob> takeUpgrade(int handle);

private:
    mutable std::mutex m_mutex;
    int m_nextHandle = 1;
    std::map<int, std::shared_ptr<LoginSession>> m_logins;
    std::map<int, std::shared_ptr<UpgradeJob>> m_upgrades;
};

} // namespace kestrel::scoutlink
