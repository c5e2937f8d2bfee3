#pragma once

#include "CZYUrl.h"
#include "DeviceTransport.h"

#include <memory>
#include <mutex>

// One web-interface handle: the address and, once reached, the link to the recorder. A link that
// was lost is made again at the next query; a login the recorder refused is not tried again.
class WebConfigSession final
{
public:
    explicit WebConfigSession(const CZYUrl& url) : m_url(url) {}

    int GetBandwidth(char (&texts)[4][16]);

private:
    CZYUrl m_url;
    std::mutex m_mutex;
    std::unique_ptr<DeviceTransport> m_transport;
    bool m_refused = false;
};
