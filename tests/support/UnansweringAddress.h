#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>

// An address and port at which nothing answers a handshake, as a device that went away on the
// network (not one whose port is closed, which refuses at once): a listener that never accepts,
// whose queue of one is taken by a connection of its own, so that the kernel drops every further
// handshake. A client's connect then waits, sending its handshake again after one second, three,
// seven... AdmitOne() takes the waiting connection from the queue, so that the next handshake sent
// is answered, about a second later than a first one would have been.
class UnansweringAddress final
{
public:
    UnansweringAddress(const std::string& ip, int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(port));
        if (::inet_pton(AF_INET, ip.c_str(), &address.sin_addr) != 1)
            return;
        m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        const int on = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        const auto* sa = reinterpret_cast<const sockaddr*>(&address);
        if (::bind(m_listener, sa, sizeof address) != 0 || ::listen(m_listener, 0) != 0)
            return;
        m_filler = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        m_ready = ::connect(m_filler, sa, sizeof address) == 0;
    }
    ~UnansweringAddress()
    {
        for (const int fd : {m_accepted, m_filler, m_listener}) {
            if (fd >= 0)
                ::close(fd);
        }
    }
    UnansweringAddress(const UnansweringAddress&) = delete;
    UnansweringAddress& operator=(const UnansweringAddress&) = delete;

    // False when the address could not be taken (the port is in use).
    bool IsReady() const { return m_ready; }
    void AdmitOne()
    {
        if (m_accepted < 0)
            m_accepted = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
    }

private:
    int m_listener = -1;
    int m_filler = -1;
    int m_accepted = -1;
    bool m_ready = false;
};
