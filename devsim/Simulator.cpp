/*
 * Runs a fleet of simulated devices on loopback with three threads: searchLoop answers UDP search
 * requests, configLoop serves the LAN configuration protocol, and acceptLoop keeps one TCP
 * listener per device and hands each accepted connection to serveConnection. serveConnection runs
 * each request through dispatch, which passes it to the MessageHandler registered for its type.
 * Device state is shared between the threads and is read or changed only under that device's
 * mutex. A change of a device's epoch ends its open sessions. start must succeed before the
 * threads exist; stop raises m_stopping, wakes every poll through the eventfd, and joins the
 * threads before any descriptor is closed.
 */
#include "Simulator.h"

#include "ConfigHandler.h"
#include "DeviceOpsHandler.h"
#include "KorvelProtocol.h"
#include "UpgradeHandler.h"
#include "ZyConfigHandler.h"
#include "ZyStreamHandler.h"
#include "ZyWebPort.h"
#include "wire/MessageTypes.h"
#include "wire/StreamIo.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <netinet/in.h>
#include <poll.h>
#include <queue>
#include <random>
#include <strings.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrel::devsim {

namespace {

using Clock = std::chrono::steady_clock;
namespace ws = wire::search;

// How long each poll waits in acceptLoop and serveConnection, and so how soon they notice a stop,
// a changed epoch or a moved device.
constexpr int kLoopTickMs = 200;
// Once poll reports data, the rest of the request must arrive within this time or the session
// ends.
constexpr int kRequestReadTimeoutMs = 10000;

// Local time as "YYYY-MM-DD HH:MM:SS".
std::string clockText(std::time_t t)
{
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M:%S", &tm);
    return buf;
}

// Non-blocking socket bound to every interface. IP_PKTINFO lets receive learn which address a
// datagram was sent to, and lets sendFrom choose the source address. SO_SNDBUFFORCE, which can
// exceed the system limit but needs privilege, is tried before plain SO_SNDBUF. A failed bind
// returns an empty fd with errno still set for the caller's message.
wire::UniqueFd udpSocket(std::uint16_t port)
{
    wire::UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd)
        return fd;
    const int one = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    ::setsockopt(fd.get(), SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    ::setsockopt(fd.get(), IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
    const int sendBuffer = 4 * 1024 * 1024;
    if (::setsockopt(fd.get(), SOL_SOCKET, SO_SNDBUFFORCE, &sendBuffer, sizeof sendBuffer) != 0)
        ::setsockopt(fd.get(), SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(port);
    sa.sin_addr.s_addr = htonl(INADDR_ANY);
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0)
        fd.reset();
    return fd;
}

struct Received
{
    std::size_t size = 0;
    sockaddr_in from{};
    in_addr destination{};
};

bool receive(int fd, std::vector<std::uint8_t>& buffer, Received& out)
{
    iovec iov{buffer.data(), buffer.size()};
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    msghdr msg{};
    msg.msg_name = &out.from;
    msg.msg_namelen = sizeof out.from;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    msg.msg_control = control;
    msg.msg_controllen = sizeof control;
    const ssize_t n = ::recvmsg(fd, &msg, MSG_DONTWAIT);
    if (n < 0)
        return false;
    out.size = static_cast<std::size_t>(n);
    if ((msg.msg_flags & MSG_TRUNC) != 0)
        out.size = buffer.size() + 1; // marks it too long
    for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
        if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
            in_pktinfo info{};
            std::memcpy(&info, CMSG_DATA(c), sizeof info);
            out.destination = info.ipi_addr;
        }
    }
    return true;
}

// Sends from the device's own address when it is a local one; other addresses fall back
// to the system's choice. The simulator only ever answers loopback peers.
void sendFrom(int fd, const std::vector<std::uint8_t>& bytes, const std::string& fromIp,
              const sockaddr_in& to)
{
    // Replies to a non-loopback peer are dropped silently.
    if (!wire::isLoopback(to.sin_addr))
        return;
    iovec iov{const_cast<std::uint8_t*>(bytes.data()), bytes.size()};
    msghdr msg{};
    msg.msg_name = const_cast<sockaddr_in*>(&to);
    msg.msg_namelen = sizeof to;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))] = {};
    const auto from = wire::parseIpv4(fromIp);
    if (from && wire::isLoopback(*from)) {
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        cmsghdr* c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = IPPROTO_IP;
        c->cmsg_type = IP_PKTINFO;
        c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info{};
        info.ipi_spec_dst = *from;
        std::memcpy(CMSG_DATA(c), &info, sizeof info);
    }
    // A full send buffer is waited on for up to 10 ms per attempt, so a datagram is given up after
    // about 50 such waits; any other error is retried once without the source address and then
    // dropped.
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (::sendmsg(fd, &msg, 0) >= 0)
            return;
        if (errno == EAGAIN || errno == EWOULDBLOCK || errno == ENOBUFS) {
            pollfd p{fd, POLLOUT, 0};
            ::poll(&p, 1, 10);
            continue;
        }
        if (msg.msg_control) {
            // Not a local address any more (moved by the configuration protocol): let the system choose.
            msg.msg_control = nullptr;
            msg.msg_controllen = 0;
            continue;
        }
        return;
    }
}

// Empty deviceTime and startTime are filled with the current time and with the moment the search
// loop started.
wire::Message searchReply(const DeviceState& d, std::uint32_t requestId, std::time_t started)
{
    wire::Message m(ws::Reply, requestId, true);
    m.addInt32(wire::kTagStatus, wire::status::Ok);
    m.addText(ws::TagIp, d.ip);
    m.addText(ws::TagNetmask, d.netmask);
    m.addText(ws::TagGateway, d.gateway);
    m.addText(ws::TagMac, d.mac);
    m.addText(ws::TagDns1, d.dns1);
    m.addText(ws::TagDns2, d.dns2);
    m.addInt32(ws::TagDhcp, d.dhcp);
    m.addInt32(ws::TagTcpPort, d.tcpPort);
    m.addInt32(ws::TagHttpPort, d.httpPort);
    m.addInt32(ws::TagOnvifPort, d.onvifPort);
    m.addInt32(ws::TagRtspPort, d.rtspPort);
    m.addInt32(ws::TagDeviceClass, static_cast<std::int32_t>(d.deviceClass));
    m.addText(ws::TagType, d.type);
    m.addText(ws::TagModel, d.model);
    m.addText(ws::TagCloudId, d.cloudId);
    m.addText(ws::TagVersion, d.version);
    m.addText(ws::TagReleaseTime, d.releaseTime);
    m.addText(ws::TagDeviceTime, d.deviceTime.empty() ? clockText(std::time(nullptr)) : d.deviceTime);
    m.addText(ws::TagStartTime, d.startTime.empty() ? clockText(started) : d.startTime);
    m.addText(ws::TagCustomerCode, d.customerCode);
    m.addInt32(ws::TagFlags, d.flags);
    return m;
}

// Broken answers of five shapes, by shape % 5: random bytes, a frame cut short, a frame that
// claims more than it holds, a reply without a MAC, and one far larger than any answer.
std::vector<std::uint8_t> garbageAnswer(std::mt19937& random, std::uint32_t requestId, const DeviceState& d,
                                        unsigned shape)
{
    std::vector<std::uint8_t> bytes;
    switch (shape % 5) {
    case 0: {
        // Between 1 and 600 random bytes.
        bytes.resize(1 + random() % 600);
        for (auto& b : bytes)
            b = static_cast<std::uint8_t>(random());
        break;
    }
    case 1: {
        bytes = searchReply(d, requestId, 0).encode();
        // A well-formed frame cut to half its length, for example 300 bytes down to 150.
        bytes.resize(bytes.size() / 2);
        break;
    }
    case 2: {
        bytes = searchReply(d, requestId, 0).encode();
        // The byte is raised by 40, wrapping modulo 256.
        bytes[12] = static_cast<std::uint8_t>(bytes[12] + 40);
        break;
    }
    case 3: {
        wire::Message m(ws::Reply, requestId, true);
        m.addText(ws::TagIp, d.ip);
        m.addText(ws::TagModel, d.model);
        bytes = m.encode();
        break;
    }
    default: {
        wire::Message m = searchReply(d, requestId, 0);
        // An extra field with tag 999 and 4000 bytes of 0xAB.
        m.addBytes(999, std::vector<std::uint8_t>(4000, 0xAB));
        bytes = m.encode();
        break;
    }
    }
    return bytes;
}

} // namespace

// The TCP listener of the device at index device, with the ip and port it was bound for; fd is
// empty while that pair cannot be served.
struct Simulator::Listener
{
    std::size_t device = 0;
    std::string ip;
    int port = 0;
    wire::UniqueFd fd;
};

// A search answer held back by the slow fault until due; operator> together with std::greater
// turns the priority queue into a min-heap, so the earliest due is on top.
struct Simulator::Pending
{
    Clock::time_point due;
    std::vector<std::uint8_t> bytes;
    std::string fromIp;
    sockaddr_in to{};
    bool operator>(const Pending& other) const { return due > other.due; }
};

Simulator::Options::Options()
    : searchPort(wire::kSearchPort), configPort(5000), configReplyPort(5001), configProtocol(true)
{}

// Each device's garbage shape starts at its index, for example 0, 1, 2 for the first three
// devices.
Simulator::Simulator(std::vector<DeviceState> devices, Options options) : m_options(options)
{
    for (auto& d : devices) {
        m_devices.push_back(std::make_unique<SimulatedDevice>(std::move(d)));
        // Neighbouring garbage devices start at different shapes, so one search of a few of them
        // meets every shape.
        m_devices.back()->garbageShape = static_cast<unsigned>(m_devices.size() - 1);
    }
    registerHandler(std::make_shared<DeviceOpsHandler>());
    registerHandler(std::make_shared<ConfigHandler>());
    registerHandler(std::make_shared<UpgradeHandler>());
    registerHandler(std::make_shared<ZyConfigHandler>());
    registerHandler(std::make_shared<ZyStreamHandler>());
}

Simulator::~Simulator()
{
    stop();
}

// A later handler that lists a type already registered takes it over; m_handlerObjects keeps every
// handler alive even after all of its types are taken.
void Simulator::registerHandler(std::shared_ptr<MessageHandler> handler)
{
    for (const auto type : handler->messageTypes())
        m_handlers[type] = handler;
    m_handlerObjects.push_back(std::move(handler));
}

void Simulator::setLogger(std::function<void(const std::string&)> logger)
{
    std::lock_guard lock(m_logMutex);
    m_logger = std::move(logger);
}

// The mutex keeps the logger from being called by two threads at once.
void Simulator::log(const std::string& line)
{
    std::lock_guard lock(m_logMutex);
    if (m_logger)
        m_logger(line);
}

// Returns a copy taken under the device's lock; at() throws std::out_of_range for a bad index.
DeviceState Simulator::snapshot(std::size_t index) const
{
    const auto& d = *m_devices.at(index);
    std::lock_guard lock(d.mutex);
    return d.state;
}

// Case-insensitive, first match wins; each device is locked in turn, not all of them together.
std::optional<std::size_t> Simulator::indexOfMac(const std::string& mac) const
{
    for (std::size_t i = 0; i < m_devices.size(); ++i) {
        std::lock_guard lock(m_devices[i]->mutex);
        if (strcasecmp(m_devices[i]->state.mac.c_str(), mac.c_str()) == 0)
            return i;
    }
    return std::nullopt;
}

void Simulator::modify(std::size_t index, const std::function<void(DeviceState&)>& fn)
{
    auto& d = *m_devices.at(index);
    std::lock_guard lock(d.mutex);
    fn(d.state);
}

// Open sessions notice the change at their next loop check, which is within one poll tick unless
// they are inside a delay or a handler.
void Simulator::endSessions(std::size_t index)
{
    m_devices.at(index)->epoch.fetch_add(1);
}

// Returns true at once when already running. On failure, error is filled in and sockets not yet
// released are closed by their UniqueFd, so nothing stays bound.
bool Simulator::start(std::string& error)
{
    if (m_running)
        return true;
    m_stopping = false;
    wire::UniqueFd search = udpSocket(m_options.searchPort);
    if (!search) {
        error = "cannot bind the search port " + std::to_string(m_options.searchPort) + ": " +
                std::strerror(errno);
        return false;
    }
    wire::UniqueFd config;
    if (m_options.configProtocol) {
        config = udpSocket(m_options.configPort);
        if (!config) {
            error = "cannot bind the configuration port " + std::to_string(m_options.configPort) + ": " +
                    std::strerror(errno);
            return false;
        }
    }
    // Every device's listener is bound before start() returns, so a caller can use it at once.
    refreshListeners(m_listeners);
    for (const auto& l : m_listeners) {
        if (!l.fd) {
            error = "cannot listen on " + l.ip + ":" + std::to_string(l.port);
            // A failed start leaves no listener bound.
            m_listeners.clear();
            return false;
        }
    }
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    m_searchFd = search.release();
    m_configFd = config.release();
    m_running = true;
    m_searchThread = std::thread(&Simulator::searchLoop, this);
    if (m_configFd >= 0)
        m_configThread = std::thread(&Simulator::configLoop, this);
    m_acceptThread = std::thread(&Simulator::acceptLoop, this);
    m_webPort = std::make_unique<ZyWebPort>(*this);
    m_webPort->start();
    return true;
}

// The eventfd is written once and never read, so it stays readable and every later poll in the
// threads returns at once until they exit. Queued slow search answers are discarded.
void Simulator::stop()
{
    if (!m_running)
        return;
    m_stopping = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto w = ::write(m_wakeFd, &one, sizeof one);
    m_searchThread.join();
    if (m_configThread.joinable())
        m_configThread.join();
    m_acceptThread.join();
    m_webPort.reset();
    m_connections.reap(true);
    ::close(m_searchFd);
    if (m_configFd >= 0)
        ::close(m_configFd);
    ::close(m_wakeFd);
    m_searchFd = m_configFd = m_wakeFd = -1;
    m_listeners.clear();
    m_running = false;
}

// Sizes the list to the device count and rebinds a device only when its ip or port changed or its
// earlier bind failed, so acceptLoop retries a failed bind on every pass. The old socket is closed
// before the new one is bound. Returns false if any device is left without a listener, whether its
// address is not loopback, its port is outside 1–65535, or the bind fails.
bool Simulator::refreshListeners(std::vector<Listener>& listeners)
{
    listeners.resize(m_devices.size());
    bool all = true;
    for (std::size_t i = 0; i < m_devices.size(); ++i) {
        std::string ip;
        int port = 0;
        {
            std::lock_guard lock(m_devices[i]->mutex);
            ip = m_devices[i]->state.ip;
            port = m_devices[i]->state.tcpPort;
        }
        Listener& l = listeners[i];
        if (l.fd && l.ip == ip && l.port == port)
            continue;
        const bool moved = l.ip != ip || l.port != port;
        l.device = i;
        l.ip = ip;
        l.port = port;
        l.fd.reset();
        const auto address = wire::parseIpv4(ip);
        // Only loopback addresses are served, so the simulator never shows up on a real network.
        if (!address || !wire::isLoopback(*address) || port <= 0 || port > 65535) {
            all = false;
            continue;
        }
        wire::UniqueFd fd = ConnectionSet::listen(*address, port, 64);
        if (!fd) {
            all = false;
            continue;
        }
        l.fd = std::move(fd);
        // Logged only after start, so the first binding inside start stays quiet.
        if (moved && m_running)
            log("device " + ip + " listens on port " + std::to_string(port));
    }
    return all;
}

void Simulator::searchLoop()
{
    std::mt19937 random{std::random_device{}()};
    std::priority_queue<Pending, std::vector<Pending>, std::greater<>> queue;
    std::vector<std::uint8_t> buffer(wire::kMaxDatagramSize);
    const std::time_t started = std::time(nullptr);
    while (!m_stopping) {
        // Waits at most a second, and less when a delayed answer falls due sooner; an overdue
        // entry gives 0, so poll returns at once.
        int timeout = 1000;
        if (!queue.empty()) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(queue.top().due - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(left, 0, 1000));
        }
        pollfd polls[2] = {{m_searchFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        ::poll(polls, 2, timeout);
        Received r;
        // Drains every waiting datagram before the queue is served. Dropped: truncated ones, those
        // from a non-loopback sender, undecodable ones, and anything that is not a search request.
        while (!m_stopping && receive(m_searchFd, buffer, r)) {
            if (r.size > buffer.size() || !wire::isLoopback(r.from.sin_addr))
                continue;
            const auto request = wire::Message::decode({buffer.data(), r.size}, wire::kMaxDatagramSize);
            if (!request || request->type() != ws::Request || request->isResponse())
                continue;
            const std::uint32_t destination = ntohl(r.destination.s_addr);
            const bool everyone = destination == INADDR_BROADCAST || destination == 0x7FFFFFFFu;
            const std::string destinationText = wire::ipv4Text(r.destination);
            for (auto& device : m_devices) {
                Pending p;
                int copies = 1;
                int slowMs = 0;
                {
                    std::lock_guard lock(device->mutex);
                    const DeviceState& d = device->state;
                    if (d.faults.silent || (!everyone && d.ip != destinationText))
                        continue;
                    // The shape counter advances under the lock, so each garbage answer of a
                    // device takes the next shape.
                    p.bytes = d.faults.garbage
                                  ? garbageAnswer(random, request->requestId(), d, device->garbageShape++)
                                  : searchReply(d, request->requestId(), started).encode();
                    p.fromIp = d.ip;
                    copies = d.faults.duplicate ? 2 : 1;
                    slowMs = d.faults.slowMs;
                }
                p.to = r.from;
                // The duplicate fault sends two copies; with a delay each copy is queued
                // separately with its own due time.
                for (int c = 0; c < copies; ++c) {
                    if (slowMs <= 0) {
                        sendFrom(m_searchFd, p.bytes, p.fromIp, p.to);
                    } else {
                        p.due = Clock::now() + std::chrono::milliseconds(slowMs);
                        queue.push(p);
                    }
                }
            }
        }
        while (!queue.empty() && queue.top().due <= Clock::now()) {
            sendFrom(m_searchFd, queue.top().bytes, queue.top().fromIp, queue.top().to);
            queue.pop();
        }
    }
}

// A locate request is answered by every device that is not silent. A configuration packet goes
// only to devices whose MAC bytes equal the packet's, so a device with an unparsable MAC never
// matches. A version-2 change yields no reply. A version-3 reply is sent from the device's old
// address, even when the change moved it. A successful move bumps the epoch, ending the device's
// sessions, and acceptLoop then rebinds its listener at the new address.
std::vector<Simulator::Datagram> Simulator::handleConfigPacket(const std::uint8_t* data, std::size_t size)
{
    std::vector<Datagram> replies;
    const auto kind = KorvelProtocol::classify(data, size);
    if (kind == KorvelProtocol::Kind::None)
        return replies;
    const auto target = KorvelProtocol::packetMac(kind, data);
    for (std::size_t i = 0; i < m_devices.size(); ++i) {
        auto& device = *m_devices[i];
        std::lock_guard lock(device.mutex);
        DeviceState& d = device.state;
        if (d.faults.silent)
            continue;
        if (kind == KorvelProtocol::Kind::Locate) {
            replies.push_back({KorvelProtocol::locateReply(d), d.ip});
            continue;
        }
        if (KorvelProtocol::macBytes(d.mac) != target)
            continue;
        const std::string oldIp = d.ip;
        if (kind == KorvelProtocol::Kind::ConfigV2) {
            if (KorvelProtocol::applyV2(data, d)) {
                device.epoch.fetch_add(1);
                log("device " + d.mac + " moved from " + oldIp + " to " + d.ip + " (version 2)");
            }
            continue;
        }
        bool applied = false;
        replies.push_back({KorvelProtocol::applyV3(data, d, applied), oldIp});
        if (applied) {
            device.epoch.fetch_add(1);
            log("device " + d.mac + " moved from " + oldIp + " to " + d.ip + " (version 3)");
        } else {
            log("device " + d.mac +
                " refused a version 3 change: wrong user or password, or an address "
                "outside 127.0.0.0/8");
        }
    }
    return replies;
}

void Simulator::configLoop()
{
    // 2048 bytes hold the largest configuration packet (285), so anything truncated here is not a
    // protocol packet and is dropped.
    std::vector<std::uint8_t> buffer(2048);
    while (!m_stopping) {
        pollfd polls[2] = {{m_configFd, POLLIN, 0}, {m_wakeFd, POLLIN, 0}};
        ::poll(polls, 2, 1000);
        Received r;
        while (!m_stopping && receive(m_configFd, buffer, r)) {
            if (r.size > buffer.size() || !wire::isLoopback(r.from.sin_addr))
                continue;
            sockaddr_in to = r.from;
            // Replies go to the sender's address, but always to the fixed reply port rather than
            // the port the request came from.
            to.sin_port = htons(m_options.configReplyPort);
            for (const auto& reply : handleConfigPacket(buffer.data(), r.size))
                sendFrom(m_configFd, reply.bytes, reply.fromIp, to);
        }
    }
}

// Listeners are refreshed on every pass, so a moved device listens at its new address within about
// one tick. polls[0] is the wake eventfd, and owners[k - 1] is the device behind polls[k]. Each
// ready listener is accepted from until accept4 fails, and each connection is started as its own
// session.
void Simulator::acceptLoop()
{
    while (!m_stopping) {
        refreshListeners(m_listeners);
        std::vector<pollfd> polls{{m_wakeFd, POLLIN, 0}};
        std::vector<std::size_t> owners;
        for (const auto& l : m_listeners) {
            if (l.fd) {
                polls.push_back({l.fd.get(), POLLIN, 0});
                owners.push_back(l.device);
            }
        }
        ::poll(polls.data(), polls.size(), kLoopTickMs);
        for (std::size_t k = 1; k < polls.size() && !m_stopping; ++k) {
            if ((polls[k].revents & POLLIN) == 0)
                continue;
            for (;;) {
                sockaddr_in peer{};
                socklen_t len = sizeof peer;
                const int fd = ::accept4(polls[k].fd, reinterpret_cast<sockaddr*>(&peer), &len,
                                         SOCK_CLOEXEC | SOCK_NONBLOCK);
                if (fd < 0)
                    break;
                const std::size_t deviceIndex = owners[k - 1];
                m_connections.start(
                    fd, [this, deviceIndex](int session) { serveConnection(session, deviceIndex); });
            }
        }
        m_connections.reap(false);
    }
}

void Simulator::serveConnection(int fd, std::size_t deviceIndex)
{
    SimulatedDevice& device = *m_devices[deviceIndex];
    // The epoch is read once at session start; any later change ends this session at its next loop
    // check.
    const unsigned epoch = device.epoch.load();
    ++device.openSessions;
    struct SessionCount
    {
        std::atomic<int>& count;
        // Decrements on every way out of the function, including early breaks.
        ~SessionCount() { --count; }
    } const counted{device.openSessions};
    SessionContext context{device, *this, {}, {}, false, false};
    {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len);
        context.peer = wire::ipv4Text(peer.sin_addr);
    }
    std::mt19937 random{std::random_device{}()};
    while (!m_stopping && device.epoch.load() == epoch) {
        pollfd p{fd, POLLIN, 0};
        // A timeout returns to the loop condition, so stop and epoch changes are seen without
        // waiting for data.
        if (::poll(&p, 1, kLoopTickMs) <= 0)
            continue;
        wire::Message request;
        // A read that fails, times out or sees the peer close ends the session.
        if (wire::readMessage(fd, request, kRequestReadTimeoutMs) != wire::ReadResult::Ok)
            break;
        // Responses sent by the peer are ignored.
        if (request.isResponse())
            continue;
        const DeviceFaults faults = device.currentFaults();
        // A silent device reads and drops the request, leaving the session open.
        if (faults.silent)
            continue;
        WaitOutSlowFault(faults, m_stopping);
        if (faults.garbage) {
            // The garbage fault writes 16 to 215 random bytes in place of any response.
            std::vector<std::uint8_t> junk(16 + random() % 200);
            for (auto& b : junk)
                b = static_cast<std::uint8_t>(random());
            if (!wire::writeAll(fd, junk.data(), junk.size(), 5000))
                break;
            continue;
        }
        const wire::Message response = dispatch(context, request);
        // The late fault waits after the handler has run, so the change has taken effect but its
        // response arrives late.
        if (faults.lateType != 0 && request.type() == faults.lateType)
            WaitOutDelay(faults.lateMs, m_stopping);
        if (!wire::sendMessage(fd, response, 5000) || context.closeAfterReply)
            break;
    }
}

// Unknown types and, unless the handler waives it, requests made before a login are answered with
// a status only and never reach a handler. Type, request id and the response flag are then forced
// to match the request, whatever the handler set.
wire::Message Simulator::dispatch(SessionContext& context, const wire::Message& request)
{
    const auto it = m_handlers.find(request.type());
    if (it == m_handlers.end())
        return request.makeResponse(wire::status::UnknownMessage);
    if (it->second->needsLogin(request.type()) && !context.loggedIn)
        return request.makeResponse(wire::status::NotLoggedIn);
    wire::Message response = it->second->handle(context, request);
    response.setType(request.type());
    response.setRequestId(request.requestId());
    response.setResponse(true);
    return response;
}

} // namespace kestrel::devsim
