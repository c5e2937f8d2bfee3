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

LoginGate::Turn LoginGate::take(const std::string& host, int port, const std::string& user,
                                const std::string& password, LoginInitiative initiative,
                                Clock::time_point waitUntil, const std::atomic<bool>* stop)
{
    Turn turn;
    turn.m_host = host;
    turn.m_port = port;
    turn.m_user = user;
    turn.m_digest = digestOf(password);
    std::unique_lock lock(m_mutex);
    const DeviceUser key{host, port, user};
    while (initiative == LoginInitiative::Program) {
        // Checked after every wait: the login waited for may have been refused.
        if (m_refused.count(Credentials{host, port, user, turn.m_digest}) != 0) {
            turn.m_refusal = LoginOutcome::Withheld;
            return turn;
        }
        if (m_underWay.count(key) == 0)
            break;
        const auto now = Clock::now();
        if (now >= waitUntil || (stop != nullptr && stop->load())) {
            turn.m_refusal = LoginOutcome::Deferred;
            return turn;
        }
        // A stop flag is looked at now and then; nothing notifies when it is set.
        m_turnEnded.wait_until(lock, stop != nullptr ? std::min(waitUntil, now + kStopLook) : waitUntil);
    }
    ++m_underWay[key];
    turn.m_gate = this;
    return turn;
}

void LoginGate::end(const Turn& turn, bool settled, LoginOutcome outcome)
{
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_underWay.find(DeviceUser{turn.m_host, turn.m_port, turn.m_user});
        if (it != m_underWay.end() && --it->second == 0)
            m_underWay.erase(it);
        const Credentials credentials{turn.m_host, turn.m_port, turn.m_user, turn.m_digest};
        if (settled && outcome == LoginOutcome::Accepted)
            m_refused.erase(credentials);
        else if (settled && (outcome == LoginOutcome::Refused || outcome == LoginOutcome::Barred))
            m_refused.insert(credentials);
    }
    m_turnEnded.notify_all();
}

bool LoginGate::refused(const std::string& host, int port, const std::string& user,
                        const std::string& password) const
{
    const Credentials credentials{host, port, user, digestOf(password)};
    std::lock_guard lock(m_mutex);
    return m_refused.count(credentials) != 0;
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
}

LoginGate::Turn::Turn(Turn&& other) noexcept
    : m_gate(std::exchange(other.m_gate, nullptr)), m_host(std::move(other.m_host)), m_port(other.m_port),
      m_user(std::move(other.m_user)), m_digest(other.m_digest), m_refusal(other.m_refusal)
{}

LoginGate::Turn& LoginGate::Turn::operator=(Turn&& other) noexcept
{
    if (this != &other) {
        release();
        m_gate = std::exchange(other.m_gate, nullptr);
        m_host = std::move(other.m_host);
        m_port = other.m_port;
        m_user = std::move(other.m_user);
        m_digest = other.m_digest;
        m_refusal = other.m_refusal;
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
        gate->end(*this, false, LoginOutcome::Passing);
}

void LoginGate::Turn::settle(LoginOutcome outcome)
{
    if (LoginGate* gate = std::exchange(m_gate, nullptr))
        gate->end(*this, true, outcome);
}

} // namespace kestrel::wire
