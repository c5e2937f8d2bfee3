#pragma once

#include "CZYUrl.h"
#include "DeviceSession.h"

#include <memory>

// One web-interface handle: a session with the recorder's web port that follows the rules of every
// device session (DeviceSession): made at the first query, closed once idle, made again in the
// background after a lost link, and never again with credentials that a device refused.
class WebConfigSession final
{
public:
    explicit WebConfigSession(const CZYUrl& url) : m_session(std::make_shared<DeviceSession>(url)) {}

    int GetBandwidth(char (&texts)[4][16]);

private:
    std::shared_ptr<DeviceSession> m_session;
};
