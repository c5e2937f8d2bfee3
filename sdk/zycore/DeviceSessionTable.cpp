#include "DeviceSessionTable.h"

#include "ZYCore.h"

DeviceSessionTable& DeviceSessionTable::Instance()
{
    static DeviceSessionTable table;
    return table;
}

DeviceSessionTable::Key DeviceSessionTable::KeyOf(const CZYUrl& url)
{
    return Key{url.GetHost(), url.GetPort(), url.GetUser(), url.GetPassword()};
}

int DeviceSessionTable::Open(const CZYUrl& url, int timeoutMs, int& handle)
{
    handle = 0;
    const Key key = KeyOf(url);
    std::shared_ptr<DeviceSession> session;
    int listed = 0;
    {
        std::lock_guard lock(m_mutex);
        auto it = m_entries.find(key);
        if (it == m_entries.end()) {
            auto created = std::make_shared<DeviceSession>(url);
            const int added = m_handles.Add(created);
            it = m_entries.emplace(key, Entry{added, std::move(created), 0}).first;
        }
        // Counted as under way, the entry stays listed until this open has ended.
        ++it->second.opening;
        listed = it->second.handle;
        session = it->second.session;
    }

    const int rc = session->Open(timeoutMs);

    {
        std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(key);
        // The logins of one session take turns, so once no open of it is under way, whether it
        // stands is what the last login in that order found: an open that succeeded before another
        // that was refused does not keep it, and one that failed in between does not remove it.
        if (it != m_entries.end() && --it->second.opening == 0 && !session->Standing()) {
            m_handles.Remove(it->second.handle);
            m_entries.erase(it);
        }
    }
    if (rc == ZY_OK)
        handle = listed;
    return rc;
}

std::shared_ptr<DeviceSession> DeviceSessionTable::Find(int handle) const
{
    return m_handles.Find(handle);
}

int DeviceSessionTable::Lookup(const CZYUrl& url) const
{
    std::lock_guard lock(m_mutex);
    const auto it = m_entries.find(KeyOf(url));
    return it == m_entries.end() ? 0 : it->second.handle;
}

std::size_t DeviceSessionTable::Size() const
{
    return m_handles.Size();
}

void DeviceSessionTable::ForgetAll()
{
    std::lock_guard lock(m_mutex);
    for (const auto& entry : m_entries)
        m_handles.Remove(entry.second.handle);
    m_entries.clear();
}
