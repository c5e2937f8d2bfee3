#pragma once

#include "MessageHandler.h"

namespace kestrel::devsim {

struct DeviceState;

// Configuration blocks and whole configuration files of a device.
class ConfigHandler final : public MessageHandler
{
public:
    std::vector<std::uint16_t> messageTypes() const override;
    wire::Message handle(SessionContext& context, const wire::Message& request) override;

    // The exported file: an INI-like text with the device's ports, model and blocks; no passwords.
    static std::string exportText(const DeviceState& device);
    // Applies an exported file; false (device unchanged) for a file that is not one, or is
    // for another class of device.
    static bool importText(const std::string& text, DeviceState& device);
};

} // namespace kestrel::devsim
