#include "DeviceSession.h"

#include "ZYCore.h"

DeviceSession::DeviceSession(std::unique_ptr<DeviceTransport> transport) : m_transport(std::move(transport))
{}

int DeviceSession::Request(std::uint32_t command, const std::vector<std::uint8_t>& body,
                           std::vector<std::uint8_t>& answer, int timeoutMs)
{
    std::lock_guard lock(m_mutex);
    if (!m_transport)
        return ZY_ERR_CONNECT;
    answer.clear();
    return m_transport->Request(command, body, answer, timeoutMs > 0 ? timeoutMs : ZY_DEFAULT_TIMEOUT_MS);
}
