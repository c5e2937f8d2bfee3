#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct DeviceRecord;

// Byte layouts of the LAN configuration protocol: the locate request and reply, and the
// version-2 and version-3 configuration packets that address a device by its MAC.
class LanConfigPackets final
{
public:
    using Packet = std::vector<std::uint8_t>;
    using MacBytes = std::array<std::uint8_t, 6>;

    static constexpr std::size_t kLocateRequestSize = 16;
    static constexpr std::size_t kLocateReplySize = 152;
    static constexpr std::size_t kLocateReplyMac = 106;

    static constexpr std::size_t kV2Size = 33;
    static constexpr std::size_t kV2Mac = 13;
    static constexpr std::size_t kV2Ip = 21;
    static constexpr std::size_t kV2Gateway = 25;
    static constexpr std::size_t kV2Mask = 29;

    static constexpr std::size_t kV3Size = 285;
    static constexpr std::size_t kV3Marker = 13;
    static constexpr std::size_t kV3ReplyFlag = 15;
    static constexpr std::size_t kV3Mac = 17;
    static constexpr std::size_t kV3Command = 25;
    static constexpr std::size_t kV3Verdict = 29;
    static constexpr std::size_t kV3User = 49;
    static constexpr std::size_t kV3Password = 145;
    static constexpr std::size_t kV3TextField = 96;
    static constexpr std::size_t kV3Ip = 241;
    static constexpr std::size_t kV3Gateway = 245;
    static constexpr std::size_t kV3Mask = 249;
    static constexpr std::size_t kV3Dns1 = 253;
    static constexpr std::size_t kV3Dns2 = 257;
    static constexpr std::size_t kV3Dhcp = 261;
    static constexpr std::size_t kV3PointSearch = 262;
    static constexpr std::uint32_t kV3CommandValue = 0x80000001u;

    // The devices' default user name, sent in every version-3 packet.
    static constexpr const char* kDefaultUser = "admin";

    static Packet LocateRequest();
    // The six MAC bytes from the two hexadecimal digits at 0, 3, 6, 9, 12 and 15 of a MAC text;
    // nothing when the text is too short or a digit is not hexadecimal.
    static std::optional<MacBytes> ParseMac(const std::string& mac);
    // The letters and digits of a MAC text.
    static std::string MacDigits(const std::string& mac);
    // A dotted address as its four bytes in network order; a text that is not an address gives
    // four zero bytes.
    static std::array<std::uint8_t, 4> AddressBytes(const std::string& dotted);

    // Whether a datagram is a locate reply of the device whose MAC digits are given (the tag
    // compared ignoring case, the MAC over the length of the digits ignoring case).
    static bool IsLocateReplyFrom(const std::uint8_t* data, std::size_t size, const std::string& macDigits);

    // Configuration packets from a working record (MAC and new values); empty when its MAC does
    // not parse. The version-3 password is cut to the 96 bytes of its field.
    static Packet ConfigV2(const DeviceRecord& record);
    static Packet ConfigV3(const DeviceRecord& record, bool pointSearch);

    // A device's answer to a version-3 packet: right size and tag, marked as a reply, the same
    // MAC and command.
    static bool IsV3ReplyTo(const std::uint8_t* reply, std::size_t size, const Packet& request);
    // Whether the device applied the change and echoes every value that was sent.
    static bool V3ReplyConfirms(const std::uint8_t* reply, const Packet& request);
};
