#pragma once

#include "CZYUrl.h"
#include "DeviceTransport.h"
#include "wire/LinkWatch.h"
#include "wire/RecoveryWorkers.h"
#include "wire/RetryPause.h"
#include "wire/TurnLock.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

// The session with one device for one user name and password: at most one link at a time, used by
// one request at a time, recovering by the rules of the device libraries (sdk/PROTOCOL.md, section
// 9):
// - An open is a user's action: it logs in on a new link in place of the standing one, so that the
//   device checks the password every time.
// - The link is kept while calls come and closed after kIdleCloseMs without one; the next call
//   makes it again itself, since the device answered when last used. Another login of the device
//   and user under way meanwhile is waited for within the call's time-out; a wait that outlasts it
//   answers ZY_ERR_TIMEOUT and leaves the session as it was.
// - A link that the device ended or that broke, and one that could not be made again, leaves the
//   session away: its calls fail at once, and workers in the background make the link again after
//   a pause that grows while the device stays away, for as long as calls keep coming.
// - A login the device refused (or that the process's login gate withholds) stops all of that: the
//   calls fail at once with ZY_ERR_LOGIN until an open logs in again.
class DeviceSession final : public kestrel::wire::LinkWatch::Owner,
                            public kestrel::wire::RecoveryWorkers::Task,
                            public std::enable_shared_from_this<DeviceSession>
{
public:
    static constexpr int kIdleCloseMs = 5000;
    // How long after the last call the background keeps making the link again; a later call
    // fails at once and starts it anew.
    static constexpr int kRecoveryHoldMs = 30000;

    explicit DeviceSession(CZYUrl url);
    ~DeviceSession() override;
    DeviceSession(const DeviceSession&) = delete;
    DeviceSession& operator=(const DeviceSession&) = delete;

    // The user's login on a new link in place of the standing one; within timeoutMs.
    int Open(int timeoutMs);
    // Whether the last login that the device answered found the password good.
    bool Standing() const { return m_login.load() == Login::Accepted; }
    // Whether the session waits for its device in the background; for tests.
    bool Away();
    // How many links the session has made, by opens, calls and the background; for tests.
    unsigned LinksMade() const { return m_linksMade.load(); }
    // One request on the link; the whole of it within timeoutMs. A request whose link broke during
    // the call is not sent again: the call fails, and the session is away.
    int Request(std::uint32_t command, const std::vector<std::uint8_t>& body,
                std::vector<std::uint8_t>& answer, int timeoutMs);

    // Closes the link once it has been idle that long; for tests (0 or less: kIdleCloseMs again).
    static void SetIdleCloseMs(int ms);
    // Rests the background that long after the last call; for tests (0 or less: kRecoveryHoldMs).
    static void SetRecoveryHoldMs(int ms);
    // Whether a worker has the link's making scheduled or under way; for tests.
    bool Retrying();

    void tick() override;
    void recover() override;

private:
    using Clock = std::chrono::steady_clock;

    enum class Login
    {
        Unknown, // no login answered yet
        Accepted,
        Refused, // refused by the device, or withheld by the login gate
    };

    int ConnectLocked(Clock::time_point deadline, kestrel::wire::LoginInitiative initiative);
    void AdoptLinkLocked(std::unique_ptr<DeviceTransport> transport, unsigned generation);
    void DropLinkLocked();
    // The link is gone without the program wanting it; tried: making it again just failed.
    void GoAwayLocked(int error, bool tried);
    void ScheduleRecoveryLocked(std::chrono::milliseconds delay);
    // Drops a link that the device ended or that belongs to an older transport factory.
    void CheckLinkLocked(bool lookAtSocket);

    const CZYUrl m_url;
    kestrel::wire::TurnLock m_mutex; // guards what follows; one request at a time
    std::unique_ptr<DeviceTransport> m_transport;
    unsigned m_generation = 0;
    Clock::time_point m_lastUse;  // of the link, for the idle close
    Clock::time_point m_lastCall; // of the session, for the background's hold
    std::uint64_t m_watchId = 0;
    std::atomic<Login> m_login{Login::Unknown};
    std::atomic<unsigned> m_linksMade{0};
    bool m_away = false;
    int m_awayError = 0;         // what calls answer while away
    bool m_recoveryDue = false;  // a worker has it scheduled
    bool m_recovering = false;   // a worker is making the link
    unsigned m_opens = 0;        // an open meanwhile makes a worker's link superfluous
    kestrel::wire::RetryPause m_pause;
};
