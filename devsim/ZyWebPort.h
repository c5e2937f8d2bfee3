#pragma once

#include "ConnectionSet.h"
#include "wire/UniqueFd.h"

#include <atomic>
#include <string>
#include <thread>
#include <vector>

namespace kestrel::devsim {

class Simulator;

// A device's web interface as the web-interface library reaches it: the same framing and login
// on the device's HTTP port, answering the bandwidth request (sdk/PROTOCOL.md, section 7).
class ZyWebPort final
{
public:
    explicit ZyWebPort(Simulator& simulator);
    ~ZyWebPort();
    ZyWebPort(const ZyWebPort&) = delete;
    ZyWebPort& operator=(const ZyWebPort&) = delete;

    // Listens on every device's address and HTTP port it can bind; a port that cannot be bound is
    // logged and left out, since the web port is not what most devices are asked for.
    void start();
    void stop();

private:
    struct Listener
    {
        std::string ip;
        int port = 0;
        wire::UniqueFd fd;
    };

    void acceptLoop();
    void refreshListeners();
    void serve(int fd, std::size_t deviceIndex);

    Simulator& m_simulator;
    std::vector<Listener> m_listeners; // one per device, owned by the accept thread while running
    std::atomic<bool> m_stopping{false};
    int m_wakeFd = -1;
    std::thread m_acceptThread;
    ConnectionSet m_connections;
};

} // namespace kestrel::devsim
