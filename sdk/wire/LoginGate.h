#pragma once

#include "wire/Sha256.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <tuple>

namespace kestrel::wire {

// Whose idea a login is. A user's action (a prompt answered, a page or dialog opened, a job
// started) offers its credentials once, whatever happened before. What the program does on its own
// (a reconnect, a poll, a retry) never offers credentials that the device has refused.
enum class LoginInitiative
{
    User,
    Program,
};

// What became of a login, and so what may follow it.
enum class LoginOutcome
{
    Accepted,
    Refused,         // status 1 (wrong password) or 2 (no such user): the credentials are wrong
    Barred,          // status 5 (user locked) or 6 (client blacklisted): no retry helps
    Passing,         // status 4 (repeated login), 7 (busy) or another: the device may take it later
    Unreachable,     // no connection could be made
    Silent,          // connected, but the login got no answer in time
    Broken,          // the connection broke or garbled during the login
    ConnectionLimit, // not sent: the process keeps its last descriptors
    Withheld,        // not sent: the device refused these credentials before
    Deferred,        // not sent: another login of this device and user was under way until the deadline
};

// The meaning of a device's answer to a login.
LoginOutcome outcomeOfLoginStatus(std::int32_t status);
// Whether a further login with the same credentials must wait for a user's action.
bool endsRetries(LoginOutcome outcome);

// The one record, for the whole process, of the credentials that devices refused, and the rule
// that every login of the device libraries follows (sdk/PROTOCOL.md, section 9):
// - a refusal (or a locked user or a blacklisted client) is recorded under the device's address and
//   port, the user name and a salted digest of the password, never the password itself; an accepted
//   login clears it;
// - a login of the program's own initiative waits while another login of the same device (address
//   and port) and user is under way, and then is not sent if its credentials stand refused, so that
//   two parts of the program polling one device never offer a refused password twice between them,
//   and neither fails for the other's login;
// - a user's login is always sent, at once.
class LoginGate final
{
public:
    static LoginGate& instance();

    // The right to send one login. While it is held, logins of the program's own initiative for the
    // same device and user wait. settle() records what the device answered; a turn left
    // unsettled (no answer that says anything of the credentials) changes nothing.
    class Turn final
    {
    public:
        Turn() = default;
        Turn(Turn&& other) noexcept;
        Turn& operator=(Turn&& other) noexcept;
        Turn(const Turn&) = delete;
        Turn& operator=(const Turn&) = delete;
        ~Turn();

        // Whether the login may be sent; otherwise refusal() says why not.
        explicit operator bool() const { return m_gate != nullptr; }
        LoginOutcome refusal() const { return m_refusal; }
        void settle(LoginOutcome outcome);

    private:
        friend class LoginGate;
        void release();

        LoginGate* m_gate = nullptr;
        std::string m_host;
        int m_port = 0;
        std::string m_user;
        Sha256::Digest m_digest{};
        LoginOutcome m_refusal = LoginOutcome::Withheld;
    };

    using Clock = std::chrono::steady_clock;

    // A program's login that finds another of the same device and user under way waits for that
    // one's turn to end, until waitUntil (or a set stop flag), then is Deferred; the default waits
    // not at all. After the wait the record of refusals decides.
    Turn take(const std::string& host, int port, const std::string& user, const std::string& password,
              LoginInitiative initiative, Clock::time_point waitUntil = {},
              const std::atomic<bool>* stop = nullptr);

    // Whether the credentials stand refused; for tests and for callers that say why they stopped.
    bool refused(const std::string& host, int port, const std::string& user,
                 const std::string& password) const;
    // How many credentials stand refused; for tests.
    std::size_t refusedCount() const;
    // Forgets every refusal; for tests that reuse a device's address.
    void forgetAll();

private:
    LoginGate();
    Sha256::Digest digestOf(const std::string& password) const;
    void end(const Turn& turn, bool settled, LoginOutcome outcome);

    // The device is its address and port: two devices behind one address never share a record.
    using DeviceUser = std::tuple<std::string, int, std::string>;
    using Credentials = std::tuple<std::string, int, std::string, Sha256::Digest>;

    std::array<std::uint8_t, 16> m_salt{};
    mutable std::mutex m_mutex;
    std::condition_variable m_turnEnded;
    std::set<Credentials> m_refused;
    std::map<DeviceUser, int> m_underWay; // logins being sent, by device and user
};

} // namespace kestrel::wire
