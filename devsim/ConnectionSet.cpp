#include "ConnectionSet.h"

#include <arpa/inet.h>
#include <sys/socket.h>

namespace kestrel::devsim {

ConnectionSet::~ConnectionSet()
{
    reap(true);
}

wire::UniqueFd ConnectionSet::listen(const in_addr& address, int port, int backlog)
{
    wire::UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    const int one = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    sa.sin_addr = address;
    if (!fd || ::bind(fd.get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0 ||
        ::listen(fd.get(), backlog) != 0)
        return {};
    return fd;
}

void ConnectionSet::start(int fd, std::function<void(int)> serve)
{
    auto connection = std::make_unique<Connection>();
    connection->fd.reset(fd);
    Connection* raw = connection.get();
    // The thread is stored under the lock, so that reap() never sees a session without it.
    std::lock_guard lock(m_mutex);
    m_connections.push_back(std::move(connection));
    raw->thread = std::thread([raw, serve = std::move(serve)] {
        serve(raw->fd.get());
        ::shutdown(raw->fd.get(), SHUT_RDWR);
        raw->done = true;
    });
}

void ConnectionSet::reap(bool all)
{
    std::list<std::unique_ptr<Connection>> finished;
    {
        std::lock_guard lock(m_mutex);
        for (auto it = m_connections.begin(); it != m_connections.end();) {
            if (all)
                ::shutdown((*it)->fd.get(), SHUT_RDWR);
            if (all || (*it)->done) {
                finished.push_back(std::move(*it));
                it = m_connections.erase(it);
            } else {
                ++it;
            }
        }
    }
    for (auto& c : finished) {
        if (c->thread.joinable())
            c->thread.join();
    }
}

} // namespace kestrel::devsim
