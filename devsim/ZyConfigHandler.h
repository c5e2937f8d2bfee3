#pragma once

#include "MessageHandler.h"
#include "UpgradeHandler.h"

#include <cstdint>
#include <vector>

namespace kestrel::devsim {

struct ZyDeviceState;

// The device side of the ZY session library: every configuration command with its object, PTZ
// control, the upgrade session (carried over the device's own upgrade) and the web bandwidth.
class ZyConfigHandler final : public MessageHandler
{
public:
    std::vector<std::uint16_t> messageTypes() const override;
    wire::Message handle(SessionContext& context, const wire::Message& request) override;

    // Runs one command on the state: a wire status, with the answer body on success.
    static std::int32_t apply(ZyDeviceState& state, std::uint32_t command,
                              const std::vector<std::uint8_t>& body, std::vector<std::uint8_t>& answer);

private:
    std::int32_t upgrade(SessionContext& context, std::uint32_t command,
                         const std::vector<std::uint8_t>& body, std::vector<std::uint8_t>& answer);

    UpgradeHandler m_upgrade;
};

} // namespace kestrel::devsim
