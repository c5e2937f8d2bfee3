#pragma once

#include <cstddef>
#include <cstdint>

// Framing of every message between the device libraries and a device (see sdk/PROTOCOL.md).
// All numbers are little-endian.
namespace kestrel::wire {

inline constexpr std::uint8_t kMagic[4] = {'K', 'S', 'W', 'R'};
inline constexpr std::uint8_t kVersion = 1;
inline constexpr std::size_t kHeaderSize = 16;
inline constexpr std::size_t kFieldHeaderSize = 7;
// Largest body accepted on a stream; larger headers are treated as garbage.
inline constexpr std::uint32_t kMaxBodySize = 8u * 1024u * 1024u;
// Largest datagram a search answer may fill.
inline constexpr std::size_t kMaxDatagramSize = 2048;

inline constexpr std::uint8_t kFlagResponse = 0x01;

enum class FieldKind : std::uint8_t
{
    Int32 = 1,
    Int64 = 2,
    Text = 3,
    Bytes = 4,
};

// Tag 1 of every response: the status, 0 = done.
inline constexpr std::uint16_t kTagStatus = 1;

} // namespace kestrel::wire
