#pragma once

#include "wire/Message.h"
#include "wire/UniqueFd.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace kestrel::scoutlink {

// One logged-in TCP session with a device. Calls from several threads take turns.
class LoginSession final
{
public:
    enum class CallResult
    {
        Ok,
        TimedOut,
        Broken, // closed, unreadable or never connected
    };

    // Connects and logs in; the login error number goes to error on failure (nullptr result).
    static std::shared_ptr<LoginSession> open(const std::string& ip, int port, const std::string& user,
                                              const std::string& password, int& error);

    // Sends the request and waits for the response with the same id and type.
    CallResult call(wire::Message& request, wire::Message& response, int timeoutMs);
    bool broken() const { return m_broken.load(); }
    void close();

    explicit LoginSession(wire::UniqueFd fd);

    static constexpr int kConnectTimeoutMs = 3000;
    static constexpr int kLoginTimeoutMs = 5000;

private:
    CallResult callLocked(wire::Message& request, wire::Message& response, int timeoutMs);

    std::mutex m_mutex;
    wire::UniqueFd m_fd;
    std::atomic<bool> m_broken{false};
    std::uint32_t m_nextRequestId = 1;
};

} // namespace kestrel::scoutlink
