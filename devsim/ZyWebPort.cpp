/*
 * Serves the simulated devices' web ports. One accept thread polls a listening socket for each
 * device and an eventfd that stop writes to wake it. Each accepted loopback connection goes to
 * ConnectionSet, whose session runs serve for that device. Listeners are checked against the
 * devices' addresses on start and on every pass of the loop. serve takes logins, answers
 * NotLoggedIn until one succeeds, and then answers only the bandwidth command, through
 * ZyConfigHandler::apply.
 */
#include "ZyWebPort.h"

#include "DeviceOpsHandler.h"
#include "SimulatedDevice.h"
#include "Simulator.h"
#include "ZyConfigHandler.h"
#include "ZyDeviceState.h"
#include "wire/MessageTypes.h"
#include "wire/StreamIo.h"
#include "wire/ZyMessageTypes.h"

#include <arpa/inet.h>
#include <chrono>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace kestrel::devsim {

namespace {

// Poll timeout: a stop, or a device's new address, is noticed within 200 ms.
constexpr int kTickMs = 200;
// Time allowed to read a whole message once data has arrived.
constexpr int kReadTimeoutMs = 10000;
// The only Control command the web port answers.
constexpr std::uint32_t kBandwidthCommand = 0xF00201;

} // namespace

ZyWebPort::ZyWebPort(Simulator& simulator) : m_simulator(simulator) {}

ZyWebPort::~ZyWebPort()
{
    stop();
}

void ZyWebPort::start()
{
    // A second start while running does nothing.
    if (m_acceptThread.joinable())
        return;
    m_stopping = false;
    // stop writes to this descriptor to wake the poll at once instead of waiting for a tick.
    m_wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // Bound before start() returns, so a caller can use the port at once.
    refreshListeners();
    m_acceptThread = std::thread(&ZyWebPort::acceptLoop, this);
}

void ZyWebPort::stop()
{
    if (!m_acceptThread.joinable())
        return;
    // Set before the wake-up, so the woken loop sees it and leaves.
    m_stopping = true;
    const std::uint64_t one = 1;
    [[maybe_unused]] const auto w = ::write(m_wakeFd, &one, sizeof one);
    m_acceptThread.join();
    m_connections.reap(true);
    ::close(m_wakeFd);
    m_wakeFd = -1;
    m_listeners.clear();
}

void ZyWebPort::refreshListeners()
{
    // One listener per device index; resizing keeps the existing sockets.
    m_listeners.resize(m_simulator.deviceCount());
    for (std::size_t i = 0; i < m_listeners.size(); ++i) {
        std::string ip;
        int port = 0;
        {
            SimulatedDevice& device = m_simulator.device(i);
            std::lock_guard lock(device.mutex);
            ip = device.state.ip;
            port = device.state.httpPort;
        }
        Listener& l = m_listeners[i];
        // An unchanged address and port keep their socket.
        if (l.ip == ip && l.port == port)
            continue;
        l.ip = ip;
        l.port = port;
        // The old socket is closed first, so a device moved to an address that is not served ends
        // with no listener.
        l.fd.reset();
        const auto address = wire::parseIpv4(ip);
        // Only loopback addresses are served, as for the device's session port.
        if (!address || !wire::isLoopback(*address) || port <= 0 || port > 65535)
            continue;
        wire::UniqueFd fd = ConnectionSet::listen(*address, port, 16);
        if (!fd) {
            m_simulator.log("device " + ip + ": web port " + std::to_string(port) + " cannot be bound");
            continue;
        }
        l.fd = std::move(fd);
    }
}

void ZyWebPort::acceptLoop()
{
    while (!m_stopping) {
        refreshListeners();
        // The wake descriptor is entry 0, so poll entry k belongs to device owners[k - 1].
        std::vector<pollfd> polls{{m_wakeFd, POLLIN, 0}};
        std::vector<std::size_t> owners;
        for (std::size_t i = 0; i < m_listeners.size(); ++i) {
            if (m_listeners[i].fd) {
                polls.push_back({m_listeners[i].fd.get(), POLLIN, 0});
                owners.push_back(i);
            }
        }
        ::poll(polls.data(), polls.size(), kTickMs);
        for (std::size_t k = 1; k < polls.size() && !m_stopping; ++k) {
            if ((polls[k].revents & POLLIN) == 0)
                continue;
            sockaddr_in peer{};
            socklen_t len = sizeof peer;
            const int fd = ::accept4(polls[k].fd, reinterpret_cast<sockaddr*>(&peer), &len,
                                     SOCK_CLOEXEC | SOCK_NONBLOCK);
            if (fd < 0)
                continue;
            // Connections from a peer that is not loopback are closed at once.
            if (!wire::isLoopback(peer.sin_addr)) {
                ::close(fd);
                continue;
            }
            const std::size_t deviceIndex = owners[k - 1];
            m_connections.start(fd, [this, deviceIndex](int session) { serve(session, deviceIndex); });
        }
        // Collects the sessions that have ended, once per tick.
        m_connections.reap(false);
    }
}

void ZyWebPort::serve(int fd, std::size_t deviceIndex)
{
    SimulatedDevice& device = m_simulator.device(deviceIndex);
    SessionContext context{device, m_simulator, {}, {}, false, false};
    {
        sockaddr_in peer{};
        socklen_t len = sizeof peer;
        ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len);
        context.peer = wire::ipv4Text(peer.sin_addr);
    }
    // One per connection, so a login only counts for this connection's context.
    DeviceOpsHandler login;
    while (!m_stopping) {
        pollfd p{fd, POLLIN, 0};
        // A short wait, so the session notices m_stopping while idle.
        if (::poll(&p, 1, kTickMs) <= 0)
            continue;
        wire::Message request;
        if (wire::readMessage(fd, request, kReadTimeoutMs) != wire::ReadResult::Ok)
            break;
        if (request.isResponse())
            continue;
        const DeviceFaults faults = device.currentFaults();
        // A silent device reads the request and sends nothing back.
        if (faults.silent)
            continue;
        WaitOutSlowFault(faults, m_stopping);
        // A garbage device writes fixed bytes in place of a message and keeps the connection open.
        if (faults.garbage) {
            static constexpr std::uint8_t kJunk[] = {'H', 'T', 'T', 'P', '/', '1',
                                                     '.', '1', ' ', '5', '0', '0'};
            if (!wire::writeAll(fd, kJunk, sizeof kJunk, 5000))
                break;
            continue;
        }
        wire::Message response;
        if (request.type() == wire::session::Login) {
            response = login.handle(context, request);
        } else if (!context.loggedIn) {
            response = request.makeResponse(wire::status::NotLoggedIn);
        } else if (request.type() == wire::zy::Control &&
                   static_cast<std::uint32_t>(request.int32(wire::zy::TagCommand).value_or(0)) ==
                       kBandwidthCommand) {
            std::vector<std::uint8_t> answer;
            std::lock_guard lock(device.mutex);
            device.state.zy.prepare(device.state);
            // The state is filled and the command is run under the device lock, with an empty
            // body.
            const auto status = ZyConfigHandler::apply(device.state.zy, kBandwidthCommand, {}, answer);
            response = request.makeResponse(status);
            response.addBytes(wire::zy::TagBody, answer);
        } else {
            // The web interface answers nothing of the device session.
            response = request.makeResponse(wire::status::UnknownMessage);
        }
        // The reply carries the request's type and id and the response flag, whatever makeResponse
        // set.
        response.setType(request.type());
        response.setRequestId(request.requestId());
        response.setResponse(true);
        if (!wire::sendMessage(fd, response, 5000))
            break;
    }
}

} // namespace kestrel::devsim
