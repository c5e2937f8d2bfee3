#pragma once

#include <cstdint>

// Request numbers that the device libraries send through a DeviceTransport besides the
// ZYDeviceIoControl commands (which go out under their own numbers). Bodies are field lists
// (ZYFieldWriter) with the tags given here.
namespace zywire {

// PTZ: 1 command, 2 channel, 3 param1, 4 param2, 5 stop (all i32). Empty answer.
constexpr std::uint32_t kPtzControl = 0xF00001;

// Upgrade, in this order:
// begin: 1 file size (u32), 2 file name (text), 3..5 the three upgrade keys (text). Empty answer.
constexpr std::uint32_t kUpgradeBegin = 0xF00101;
// data: 1 offset (u32), 2 bytes (text, at most kUpgradeChunk). Empty answer.
constexpr std::uint32_t kUpgradeData = 0xF00102;
// end: no fields; the device starts writing the firmware. Empty answer.
constexpr std::uint32_t kUpgradeEnd = 0xF00103;
// status: no fields; answer 1 progress 0..100 (i32), 2 state (i32: 0 failed, 1 finished, 3 writing).
constexpr std::uint32_t kUpgradeStatus = 0xF00104;
constexpr std::uint32_t kUpgradeChunk = 64 * 1024;

// Bandwidth of a recorder's web interface: no fields; answer 1..4 the four texts (text, at most 15
// bytes each).
constexpr std::uint32_t kBandwidth = 0xF00201;

} // namespace zywire
