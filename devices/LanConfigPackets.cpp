#include "LanConfigPackets.h"

#include "DeviceRecord.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cstring>
#include <strings.h>

namespace {

constexpr char kLocateTag[] = "KORVEL.SEARCH.V1";
constexpr char kV2Tag[] = "KORVEL.CFG.V2";
constexpr char kV3Tag[] = "KORVEL.CFG.V3";
constexpr std::size_t kCfgTagSize = 13;
constexpr std::uint8_t kV3MarkerBytes[4] = {0x24, 0xEC, 0x00, 0x01};

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

void PutAddress(LanConfigPackets::Packet& packet, std::size_t offset, const std::string& dotted)
{
    const auto bytes = LanConfigPackets::AddressBytes(dotted);
    std::memcpy(packet.data() + offset, bytes.data(), bytes.size());
}

std::uint32_t LittleEndian32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

} // namespace

LanConfigPackets::Packet LanConfigPackets::LocateRequest()
{
    return Packet(kLocateTag, kLocateTag + kLocateRequestSize);
}

std::optional<LanConfigPackets::MacBytes> LanConfigPackets::ParseMac(const std::string& mac)
{
    if (mac.size() < 17)
        return std::nullopt;
    MacBytes out{};
    for (std::size_t i = 0; i < out.size(); ++i) {
        const int high = HexDigit(mac[i * 3]);
        const int low = HexDigit(mac[i * 3 + 1]);
        if (high < 0 || low < 0)
            return std::nullopt;
        out[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    return out;
}

std::string LanConfigPackets::MacDigits(const std::string& mac)
{
    std::string digits;
    for (const char c : mac) {
        if (std::isalnum(static_cast<unsigned char>(c)) != 0)
            digits.push_back(c);
    }
    return digits;
}

std::array<std::uint8_t, 4> LanConfigPackets::AddressBytes(const std::string& dotted)
{
    std::array<std::uint8_t, 4> bytes{};
    in_addr address{};
    if (inet_pton(AF_INET, dotted.c_str(), &address) == 1)
        std::memcpy(bytes.data(), &address.s_addr, bytes.size());
    return bytes;
}

bool LanConfigPackets::IsLocateReplyFrom(const std::uint8_t* data, std::size_t size,
                                         const std::string& macDigits)
{
    if (size != kLocateReplySize)
        return false;
    if (strncasecmp(reinterpret_cast<const char*>(data), kLocateTag, kLocateRequestSize) != 0)
        return false;
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string printed;
    for (std::size_t i = 0; i < 6; ++i) {
        printed.push_back(kHex[data[kLocateReplyMac + i] >> 4]);
        printed.push_back(kHex[data[kLocateReplyMac + i] & 0x0F]);
    }
    // Compared over the length of the digits; longer digits than the 12 printed never match.
    return strncasecmp(printed.c_str(), macDigits.c_str(), macDigits.size()) == 0;
}

LanConfigPackets::Packet LanConfigPackets::ConfigV2(const DeviceRecord& record)
{
    const auto mac = ParseMac(record.mac);
    if (!mac)
        return {};
    Packet packet(kV2Size, 0);
    std::memcpy(packet.data(), kV2Tag, kCfgTagSize);
    std::memcpy(packet.data() + kV2Mac, mac->data(), mac->size());
    PutAddress(packet, kV2Ip, record.ip);
    PutAddress(packet, kV2Gateway, record.gateway);
    PutAddress(packet, kV2Mask, record.netmask);
    return packet;
}

LanConfigPackets::Packet LanConfigPackets::ConfigV3(const DeviceRecord& record, bool pointSearch)
{
    const auto mac = ParseMac(record.mac);
    if (!mac)
        return {};
    Packet packet(kV3Size, 0);
    std::memcpy(packet.data(), kV3Tag, kCfgTagSize);
    std::memcpy(packet.data() + kV3Marker, kV3MarkerBytes, sizeof kV3MarkerBytes);
    std::memcpy(packet.data() + kV3Mac, mac->data(), mac->size());
    const std::uint8_t command[4] = {0x01, 0x00, 0x00, 0x80};
    std::memcpy(packet.data() + kV3Command, command, sizeof command);
    std::memcpy(packet.data() + kV3User, kDefaultUser, std::strlen(kDefaultUser));
    std::memcpy(packet.data() + kV3Password, record.password.data(),
                std::min(record.password.size(), kV3TextField));
    PutAddress(packet, kV3Ip, record.ip);
    PutAddress(packet, kV3Gateway, record.gateway);
    PutAddress(packet, kV3Mask, record.netmask);
    PutAddress(packet, kV3Dns1, record.dns1);
    PutAddress(packet, kV3Dns2, record.dns2);
    packet[kV3Dhcp] = record.dhcp;
    packet[kV3PointSearch] = pointSearch ? 1 : 0;
    return packet;
}

bool LanConfigPackets::IsV3ReplyTo(const std::uint8_t* reply, std::size_t size, const Packet& request)
{
    if (size != kV3Size || request.size() != kV3Size)
        return false;
    if (strncasecmp(reinterpret_cast<const char*>(reply), kV3Tag, kCfgTagSize) != 0)
        return false;
    // Byte 15 is 0 in a request: an echo of one's own packet is no answer.
    if (reply[kV3ReplyFlag] != 1)
        return false;
    if (std::memcmp(reply + kV3Mac, request.data() + kV3Mac, 6) != 0)
        return false;
    return LittleEndian32(reply + kV3Command) == kV3CommandValue;
}

bool LanConfigPackets::V3ReplyConfirms(const std::uint8_t* reply, const Packet& request)
{
    if (reply[kV3Verdict] == 0)
        return false;
    // IP, gateway, mask, both DNS servers and the DHCP byte.
    return std::memcmp(reply + kV3Ip, request.data() + kV3Ip, kV3Dhcp + 1 - kV3Ip) == 0;
}
