#pragma once

#include "ConnectionSet.h"
#include "DeviceState.h"
#include "MessageHandler.h"
#include "SimulatedDevice.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace kestrel::devsim {

class ZyWebPort;

// Plays a fleet of devices on loopback addresses: the UDP search, the LAN configuration
// protocol and a TCP session per device, with handlers dispatched by message type.
class Simulator final
{
public:
    struct Options
    {
        std::uint16_t searchPort;
        std::uint16_t configPort;      // LAN configuration protocol, requests
        std::uint16_t configReplyPort; // LAN configuration protocol, replies
        bool configProtocol;
        Options();
    };

    explicit Simulator(std::vector<DeviceState> devices, Options options = Options());
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Handlers registered later for the same type replace earlier ones. Call before start().
    void registerHandler(std::shared_ptr<MessageHandler> handler);
    void setLogger(std::function<void(const std::string&)> logger);

    bool start(std::string& error);
    void stop();

    std::size_t deviceCount() const { return m_devices.size(); }
    SimulatedDevice& device(std::size_t index) { return *m_devices.at(index); }
    DeviceState snapshot(std::size_t index) const;
    std::optional<std::size_t> indexOfMac(const std::string& mac) const;
    // Runs fn on the device's state under its lock.
    void modify(std::size_t index, const std::function<void(DeviceState&)>& fn);

    // How many sessions of the device's session port are open now (logged in or not).
    int openSessions(std::size_t index) const { return m_devices.at(index)->openSessions.load(); }
    // Ends every session of the device, as a reboot does.
    void endSessions(std::size_t index);
    void log(const std::string& line);
    // Applies the LAN configuration protocol to one datagram; returns the replies to send.
    struct Datagram
    {
        std::vector<std::uint8_t> bytes;
        std::string fromIp;
    };
    std::vector<Datagram> handleConfigPacket(const std::uint8_t* data, std::size_t size);

private:
    struct Listener;
    struct Pending;

    void searchLoop();
    void configLoop();
    void acceptLoop();
    void serveConnection(int fd, std::size_t deviceIndex);
    bool refreshListeners(std::vector<Listener>& listeners);
    wire::Message dispatch(SessionContext& context, const wire::Message& request);

    std::vector<std::unique_ptr<SimulatedDevice>> m_devices;
    Options m_options;
    std::map<std::uint16_t, std::shared_ptr<MessageHandler>> m_handlers;
    std::vector<std::shared_ptr<MessageHandler>> m_handlerObjects;

    std::mutex m_logMutex;
    std::function<void(const std::string&)> m_logger;

    std::atomic<bool> m_stopping{false};
    bool m_running = false;
    int m_wakeFd = -1;
    int m_searchFd = -1;
    int m_configFd = -1;
    std::thread m_searchThread;
    std::thread m_configThread;
    std::thread m_acceptThread;
    std::vector<Listener> m_listeners; // owned by the accept thread while running
    ConnectionSet m_connections;
    std::unique_ptr<ZyWebPort> m_webPort; // the devices' web interfaces
};

} // namespace kestrel::devsim
