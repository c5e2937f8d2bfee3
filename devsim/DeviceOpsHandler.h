#pragma once

#include "MessageHandler.h"

namespace kestrel::devsim {

// Login, logout, queries, reboot, factory defaults and the user list of a device.
class DeviceOpsHandler final : public MessageHandler
{
public:
    std::vector<std::uint16_t> messageTypes() const override;
    bool needsLogin(std::uint16_t type) const override;
    wire::Message handle(SessionContext& context, const wire::Message& request) override;

private:
    wire::Message login(SessionContext& context, const wire::Message& request);
    wire::Message modifyUser(SessionContext& context, const wire::Message& request);
    wire::Message restoreDefaults(SessionContext& context, const wire::Message& request);
};

} // namespace kestrel::devsim
