#pragma once

#include "wire/LinkWatch.h"
#include "wire/Message.h"
#include "wire/TurnLock.h"
#include "wire/UniqueFd.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace kestrel::wire {

// One TCP session with a device (sdk/PROTOCOL.md, section 3). Calls from several threads take
// turns: each sends its request and waits for the response of the same type and id, skipping late
// answers to calls that timed out. The descriptor is closed as soon as the session is over: when a
// call finds the stream closed or garbled, when the owner closes it, and, through LinkWatch, when
// the device ends the connection between calls, so that no half-closed socket stays open.
class SessionLink final : public LinkWatch::Owner, public std::enable_shared_from_this<SessionLink>
{
public:
    enum class Result
    {
        Ok,
        TimedOut,
        Broken, // the session is over: every later call gets Broken at once
    };

    // Takes a connected socket and starts watching it.
    static std::shared_ptr<SessionLink> adopt(UniqueFd fd);
    ~SessionLink() override;
    SessionLink(const SessionLink&) = delete;
    SessionLink& operator=(const SessionLink&) = delete;

    // The whole call, the wait for an earlier caller's turn included, ends within timeoutMs.
    Result call(Message& request, Message& response, int timeoutMs, std::uint32_t maxBody = kMaxBodySize);
    // Whether the session still stands; looks at the socket for an end of the peer's stream that
    // the watch has not reported yet.
    bool open();
    bool closed() const { return m_closed.load(); }
    void close();

    void peerClosed() override;

    explicit SessionLink(UniqueFd fd);

private:
    void closeLocked();
    // After letting go of the session: closes it when the watch saw the peer's end meanwhile.
    void closeIfPeerClosed();

    TurnLock m_mutex; // one call at a time; guards the descriptor and the request ids
    UniqueFd m_fd;
    std::uint64_t m_watchId = 0;
    std::uint32_t m_nextRequestId = 1;
    std::atomic<bool> m_closed{false};
    std::atomic<bool> m_peerClosed{false};
};

} // namespace kestrel::wire
