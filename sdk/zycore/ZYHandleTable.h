#pragma once

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>

// Hands out small non-zero integer handles for objects shared between threads. A lookup gives a
// shared pointer, so an object stays alive while a call uses it even if another thread removes
// its handle meanwhile.
template <typename T> class ZYHandleTable final
{
public:
    int Add(std::shared_ptr<T> object)
    {
        std::lock_guard lock(m_mutex);
        do {
            m_next = m_next >= kMaxHandle ? 1 : m_next + 1;
        } while (m_objects.count(m_next));
        m_objects.emplace(m_next, std::move(object));
        return m_next;
    }

    std::shared_ptr<T> Find(int handle) const
    {
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(handle);
        return it == m_objects.end() ? nullptr : it->second;
    }

    std::shared_ptr<T> Remove(int handle)
    {
        std::lock_guard lock(m_mutex);
        auto it = m_objects.find(handle);
        if (it == m_objects.end())
            return nullptr;
        std::shared_ptr<T> object = std::move(it->second);
        m_objects.erase(it);
        return object;
    }

    std::size_t Size() const
    {
        std::lock_guard lock(m_mutex);
        return m_objects.size();
    }

private:
    static constexpr int kMaxHandle = 0x7fffffff;
    mutable std::mutex m_mutex;
    std::map<int, std::shared_ptr<T>> m_objects;
    int m_next = 0;
};
