/*
 * Keeps one process-wide record of logins behind one mutex. take() checks a login against stored
 * refusals and away devices, and waits on a condition variable while another login of the same
 * device and user is counted under way. It then hands out a Turn that holds that count. The Turn's
 * settle() or destructor calls end(), which drops the count, writes what the login taught into the
 * record and wakes every waiter to decide again. Passwords enter the record only as digests salted
 * with bytes drawn once per process.
 */
#include "wire/LoginGate.h"

#include "wire/MessageTypes.h"

#include <algorithm>
#include <random>
#include <utility>

namespace kestrel::wire {

namespace {

// How often a waiting login looks at its stop flag.
constexpr auto kStopLook = std::chrono::milliseconds(250);

} // namespace

// Maps a device's login status onto what may follow; every status not named falls to Passing, so
// an unknown answer never stores a refusal.
LoginOutcome outcomeOfLoginStatus(std::int32_t status)
{
    switch (status) {
    case status::Ok:
        return LoginOutcome::Accepted;
    case status::WrongPassword:
    case status::NoSuchUser:
        return LoginOutcome::Refused;
    case status::UserLocked:
    case status::Blacklisted:
        return LoginOutcome::Barred;
    default:
        // Busy, a repeated login, or a status this client does not know: nothing says the
        // credentials are wrong.
        return LoginOutcome::Passing;
    }
}

// Withheld counts with Refused and Barred because it means a stored refusal still stands, which
// only an Accepted login clears.
bool endsRetries(LoginOutcome outcome)
{
    return outcome == LoginOutcome::Refused || outcome == LoginOutcome::Barred ||
           outcome == LoginOutcome::Withheld;
}

LoginGate& LoginGate::instance()
{
    // Never destroyed: logins on other threads may still end while the process exits.
    static LoginGate* gate = new LoginGate;
    return *gate;
}

LoginGate::LoginGate()
{
    // Fills the 16 salt bytes from four random values, each spread low byte first over four slots;
    // the step of 4 divides the array size, so no slot is skipped or overrun.
    std::random_device random;
    for (std::size_t i = 0; i < m_salt.size(); i += 4) {
        const unsigned value = random();
        for (std::size_t j = 0; j < 4; ++j)
            m_salt[i + j] = static_cast<std::uint8_t>(value >> (8 * j));
    }
}

Sha256::Digest LoginGate::digestOf(const std::string& password) const
{
    Sha256 hash;
    hash.update(m_salt.data(), m_salt.size());
    hash.update(password);
    return hash.finish();
}

LoginGate::Turn LoginGate::take(const std::string& host, const std::string& user, const std::string& password,
                                LoginInitiative initiative, Clock::time_point waitUntil,
                                const std::atomic<bool>* stop)
{
    Turn turn;
    turn.m_host = host;
    turn.m_user = user;
    turn.m_digest = digestOf(password);
    turn.m_background = initiative == LoginInitiative::Background;
    std::unique_lock lock(m_mutex);
    const DeviceUser key{host, user};
    // A user's login skips every check and wait, yet it is still counted under way below, so
    // program and background logins of the same device and user wait for it.
    while (initiative != LoginInitiative::User) {
        // Checked after every wait: the login waited for may have been refused, or found the
        // device away.
        if (m_refused.count(Credentials{host, user, turn.m_digest}) != 0) {
            turn.m_refusal = LoginOutcome::Withheld;
            return turn;
        }
        const auto underWay = m_underWay.find(key);
        // A caller's thread never waits for a device that is away: the background reaches it.
        if (initiative == LoginInitiative::Program &&
            (m_away.count(host) != 0 || (underWay != m_underWay.end() && underWay->second.background != 0))) {
            turn.m_refusal = LoginOutcome::Away;
            return turn;
        }
        if (underWay == m_underWay.end())
            break;
        const auto now = Clock::now();
        // With the default waitUntil, the clock's epoch, this holds at once, so such a caller is
        // Deferred without waiting.
        if (now >= waitUntil || (stop != nullptr && stop->load())) {
            turn.m_refusal = LoginOutcome::Deferred;
            return turn;
        }
        // A stop flag is looked at now and then; nothing notifies when it is set.
        m_turnEnded.wait_until(lock, stop != nullptr ? std::min(waitUntil, now + kStopLook) : waitUntil);
    }
    UnderWay& entry = m_underWay[key];
    ++entry.logins;
    if (turn.m_background)
        ++entry.background;
    turn.m_gate = this;
    return turn;
}

void LoginGate::end(const Turn& turn, bool settled, LoginOutcome outcome, std::int32_t status)
{
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_underWay.find(DeviceUser{turn.m_host, turn.m_user});
        if (it != m_underWay.end()) {
            if (turn.m_background)
                --it->second.background;
            if (--it->second.logins == 0)
                m_underWay.erase(it);
        }
        const Credentials credentials{turn.m_host, turn.m_user, turn.m_digest};
        // An unsettled turn is routed to ConnectionLimit, which falls to the default, so a stopped
        // or unsent login teaches the record nothing.
        switch (settled ? outcome : LoginOutcome::ConnectionLimit) {
        case LoginOutcome::Accepted:
            m_refused.erase(credentials);
            m_away.erase(turn.m_host);
            break;
        case LoginOutcome::Refused:
        case LoginOutcome::Barred:
            // Stored with its status so refusal() can report it; a later Accepted login with the
            // same digest erases it.
            m_refused[credentials] = status;
            m_away.erase(turn.m_host);
            break;
        case LoginOutcome::Passing:
            m_away.erase(turn.m_host);
            break;
        case LoginOutcome::Unreachable:
        case LoginOutcome::Silent:
        case LoginOutcome::Broken:
            m_away.insert(turn.m_host);
            break;
        default:
            // Nothing was learnt of the device.
            break;
        }
    }
    // Notified after the lock is dropped, and to all waiters, since one variable serves every
    // device and user and each waiter rechecks its own entry.
    m_turnEnded.notify_all();
}

std::int32_t LoginGate::refusal(const std::string& host, const std::string& user, const std::string& password) const
{
    const Credentials credentials{host, user, digestOf(password)};
    std::lock_guard lock(m_mutex);
    const auto it = m_refused.find(credentials);
    return it == m_refused.end() ? 0 : it->second;
}

bool LoginGate::away(const std::string& host) const
{
    std::lock_guard lock(m_mutex);
    return m_away.count(host) != 0;
}

std::size_t LoginGate::refusedCount() const
{
    std::lock_guard lock(m_mutex);
    return m_refused.size();
}

void LoginGate::forgetAll()
{
    std::lock_guard lock(m_mutex);
    m_refused.clear();
    m_away.clear();
}

LoginGate::Turn::Turn(Turn&& other) noexcept
    : m_gate(std::exchange(other.m_gate, nullptr)), m_host(std::move(other.m_host)),
      m_user(std::move(other.m_user)), m_digest(other.m_digest), m_refusal(other.m_refusal),
      m_background(other.m_background)
{}

LoginGate::Turn& LoginGate::Turn::operator=(Turn&& other) noexcept
{
    if (this != &other) {
        // Ends any turn this object still holds before taking the other's, so its count under way
        // is never left behind.
        release();
        m_gate = std::exchange(other.m_gate, nullptr);
        m_host = std::move(other.m_host);
        m_user = std::move(other.m_user);
        m_digest = other.m_digest;
        m_refusal = other.m_refusal;
        m_background = other.m_background;
    }
    return *this;
}

LoginGate::Turn::~Turn()
{
    release();
}

void LoginGate::Turn::release()
{
    if (LoginGate* gate = std::exchange(m_gate, nullptr))
        gate->end(*this, false, LoginOutcome::Passing, 0);
}

void LoginGate::Turn::settle(LoginOutcome outcome, std::int32_t status)
{
    // Exchanging the pointer makes settle one-shot: a second call, or the later destructor, finds
    // nothing to end.
    if (LoginGate* gate = std::exchange(m_gate, nullptr))
        gate->end(*this, true, outcome, status);
}

} // namespace kestrel::wire
