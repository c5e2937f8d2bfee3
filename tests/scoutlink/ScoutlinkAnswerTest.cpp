/*
 * Exercises DeviceSearch::parseAnswer directly, without sockets. A helper builds a well-formed
 * search reply for a given request id and encodes it. One test checks that parsing fills the
 * fixed-layout entry at its offsets and derives the key. The other checks that each of many
 * damaged variants is refused. parseAnswer takes the raw bytes, the id of the search being
 * answered and the local address the answer came through, and reports success as a bool.
 */
#include "DeviceSearch.h"
#include "Scoutlink.h"
#include "wire/Message.h"
#include "wire/MessageTypes.h"

#include <cstring>
#include <gtest/gtest.h>

using kestrel::scoutlink::DeviceSearch;
using kestrel::wire::Message;
namespace ws = kestrel::wire::search;

namespace {

// Builds a complete reply marked as a response, so each refusal case below changes one thing from
// a known-good answer.
Message answer(std::uint32_t id)
{
    Message m(ws::Reply, id, true);
    m.addInt32(1, 0);
    m.addText(ws::TagIp, "127.1.0.7");
    m.addText(ws::TagMac, "02:4B:53:00:00:07");
    m.addText(ws::TagModel, "IPC-2130");
    m.addInt32(ws::TagTcpPort, 9600);
    m.addInt32(ws::TagDeviceClass, 1);
    m.addInt32(ws::TagOnvifPort, 0);
    return m;
}

// Wraps parseAnswer with throwaway outputs. The default id 5 matches answer(5), so for a valid
// answer only the bytes decide the result.
bool parses(const std::vector<std::uint8_t>& bytes, std::uint32_t id = 5)
{
    DeviceSearch::Entry entry;
    std::string key;
    return DeviceSearch::parseAnswer(bytes.data(), bytes.size(), id, "127.0.0.1", entry, key);
}

} // namespace

TEST(ScoutlinkAnswer, ValidAnswerFillsTheEntry)
{
    const auto bytes = answer(5).encode();
    DeviceSearch::Entry entry;
    // Filling the entry with 0xEE first lets the zero checks below show that the parser clears
    // fields the answer lacks, rather than leaving them as they were.
    std::memset(entry.bytes, 0xEE, sizeof entry.bytes);
    std::string key;
    ASSERT_TRUE(DeviceSearch::parseAnswer(bytes.data(), bytes.size(), 5, "127.0.0.1", entry, key));
    // The key is the MAC in lower case with the colons dropped: "02:4B:53:00:00:07" becomes
    // "024b53000007".
    EXPECT_EQ(key, "024b53000007");
    EXPECT_STREQ(reinterpret_cast<const char*>(entry.bytes + SDK_ENTRY_IP), "127.1.0.7");
    EXPECT_STREQ(reinterpret_cast<const char*>(entry.bytes + SDK_ENTRY_MAC), "02:4B:53:00:00:07");
    EXPECT_STREQ(reinterpret_cast<const char*>(entry.bytes + SDK_ENTRY_LOCAL_ADDRESS), "127.0.0.1");
    // The TCP port is stored little-endian in two bytes: 9600 is 0x2580, so the first byte is 0x80
    // and the second 0x25.
    EXPECT_EQ(entry.bytes[SDK_ENTRY_TCP_PORT] | (entry.bytes[SDK_ENTRY_TCP_PORT + 1] << 8), 9600);
    EXPECT_EQ(entry.bytes[SDK_ENTRY_DEVICE_CLASS], 1);
    // Fields the answer lacks are zero, not left over.
    EXPECT_EQ(entry.bytes[SDK_ENTRY_CLOUD_ID], 0);
    EXPECT_EQ(entry.bytes[SDK_ENTRY_TCP_PORT + 2], 0);
}

TEST(ScoutlinkAnswer, BrokenAnswersAreRefused)
{
    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    // The first case keeps the bytes valid, but they answer search 6 while the helper asks for id
    // 5.
    cases.push_back({"answer to another search", answer(6).encode()});
    Message request = answer(5);
    request.setResponse(false);
    cases.push_back({"not a response", request.encode()});
    Message other = answer(5);
    other.setType(ws::Request);
    cases.push_back({"wrong type", other.encode()});
    auto cut = answer(5).encode();
    // The cut and padded copies differ from a valid answer only in length, by three bytes short
    // and one byte over.
    cut.resize(cut.size() - 3);
    cases.push_back({"cut short", cut});
    auto longer = answer(5).encode();
    longer.push_back(0);
    cases.push_back({"one byte too many", longer});
    Message noMac(ws::Reply, 5, true);
    noMac.addText(ws::TagIp, "127.1.0.7");
    cases.push_back({"no MAC", noMac.encode()});
    Message badMacOnly(ws::Reply, 5, true);
    badMacOnly.addText(ws::TagIp, "127.1.0.7");
    badMacOnly.addText(ws::TagMac, "02:4B:53:00:00:0G");
    cases.push_back({"MAC with a non-hex digit", badMacOnly.encode()});
    Message badIp(ws::Reply, 5, true);
    badIp.addText(ws::TagIp, "127.1.0.700");
    badIp.addText(ws::TagMac, "02:4B:53:00:00:07");
    cases.push_back({"bad IP", badIp.encode()});
    Message tooLong(ws::Reply, 5, true);
    tooLong.addText(ws::TagIp, "127.1.0.7");
    tooLong.addText(ws::TagMac, "02:4B:53:00:00:07");
    tooLong.addText(ws::TagCustomerCode, "C00001234"); // 9 bytes in an 8-byte span
    cases.push_back({"text wider than its span", tooLong.encode()});
    Message huge = answer(5);
    // Adds 3000 bytes under tag 99 to an otherwise valid answer.
    huge.addBytes(99, std::vector<std::uint8_t>(3000, 1));
    cases.push_back({"oversized", huge.encode()});
    cases.push_back(
        {"random bytes", std::vector<std::uint8_t>{0x4B, 0x53, 0x57, 0x52, 1, 1, 2, 1, 5, 0, 0, 0, 200}});

    for (const auto& c : cases)
        EXPECT_FALSE(parses(c.bytes)) << c.name;
    // The unaltered answer passes through the same helper, so the refusals above come from the
    // damage and not from the helper.
    EXPECT_TRUE(parses(answer(5).encode()));
}
