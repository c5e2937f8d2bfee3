#include "DeviceTransport.h"

#include "TcpDeviceTransport.h"
#include "ZYCore.h"

#include <mutex>

DeviceTransport::~DeviceTransport() = default;

namespace {

std::mutex g_factoryMutex;
DeviceTransportFactory g_factory;
unsigned g_generation = 0;

} // namespace

void ZYSetDeviceTransportFactory(DeviceTransportFactory factory)
{
    std::lock_guard lock(g_factoryMutex);
    g_factory = std::move(factory);
    ++g_generation;
}

unsigned ZYDeviceTransportGeneration()
{
    std::lock_guard lock(g_factoryMutex);
    return g_generation;
}

int ZYConnectDevice(const CZYUrl& url, int timeoutMs, kestrel::wire::LoginInitiative initiative,
                    std::unique_ptr<DeviceTransport>& transport)
{
    DeviceTransportFactory factory;
    {
        std::lock_guard lock(g_factoryMutex);
        factory = g_factory;
    }
    if (!url.IsValid())
        return ZY_ERR_INVALID_URL;
    // Without a factory of its own a caller talks to the device over its TCP session.
    if (!factory)
        factory = TcpDeviceTransport::Connect;
    int rc = factory(url, timeoutMs > 0 ? timeoutMs : ZY_DEFAULT_TIMEOUT_MS, initiative, transport);
    if (rc == ZY_OK && !transport)
        return ZY_ERR_CONNECT;
    if (rc != ZY_OK)
        transport.reset();
    return rc;
}
