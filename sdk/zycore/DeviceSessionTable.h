#pragma once

#include "CZYUrl.h"
#include "DeviceSession.h"
#include "ZYHandleTable.h"

#include <cstddef>
#include <map>
#include <memory>
#include <mutex>
#include <string>

// The device sessions of the process, one per device (host and port), user name and password,
// each under a handle of its own. Every open of them logs in with the device again, so that a
// password the device no longer takes is never let through by a session that stands. An open that
// fails leaves nothing behind for a device, user name and password that had no session; a refused
// login ends the listed session too, since its password is no longer good.
class DeviceSessionTable final
{
public:
    static DeviceSessionTable& Instance();

    // Logs in with the URL's device, user name and password within timeoutMs. 0 with the handle of
    // their session; otherwise an error and handle = 0.
    int Open(const CZYUrl& url, int timeoutMs, int& handle);
    std::shared_ptr<DeviceSession> Find(int handle) const;

    // The handle listed for the URL's device, user name and password, 0 when none; for tests.
    int Lookup(const CZYUrl& url) const;
    // How many sessions are listed; for tests.
    std::size_t Size() const;
    // Forgets every session, as a process that starts afresh has none; for tests, whose devices of
    // one test would otherwise be reached again by the sessions of the one before.
    void ForgetAll();

private:
    // The four fields side by side, so that no user name and password run into each other.
    struct Key
    {
        std::string host;
        int port = 0;
        std::string user;
        std::string password;
        auto operator<=>(const Key&) const = default;
    };
    struct Entry
    {
        int handle = 0;
        std::shared_ptr<DeviceSession> session;
        int opening = 0; // opens under way; the last one to end decides whether the entry stays
    };

    static Key KeyOf(const CZYUrl& url);

    mutable std::mutex m_mutex; // guards m_entries; never held while a session logs in
    std::map<Key, Entry> m_entries;
    ZYHandleTable<DeviceSession> m_handles;
};
