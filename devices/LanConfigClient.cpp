/*
 * Runs one LAN configuration exchange per UdpModifyNetwork call. Each call first opens a sending
 * socket bound to the device's extraAddress with broadcast enabled and a non-blocking receiving
 * socket on every local address, then runs the exchange and closes both sockets. Version 2
 * broadcasts a locate request and repeats it until a locate reply carries the device's MAC, and
 * only then sends the configuration packet. Version 3 sends the configuration packet first and
 * waits for a reply that matches it. Both are bounded by waitMs counted from their start, and
 * Pause polls between receives.
 */
#include "LanConfigClient.h"

#include "DeviceRecord.h"
#include "LanConfigPackets.h"

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <utility>

namespace {

constexpr std::size_t kReceiveBufferSize = 1024;

long long MsSince(LanConfigClient::Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(LanConfigClient::Clock::now() - start)
        .count();
}

void CloseSocket(int& fd)
{
    // Resetting to -1 makes a second close do nothing, as when the destructor follows an explicit
    // close, and keeps SocketsOpen correct.
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}

} // namespace

LanConfigClient::LanConfigClient() : LanConfigClient(Options{}) {}

LanConfigClient::LanConfigClient(Options options) : m_options(std::move(options)) {}

LanConfigClient::~LanConfigClient()
{
    CloseConfigSockets();
}

void LanConfigClient::CloseConfigSockets()
{
    CloseSocket(m_sendSocket);
    CloseSocket(m_receiveSocket);
}

int LanConfigClient::OpenConfigSockets(const DeviceRecord& device)
{
    // Sockets left from an earlier call are closed first; otherwise the new receiving socket,
    // which has no address reuse, could fail to bind the same port and return -6.
    CloseConfigSockets();
    // Each error return goes through here, so whichever sockets were created are closed and both
    // descriptors are -1 when the code comes back.
    const auto fail = [this](int code) {
        CloseConfigSockets();
        return code;
    };
    m_sendSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (m_sendSocket < 0)
        return fail(-1);
    const int one = 1;
    if (::setsockopt(m_sendSocket, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one) != 0)
        return fail(-2);
    if (::setsockopt(m_sendSocket, SOL_SOCKET, SO_BROADCAST, &one, sizeof one) != 0)
        return fail(-3);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(m_options.senderPort);
    // An extraAddress that is not dotted IPv4 returns -4, just as a failed bind does.
    if (inet_pton(AF_INET, device.extraAddress.c_str(), &local.sin_addr) != 1 ||
        ::bind(m_sendSocket, reinterpret_cast<const sockaddr*>(&local), sizeof local) != 0)
        return fail(-4);

    m_receiveSocket = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (m_receiveSocket < 0)
        return fail(-5);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(m_options.replyPort);
    any.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(m_receiveSocket, reinterpret_cast<const sockaddr*>(&any), sizeof any) != 0)
        return fail(-6);
    const int flags = ::fcntl(m_receiveSocket, F_GETFL, 0);
    // Non-blocking mode makes ReceiveOne return at once when nothing waits, so the loops can check
    // the clock and resend.
    if (flags < 0 || ::fcntl(m_receiveSocket, F_SETFL, flags | O_NONBLOCK) != 0)
        return fail(-7);
    return 1;
}

bool LanConfigClient::SendTo(const std::uint8_t* data, std::size_t size, const std::string& address)
{
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(m_options.devicePort);
    if (inet_pton(AF_INET, address.c_str(), &to.sin_addr) != 1)
        return false;
    const ssize_t sent =
        ::sendto(m_sendSocket, data, size, 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    // A partial send counts as a failure.
    return sent == static_cast<ssize_t>(size);
}

bool LanConfigClient::SendConfigPacket(const std::uint8_t* data, std::size_t size, const DeviceRecord& device)
{
    return SendTo(data, size, m_options.pointSearch ? device.ip : m_options.broadcastAddress);
}

long LanConfigClient::ReceiveOne(std::uint8_t* buffer, std::size_t size)
{
    // Returns -1 when nothing waits or on an error; the callers treat both as "nothing received"
    // and pause.
    return static_cast<long>(::recv(m_receiveSocket, buffer, size, 0));
}

void LanConfigClient::Pause(Clock::time_point start)
{
    // Instead of a blind pause, wait for the next datagram for as long as the pause lasts, never
    // beyond the end of the exchange.
    const long long left = m_options.waitMs - MsSince(start);
    // For example, with waitMs 3000 and 2980 ms gone, left is 20 and poll waits min(50, 20) = 20
    // ms.
    if (left <= 0)
        return;
    pollfd ready{m_receiveSocket, POLLIN, 0};
    ::poll(&ready, 1, static_cast<int>(std::min<long long>(m_options.pollMs, left)));
}

int LanConfigClient::SendConfigV2(const DeviceRecord& working, const DeviceRecord& device)
{
    // The counter covers only this exchange.
    m_locateRequestsSent = 0;
    // The digits of the MAC being changed are what a locate reply must carry to end the wait.
    const std::string macDigits = LanConfigPackets::MacDigits(working.mac);
    const LanConfigPackets::Packet packet = LanConfigPackets::ConfigV2(working);
    // A MAC that does not parse addresses no device.
    if (packet.empty())
        return -1;
    const LanConfigPackets::Packet locate = LanConfigPackets::LocateRequest();
    const Clock::time_point start = Clock::now();
    if (!SendTo(locate.data(), locate.size(), m_options.broadcastAddress))
        return -8;
    ++m_locateRequestsSent;
    Clock::time_point lastLocate = Clock::now();
    std::uint8_t buffer[kReceiveBufferSize];
    for (;;) {
        // Running out of time here gives -1, not the -3 of version 3.
        if (MsSince(start) >= m_options.waitMs)
            return -1;
        // With the defaults, the request is sent again whenever more than 500 ms pass without a
        // matching reply.
        if (MsSince(lastLocate) > m_options.locateResendMs) {
            // The locate request always goes to everyone, also after a point search.
            if (!SendTo(locate.data(), locate.size(), m_options.broadcastAddress))
                return -1;
            ++m_locateRequestsSent;
            lastLocate = Clock::now();
        }
        const long received = ReceiveOne(buffer, sizeof buffer);
        // Only datagrams of exactly the locate reply's size are examined. A reply of that size
        // from another MAC does not pause; the loop tries the next datagram at once.
        if (received != static_cast<long>(LanConfigPackets::kLocateReplySize)) {
            Pause(start);
            continue;
        }
        if (LanConfigPackets::IsLocateReplyFrom(buffer, static_cast<std::size_t>(received), macDigits))
            break;
    }
    // A failed send of the configuration packet gives -1 here; -8 is kept for the first locate
    // request.
    return SendConfigPacket(packet.data(), packet.size(), device) ? 1 : -1;
}

int LanConfigClient::SendConfigV3(const DeviceRecord& working, const DeviceRecord& device)
{
    const LanConfigPackets::Packet packet = LanConfigPackets::ConfigV3(working, m_options.pointSearch);
    if (packet.empty())
        return -1;
    if (!SendConfigPacket(packet.data(), packet.size(), device))
        return -8;
    const Clock::time_point start = Clock::now();
    std::uint8_t buffer[kReceiveBufferSize];
    while (MsSince(start) < m_options.waitMs) {
        const long received = ReceiveOne(buffer, sizeof buffer);
        // Datagrams that do not match the packet are skipped. A matching reply ends the wait
        // whether it confirms or refuses.
        if (received > 0 && LanConfigPackets::IsV3ReplyTo(buffer, static_cast<std::size_t>(received), packet))
            return LanConfigPackets::V3ReplyConfirms(buffer, packet) ? 1 : -1;
        Pause(start);
    }
    return -3;
}

int LanConfigClient::UdpModifyNetworkV2(const DeviceRecord& working, const DeviceRecord& device)
{
    if (OpenConfigSockets(device) != 1)
        return -1;
    const int result = SendConfigV2(working, device);
    // The sockets are closed whatever the result, so the next call can bind the same ports again.
    CloseConfigSockets();
    return result;
}

int LanConfigClient::UdpModifyNetworkV3(const DeviceRecord& working, const DeviceRecord& device)
{
    if (OpenConfigSockets(device) != 1)
        return -1;
    const int result = SendConfigV3(working, device);
    CloseConfigSockets();
    return result;
}
