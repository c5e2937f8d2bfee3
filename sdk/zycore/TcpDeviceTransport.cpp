/*
 * Carries library requests over a TCP session link: Connect logs in through wire::logIn and wraps
 * the accepted socket in a SessionLink, and Request then wraps each command and body in one
 * control message and waits for its answer. The transport holds its link through a shared pointer,
 * and destroying the transport closes that link even if another holder keeps the object alive.
 */
#include "TcpDeviceTransport.h"

#include "ZYCore.h"
#include "wire/DeviceLogin.h"
#include "wire/MessageTypes.h"
#include "wire/StreamIo.h"
#include "wire/ZyMessageTypes.h"

#include <chrono>

namespace wire = kestrel::wire;

namespace {

// The cap handed to each call, allowing 1024 bytes above the largest body for the message that
// wraps it.
constexpr std::uint32_t kMaxAnswerFrame = wire::zy::MaxBody + 1024;

} // namespace

TcpDeviceTransport::TcpDeviceTransport(std::shared_ptr<wire::SessionLink> link) : m_link(std::move(link)) {}

TcpDeviceTransport::~TcpDeviceTransport()
{
    m_link->close();
}

int TcpDeviceTransport::Connect(const CZYUrl& url, int timeoutMs, wire::LoginInitiative initiative,
                                std::unique_ptr<DeviceTransport>& transport)
{
    // Port 0, negative ports and anything above 65535 fail before any socket is made.
    if (!url.IsValid() || url.GetPort() <= 0 || url.GetPort() > 65535)
        return ZY_ERR_INVALID_URL;
    // The same timeoutMs goes into each of the three LoginTimes fields.
    wire::LoginAttempt attempt =
        wire::logIn(wire::LoginTarget{url.GetHost(), url.GetPort(), url.GetUser(), url.GetPassword()}, initiative,
                    wire::LoginTimes{timeoutMs, timeoutMs, timeoutMs});
    switch (attempt.outcome) {
    case wire::LoginOutcome::Accepted:
        transport = std::make_unique<TcpDeviceTransport>(wire::SessionLink::adopt(std::move(attempt.fd)));
        return ZY_OK;
    case wire::LoginOutcome::Refused:
    case wire::LoginOutcome::Barred:
    case wire::LoginOutcome::Withheld:
        return ZY_ERR_LOGIN;
    case wire::LoginOutcome::Passing:
        return ZY_ERR_BUSY;
    case wire::LoginOutcome::Deferred:
        return kLoginDeferred;
    case wire::LoginOutcome::Silent:
        return ZY_ERR_TIMEOUT;
    case wire::LoginOutcome::ConnectionLimit:
        return ZY_ERR_CONNECTION_LIMIT;
    case wire::LoginOutcome::Unreachable:
    case wire::LoginOutcome::Broken:
    case wire::LoginOutcome::Away:
        break;
    }
    // Unreachable, Broken and Away, and any outcome not listed, all map to ZY_ERR_CONNECT.
    return ZY_ERR_CONNECT;
}

bool TcpDeviceTransport::IsOpen()
{
    return m_link->open();
}

bool TcpDeviceTransport::Ended() const
{
    return m_link->closed();
}

int TcpDeviceTransport::Request(std::uint32_t command, const std::vector<std::uint8_t>& body,
                                std::vector<std::uint8_t>& answer, int timeoutMs)
{
    // Cleared first, so every failure leaves the answer empty.
    answer.clear();
    if (m_link->closed())
        return ZY_ERR_CONNECT;
    // An oversized body is refused before anything is sent.
    if (body.size() > wire::zy::MaxBody)
        return ZY_ERR_INVALID_PARAM;
    wire::Message request(wire::zy::Control, 0);
    request.addInt32(wire::zy::TagCommand, static_cast<std::int32_t>(command));
    request.addBytes(wire::zy::TagBody, body);
    wire::Message response;
    // A stream out of step or gone closes the link: every later call fails at once.
    switch (m_link->call(request, response, timeoutMs > 0 ? timeoutMs : ZY_DEFAULT_TIMEOUT_MS, kMaxAnswerFrame)) {
    case wire::SessionLink::Result::Ok:
        break;
    case wire::SessionLink::Result::TimedOut:
        return ZY_ERR_TIMEOUT;
    case wire::SessionLink::Result::Broken:
        return ZY_ERR_CONNECT;
    }
    // Only UnknownMessage is told apart; every other non-Ok status reads as a refusal by the
    // device.
    switch (response.status()) {
    case wire::status::Ok:
        break;
    case wire::status::UnknownMessage:
        return ZY_ERR_UNSUPPORTED;
    default:
        return ZY_ERR_DEVICE;
    }
    // An answer without a body field counts as success with an empty answer.
    auto bytes = response.bytes(wire::zy::TagBody);
    if (bytes) {
        if (bytes->size() > wire::zy::MaxBody)
            return ZY_ERR_MALFORMED;
        answer = std::move(*bytes);
    }
    return ZY_OK;
}
