/*
 * Parses and builds the LAN configuration datagrams at fixed byte offsets: classify recognises a
 * packet by its exact size and tag, packetMac pulls out the MAC it addresses, and the apply
 * functions copy addresses into a DeviceState. Addresses travel as four raw bytes in network
 * order, read with addressAt and written with putAddress. Text fields are fixed 96-byte slots that
 * need no terminator. A caller runs classify first, because every other reader uses offsets that
 * are only in range for a packet of the matching size.
 */
#include "KorvelProtocol.h"

#include "wire/StreamIo.h"

#include <arpa/inet.h>
#include <cstring>

namespace kestrel::devsim {

namespace {

constexpr char kLocateTag[] = "KORVEL.SEARCH.V1";
constexpr char kV2Tag[] = "KORVEL.CFG.V2";
constexpr char kV3Tag[] = "KORVEL.CFG.V3";
constexpr std::uint8_t kV3Marker[4] = {0x24, 0xEC, 0x00, 0x01};
constexpr std::uint8_t kV3Command[4] = {0x01, 0x00, 0x00, 0x80};

// Version-2 offsets: the six MAC bytes follow the 13-byte tag, and the three addresses end exactly
// at the 33-byte packet size (29 + 4 = 33).
constexpr std::size_t kV2Mac = 13;
constexpr std::size_t kV2Ip = 21;
constexpr std::size_t kV2Gateway = 25;
constexpr std::size_t kV2Mask = 29;

// Version-3 offsets: user and password are 96-byte slots back to back (49 + 96 = 145, 145 + 96 =
// 241), so the address block starts right after the password, and the DHCP byte at 261 lies inside
// the 285-byte packet.
constexpr std::size_t kV3Mac = 17;
constexpr std::size_t kV3Verdict = 29;
constexpr std::size_t kV3User = 49;
constexpr std::size_t kV3Password = 145;
constexpr std::size_t kV3Field = 96;
constexpr std::size_t kV3Ip = 241;
constexpr std::size_t kV3Gateway = 245;
constexpr std::size_t kV3Mask = 249;
constexpr std::size_t kV3Dns1 = 253;
constexpr std::size_t kV3Dns2 = 257;
constexpr std::size_t kV3Dhcp = 261;

std::string addressAt(const std::uint8_t* p)
{
    in_addr a{};
    std::memcpy(&a.s_addr, p, 4);
    return wire::ipv4Text(a);
}

void putAddress(std::uint8_t* p, const std::string& text)
{
    const auto a = wire::parseIpv4(text);
    const std::uint32_t v = a ? a->s_addr : 0;
    std::memcpy(p, &v, 4);
}

// strnlen caps the length at span, so a slot filled to its end without a 0 byte yields all span
// characters.
std::string fieldText(const std::uint8_t* p, std::size_t span)
{
    const char* c = reinterpret_cast<const char*>(p);
    return std::string(c, strnlen(c, span));
}

// The simulator serves devices on loopback addresses only: a device moved anywhere else could
// no longer be reached, so such a change is refused instead of losing the device.
bool servable(const std::string& ip)
{
    const auto address = wire::parseIpv4(ip);
    return address && wire::isLoopback(*address);
}

} // namespace

KorvelProtocol::Kind KorvelProtocol::classify(const std::uint8_t* data, std::size_t size)
{
    // A locate request is exactly the 16 tag bytes; a longer datagram that merely starts with the
    // tag is not one.
    if (size == kLocateRequestSize && std::memcmp(data, kLocateTag, 16) == 0)
        return Kind::Locate;
    if (size == kConfigV2Size && std::memcmp(data, kV2Tag, 13) == 0)
        return Kind::ConfigV2;
    // Byte 15 is 0 in a request; 1 marks a device's reply, which devices ignore.
    if (size == kConfigV3Size && std::memcmp(data, kV3Tag, 13) == 0 &&
        std::memcmp(data + 13, kV3Marker, 4) == 0 && std::memcmp(data + 25, kV3Command, 4) == 0)
        return Kind::ConfigV3;
    return Kind::None;
}

std::optional<std::array<std::uint8_t, 6>> KorvelProtocol::macBytes(const std::string& mac)
{
    // Reads only the hex digit pairs at offsets 0, 3, 6, 9, 12 and 15, so "aa:bb:cc:dd:ee:ff"
    // gives 0xAA through 0xFF; a non-hex character in any of those places yields nullopt.
    if (mac.size() < 17)
        return std::nullopt;
    std::array<std::uint8_t, 6> out{};
    for (std::size_t i = 0; i < 6; ++i) {
        unsigned v = 0;
        for (std::size_t j = 0; j < 2; ++j) {
            const char c = mac[i * 3 + j];
            v <<= 4;
            if (c >= '0' && c <= '9')
                v |= static_cast<unsigned>(c - '0');
            else if (c >= 'a' && c <= 'f')
                v |= static_cast<unsigned>(c - 'a' + 10);
            else if (c >= 'A' && c <= 'F')
                v |= static_cast<unsigned>(c - 'A' + 10);
            else
                return std::nullopt;
        }
        out[i] = static_cast<std::uint8_t>(v);
    }
    return out;
}

std::optional<std::array<std::uint8_t, 6>> KorvelProtocol::packetMac(Kind kind, const std::uint8_t* data)
{
    std::array<std::uint8_t, 6> out{};
    if (kind == Kind::ConfigV2)
        std::memcpy(out.data(), data + kV2Mac, 6);
    else if (kind == Kind::ConfigV3)
        std::memcpy(out.data(), data + kV3Mac, 6);
    else
        return std::nullopt;
    return out;
}

std::vector<std::uint8_t> KorvelProtocol::locateReply(const DeviceState& device)
{
    std::vector<std::uint8_t> reply(kLocateReplySize, 0);
    std::memcpy(reply.data(), kLocateTag, 16);
    // The device's address after the tag, for readers that want it.
    putAddress(reply.data() + 16, device.ip);
    putAddress(reply.data() + 20, device.netmask);
    putAddress(reply.data() + 24, device.gateway);
    // A MAC that does not parse leaves the six reply bytes zero.
    if (const auto mac = macBytes(device.mac))
        std::memcpy(reply.data() + kLocateReplyMac, mac->data(), 6);
    return reply;
}

bool KorvelProtocol::applyV2(const std::uint8_t* data, DeviceState& device)
{
    // Only the new address is checked; gateway and mask are taken as sent, and nothing changes
    // when the address is refused.
    const std::string ip = addressAt(data + kV2Ip);
    if (!servable(ip))
        return false;
    device.ip = ip;
    device.gateway = addressAt(data + kV2Gateway);
    device.netmask = addressAt(data + kV2Mask);
    return true;
}

std::vector<std::uint8_t> KorvelProtocol::applyV3(const std::uint8_t* data, DeviceState& device,
                                                  bool& applied)
{
    applied = false;
    const std::string user = fieldText(data + kV3User, kV3Field);
    const std::string password = fieldText(data + kV3Password, kV3Field);
    const DeviceUser* known = device.findUser(user);
    // The DHCP byte must be 1 or 2; an unknown user, a wrong password, a non-loopback address or
    // any other DHCP value leaves the device untouched.
    const std::uint8_t dhcp = data[kV3Dhcp];
    const std::string ip = addressAt(data + kV3Ip);
    if (known && known->password == password && servable(ip) && (dhcp == 1 || dhcp == 2)) {
        device.ip = ip;
        device.gateway = addressAt(data + kV3Gateway);
        device.netmask = addressAt(data + kV3Mask);
        device.dns1 = addressAt(data + kV3Dns1);
        device.dns2 = addressAt(data + kV3Dns2);
        device.dhcp = dhcp;
        applied = true;
    }
    // The reply starts as a copy of the request, so the user slot and every byte not overwritten
    // below are echoed; the address fields then show the device's values, which are the old ones
    // when the change was refused.
    std::vector<std::uint8_t> reply(data, data + kConfigV3Size);
    reply[15] = 1;
    reply[kV3Verdict] = applied ? 1 : 0;
    // The reply never carries the credentials back.
    std::memset(reply.data() + kV3Password, 0, kV3Field);
    putAddress(reply.data() + kV3Ip, device.ip);
    putAddress(reply.data() + kV3Gateway, device.gateway);
    putAddress(reply.data() + kV3Mask, device.netmask);
    putAddress(reply.data() + kV3Dns1, device.dns1);
    putAddress(reply.data() + kV3Dns2, device.dns2);
    reply[kV3Dhcp] = static_cast<std::uint8_t>(device.dhcp);
    return reply;
}

} // namespace kestrel::devsim
