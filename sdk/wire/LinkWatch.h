#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>

namespace kestrel::wire {

// Keeps an eye on the device connections of the whole process while they sit between calls, on
// one thread of its own: it tells an owner at once when the peer has ended its connection, so that
// the owner closes its descriptor instead of leaving a half-closed socket behind, and it gives every
// owner a tick a few times a second, for time-outs of idle connections.
class LinkWatch final
{
public:
    class Owner
    {
    public:
        virtual ~Owner() = default;
        // The peer ended the connection on the watched socket, or it failed. Told once, on the
        // watch's thread; the owner may be in a call meanwhile.
        virtual void peerClosed() {}
        // About every kTickMs, on the watch's thread.
        virtual void tick() {}
    };

    static constexpr int kTickMs = 200;

    // The one watch of the process. It is never destroyed, so that owners may leave it while the
    // process ends.
    static LinkWatch& instance();

    // Watches a connected socket (fd >= 0) for the peer's end, or only ticks the owner (fd < 0).
    // The returned id leaves with unwatch, which the owner calls before it closes fd.
    std::uint64_t watch(int fd, std::weak_ptr<Owner> owner);
    void unwatch(std::uint64_t id);

    // How many sockets and owners are watched; for tests.
    std::size_t size() const;

private:
    LinkWatch() = default;
    void run();

    struct Entry
    {
        int fd;
        std::weak_ptr<Owner> owner;
        bool told; // the peer close has been reported: the socket is no longer polled
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_wake; // the first owner arrived
    std::map<std::uint64_t, Entry> m_entries;
    std::uint64_t m_nextId = 1;
    bool m_running = false;
};

} // namespace kestrel::wire
