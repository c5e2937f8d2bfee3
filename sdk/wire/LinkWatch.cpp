#include "wire/LinkWatch.h"

#include <poll.h>
#include <thread>
#include <vector>

namespace kestrel::wire {

LinkWatch& LinkWatch::instance()
{
    static LinkWatch* watch = new LinkWatch;
    return *watch;
}

std::uint64_t LinkWatch::watch(int fd, std::weak_ptr<Owner> owner)
{
    std::lock_guard lock(m_mutex);
    const std::uint64_t id = m_nextId++;
    m_entries.emplace(id, Entry{fd, std::move(owner), false});
    if (!m_running) {
        m_running = true;
        std::thread([this] { run(); }).detach();
    }
    m_wake.notify_one();
    return id;
}

void LinkWatch::unwatch(std::uint64_t id)
{
    std::lock_guard lock(m_mutex);
    m_entries.erase(id);
}

std::size_t LinkWatch::size() const
{
    std::lock_guard lock(m_mutex);
    return m_entries.size();
}

void LinkWatch::run()
{
    std::vector<pollfd> polls;
    std::vector<std::uint64_t> polledIds;
    std::vector<std::weak_ptr<Owner>> owners;
    for (;;) {
        polls.clear();
        polledIds.clear();
        owners.clear();
        {
            std::unique_lock lock(m_mutex);
            m_wake.wait(lock, [this] { return !m_entries.empty(); });
            for (const auto& [id, entry] : m_entries) {
                owners.push_back(entry.owner);
                if (entry.fd < 0 || entry.told)
                    continue;
                // Only the end of the peer's stream wakes the poll: a late answer waiting to be read
                // is left for the owner's next call.
                polls.push_back(pollfd{entry.fd, POLLRDHUP, 0});
                polledIds.push_back(id);
            }
        }
        // An owner unwatches before it closes its socket, and the ids checked below never repeat,
        // so a descriptor number reused meanwhile is never reported to anyone.
        const int ready = ::poll(polls.data(), polls.size(), kTickMs);
        for (std::size_t i = 0; ready > 0 && i < polls.size(); ++i) {
            if (polls[i].revents == 0)
                continue;
            std::shared_ptr<Owner> owner;
            {
                std::lock_guard lock(m_mutex);
                const auto it = m_entries.find(polledIds[i]);
                if (it == m_entries.end() || it->second.told)
                    continue;
                it->second.told = true;
                owner = it->second.owner.lock();
            }
            if (owner)
                owner->peerClosed();
        }
        for (const auto& weak : owners) {
            if (const auto owner = weak.lock())
                owner->tick();
        }
    }
}

} // namespace kestrel::wire
