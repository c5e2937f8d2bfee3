/*
 * Builds raw configuration bodies by hand and feeds them, together with serialized samples, to
 * each object from samples::AllObjects. A body is the magic 'Z','C', a version byte, a 16-bit type
 * and a 32-bit length, followed by fields. Each field is a 16-bit tag, a kind byte, a 32-bit
 * length and the value, all most significant byte first. The tests cover round trips, truncation
 * at every length, a catalogue of malformed bodies, the nesting depth limit and unknown tags. A
 * failed Deserialize must leave the object as it was.
 */
#include "ConfigSamples.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Type 10 with no fields gives the 9 bytes 'Z','C',1,0,10,0,0,0,0.
Bytes Body(int type, const Bytes& fields, std::uint8_t version = 1)
{
    Bytes body = {'Z', 'C', version, static_cast<std::uint8_t>(type >> 8), static_cast<std::uint8_t>(type)};
    auto length = static_cast<std::uint32_t>(fields.size());
    // The length goes out most significant byte first: 300 becomes 0,0,1,44.
    for (int shift = 24; shift >= 0; shift -= 8)
        body.push_back(static_cast<std::uint8_t>(length >> shift));
    body.insert(body.end(), fields.begin(), fields.end());
    return body;
}

// The length is passed apart from the value, so cases can declare lengths that disagree with the
// bytes present.
Bytes Field(std::uint16_t tag, std::uint8_t kind, const Bytes& value, std::uint32_t length)
{
    // Sized once and filled in place: appending an empty value to a vector built from a brace
    // list draws a bogus out-of-bounds warning from GCC 12's optimiser.
    constexpr std::size_t kHeaderSize = 7;
    Bytes out(kHeaderSize + value.size());
    out[0] = static_cast<std::uint8_t>(tag >> 8);
    out[1] = static_cast<std::uint8_t>(tag);
    out[2] = kind;
    out[3] = static_cast<std::uint8_t>(length >> 24);
    out[4] = static_cast<std::uint8_t>(length >> 16);
    out[5] = static_cast<std::uint8_t>(length >> 8);
    out[6] = static_cast<std::uint8_t>(length);
    std::copy(value.begin(), value.end(), out.begin() + kHeaderSize);
    return out;
}

Bytes Field(std::uint16_t tag, std::uint8_t kind, const Bytes& value)
{
    // In the usual form, the declared length is the value's size.
    return Field(tag, kind, value, static_cast<std::uint32_t>(value.size()));
}

TEST(ConfigBody, EveryObjectRoundTrips)
{
    for (auto& pair : samples::AllObjects()) {
        SCOPED_TRACE(pair.filled->ObjectType());
        Bytes body;
        ASSERT_EQ(pair.filled->Serialize(body), ZY_CFG_OK);
        // The filled body must differ from the default one; otherwise the round trip would pass
        // trivially.
        EXPECT_NE(body, pair.empty->Serialize()) << "the sample leaves everything at its default";
        ASSERT_EQ(pair.empty->Deserialize(body), ZY_CFG_OK);
        // Serializing the object that was read back must reproduce the bytes exactly.
        EXPECT_EQ(pair.empty->Serialize(), body);
    }
}

TEST(ConfigBody, WrongObjectTypeIsRefused)
{
    Bytes rule = samples::PasswordRule().Serialize();
    CZYDeviceInfo info = samples::DeviceInfo();
    EXPECT_EQ(info.Deserialize(rule), ZY_CFG_ERR_WRONG_TYPE);
    // The sample's 8 digital channels must survive the refused body.
    EXPECT_EQ(info.m_wDigitChannelCount, 8) << "a refused body changes nothing";
}

TEST(ConfigBody, EveryTruncationIsAnErrorAndChangesNothing)
{
    for (auto& pair : samples::AllObjects()) {
        Bytes body = pair.filled->Serialize();
        Bytes before = pair.empty->Serialize();
        // Every prefix shorter than the full body must fail with a negative code.
        for (std::size_t cut = 0; cut < body.size(); ++cut) {
            Bytes shortBody(body.begin(), body.begin() + static_cast<std::ptrdiff_t>(cut));
            ASSERT_LT(pair.empty->Deserialize(shortBody), 0)
                << "type " << pair.filled->ObjectType() << " cut " << cut;
            // A cut body whose header still claims the full length.
            if (cut >= IZYConfig::kHeaderSize) {
                Bytes fixed = Body(pair.filled->ObjectType(),
                                   Bytes(shortBody.begin() + IZYConfig::kHeaderSize, shortBody.end()));
                int rc = pair.empty->Deserialize(fixed);
                if (rc != ZY_CFG_OK) {
                    ASSERT_EQ(pair.empty->Serialize(), before);
                }
                // Resets the object to its default state, since a successful parse above changed
                // it.
                pair.empty->Deserialize(before);
            }
        }
        EXPECT_EQ(pair.empty->Serialize(), before);
    }
}

struct MalformedCase
{
    const char* name;
    Bytes body;
    int expected;
};

std::vector<MalformedCase> MalformedCases()
{
    const int rule = ZY_OBJ_PASSWORD_RULE;
    const int osd = ZY_OBJ_CHN_OSD_CFG;
    const int search = ZY_OBJ_SEARCH_IPC_INFO;
    // Wraps an empty record 20 more times, giving 21 nested record fields.
    Bytes deep = Field(1, 6, {});
    for (int i = 0; i < 20; ++i)
        deep = Field(1, 6, deep);
    Bytes manyEntries;
    // 1025 search entries, each a record holding one text field, to exceed the entry limit.
    for (int i = 0; i < 1025; ++i) {
        Bytes entry = Field(1, 6, Field(2, 5, {'1'}));
        manyEntries.insert(manyEntries.end(), entry.begin(), entry.end());
    }
    return {
        {"empty", {}, ZY_CFG_ERR_TRUNCATED},
        {"short header", {'Z', 'C', 1, 0}, ZY_CFG_ERR_TRUNCATED},
        {"bad magic", {'X', 'C', 1, 0, 10, 0, 0, 0, 0}, ZY_CFG_ERR_WRONG_TYPE},
        {"newer version", Body(rule, {}, 2), ZY_CFG_ERR_VERSION},
        {"length past end", {'Z', 'C', 1, 0, 10, 0, 0, 0, 9}, ZY_CFG_ERR_TRUNCATED},
        {"length of 4 GiB", {'Z', 'C', 1, 0, 10, 0xff, 0xff, 0xff, 0xff}, ZY_CFG_ERR_TRUNCATED},
        {"trailing bytes",
         [] {
             Bytes b = Body(ZY_OBJ_PASSWORD_RULE, {});
             b.push_back(0);
             return b;
         }(),
         ZY_CFG_ERR_BAD_FIELD},
        {"field header cut", Body(rule, {0, 1, 1}), ZY_CFG_ERR_TRUNCATED},
        {"field length past end", Body(rule, Field(1, 1, {1}, 2)), ZY_CFG_ERR_TRUNCATED},
        {"field length overflow", Body(rule, Field(1, 1, {1}, 0xffffffffu)), ZY_CFG_ERR_TRUNCATED},
        {"u8 given as text", Body(rule, Field(1, 5, {1})), ZY_CFG_ERR_WRONG_TYPE},
        {"u8 of two bytes", Body(rule, Field(1, 1, {1, 2})), ZY_CFG_ERR_WRONG_TYPE},
        {"i32 of three bytes", Body(osd, Field(1, 4, {0, 0, 1})), ZY_CFG_ERR_WRONG_TYPE},
        {"bool of 2", Body(osd, Field(3, 1, {2})), ZY_CFG_ERR_BAD_FIELD},
        {"name too long", Body(osd, Field(6, 5, Bytes(65, 'a'))), ZY_CFG_ERR_OVERSIZE},
        {"record given as u32", Body(search, Field(1, 3, {0, 0, 0, 1})), ZY_CFG_ERR_WRONG_TYPE},
        {"too many entries", Body(search, manyEntries), ZY_CFG_ERR_OVERSIZE},
        {"record where a number belongs", Body(ZY_OBJ_PTZ_ADV_CFG, Field(4, 6, deep)), ZY_CFG_ERR_WRONG_TYPE},
        {"too many OSD elements",
         Body(osd,
              [] {
                  Bytes b;
                  for (int i = 0; i < 3; ++i) {
                      Bytes f = Field(7, 6, {});
                      b.insert(b.end(), f.begin(), f.end());
                  }
                  return b;
              }()),
         ZY_CFG_ERR_OVERSIZE},
        {"body above the limit", Body(search, Field(9, 5, Bytes(zylimits::kMaxBodySize, 'x'))),
         ZY_CFG_ERR_OVERSIZE},
    };
}

TEST(ConfigBody, MalformedBodiesGiveErrors)
{
    for (const MalformedCase& c : MalformedCases()) {
        SCOPED_TRACE(c.name);
        for (auto& pair : samples::AllObjects()) {
            int type = 0;
            // Each case goes to every object type. The exact code is checked only when
            // PeekObjectType reads this object's type from the body; the other types need only a
            // negative code and no change.
            bool ofThisType = IZYConfig::PeekObjectType(c.body.data(), c.body.size(), type) == ZY_CFG_OK &&
                              type == pair.filled->ObjectType();
            Bytes before = pair.filled->Serialize();
            int rc = pair.filled->Deserialize(c.body);
            EXPECT_LT(rc, 0);
            if (ofThisType) {
                EXPECT_EQ(rc, c.expected);
            }
            EXPECT_EQ(pair.filled->Serialize(), before);
        }
    }
}

TEST(ConfigBody, RecordsNestDeeperThanTheLimitAreRefused)
{
    Bytes inner = Field(1, 6, {});
    ZYField field;
    // A reader already at kMaxDepth cannot open a nested record. One level lower it can, and the
    // empty record's Next gives 0 where a read field gives 1.
    ZYFieldReader top(inner.data(), inner.size(), zylimits::kMaxDepth);
    ASSERT_EQ(top.Next(field), 1);
    ZYFieldReader nested(nullptr, 0);
    EXPECT_EQ(field.GetRecord(nested), ZY_CFG_ERR_DEPTH);
    ZYFieldReader shallow(inner.data(), inner.size(), zylimits::kMaxDepth - 1);
    ASSERT_EQ(shallow.Next(field), 1);
    EXPECT_EQ(field.GetRecord(nested), ZY_CFG_OK);
    EXPECT_EQ(nested.Next(field), 0);
}

TEST(ConfigBody, UnknownFieldsAreSkipped)
{
    // Tag 99 is unknown to the password rule and is skipped, while tag 2 still sets the minimum
    // length to 12.
    Bytes fields = Field(99, 5, {'n', 'e', 'w'});
    Bytes known = Field(2, 1, {12});
    fields.insert(fields.end(), known.begin(), known.end());
    CZYPasswordRule rule;
    ASSERT_EQ(rule.Deserialize(Body(ZY_OBJ_PASSWORD_RULE, fields)), ZY_CFG_OK);
    EXPECT_EQ(rule.m_byMinLength, 12);
    EXPECT_EQ(rule.m_byEnable, 0) << "absent fields take their defaults";
}

} // namespace
