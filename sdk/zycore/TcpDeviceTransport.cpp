#include "TcpDeviceTransport.h"

#include "ZYCore.h"
#include "wire/MessageTypes.h"
#include "wire/StreamIo.h"
#include "wire/ZyMessageTypes.h"

#include <chrono>
#include <sys/socket.h>

namespace wire = kestrel::wire;

namespace {

using Clock = std::chrono::steady_clock;

int RemainingMs(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left < 0 ? 0 : static_cast<int>(left);
}

// Sends the request and waits for the response of the same type and id until the deadline;
// late answers to earlier requests are skipped.
enum class Exchange
{
    Ok,
    TimedOut,
    Broken,
};

Exchange Call(int fd, const wire::Message& request, wire::Message& response, Clock::time_point deadline)
{
    if (!wire::sendMessage(fd, request, RemainingMs(deadline)))
        return RemainingMs(deadline) == 0 ? Exchange::TimedOut : Exchange::Broken;
    for (;;) {
        const int left = RemainingMs(deadline);
        if (left == 0)
            return Exchange::TimedOut;
        wire::Message incoming;
        switch (wire::readMessage(fd, incoming, left, wire::zy::MaxBody + 1024)) {
        case wire::ReadResult::Ok:
            break;
        case wire::ReadResult::TimedOut:
            return Exchange::TimedOut;
        case wire::ReadResult::Closed:
        case wire::ReadResult::Garbage:
            return Exchange::Broken;
        }
        if (incoming.isResponse() && incoming.requestId() == request.requestId() &&
            incoming.type() == request.type()) {
            response = std::move(incoming);
            return Exchange::Ok;
        }
    }
}

} // namespace

TcpDeviceTransport::TcpDeviceTransport(wire::UniqueFd fd) : m_fd(std::move(fd)) {}

int TcpDeviceTransport::Connect(const CZYUrl& url, int timeoutMs, std::unique_ptr<DeviceTransport>& transport)
{
    if (!url.IsValid() || url.GetPort() <= 0 || url.GetPort() > 65535)
        return ZY_ERR_INVALID_URL;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    wire::UniqueFd fd;
    if (wire::connectTcp(url.GetHost(), static_cast<std::uint16_t>(url.GetPort()), timeoutMs, fd) !=
        wire::ConnectResult::Connected)
        return ZY_ERR_CONNECT;

    wire::Message login(wire::session::Login, 1);
    login.addText(wire::session::TagUser, url.GetUser());
    login.addText(wire::session::TagPassword, url.GetPassword());
    wire::Message response;
    switch (Call(fd.get(), login, response, deadline)) {
    case Exchange::Ok:
        break;
    case Exchange::TimedOut:
        return ZY_ERR_TIMEOUT;
    case Exchange::Broken:
        return ZY_ERR_CONNECT;
    }
    if (response.status() != wire::status::Ok)
        return ZY_ERR_LOGIN;
    auto link = std::make_unique<TcpDeviceTransport>(std::move(fd));
    link->m_nextRequestId = 2;
    transport = std::move(link);
    return ZY_OK;
}

int TcpDeviceTransport::Request(std::uint32_t command, const std::vector<std::uint8_t>& body,
                                std::vector<std::uint8_t>& answer, int timeoutMs)
{
    answer.clear();
    if (m_broken || !m_fd)
        return ZY_ERR_CONNECT;
    if (body.size() > wire::zy::MaxBody)
        return ZY_ERR_INVALID_PARAM;
    const auto deadline =
        Clock::now() + std::chrono::milliseconds(timeoutMs > 0 ? timeoutMs : ZY_DEFAULT_TIMEOUT_MS);
    wire::Message request(wire::zy::Control, m_nextRequestId++);
    if (m_nextRequestId == 0)
        m_nextRequestId = 1;
    request.addInt32(wire::zy::TagCommand, static_cast<std::int32_t>(command));
    request.addBytes(wire::zy::TagBody, body);
    wire::Message response;
    switch (Call(m_fd.get(), request, response, deadline)) {
    case Exchange::Ok:
        break;
    case Exchange::TimedOut:
        return ZY_ERR_TIMEOUT;
    case Exchange::Broken:
        // The stream is out of step or gone: every later call fails at once.
        m_broken = true;
        ::shutdown(m_fd.get(), SHUT_RDWR);
        return ZY_ERR_CONNECT;
    }
    switch (response.status()) {
    case wire::status::Ok:
        break;
    case wire::status::UnknownMessage:
        return ZY_ERR_UNSUPPORTED;
    default:
        return ZY_ERR_DEVICE;
    }
    auto bytes = response.bytes(wire::zy::TagBody);
    if (bytes) {
        if (bytes->size() > wire::zy::MaxBody)
            return ZY_ERR_MALFORMED;
        answer = std::move(*bytes);
    }
    return ZY_OK;
}
