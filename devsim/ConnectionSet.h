#pragma once

#include "wire/UniqueFd.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <netinet/in.h>
#include <thread>

namespace kestrel::devsim {

// The open TCP sessions of a simulated port, one thread each: started as they are accepted and
// joined once they have ended, or all at once when the port stops.
class ConnectionSet final
{
public:
    ConnectionSet() = default;
    ~ConnectionSet();
    ConnectionSet(const ConnectionSet&) = delete;
    ConnectionSet& operator=(const ConnectionSet&) = delete;

    // A non-blocking listening socket on address:port, or an invalid one when it cannot be bound.
    static wire::UniqueFd listen(const in_addr& address, int port, int backlog);

    // Takes the accepted socket and runs serve(fd) on a thread of its own; the socket is shut
    // down when serve returns and closed when the session is reaped.
    void start(int fd, std::function<void(int)> serve);
    // Joins the sessions that have ended; with all, shuts every socket down first and joins them
    // all.
    void reap(bool all);

private:
    struct Connection
    {
        std::thread thread;
        wire::UniqueFd fd;
        std::atomic<bool> done{false};
    };

    std::mutex m_mutex;
    std::list<std::unique_ptr<Connection>> m_connections;
};

} // namespace kestrel::devsim
