/*
 * Checks lockbox::AesCipher against the FIPS-197 known-answer vectors for each key length, plus
 * its refusal of other key lengths and its in-place use. Each vector becomes one parameterized
 * case that sets the key, checks the round count, encrypts one 16-byte block and decrypts the
 * expected cipher text back to the plain text.
 */
#include "AesCipher.h"

#include <array>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// Reads two hex digits per byte; a trailing odd digit is dropped because the loop needs i + 1 <
// size, so "0a1" yields just 0x0a.
std::vector<std::uint8_t> FromHex(const std::string& hex)
{
    std::vector<std::uint8_t> bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2) {
        bytes.push_back(static_cast<std::uint8_t>(std::stoul(hex.substr(i, 2), nullptr, 16)));
    }
    return bytes;
}

// Key, plain and cipher text are hex strings; rounds is what setKey must derive from the key's
// byte length (16, 24 or 32 bytes giving 10, 12 or 14).
struct KnownAnswer
{
    const char* name;
    const char* key;
    const char* plain;
    const char* cipher;
    int rounds;
};

// FIPS-197 appendix B and appendix C.1 to C.3.
const KnownAnswer kKnownAnswers[] = {
    {"AppendixB_128", "2b7e151628aed2a6abf7158809cf4f3c", "3243f6a8885a308d313198a2e0370734",
     "3925841d02dc09fbdc118597196a0b32", 10},
    {"AppendixC1_128", "000102030405060708090a0b0c0d0e0f", "00112233445566778899aabbccddeeff",
     "69c4e0d86a7b0430d8cdb78070b4c55a", 10},
    {"AppendixC2_192", "000102030405060708090a0b0c0d0e0f1011121314151617", "00112233445566778899aabbccddeeff",
     "dda97ca4864cdfe06eaf70a0ec0d7191", 12},
    {"AppendixC3_256", "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f",
     "00112233445566778899aabbccddeeff", "8ea2b7ca516745bfeafc49904b496089", 14},
};

class AesKnownAnswerTest : public testing::TestWithParam<KnownAnswer>
{
};

TEST_P(AesKnownAnswerTest, EncryptsAndDecryptsTheStandardVector)
{
    const KnownAnswer& v = GetParam();
    const auto key = FromHex(v.key);
    const auto plain = FromHex(v.plain);
    const auto expected = FromHex(v.cipher);

    lockbox::AesCipher cipher;
    // setKey takes the key length in bytes.
    ASSERT_TRUE(cipher.setKey(static_cast<int>(key.size()), key.data()));
    EXPECT_EQ(cipher.rounds(), v.rounds);

    std::array<std::uint8_t, 16> out{};
    cipher.encryptBlock(plain.data(), out.data());
    EXPECT_EQ(std::vector<std::uint8_t>(out.begin(), out.end()), expected);

    std::array<std::uint8_t, 16> back{};
    // The test expects decryptBlock to report 16, one block's bytes.
    EXPECT_EQ(cipher.decryptBlock(expected.data(), back.data()), 16);
    EXPECT_EQ(std::vector<std::uint8_t>(back.begin(), back.end()), plain);
}

INSTANTIATE_TEST_SUITE_P(Fips197, AesKnownAnswerTest, testing::ValuesIn(kKnownAnswers),
                         [](const testing::TestParamInfo<KnownAnswer>& testInfo) {
                             return std::string(testInfo.param.name);
                         });

TEST(AesCipherTest, RefusesOtherKeyLengths)
{
    const std::array<std::uint8_t, 32> key{};
    lockbox::AesCipher cipher;
    for (int length : {0, 8, 15, 17, 20, 31, 33}) {
        EXPECT_FALSE(cipher.setKey(length, key.data())) << length;
    }
    EXPECT_TRUE(cipher.setKey(16, key.data()));
}

TEST(AesCipherTest, EncryptsInPlace)
{
    const auto key = FromHex("000102030405060708090a0b0c0d0e0f");
    auto block = FromHex("00112233445566778899aabbccddeeff");
    lockbox::AesCipher cipher;
    cipher.setKey(16, key.data());
    // Input and output share one buffer, so the cipher must not rely on them being distinct.
    cipher.encryptBlock(block.data(), block.data());
    EXPECT_EQ(block, FromHex("69c4e0d86a7b0430d8cdb78070b4c55a"));
    cipher.decryptBlock(block.data(), block.data());
    EXPECT_EQ(block, FromHex("00112233445566778899aabbccddeeff"));
}

} // namespace
