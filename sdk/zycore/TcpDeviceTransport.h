#pragma once

#include "DeviceTransport.h"
#include "wire/SessionLink.h"

#include <cstdint>
#include <memory>

// The link to a device over its TCP session: the framing and login of the session protocol, then
// one configuration message per request (sdk/PROTOCOL.md, sections 3 and 7). The socket closes with
// the transport, and at once when the device ends the session.
class TcpDeviceTransport final : public DeviceTransport
{
public:
    explicit TcpDeviceTransport(std::shared_ptr<kestrel::wire::SessionLink> link);
    ~TcpDeviceTransport() override;

    // Connects to the URL's host and port and logs in with its user name and password under the
    // process's login rules (wire/DeviceLogin.h); the whole of it ends within timeoutMs.
    // ZY_ERR_CONNECT when nothing can be reached or the link breaks, ZY_ERR_TIMEOUT when the device
    // does not answer the login, ZY_ERR_LOGIN when it refuses it (or the gate withholds it),
    // ZY_ERR_BUSY when it may take it later, ZY_ERR_CONNECTION_LIMIT at the descriptor reserve.
    static int Connect(const CZYUrl& url, int timeoutMs, kestrel::wire::LoginInitiative initiative,
                       std::unique_ptr<DeviceTransport>& transport);

    int Request(std::uint32_t command, const std::vector<std::uint8_t>& body,
                std::vector<std::uint8_t>& answer, int timeoutMs) override;
    bool IsOpen() override;
    bool Ended() const override;

private:
    std::shared_ptr<kestrel::wire::SessionLink> m_link;
};
