#pragma once

#include "DeviceTransport.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

// One open device session: its transport, used by one request at a time.
class DeviceSession final
{
public:
    explicit DeviceSession(std::unique_ptr<DeviceTransport> transport);

    int Request(std::uint32_t command, const std::vector<std::uint8_t>& body,
                std::vector<std::uint8_t>& answer, int timeoutMs);

private:
    std::mutex m_mutex;
    std::unique_ptr<DeviceTransport> m_transport;
};
