// Packet layouts of the LAN configuration protocol against their published offsets.
#include "DeviceRecord.h"
#include "IpAddressField.h"
#include "LanConfigPackets.h"
#include "NetworkAddressRule.h"

#include <QString>
#include <cstring>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Builds a device record with every field the packets use filled in. Its MAC text mixes upper- and
// lower-case hex, which must still parse to kMac.
DeviceRecord Working()
{
    DeviceRecord record;
    record.mac = "02:4b:44:0A:fF:01";
    record.ip = "192.168.2.113";
    record.gateway = "192.168.2.1";
    record.netmask = "255.255.255.0";
    record.dns1 = "8.8.8.8";
    record.dns2 = "8.8.4.4";
    record.dhcp = 2;
    record.password = "zeduv";
    return record;
}

// Returns the bytes of a C string without its terminator.
Bytes Text(const char* text)
{
    return Bytes(text, text + std::strlen(text));
}

// Describes the bytes expected at an offset in a packet; the name only labels failures.
struct Field
{
    const char* name;
    std::size_t offset;
    Bytes expected;
};

// Checks the packet's exact size and each field's bytes, then requires every byte that no field
// covers to be zero. The V2 fields, for example, cover all 33 bytes, so nothing is left over.
void ExpectLayout(const LanConfigPackets::Packet& packet, std::size_t size, const std::vector<Field>& fields)
{
    ASSERT_EQ(packet.size(), size);
    std::vector<bool> covered(size, false);
    for (const Field& field : fields) {
        // Stops before building the slice if a field would run past the end of the packet.
        ASSERT_LE(field.offset + field.expected.size(), size) << field.name;
        const Bytes actual(packet.begin() + static_cast<long>(field.offset),
                           packet.begin() + static_cast<long>(field.offset + field.expected.size()));
        EXPECT_EQ(actual, field.expected) << field.name << " at " << field.offset;
        for (std::size_t i = 0; i < field.expected.size(); ++i)
            covered[field.offset + i] = true;
    }
    // Every byte that no field names is zero.
    for (std::size_t i = 0; i < size; ++i) {
        if (!covered[i]) {
            EXPECT_EQ(packet[i], 0) << "byte " << i;
        }
    }
}

// Holds the six bytes that Working()'s MAC text parses to.
const Bytes kMac{0x02, 0x4B, 0x44, 0x0A, 0xFF, 0x01};

TEST(LanConfigPackets, LocateRequestIsTheBareTag)
{
    EXPECT_EQ(LanConfigPackets::LocateRequest(), Text("KORVEL.SEARCH.V1"));
}

TEST(LanConfigPackets, Version2Layout)
{
    // The fields follow without gaps: the 13-byte tag, the MAC at 13, two reserved bytes, then
    // address, gateway and mask of 4 bytes each, ending at byte 33.
    ExpectLayout(LanConfigPackets::ConfigV2(Working()), 33,
                 {
                     {"tag", 0, Text("KORVEL.CFG.V2")},
                     {"mac", 13, kMac},
                     {"reserved", 19, {0, 0}},
                     {"ip", 21, {192, 168, 2, 113}},
                     {"gateway", 25, {192, 168, 2, 1}},
                     {"mask", 29, {255, 255, 255, 0}},
                 });
}

TEST(LanConfigPackets, Version3Layout)
{
    // The layout is the same with and without point search, except for byte 262.
    for (const bool pointSearch : {false, true}) {
        SCOPED_TRACE(pointSearch);
        // The password field runs 96 bytes, from 145 up to the address at 241. Bytes 23–24, 29–48,
        // the rest of the user field, the rest of the password field and everything from 263 to
        // 284 must be zero.
        ExpectLayout(LanConfigPackets::ConfigV3(Working(), pointSearch), 285,
                     {
                         {"tag", 0, Text("KORVEL.CFG.V3")},
                         {"marker", 13, {0x24, 0xEC, 0x00, 0x01}},
                         {"mac", 17, kMac},
                         {"command", 25, {0x01, 0x00, 0x00, 0x80}},
                         {"user", 49, Text("admin")},
                         {"password", 145, Text("zeduv")},
                         {"ip", 241, {192, 168, 2, 113}},
                         {"gateway", 245, {192, 168, 2, 1}},
                         {"mask", 249, {255, 255, 255, 0}},
                         {"dns1", 253, {8, 8, 8, 8}},
                         {"dns2", 257, {8, 8, 4, 4}},
                         {"dhcp", 261, {2}},
                         {"point search", 262, {static_cast<std::uint8_t>(pointSearch ? 1 : 0)}},
                     });
    }
}

TEST(LanConfigPackets, Version3PasswordFillsAtMostItsField)
{
    DeviceRecord record = Working();
    // A 120-byte password against a 96-byte field fills bytes 145 to 240 completely, with no
    // terminator, and the rest is dropped.
    record.password = std::string(120, 'p');
    const auto packet = LanConfigPackets::ConfigV3(record, false);
    ASSERT_EQ(packet.size(), 285u);
    for (std::size_t i = 145; i < 241; ++i)
        ASSERT_EQ(packet[i], 'p') << i;
    EXPECT_EQ(packet[241], 192) << "the address follows untouched";
    // An empty password is sent as an empty field.
    record.password.clear();
    const auto empty = LanConfigPackets::ConfigV3(record, false);
    for (std::size_t i = 145; i < 241; ++i)
        ASSERT_EQ(empty[i], 0) << i;
}

TEST(LanConfigPackets, MacTexts)
{
    struct Case
    {
        const char* mac;
        bool parses;
    };
    // Dashes or colons may separate the six groups, and hex case does not matter. Five groups, an
    // empty text or a non-hex digit all fail.
    const Case cases[] = {
        {"02:4B:44:0A:FF:01", true},  {"02-4b-44-0a-ff-01", true}, {"02:4B:44:0A:FF", false}, {"", false},
        {"02:4B:44:0A:FG:01", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mac);
        const auto bytes = LanConfigPackets::ParseMac(c.mac);
        ASSERT_EQ(bytes.has_value(), c.parses);
        if (c.parses) {
            EXPECT_EQ(Bytes(bytes->begin(), bytes->end()), kMac);
        }
        DeviceRecord record = Working();
        record.mac = c.mac;
        // No packet for a MAC that addresses no device.
        EXPECT_EQ(LanConfigPackets::ConfigV2(record).empty(), !c.parses);
        EXPECT_EQ(LanConfigPackets::ConfigV3(record, false).empty(), !c.parses);
    }
    // MacDigits drops the separators and keeps each letter's case.
    EXPECT_EQ(LanConfigPackets::MacDigits("02:4b:44:0A:fF:01"), "024b440AfF01");
}

TEST(LanConfigPackets, LocateReplies)
{
    // A locate reply must be exactly 152 bytes, with the tag at offset 0 and the MAC bytes at
    // offset 106.
    Bytes reply(152, 0);
    std::memcpy(reply.data(), "korvel.search.v1", 16);
    std::memcpy(reply.data() + 106, kMac.data(), 6);
    const std::string digits = LanConfigPackets::MacDigits("02:4b:44:0a:ff:01");
    EXPECT_TRUE(LanConfigPackets::IsLocateReplyFrom(reply.data(), reply.size(), digits)) << "case ignored";
    EXPECT_FALSE(LanConfigPackets::IsLocateReplyFrom(reply.data(), reply.size(), "024B440AFF02"));
    // A reply one byte short, or one byte long, is refused.
    EXPECT_FALSE(LanConfigPackets::IsLocateReplyFrom(reply.data(), 151, digits));
    Bytes longer = reply;
    longer.push_back(0);
    EXPECT_FALSE(LanConfigPackets::IsLocateReplyFrom(longer.data(), longer.size(), digits));
    reply[3] = 'X';
    EXPECT_FALSE(LanConfigPackets::IsLocateReplyFrom(reply.data(), reply.size(), digits));
}

TEST(LanConfigPackets, Version3Replies)
{
    const auto request = LanConfigPackets::ConfigV3(Working(), false);
    // A confirming reply is the request with byte 15 set to 1, byte 29 set to 1 and the password
    // field zeroed.
    Bytes reply = request;
    reply[15] = 1;
    reply[29] = 1;
    std::memset(reply.data() + 145, 0, 96);
    EXPECT_TRUE(LanConfigPackets::IsV3ReplyTo(reply.data(), reply.size(), request));
    EXPECT_TRUE(LanConfigPackets::V3ReplyConfirms(reply.data(), request));

    struct Change
    {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
        bool isReply;
        bool confirms;
    };
    // Each change alters one byte of the good reply. Byte 15 back at 0, or a different MAC or
    // command byte, makes it no reply at all. Byte 29 at 0, or a different mask, second DNS or
    // DHCP byte, keeps it a reply that does not confirm. The tag's case and the point-search byte
    // are ignored.
    const Change changes[] = {
        {"own request echoed (byte 15 = 0)", 15, 0, false, false},
        {"lowercase tag", 0, 'k', true, true},
        {"other MAC", 22, 0x02, false, false},
        {"other command", 28, 0x00, false, false},
        {"refused", 29, 0, true, false},
        {"other mask", 251, 0, true, false},
        {"other second DNS", 260, 5, true, false},
        {"other DHCP", 261, 1, true, false},
        {"point-search byte differs", 262, 1, true, true},
    };
    for (const Change& change : changes) {
        SCOPED_TRACE(change.what);
        Bytes changed = reply;
        changed[change.offset] = change.value;
        const bool isReply = LanConfigPackets::IsV3ReplyTo(changed.data(), changed.size(), request);
        EXPECT_EQ(isReply, change.isReply);
        // V3ReplyConfirms takes no size, so it is only asked about data that IsV3ReplyTo has
        // already accepted.
        if (isReply) {
            EXPECT_EQ(LanConfigPackets::V3ReplyConfirms(changed.data(), request), change.confirms);
        }
    }
    // A reply one byte shorter than the 285-byte request is refused.
    EXPECT_FALSE(LanConfigPackets::IsV3ReplyTo(reply.data(), 284, request));
}

TEST(NetworkAddressRule, Netmasks)
{
    struct Case
    {
        std::uint32_t mask;
        bool valid;
    };
    // A valid mask is a run of ones from the top bit followed only by zeros, and both all zeros
    // and all ones count. So 0xFFFE0000 passes, while 0xFF00FF00 has a gap, 0xFFFFFF01 has a stray
    // low bit and 0x7FFFFFFF has a zero top bit.
    const Case cases[] = {
        {0xFFFFFF00u, true}, {0xFFFFFFFFu, true},  {0xFF00FF00u, false}, {0x00000000u, true},
        {0x80000000u, true}, {0xFFFFFF01u, false}, {0x7FFFFFFFu, false}, {0xFFFE0000u, true},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NetworkAddressRule::IsValidNetmask(c.mask), c.valid) << std::hex << c.mask;
}

TEST(NetworkAddressRule, AddressMaskAndGateway)
{
    struct Case
    {
        const char* address;
        const char* mask;
        const char* gateway;
        bool accepted;
    };
    const Case cases[] = {
        {"192.168.1.10", "255.255.255.0", "192.168.1.1", true},
        {"192.168.1.10", "255.255.255.0", "192.168.2.1", false},
        {"192.168.1.255", "255.255.0.0", "192.168.1.1", false},
        {"0.0.0.0", "255.255.255.0", "192.168.1.1", false},
        {"192.168.1.10", "0.0.0.0", "192.168.1.1", false},
        {"192.168.1.10", "255.255.255.0", "0.0.0.0", false},
        {"192.168.1.10", "255.0.255.0", "192.168.1.1", false},
        {"10.1.2.3", "255.0.0.0", "10.200.0.1", true},
    };
    for (const Case& c : cases) {
        std::uint32_t a = 0;
        std::uint32_t m = 0;
        std::uint32_t g = 0;
        // Every text is parsed first, so a case can only fail through Accepts.
        ASSERT_TRUE(IpAddressField::Read(QString::fromLatin1(c.address), a));
        ASSERT_TRUE(IpAddressField::Read(QString::fromLatin1(c.mask), m));
        ASSERT_TRUE(IpAddressField::Read(QString::fromLatin1(c.gateway), g));
        EXPECT_EQ(NetworkAddressRule::Accepts(a, m, g), c.accepted)
            << c.address << " " << c.mask << " " << c.gateway;
    }
}

} // namespace
