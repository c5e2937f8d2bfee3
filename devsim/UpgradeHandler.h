#pragma once

#include "MessageHandler.h"

#include <string>
#include <vector>

namespace kestrel::devsim {

// Receives a firmware image in chunks, then installs it over the device's upgrade time,
// honouring the stall and failure faults.
class UpgradeHandler final : public MessageHandler
{
public:
    std::vector<std::uint16_t> messageTypes() const override;
    wire::Message handle(SessionContext& context, const wire::Message& request) override;

    // Largest image a device accepts.
    static constexpr std::uint64_t kMaxImageBytes = 256ull * 1024 * 1024;
    // A firmware image that starts with this line names its version: "KESTREL-FW <version>\n".
    static std::string imageVersion(const std::vector<std::uint8_t>& image);
};

} // namespace kestrel::devsim
