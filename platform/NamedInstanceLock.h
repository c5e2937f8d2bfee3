#pragma once

#include <string>

// A named lock that one process at a time can hold, standing in for a named system mutex
// created owned. The operating system releases it when the holding process ends, however
// it ends, so a crashed first instance never blocks the next start.
namespace platform {

class NamedInstanceLock final
{
public:
    enum class State
    {
        Acquired,    // this process is the first instance
        AlreadyHeld, // another process (or another lock in this one) holds the name
        Unavailable  // the lock could not be created at all
    };

    // Tries to take the lock called name; lockFolder defaults to $XDG_RUNTIME_DIR, else /tmp.
    explicit NamedInstanceLock(const std::string& name, const std::string& lockFolder = {});
    ~NamedInstanceLock();
    NamedInstanceLock(const NamedInstanceLock&) = delete;
    NamedInstanceLock& operator=(const NamedInstanceLock&) = delete;

    State state() const { return m_state; }

private:
    int m_fd = -1;
    State m_state = State::Unavailable;
};

} // namespace platform
