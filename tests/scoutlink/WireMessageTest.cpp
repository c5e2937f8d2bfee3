/*
 * Tests the wire message format: a Message made with a type, a request id and a response flag
 * collects tagged fields of four kinds, encode() writes a fixed header followed by the body, and
 * decode() rebuilds the message or refuses the frame. The tests check the header bytes, that every
 * field kind survives a round trip, that malformed frames and bodies over a given limit are
 * refused, and that makeResponse() keeps the request's id and type.
 */
#include "wire/Message.h"
#include "wire/MessageTypes.h"

#include <cstring>
#include <gtest/gtest.h>

using kestrel::wire::Message;

TEST(WireMessage, RoundTripKeepsHeaderAndEveryFieldKind)
{
    // Type 0x0206 with request id 77, flagged as a response; the header checks below find this
    // type stored low byte first at bytes 6 and 7.
    Message m(0x0206, 77, true);
    // The int32 at tag 1 is what status() reads back below, so -5 comes back as the status.
    m.addInt32(1, -5);
    m.addInt64(16, 0x1122334455667788LL);
    m.addText(17, "admin");
    // A second text at the same tag is kept, not replaced: texts(17) returns both, in the order
    // added.
    m.addText(17, "guest");
    const std::vector<std::uint8_t> blob{0, 1, 2, 255};
    m.addBytes(18, blob);
    const auto bytes = m.encode();
    // The frame is exactly the fixed header plus the body, with no padding or trailer.
    ASSERT_EQ(bytes.size(), kestrel::wire::kHeaderSize + m.bodySize());
    EXPECT_EQ(std::memcmp(bytes.data(), "KSWR", 4), 0);
    // Byte 4 is the version (the malformed test refuses 2 there) and byte 5 the flags, where the
    // response flag shows as 1.
    EXPECT_EQ(bytes[4], 1);
    EXPECT_EQ(bytes[5], 1);
    EXPECT_EQ(bytes[6], 0x06);
    EXPECT_EQ(bytes[7], 0x02);

    const auto back = Message::decode(bytes);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->type(), 0x0206);
    EXPECT_EQ(back->requestId(), 77u);
    EXPECT_TRUE(back->isResponse());
    EXPECT_EQ(back->status(), -5);
    EXPECT_EQ(back->int64(16), 0x1122334455667788LL);
    EXPECT_EQ(back->texts(17), (std::vector<std::string>{"admin", "guest"}));
    EXPECT_EQ(back->bytes(18), blob);
    // A tag read with the wrong kind is absent.
    EXPECT_FALSE(back->int32(17));
    // A tag that was never added is absent as well.
    EXPECT_FALSE(back->text(99));
}

TEST(WireMessage, MalformedFramesAreRefused)
{
    Message m(0x0101, 9);
    m.addText(16, "127.0.0.1");
    m.addInt32(23, 9600);
    const auto good = m.encode();
    ASSERT_TRUE(Message::decode(good));

    struct Case
    {
        const char* name;
        std::vector<std::uint8_t> bytes;
    };
    std::vector<Case> cases;
    cases.push_back({"empty", {}});
    // Ten bytes stop before byte 12, which the later cases treat as the body length.
    cases.push_back({"header only, short", std::vector<std::uint8_t>(good.begin(), good.begin() + 10)});
    auto badMagic = good;
    badMagic[0] = 'X';
    cases.push_back({"bad magic", badMagic});
    auto badVersion = good;
    badVersion[4] = 2;
    cases.push_back({"bad version", badVersion});
    auto badFlags = good;
    badFlags[5] = 0x80;
    cases.push_back({"unknown flag", badFlags});
    cases.push_back({"body cut short", std::vector<std::uint8_t>(good.begin(), good.end() - 1)});
    auto extra = good;
    extra.push_back(0);
    cases.push_back({"trailing byte", extra});
    auto longer = good;
    longer[12] = static_cast<std::uint8_t>(longer[12] + 1);
    cases.push_back({"length claims more", longer});
    auto badKind = good;
    // In the body, the first field's kind sits at offset 2 and its length at offset 3; kind 9 is
    // not one of the four.
    badKind[kestrel::wire::kHeaderSize + 2] = 9;
    cases.push_back({"unknown field kind", badKind});
    auto fieldOverrun = good;
    fieldOverrun[kestrel::wire::kHeaderSize + 3] = 200;
    cases.push_back({"field longer than body", fieldOverrun});
    Message wrongInt(0x0101, 9);
    wrongInt.addInt32(23, 1);
    auto wrongIntBytes = wrongInt.encode();
    wrongIntBytes[kestrel::wire::kHeaderSize + 3] = 3; // int32 declared with 3 bytes
    wrongIntBytes.pop_back();
    // One value byte is dropped and the body length lowered by one, so the frame's sizes agree and
    // only the int32's declared size of 3 is wrong.
    wrongIntBytes[12] = static_cast<std::uint8_t>(wrongIntBytes[12] - 1);
    cases.push_back({"int32 of three bytes", wrongIntBytes});

    // Every case must be refused; the name printed with a failure tells which.
    for (const auto& c : cases)
        EXPECT_FALSE(Message::decode(c.bytes)) << c.name;
}

TEST(WireMessage, BodyLimitRefusesHugeHeaders)
{
    Message m(0x0302, 1);
    m.addBytes(18, std::vector<std::uint8_t>(3000, 1));
    const auto bytes = m.encode();
    EXPECT_TRUE(Message::decode(bytes));
    // The 3000-byte field makes the body larger than 2048, so decode refuses it with that limit,
    // while the call without a limit above accepts it.
    EXPECT_FALSE(Message::decode(bytes, 2048));
    // decodeHeader applies the same limit.
    EXPECT_FALSE(Message::decodeHeader(bytes, 2048));
}

TEST(WireMessage, ResponseCarriesRequestIdAndStatus)
{
    const Message request(kestrel::wire::session::Reboot, 1234);
    const Message response = request.makeResponse(kestrel::wire::status::NotLoggedIn);
    EXPECT_TRUE(response.isResponse());
    EXPECT_EQ(response.requestId(), 1234u);
    EXPECT_EQ(response.type(), kestrel::wire::session::Reboot);
    EXPECT_EQ(response.status(), kestrel::wire::status::NotLoggedIn);
    // A default Message, with no fields added, reports BadRequest.
    EXPECT_EQ(Message().status(), kestrel::wire::status::BadRequest);
}
