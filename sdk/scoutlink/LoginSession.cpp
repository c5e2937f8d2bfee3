#include "LoginSession.h"

#include "Scoutlink.h"
#include "wire/MessageTypes.h"
#include "wire/StreamIo.h"

#include <memory>

namespace kestrel::scoutlink {

namespace ss = wire::session;

LoginSession::LoginSession(std::shared_ptr<wire::SessionLink> link) : m_link(std::move(link)) {}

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
    auto session = std::make_shared<LoginSession>(wire::SessionLink::adopt(std::move(fd)));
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
    return m_link->call(request, response, timeoutMs);
}

void LoginSession::close()
{
    m_link->close();
}

} // namespace kestrel::scoutlink
