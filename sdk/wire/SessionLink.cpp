#include "wire/SessionLink.h"

#include "wire/StreamIo.h"

#include <chrono>
#include <mutex>
#include <poll.h>
#include <sys/socket.h>

namespace kestrel::wire {

SessionLink::SessionLink(UniqueFd fd) : m_fd(std::move(fd)) {}

std::shared_ptr<SessionLink> SessionLink::adopt(UniqueFd fd)
{
    auto link = std::make_shared<SessionLink>(std::move(fd));
    {
        std::lock_guard lock(link->m_mutex);
        if (link->m_fd)
            link->m_watchId = LinkWatch::instance().watch(link->m_fd.get(), link->weak_from_this());
        else
            link->m_closed = true;
    }
    link->closeIfPeerClosed();
    return link;
}

SessionLink::~SessionLink()
{
    if (m_watchId != 0)
        LinkWatch::instance().unwatch(m_watchId);
}

void SessionLink::closeLocked()
{
    m_closed = true;
    if (m_watchId != 0) {
        LinkWatch::instance().unwatch(m_watchId);
        m_watchId = 0;
    }
    // The watch's thread may be inside a poll of this socket, which holds the socket until the poll
    // returns; a shutdown ends the connection at once and wakes that poll, where a close alone would
    // leave the device a live connection for up to a tick.
    if (m_fd)
        ::shutdown(m_fd.get(), SHUT_RDWR);
    m_fd.reset();
}

void SessionLink::close()
{
    std::lock_guard lock(m_mutex);
    closeLocked();
}

void SessionLink::peerClosed()
{
    // The watch never waits for a call: one that holds the session sees the flag once it let go.
    m_peerClosed = true;
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (lock.owns_lock())
        closeLocked();
}

void SessionLink::closeIfPeerClosed()
{
    if (m_peerClosed && !m_closed)
        close();
}

bool SessionLink::open()
{
    std::lock_guard lock(m_mutex);
    if (!m_fd)
        return false;
    pollfd p{m_fd.get(), POLLRDHUP, 0};
    if (m_peerClosed || (::poll(&p, 1, 0) > 0 && p.revents != 0)) {
        closeLocked();
        return false;
    }
    return true;
}

SessionLink::Result SessionLink::call(Message& request, Message& response, int timeoutMs,
                                      std::uint32_t maxBody)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    std::unique_lock lock(m_mutex, std::try_to_lock);
    if (!lock.owns_lock() && !lock.try_lock_until(deadline))
        return Result::TimedOut;
    Result result = Result::Broken;
    if (m_fd) {
        const std::uint32_t id = m_nextRequestId++;
        if (m_nextRequestId == 0)
            m_nextRequestId = 1;
        request.setRequestId(id);
        request.setResponse(false);
        // A request that did not go out whole leaves the stream out of step.
        result = sendMessage(m_fd.get(), request, remainingMs(deadline)) ? Result::TimedOut : Result::Broken;
        while (result == Result::TimedOut) {
            const int left = remainingMs(deadline);
            if (left == 0)
                break;
            Message incoming;
            const ReadResult read = readMessage(m_fd.get(), incoming, left, maxBody);
            if (read == ReadResult::TimedOut)
                break;
            if (read != ReadResult::Ok) {
                result = Result::Broken;
                break;
            }
            if (incoming.isResponse() && incoming.requestId() == id && incoming.type() == request.type()) {
                response = std::move(incoming);
                result = Result::Ok;
            }
        }
    }
    if (result == Result::Broken)
        closeLocked();
    lock.unlock();
    closeIfPeerClosed();
    return result;
}

} // namespace kestrel::wire
