#include "LoginSession.h"

#include "Scoutlink.h"
#include "wire/MessageTypes.h"
#include "wire/StreamIo.h"

#include <chrono>
#include <memory>
#include <sys/socket.h>

namespace kestrel::scoutlink {

namespace ss = wire::session;

LoginSession::LoginSession(wire::UniqueFd fd) : m_fd(std::move(fd)) {}

std::shared_ptr<LoginSession> LoginSession::open(const std::string& ip, int port, const std::string& user,
                                                 const std::string& password, int& error)
{
    if (port <= 0 || port > 65535) {
        error = SDK_LOGIN_CANNOT_CONNECT;
        return nullptr;
    }
    wire::UniqueFd fd;
    switch (wire::connectTcp(ip, static_cast<std::uint16_t>(port), kConnectTimeoutMs, fd)) {
    case wire::ConnectResult::Connected:
        break;
    case wire::ConnectResult::Refused:
    case wire::ConnectResult::TimedOut:
        error = SDK_LOGIN_CANNOT_CONNECT;
        return nullptr;
    case wire::ConnectResult::Failed:
        error = wire::parseIpv4(ip) ? SDK_LOGIN_CANNOT_CONNECT : SDK_LOGIN_OTHER;
        return nullptr;
    }
    auto session = std::make_shared<LoginSession>(std::move(fd));
    wire::Message request(ss::Login, 0);
    request.addText(ss::TagUser, user);
    request.addText(ss::TagPassword, password);
    wire::Message response;
    switch (session->call(request, response, kLoginTimeoutMs)) {
    case CallResult::Ok:
        break;
    case CallResult::TimedOut:
        error = SDK_LOGIN_TIMEOUT;
        return nullptr;
    case CallResult::Broken:
        error = SDK_LOGIN_OTHER;
        return nullptr;
    }
    const std::int32_t status = response.status();
    if (status == wire::status::Ok)
        return session;
    switch (status) {
    case wire::status::WrongPassword:
    case wire::status::NoSuchUser:
    case wire::status::AlreadyLoggedIn:
    case wire::status::UserLocked:
    case wire::status::Blacklisted:
    case wire::status::Busy:
        error = status;
        break;
    default:
        error = SDK_LOGIN_OTHER;
        break;
    }
    return nullptr;
}

LoginSession::CallResult LoginSession::call(wire::Message& request, wire::Message& response, int timeoutMs)
{
    std::lock_guard lock(m_mutex);
    return callLocked(request, response, timeoutMs);
}

LoginSession::CallResult LoginSession::callLocked(wire::Message& request, wire::Message& response,
                                                  int timeoutMs)
{
    if (m_broken || !m_fd)
        return CallResult::Broken;
    const std::uint32_t id = m_nextRequestId++;
    request.setRequestId(id);
    request.setResponse(false);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    if (!wire::sendMessage(m_fd.get(), request, timeoutMs)) {
        m_broken = true;
        return CallResult::Broken;
    }
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now())
                .count();
        if (left <= 0)
            return CallResult::TimedOut;
        wire::Message incoming;
        switch (wire::readMessage(m_fd.get(), incoming, static_cast<int>(left))) {
        case wire::ReadResult::Ok:
            break;
        case wire::ReadResult::TimedOut:
            return CallResult::TimedOut;
        case wire::ReadResult::Closed:
        case wire::ReadResult::Garbage:
            m_broken = true;
            return CallResult::Broken;
        }
        // A late answer to an earlier request that timed out is skipped.
        if (incoming.isResponse() && incoming.requestId() == id && incoming.type() == request.type()) {
            response = std::move(incoming);
            return CallResult::Ok;
        }
    }
}

void LoginSession::close()
{
    m_broken = true;
    if (m_fd)
        ::shutdown(m_fd.get(), SHUT_RDWR);
}

} // namespace kestrel::scoutlink
