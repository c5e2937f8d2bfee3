#pragma once

#include "DeviceState.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace kestrel::devsim {

// The device side of the LAN configuration protocol: locate replies, and the version-2 and
// version-3 configuration packets addressed by MAC.
class KorvelProtocol final
{
public:
    static constexpr std::size_t kLocateRequestSize = 16;
    static constexpr std::size_t kLocateReplySize = 152;
    static constexpr std::size_t kLocateReplyMac = 106;
    static constexpr std::size_t kConfigV2Size = 33;
    static constexpr std::size_t kConfigV3Size = 285;

    enum class Kind
    {
        None,
        Locate,
        ConfigV2,
        ConfigV3,
    };
    static Kind classify(const std::uint8_t* data, std::size_t size);

    static std::optional<std::array<std::uint8_t, 6>> macBytes(const std::string& mac);
    // The MAC the packet addresses (not for a locate request).
    static std::optional<std::array<std::uint8_t, 6>> packetMac(Kind kind, const std::uint8_t* data);

    static std::vector<std::uint8_t> locateReply(const DeviceState& device);
    // Applies a version-2 packet to the device it addresses; false when it does not apply (also
    // for a new address outside 127.0.0.0/8, which the simulator could not serve).
    static bool applyV2(const std::uint8_t* data, DeviceState& device);
    // Checks the login carried by a version-3 packet and the new address (loopback only),
    // applies it when both are right and returns the reply (byte 15 = 1, byte 29 = verdict,
    // the device's values echoed).
    static std::vector<std::uint8_t> applyV3(const std::uint8_t* data, DeviceState& device, bool& applied);
};

} // namespace kestrel::devsim
