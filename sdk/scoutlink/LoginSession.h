#pragma once

#include "wire/Message.h"
#include "wire/SessionLink.h"

#include <memory>
#include <string>

namespace kestrel::scoutlink {

// One logged-in TCP session with a device. Calls from several threads take turns. Its socket is
// closed at the log-out, and as soon as the device ends the session (reboot, factory reset,
// configuration import, finished upgrade), even when nobody calls any more.
class LoginSession final
{
public:
    using CallResult = wire::SessionLink::Result;

    // Connects and logs in; the login error number goes to error on failure (nullptr result).
    static std::shared_ptr<LoginSession> open(const std::string& ip, int port, const std::string& user,
                                              const std::string& password, int& error);

    // Sends the request and waits for the response with the same id and type.
    CallResult call(wire::Message& request, wire::Message& response, int timeoutMs);
    bool broken() const { return m_link->closed(); }
    // Whether the connection still stands: also looks at the socket for an end of the device's
    // stream that the watch has not reported yet (and closes it then).
    bool alive() { return !m_link->closed() && m_link->open(); }
    void close();

    explicit LoginSession(std::shared_ptr<wire::SessionLink> link);

    static constexpr int kConnectTimeoutMs = 3000;
    static constexpr int kLoginTimeoutMs = 5000;

private:
    std::shared_ptr<wire::SessionLink> m_link;
};

} // namespace kestrel::scoutlink
