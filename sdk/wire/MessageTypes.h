#pragma once

#include <cstdint>

// Message types and field tags of the search, session and upgrade families.
// Types are grouped in families by their high byte; a family owns its field tags from 16 up
// (tag 1 is the status of every response). Further families take free high bytes (0x10 and up).
namespace kestrel::wire {

// UDP ports and the default TCP session port.
inline constexpr std::uint16_t kSearchPort = 9610;
inline constexpr std::uint16_t kDefaultSessionPort = 9600;

// Statuses of a response. 1 to 7 are also the login error numbers of the search library.
namespace status {
inline constexpr std::int32_t Ok = 0;
inline constexpr std::int32_t WrongPassword = 1;
inline constexpr std::int32_t NoSuchUser = 2;
inline constexpr std::int32_t AlreadyLoggedIn = 4;
inline constexpr std::int32_t UserLocked = 5;
inline constexpr std::int32_t Blacklisted = 6;
inline constexpr std::int32_t Busy = 7;
inline constexpr std::int32_t NotLoggedIn = 20;
inline constexpr std::int32_t UnknownMessage = 21;
inline constexpr std::int32_t BadRequest = 22;
inline constexpr std::int32_t Refused = 23;
inline constexpr std::int32_t NoSuchBlock = 24;
} // namespace status

// Family 0x01: search over UDP.
namespace search {
inline constexpr std::uint16_t Request = 0x0101;
inline constexpr std::uint16_t Reply = 0x0102;

inline constexpr std::uint16_t TagIp = 16;
inline constexpr std::uint16_t TagNetmask = 17;
inline constexpr std::uint16_t TagGateway = 18;
inline constexpr std::uint16_t TagMac = 19;
inline constexpr std::uint16_t TagDns1 = 20;
inline constexpr std::uint16_t TagDns2 = 21;
inline constexpr std::uint16_t TagDhcp = 22;
inline constexpr std::uint16_t TagTcpPort = 23;
inline constexpr std::uint16_t TagHttpPort = 24;
inline constexpr std::uint16_t TagOnvifPort = 25;
inline constexpr std::uint16_t TagDeviceClass = 26;
inline constexpr std::uint16_t TagType = 27;
inline constexpr std::uint16_t TagModel = 28;
inline constexpr std::uint16_t TagCloudId = 29;
inline constexpr std::uint16_t TagVersion = 30;
inline constexpr std::uint16_t TagReleaseTime = 31;
inline constexpr std::uint16_t TagDeviceTime = 32;
inline constexpr std::uint16_t TagStartTime = 33;
inline constexpr std::uint16_t TagCustomerCode = 34;
inline constexpr std::uint16_t TagFlags = 35;
inline constexpr std::uint16_t TagRtspPort = 36;
} // namespace search

// Family 0x02: the device session over TCP.
namespace session {
inline constexpr std::uint16_t Login = 0x0201;
inline constexpr std::uint16_t Logout = 0x0202;
inline constexpr std::uint16_t Query = 0x0203;
inline constexpr std::uint16_t Reboot = 0x0204;
inline constexpr std::uint16_t RestoreDefaults = 0x0205;
inline constexpr std::uint16_t GetConfig = 0x0206;
inline constexpr std::uint16_t SetConfig = 0x0207;
inline constexpr std::uint16_t GetUsers = 0x0208;
inline constexpr std::uint16_t ModifyUser = 0x0209;
inline constexpr std::uint16_t ExportConfig = 0x020A;
inline constexpr std::uint16_t ImportConfig = 0x020B;

inline constexpr std::uint16_t TagUser = 16;
inline constexpr std::uint16_t TagPassword = 17;
inline constexpr std::uint16_t TagSessionId = 18;
inline constexpr std::uint16_t TagDeviceClass = 19;
inline constexpr std::uint16_t TagQueryKind = 20;
inline constexpr std::uint16_t TagText = 21;
inline constexpr std::uint16_t TagBlock = 22;
inline constexpr std::uint16_t TagChannel = 23;
inline constexpr std::uint16_t TagData = 24;
inline constexpr std::uint16_t TagOldPassword = 25;
inline constexpr std::uint16_t TagNewPassword = 26;
inline constexpr std::uint16_t TagMask = 27;
inline constexpr std::uint16_t TagUserGroup = 28; // one per user, in the order of TagUser
} // namespace session

// Family 0x03: firmware upgrade inside a session.
namespace upgrade {
inline constexpr std::uint16_t Begin = 0x0301;
inline constexpr std::uint16_t Data = 0x0302;
inline constexpr std::uint16_t End = 0x0303;
inline constexpr std::uint16_t Status = 0x0304;

inline constexpr std::uint16_t TagTotalSize = 16;
inline constexpr std::uint16_t TagOffset = 17;
inline constexpr std::uint16_t TagData = 18;
inline constexpr std::uint16_t TagState = 19;
inline constexpr std::uint16_t TagProgress = 20;

// States in an upgrade Status response.
inline constexpr std::int32_t StateIdle = 0;
inline constexpr std::int32_t StateReceiving = 1;
inline constexpr std::int32_t StateInstalling = 2;
inline constexpr std::int32_t StateDone = 3;
inline constexpr std::int32_t StateFailed = 4;

inline constexpr std::uint32_t ChunkSize = 64 * 1024;
} // namespace upgrade

} // namespace kestrel::wire
