#include "DeviceSession.h"

#include "ZYCore.h"
#include "wire/StreamIo.h"

#include <algorithm>
#include <atomic>
#include <mutex>

namespace {

std::atomic<int> g_idleCloseMs{DeviceSession::kIdleCloseMs};

} // namespace

DeviceSession::DeviceSession(CZYUrl url) : m_url(std::move(url)) {}

DeviceSession::~DeviceSession()
{
    if (m_watchId != 0)
        kestrel::wire::LinkWatch::instance().unwatch(m_watchId);
}

void DeviceSession::SetIdleCloseMs(int ms)
{
    g_idleCloseMs = ms > 0 ? ms : kIdleCloseMs;
}

void DeviceSession::DropLinkLocked()
{
    m_transport.reset();
    if (m_watchId != 0) {
        kestrel::wire::LinkWatch::instance().unwatch(m_watchId);
        m_watchId = 0;
    }
}

int DeviceSession::ConnectLocked(Clock::time_point deadline)
{
    // The old link goes first, so that a device never holds two of this session's.
    DropLinkLocked();
    const unsigned generation = ZYDeviceTransportGeneration();
    std::unique_ptr<DeviceTransport> transport;
    const int rc = ZYConnectDevice(m_url, std::max(kestrel::wire::remainingMs(deadline), 1), transport);
    if (rc != ZY_OK)
        return rc;
    m_transport = std::move(transport);
    m_generation = generation;
    m_lastUse = Clock::now();
    // The watch's tick closes the link once it has idled.
    m_watchId = kestrel::wire::LinkWatch::instance().watch(-1, weak_from_this());
    return ZY_OK;
}

bool DeviceSession::LinkStandsLocked() const
{
    return m_transport && m_generation == ZYDeviceTransportGeneration() && m_transport->IsOpen();
}

int DeviceSession::Open(int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(m_mutex, std::defer_lock);
    if (!lock.try_lock_until(deadline))
        return ZY_ERR_TIMEOUT;
    // A second login on the standing link would be refused as a repeated one, so the password is
    // checked on a link of its own, which then takes the standing one's place.
    const int rc = ConnectLocked(deadline);
    if (rc == ZY_OK)
        m_standing = true;
    else if (rc == ZY_ERR_LOGIN)
        m_standing = false;
    return rc;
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
    // Nothing of this request has gone out yet, so a link that idled out, that the device ended
    // (a restart, a reset, a new address) or that an earlier call broke is simply made again.
    if (!LinkStandsLocked()) {
        // Once the device refused the password, every further login with it would count against
        // the user (a device may lock the user after a few): calls fail at once until an open
        // logs in again.
        if (!m_standing)
            return ZY_ERR_LOGIN;
        const int rc = ConnectLocked(deadline);
        if (rc == ZY_ERR_LOGIN)
            m_standing = false;
        if (rc != ZY_OK)
            return rc;
        waited = true;
    }
    const int left = waited ? kestrel::wire::remainingMs(deadline) : timeoutMs;
    if (left <= 0)
        return ZY_ERR_TIMEOUT;
    const int rc = m_transport->Request(command, body, answer, left);
    // A link that broke during the call may have carried the request to the device already: it is
    // not sent again, and the dead link goes at once instead of waiting out its idle time.
    if (m_transport->IsOpen())
        m_lastUse = Clock::now();
    else
        DropLinkLocked();
    return rc;
}

void DeviceSession::tick()
{
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock() || !m_transport)
        return;
    if (Clock::now() - m_lastUse >= std::chrono::milliseconds(g_idleCloseMs.load()))
        DropLinkLocked();
}
