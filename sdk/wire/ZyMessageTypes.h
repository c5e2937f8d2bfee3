#pragma once

#include <cstdint>

// Message types and field tags of the configuration-session and live-video families that the
// ZY libraries speak on a device's TCP session (and a recorder's web port). See sdk/PROTOCOL.md.
namespace kestrel::wire {

// Family 0x10: one device command of the ZY session library per message.
namespace zy {
inline constexpr std::uint16_t Control = 0x1001;

inline constexpr std::uint16_t TagCommand = 16; // int32 holding the 32-bit command number
inline constexpr std::uint16_t TagBody = 17;    // bytes: the command's request or answer body

// Largest request or answer body; the configuration objects stay far below it.
inline constexpr std::uint32_t MaxBody = 4u * 1024u * 1024u;
} // namespace zy

// Family 0x11: live video, one frame per request.
namespace live {
inline constexpr std::uint16_t Frame = 0x1101;

inline constexpr std::uint16_t TagChannel = 16; // int32, from 1
inline constexpr std::uint16_t TagStream = 17;  // int32: 1 main, 2 sub, 3 third
inline constexpr std::uint16_t TagAfter = 18;   // int64: the frame wanted follows this one; -1 any
inline constexpr std::uint16_t TagWidth = 19;
inline constexpr std::uint16_t TagHeight = 20;
inline constexpr std::uint16_t TagFps = 21;
inline constexpr std::uint16_t TagSequence = 22; // int64
inline constexpr std::uint16_t TagJpeg = 23;     // bytes: one baseline JPEG picture

inline constexpr std::uint32_t MaxFrameBytes = 6u * 1024u * 1024u;
} // namespace live

} // namespace kestrel::wire
