#pragma once

#include "DeviceTransport.h"
#include "wire/UniqueFd.h"

#include <cstdint>
#include <memory>

// The link to a device over its TCP session: the framing and login of the session protocol, then
// one configuration message per request (sdk/PROTOCOL.md, sections 3 and 7).
class TcpDeviceTransport final : public DeviceTransport
{
public:
    explicit TcpDeviceTransport(kestrel::wire::UniqueFd fd);

    // Connects to the URL's host and port and logs in with its user name and password; the whole
    // of it ends within timeoutMs. ZY_ERR_CONNECT when nothing can be reached or the link breaks,
    // ZY_ERR_TIMEOUT when the device does not answer the login, ZY_ERR_LOGIN when it refuses it.
    static int Connect(const CZYUrl& url, int timeoutMs, std::unique_ptr<DeviceTransport>& transport);

    int Request(std::uint32_t command, const std::vector<std::uint8_t>& body,
                std::vector<std::uint8_t>& answer, int timeoutMs) override;

private:
    kestrel::wire::UniqueFd m_fd;
    std::uint32_t m_nextRequestId = 1;
    bool m_broken = false;
};
