// Feeds arbitrary datagrams to the client side of the LAN configuration protocol, as answers
// to a network change: is it the locate reply of the device being changed, is it the device's
// answer to the version-3 packet, and does that answer confirm the change. Each verdict is
// checked against an independent reading of the reply layouts. The device asked about is made
// from the datagram's own MAC bytes as often as from fixed MACs, so that matching replies are
// common.
#include "DeviceRecord.h"
#include "LanConfigPackets.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

constexpr char kHex[] = "0123456789ABCDEF";

bool SameIgnoringAsciiCase(const std::uint8_t* data, const char* text, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i) {
        if (std::tolower(data[i]) != std::tolower(static_cast<unsigned char>(text[i])))
            return false;
    }
    return true;
}

std::string MacText(const std::uint8_t* bytes, bool lowerCase)
{
    std::string text;
    for (std::size_t i = 0; i < 6; ++i) {
        if (i > 0)
            text.push_back(':');
        for (const int nibble : {bytes[i] >> 4, bytes[i] & 0x0F}) {
            const char digit = kHex[nibble];
            text.push_back(lowerCase ? static_cast<char>(std::tolower(digit)) : digit);
        }
    }
    return text;
}

DeviceRecord Record(const std::string& mac)
{
    DeviceRecord record;
    record.mac = mac;
    record.ip = "127.1.0.20";
    record.gateway = "127.1.0.254";
    record.netmask = "255.0.0.0";
    record.dns1 = "127.0.0.53";
    record.dns2 = "127.0.0.54";
    record.dhcp = 2;
    record.password = "zeduv";
    return record;
}

// A locate reply of the device with these MAC digits: 152 bytes, the tag in any case, and the
// digits (compared ignoring case over their own length, at most the 12 of a MAC) at byte 106.
bool ExpectLocateReply(const std::uint8_t* data, std::size_t size, const std::string& digits)
{
    if (size != LanConfigPackets::kLocateReplySize || !SameIgnoringAsciiCase(data, "KORVEL.SEARCH.V1", 16) ||
        digits.size() > 12)
        return false;
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const std::uint8_t byte = data[LanConfigPackets::kLocateReplyMac + i / 2];
        const char digit = kHex[i % 2 == 0 ? byte >> 4 : byte & 0x0F];
        if (std::toupper(static_cast<unsigned char>(digits[i])) != digit)
            return false;
    }
    return true;
}

// The device's answer to a version-3 packet: 285 bytes, the tag in any case, marked as a reply
// at byte 15, the request's MAC and the command 0x80000001 (little-endian) at byte 25.
bool ExpectV3Reply(const std::uint8_t* data, std::size_t size, const LanConfigPackets::Packet& request)
{
    static const std::uint8_t command[4] = {0x01, 0x00, 0x00, 0x80};
    return size == LanConfigPackets::kV3Size && SameIgnoringAsciiCase(data, "KORVEL.CFG.V3", 13) &&
           data[15] == 1 && std::memcmp(data + 17, request.data() + 17, 6) == 0 &&
           std::memcmp(data + 25, command, 4) == 0;
}

// A confirming answer has a non-zero verdict at byte 29 and echoes the sent IP, gateway, mask,
// both DNS servers (bytes 241 to 260) and the DHCP byte (261).
bool ExpectConfirmed(const std::uint8_t* data, const LanConfigPackets::Packet& request)
{
    if (data[29] == 0)
        return false;
    for (std::size_t i = 241; i <= 261; ++i) {
        if (data[i] != request[i])
            return false;
    }
    return true;
}

void CheckAgainst(const std::uint8_t* data, std::size_t size, const std::string& mac)
{
    const DeviceRecord record = Record(mac);
    const std::string digits = LanConfigPackets::MacDigits(mac);
    if (LanConfigPackets::IsLocateReplyFrom(data, size, digits) != ExpectLocateReply(data, size, digits))
        std::abort();

    for (const bool pointSearch : {false, true}) {
        const LanConfigPackets::Packet request = LanConfigPackets::ConfigV3(record, pointSearch);
        if (request.size() != LanConfigPackets::kV3Size)
            std::abort();
        const bool reply = LanConfigPackets::IsV3ReplyTo(data, size, request);
        if (reply != ExpectV3Reply(data, size, request))
            std::abort();
        if (reply && LanConfigPackets::V3ReplyConfirms(data, request) != ExpectConfirmed(data, request))
            std::abort();
        // A request is never taken for its own answer.
        if (LanConfigPackets::IsV3ReplyTo(request.data(), request.size(), request))
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    CheckAgainst(data, size, "02:4B:53:00:00:01");
    CheckAgainst(data, size, "02:4b:53:0a:bc:de");
    // The MAC the datagram itself carries, where a locate reply and a version-3 reply hold it.
    if (size >= LanConfigPackets::kLocateReplyMac + 6)
        CheckAgainst(data, size, MacText(data + LanConfigPackets::kLocateReplyMac, size % 2 == 0));
    if (size >= LanConfigPackets::kV3Mac + 6)
        CheckAgainst(data, size, MacText(data + LanConfigPackets::kV3Mac, size % 2 == 1));
    return 0;
}
