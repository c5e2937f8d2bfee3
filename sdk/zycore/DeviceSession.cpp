#include "DeviceSession.h"

#include "ZYCore.h"
#include "wire/StreamIo.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace wire = kestrel::wire;

namespace {

std::atomic<int> g_idleCloseMs{DeviceSession::kIdleCloseMs};
std::atomic<int> g_recoveryHoldMs{DeviceSession::kRecoveryHoldMs};

// A worker that found the session busy comes back this soon.
constexpr std::chrono::milliseconds kBusySessionRetry{100};

} // namespace

DeviceSession::DeviceSession(CZYUrl url) : m_url(std::move(url)) {}

DeviceSession::~DeviceSession()
{
    if (m_watchId != 0)
        wire::LinkWatch::instance().unwatch(m_watchId);
}

void DeviceSession::SetIdleCloseMs(int ms)
{
    g_idleCloseMs = ms > 0 ? ms : kIdleCloseMs;
}

void DeviceSession::SetRecoveryHoldMs(int ms)
{
    g_recoveryHoldMs = ms > 0 ? ms : kRecoveryHoldMs;
}

void DeviceSession::DropLinkLocked()
{
    m_transport.reset();
    if (m_watchId != 0) {
        wire::LinkWatch::instance().unwatch(m_watchId);
        m_watchId = 0;
    }
}

void DeviceSession::AdoptLinkLocked(std::unique_ptr<DeviceTransport> transport, unsigned generation)
{
    DropLinkLocked();
    m_transport = std::move(transport);
    m_generation = generation;
    m_lastUse = Clock::now();
    m_away = false;
    m_login = Login::Accepted;
    ++m_linksMade;
    // The watch's tick closes the link once it has idled, and notices one that the device ended.
    m_watchId = wire::LinkWatch::instance().watch(-1, weak_from_this());
}

int DeviceSession::ConnectLocked(Clock::time_point deadline, wire::LoginInitiative initiative)
{
    // The old link goes first, so that a device never holds two of this session's.
    DropLinkLocked();
    const unsigned generation = ZYDeviceTransportGeneration();
    std::unique_ptr<DeviceTransport> transport;
    const int rc = ZYConnectDevice(m_url, std::max(wire::remainingMs(deadline), 1), initiative, transport);
    if (rc == ZY_OK)
        AdoptLinkLocked(std::move(transport), generation);
    else if (rc == ZY_ERR_LOGIN)
        m_login = Login::Refused;
    return rc;
}

void DeviceSession::GoAwayLocked(int error, bool tried)
{
    m_away = true;
    m_awayError = error;
    m_pause.reset();
    ScheduleRecoveryLocked(tried ? m_pause.next() : std::chrono::milliseconds(0));
}

void DeviceSession::ScheduleRecoveryLocked(std::chrono::milliseconds delay)
{
    if (m_recoveryDue || m_recovering)
        return;
    m_recoveryDue = true;
    wire::RecoveryWorkers::instance().schedule(weak_from_this(), delay);
}

void DeviceSession::CheckLinkLocked(bool lookAtSocket)
{
    if (!m_transport)
        return;
    // A link of a replaced transport factory is simply made again, as after an idle close.
    if (m_generation != ZYDeviceTransportGeneration()) {
        DropLinkLocked();
        return;
    }
    if (lookAtSocket ? m_transport->IsOpen() : !m_transport->Ended())
        return;
    DropLinkLocked();
    GoAwayLocked(ZY_ERR_CONNECT, false);
}

int DeviceSession::Open(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(m_mutex, std::defer_lock);
    if (!lock.try_lock_until(deadline))
        return ZY_ERR_TIMEOUT;
    ++m_opens;
    m_away = false;
    m_lastCall = Clock::now();
    // A second login on the standing link would be refused as a repeated one, so the password is
    // checked on a link of its own, which then takes the standing one's place.
    const bool wasStanding = Standing();
    const int rc = ConnectLocked(deadline, wire::LoginInitiative::User);
    // Other holders of a standing session wait for the device in the background.
    if (rc != ZY_OK && rc != ZY_ERR_LOGIN && wasStanding)
        GoAwayLocked(rc, true);
    return rc;
}

bool DeviceSession::Away()
{
    std::lock_guard lock(m_mutex);
    return m_away;
}

bool DeviceSession::Retrying()
{
    std::lock_guard lock(m_mutex);
    return m_recoveryDue || m_recovering;
}

int DeviceSession::Request(std::uint32_t command, const std::vector<std::uint8_t>& body,
                           std::vector<std::uint8_t>& answer, int timeoutMs)
{
    answer.clear();
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // The transport gets the whole time-out unless the call waited for another or for a new link.
    bool waited = false;
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        if (!lock.try_lock_until(deadline))
            return ZY_ERR_TIMEOUT;
        waited = true;
    }
    m_lastCall = Clock::now();
    CheckLinkLocked(true);
    if (!m_transport) {
        if (m_login == Login::Refused)
            return ZY_ERR_LOGIN;
        if (m_away) {
            // The device is away: the call never waits for it; a resting background wakes.
            ScheduleRecoveryLocked(std::chrono::milliseconds(0));
            return m_awayError;
        }
        // Closed for idleness, or not made yet: the device answered when last asked, so the link
        // is made again here, within the call's time-out.
        const int rc = ConnectLocked(deadline, wire::LoginInitiative::Program);
        if (rc == ZY_ERR_LOGIN)
            return rc;
        // The time went waiting for another login of the device: it is not away.
        if (rc == kLoginDeferred)
            return ZY_ERR_TIMEOUT;
        if (rc != ZY_OK) {
            GoAwayLocked(rc, true);
            return rc;
        }
        waited = true;
    }
    const int left = waited ? wire::remainingMs(deadline) : timeoutMs;
    if (left <= 0)
        return ZY_ERR_TIMEOUT;
    const int rc = m_transport->Request(command, body, answer, left);
    // A link that broke during the call may have carried the request to the device already: it is
    // not sent again, and the dead link goes at once.
    if (m_transport->IsOpen()) {
        m_lastUse = Clock::now();
    } else {
        DropLinkLocked();
        GoAwayLocked(ZY_ERR_CONNECT, false);
    }
    return rc;
}

void DeviceSession::tick()
{
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock() || !m_transport)
        return;
    CheckLinkLocked(false);
    if (m_transport && Clock::now() - m_lastUse >= std::chrono::milliseconds(g_idleCloseMs.load()))
        DropLinkLocked();
}

void DeviceSession::recover()
{
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock()) {
        // A call or an open holds the session; the schedule stays due.
        wire::RecoveryWorkers::instance().schedule(weak_from_this(), kBusySessionRetry);
        return;
    }
    m_recoveryDue = false;
    if (!m_away || m_transport || m_login == Login::Refused)
        return;
    // Nobody has asked for a while: the background rests until the next call.
    if (Clock::now() - m_lastCall > std::chrono::milliseconds(g_recoveryHoldMs.load()))
        return;
    const unsigned opens = m_opens;
    m_recovering = true;
    lock.unlock();

    // The login runs without the session's lock, so that calls meanwhile fail at once.
    const unsigned generation = ZYDeviceTransportGeneration();
    std::unique_ptr<DeviceTransport> transport;
    const int rc = ZYConnectDevice(m_url, ZY_DEFAULT_TIMEOUT_MS, wire::LoginInitiative::Background, transport);

    lock.lock();
    m_recovering = false;
    // An open made a link of its own meanwhile, or failed and left the session away again.
    if (opens != m_opens) {
        if (m_away)
            ScheduleRecoveryLocked(m_pause.next());
        return;
    }
    if (!m_away)
        return;
    if (rc == ZY_OK) {
        AdoptLinkLocked(std::move(transport), generation);
        return;
    }
    if (rc == ZY_ERR_LOGIN) {
        m_login = Login::Refused;
        m_away = false;
        return;
    }
    // Waiting out another login of the device says nothing of it: calls answer what they did.
    if (rc != kLoginDeferred)
        m_awayError = rc;
    ScheduleRecoveryLocked(m_pause.next());
}
