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
    // A call that makes its link again on the caller's thread, because the device answered when
    // last asked (a link closed for idleness, or not made yet).
    Program,
    // The program makes a lost link again in the background, at the pace of the rule set.
    Background,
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
    Away,            // not sent: the device is away, and the background is reaching it again
};

// The meaning of a device's answer to a login.
LoginOutcome outcomeOfLoginStatus(std::int32_t status);
// Whether a further login with the same credentials must wait for a user's action.
bool endsRetries(LoginOutcome outcome);

// The one record, for the whole process, of what devices said to logins, and the rule that every
// login of the device libraries follows (sdk/PROTOCOL.md, section 9). A device is its address: it
// answers on several ports (its session port, its web port) from one table of users, so what one
// port says holds for all of them.
// - A refusal (or a locked user or a blacklisted client) is recorded under the device's address,
//   the user name and a salted digest of the password, never the password itself; an accepted
//   login clears it.
// - A device that the last login could not reach (no connection, no answer, a broken one) is away
//   until a login reaches it again; so is a device whose lost link the background is making again.
// - A user's login is always sent, at once.
// - A login of the program's own initiative is never sent while its credentials stand refused.
//   One made on a caller's thread is not sent to a device that is away (the caller is not held
//   for it: the background reaches the device); and it waits while another login of the same device
//   and user is under way, so that it never fails for that one. A background login waits likewise,
//   so that two parts of the program polling one device never offer a refused password twice.
class LoginGate final
{
public:
    static LoginGate& instance();

    // The right to send one login. While it is held, logins of the program's own initiative for the
    // same device and user wait. settle() records what became of the login; a turn left unsettled
    // (stopped, or never sent for want of a descriptor) changes nothing.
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
        // status: the device's answer, for a login it answered.
        void settle(LoginOutcome outcome, std::int32_t status = 0);

    private:
        friend class LoginGate;
        void release();

        LoginGate* m_gate = nullptr;
        std::string m_host;
        std::string m_user;
        Sha256::Digest m_digest{};
        LoginOutcome m_refusal = LoginOutcome::Withheld;
        bool m_background = false;
    };

    using Clock = std::chrono::steady_clock;

    // A program's login that finds another of the same device and user under way waits for that
    // one's turn to end, until waitUntil (or a set stop flag), then is Deferred; the default waits
    // not at all. After the wait the record decides again.
    Turn take(const std::string& host, const std::string& user, const std::string& password,
              LoginInitiative initiative, Clock::time_point waitUntil = {},
              const std::atomic<bool>* stop = nullptr);

    // The device's login status that refused the credentials (status::WrongPassword, NoSuchUser,
    // UserLocked, Blacklisted), or 0 while they stand unrefused; for callers that say why they
    // stopped.
    std::int32_t refusal(const std::string& host, const std::string& user, const std::string& password) const;
    bool refused(const std::string& host, const std::string& user, const std::string& password) const
    {
        return refusal(host, user, password) != 0;
    }
    // Whether the device at host is away; for tests.
    bool away(const std::string& host) const;
    // How many credentials stand refused; for tests.
    std::size_t refusedCount() const;
    // Forgets every refusal; for tests that reuse a device's address.
    void forgetAll();

private:
    LoginGate();
    Sha256::Digest digestOf(const std::string& password) const;
    void end(const Turn& turn, bool settled, LoginOutcome outcome, std::int32_t status);

    using DeviceUser = std::pair<std::string, std::string>;
    using Credentials = std::tuple<std::string, std::string, Sha256::Digest>;
    struct UnderWay
    {
        int logins = 0;     // being sent, by device and user
        int background = 0; // of those, the background's
    };

    std::array<std::uint8_t, 16> m_salt{};
    mutable std::mutex m_mutex;
    std::condition_variable m_turnEnded;
    std::map<Credentials, std::int32_t> m_refused; // with the status that refused them
    std::map<DeviceUser, UnderWay> m_underWay;
    std::set<std::string> m_away; // addresses
};

} // namespace kestrel::wire
