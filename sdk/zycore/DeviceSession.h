#pragma once

#include "CZYUrl.h"
#include "DeviceTransport.h"
#include "wire/LinkWatch.h"
#include "wire/TurnLock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

// The session with one device for one user name and password, shared by every open of them: at
// most one link at a time, used by one request at a time. Each open logs in on a new link that
// replaces the standing one, so that the device checks the password every time. The link is kept
// while calls come and closed after kIdleCloseMs without one. A call that finds no link standing
// (closed for idleness, ended by the device, or broken by an earlier call) makes a new one first.
class DeviceSession final : public kestrel::wire::LinkWatch::Owner,
                            public std::enable_shared_from_this<DeviceSession>
{
public:
    static constexpr int kIdleCloseMs = 5000;

    explicit DeviceSession(CZYUrl url);
    ~DeviceSession() override;
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // Logs in on a new link in place of the standing one; within timeoutMs.
    int Open(int timeoutMs);
    // Whether the last login found the password good; a refused login (of an open, or of a call
    // that made its link again) clears it, one that could not reach the device leaves it as it was.
    // While it is clear, calls that need a new link fail at once without a login.
    bool Standing() const { return m_standing.load(); }
    // Makes a new link first when none stands; the whole of it within timeoutMs. A request whose
    // link broke during the call is not sent again: the call fails and lets the link go.
    int Request(std::uint32_t command, const std::vector<std::uint8_t>& body,
                std::vector<std::uint8_t>& answer, int timeoutMs);

    // Closes the link once it has been idle that long; for tests (0 or less: kIdleCloseMs again).
    static void SetIdleCloseMs(int ms);

    void tick() override;

private:
    using Clock = std::chrono::steady_clock;

    int ConnectLocked(Clock::time_point deadline);
    void DropLinkLocked();
    // A link of the current transport factory that the device has not ended.
    bool LinkStandsLocked() const;

    const CZYUrl m_url;
    kestrel::wire::TurnLock m_mutex;
    std::unique_ptr<DeviceTransport> m_transport;
    unsigned m_generation = 0;
    Clock::time_point m_lastUse;
    std::uint64_t m_watchId = 0;
    std::atomic<bool> m_standing{false};
};
