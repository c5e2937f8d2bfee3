#include "LoginSession.h"

#include "Scoutlink.h"
#include "wire/DeviceLogin.h"
#include "wire/MessageTypes.h"
#include "wire/StreamIo.h"

#include <memory>

namespace kestrel::scoutlink {

namespace {

// The login statuses that the library reports as they are; any other is "something else".
bool knownStatus(std::int32_t status)
{
    switch (status) {
    case wire::status::WrongPassword:
    case wire::status::NoSuchUser:
    case wire::status::AlreadyLoggedIn:
    case wire::status::UserLocked:
    case wire::status::Blacklisted:
    case wire::status::Busy:
        return true;
    default:
        return false;
    }
}

} // namespace

LoginSession::LoginSession(std::shared_ptr<wire::SessionLink> link) : m_link(std::move(link)) {}

std::shared_ptr<LoginSession> LoginSession::open(const std::string& ip, int port, const std::string& user,
                                                 const std::string& password, int& error)
{
    // Every login of this library is a user's: a prompt answered, a job started, a row's login.
    wire::LoginAttempt attempt =
        wire::logIn(wire::LoginTarget{ip, port, user, password}, wire::LoginInitiative::User,
                    wire::LoginTimes{kConnectTimeoutMs, kLoginTimeoutMs, kConnectTimeoutMs + kLoginTimeoutMs});
    switch (attempt.outcome) {
    case wire::LoginOutcome::Accepted:
        return std::make_shared<LoginSession>(wire::SessionLink::adopt(std::move(attempt.fd)));
    case wire::LoginOutcome::Refused:
    case wire::LoginOutcome::Barred:
    case wire::LoginOutcome::Passing:
        error = knownStatus(attempt.status) ? attempt.status : SDK_LOGIN_OTHER;
        break;
    case wire::LoginOutcome::Unreachable:
        // An address that is no address at all is the caller's fault, not the network's.
        error = attempt.connect == wire::ConnectResult::Failed && !wire::parseIpv4(ip) ? SDK_LOGIN_OTHER
                                                                                       : SDK_LOGIN_CANNOT_CONNECT;
        break;
    case wire::LoginOutcome::Silent:
        error = SDK_LOGIN_TIMEOUT;
        break;
    case wire::LoginOutcome::ConnectionLimit:
        error = SDK_LOGIN_CONNECTION_LIMIT;
        break;
    case wire::LoginOutcome::Broken:
    case wire::LoginOutcome::Withheld:
    case wire::LoginOutcome::Deferred:
    case wire::LoginOutcome::Away:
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
