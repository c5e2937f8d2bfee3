#include "DeviceTransport.h"

#include "TcpDeviceTransport.h"
#include "ZYCore.h"

#include <mutex>

DeviceTransport::~DeviceTransport() = default;

namespace {

struct FactoryState
{
    std::mutex mutex;
    DeviceTransportFactory factory;
    unsigned generation = 0;
};

// Never destroyed: the background workers may still connect while the process exits.
FactoryState& Factory()
{
    static FactoryState* state = new FactoryState;
    return *state;
}

} // namespace

void ZYSetDeviceTransportFactory(DeviceTransportFactory factory)
{
    std::lock_guard lock(Factory().mutex);
    Factory().factory = std::move(factory);
    ++Factory().generation;
}

unsigned ZYDeviceTransportGeneration()
{
    std::lock_guard lock(Factory().mutex);
    return Factory().generation;
}

int ZYConnectDevice(const CZYUrl& url, int timeoutMs, kestrel::wire::LoginInitiative initiative,
                    std::unique_ptr<DeviceTransport>& transport)
{
    DeviceTransportFactory factory;
    {
        std::lock_guard lock(Factory().mutex);
        factory = Factory().factory;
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
