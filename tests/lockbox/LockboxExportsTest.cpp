/*
 * Tests the exported EncryptString and DecryptString functions, which turn one 16-byte block into
 * 32 upper-case hexadecimal digits plus a terminator and back again. Small wrappers make each call
 * and check its return value. ReferenceEncrypt runs OpenSSL's AES-128-ECB under the key parsed
 * from KESTREL_LOCKBOX_KEY_HEX, so that results can be checked against a cipher outside the code
 * under test. The tests cover agreement with that reference, round trips, exact buffer bounds on
 * both sides, lenient and case-insensitive parsing of the digits, and calls from two threads at
 * once. Random blocks come from std::mt19937 with fixed seeds, so a failing index can be repeated.
 */
#include "AesCipher.h"
#include "Lockbox.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using Block = std::array<std::uint8_t, 16>;

// Passes the block as a char pointer, so zero bytes inside it would cut the input short if the
// callee read it as a C string. The 33-character buffer holds 32 digits and the terminator, and
// the call is expected to return 2.
std::string Encrypt(const Block& plain)
{
    std::array<char, 33> out{};
    EXPECT_EQ(EncryptString(reinterpret_cast<const char*>(plain.data()), out.data()), 2);
    return std::string(out.data());
}

// DecryptString reads the digits from the start of hex and writes 16 bytes straight into the
// block, and it is expected to return 16.
Block Decrypt(const std::string& hex)
{
    Block out{};
    EXPECT_EQ(DecryptString(hex.data(), reinterpret_cast<char*>(out.data())), 16);
    return out;
}

// Writes the high nibble first, so the byte 0xA7 becomes "A7"; the result has two characters per
// byte.
std::string ToUpperHex(const std::uint8_t* bytes, std::size_t count)
{
    static const char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    for (std::size_t i = 0; i < count; ++i) {
        hex += kDigits[bytes[i] >> 4];
        hex += kDigits[bytes[i] & 15];
    }
    return hex;
}

// Keeps only the low 8 bits of each 32-bit draw, so one draw is used per byte and a given seed
// always gives the same sequence of blocks.
Block RandomBlock(std::mt19937& random)
{
    Block block{};
    for (auto& b : block) {
        b = static_cast<std::uint8_t>(random());
    }
    return block;
}

// Reads the key macro two digits per byte: byte i comes from characters 2i and 2i+1. The macro
// must hold at least 32 hexadecimal digits, otherwise substr or stoul throws.
std::array<std::uint8_t, 16> ConfiguredKey()
{
    const std::string hex = KESTREL_LOCKBOX_KEY_HEX;
    std::array<std::uint8_t, 16> key{};
    for (std::size_t i = 0; i < key.size(); ++i) {
        key[i] = static_cast<std::uint8_t>(std::stoul(hex.substr(2 * i, 2), nullptr, 16));
    }
    return key;
}

// An independent AES-128-ECB of one block.
std::string ReferenceEncrypt(const Block& plain)
{
    const auto key = ConfiguredKey();
    EVP_CIPHER_CTX* ctx = EVP_CIPHER_CTX_new();
    std::array<std::uint8_t, 32> out{};
    int length = 0;
    EXPECT_EQ(EVP_EncryptInit_ex(ctx, EVP_aes_128_ecb(), nullptr, key.data(), nullptr), 1);
    // With padding off, a single 16-byte update produces exactly one 16-byte block and no final
    // call is needed; the 32-byte buffer still leaves room for a padded block.
    EVP_CIPHER_CTX_set_padding(ctx, 0);
    EXPECT_EQ(EVP_EncryptUpdate(ctx, out.data(), &length, plain.data(), 16), 1);
    EXPECT_EQ(length, 16);
    EVP_CIPHER_CTX_free(ctx);
    // Upper case, to match what EncryptString writes, so the two strings can be compared directly.
    return ToUpperHex(out.data(), 16);
}

TEST(LockboxExportsTest, DefaultKeyIsTheShippedOne)
{
    // Stored customer ids were made with this key; a build that changes it cannot read them.
    const auto key = ConfiguredKey();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(key.data()), key.size()), "mqzvrwlpnhtbxcgy");
}

TEST(LockboxExportsTest, AgreesWithAnIndependentAes128)
{
    // The all-zero block is checked before the random ones. ASSERT stops at the first random
    // mismatch and reports its index.
    std::mt19937 random(1234);
    Block zero{};
    EXPECT_EQ(Encrypt(zero), ReferenceEncrypt(zero));
    for (int i = 0; i < 500; ++i) {
        const Block plain = RandomBlock(random);
        ASSERT_EQ(Encrypt(plain), ReferenceEncrypt(plain)) << i;
    }
}

TEST(LockboxExportsTest, RoundTripsRandomBlocksIncludingZeroBytes)
{
    std::mt19937 random(99);
    for (int i = 0; i < 500; ++i) {
        Block plain = RandomBlock(random);
        // Every third round zeroes the byte at i % 16. For example, at i = 18 byte 2 is set to 0,
        // so zeros land at many different positions.
        if (i % 3 == 0) {
            plain[static_cast<std::size_t>(i % 16)] = 0; // a zero byte inside the block
        }
        EXPECT_EQ(Decrypt(Encrypt(plain)), plain) << i;
    }
}

TEST(LockboxExportsTest, BytesAfterAZeroByteTakePartInTheCipher)
{
    // The blocks differ only in their last byte, which follows fifteen zeros, so an encrypter that
    // stopped at the first zero byte would give equal texts.
    Block a{};
    Block b{};
    b[15] = 1;
    EXPECT_NE(Encrypt(a), Encrypt(b));
    // The length stays 32 even when the first byte is zero.
    EXPECT_EQ(Encrypt(a).size(), 32u);
}

TEST(LockboxExportsTest, WritesThirtyThreeBytesOfUpperCaseDigitsExactly)
{
    std::mt19937 random(7);
    for (int i = 0; i < 200; ++i) {
        const Block plain = RandomBlock(random);
        std::array<char, 40> out;
        out.fill('#');
        // The output starts two characters into a buffer filled with '#', so a write before the
        // start or past the 33rd character would change one of the guards.
        EncryptString(reinterpret_cast<const char*>(plain.data()), out.data() + 2);
        EXPECT_EQ(out[0], '#');
        EXPECT_EQ(out[1], '#');
        for (int j = 0; j < 32; ++j) {
            const char c = out[static_cast<std::size_t>(j + 2)];
            EXPECT_TRUE((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F')) << c;
        }
        // out[34] is the 33rd character written, the terminator.
        EXPECT_EQ(out[34], '\0');
        for (std::size_t j = 35; j < out.size(); ++j) {
            EXPECT_EQ(out[j], '#');
        }
    }
}

TEST(LockboxExportsTest, DecryptNeverWritesASeventeenthByte)
{
    std::array<char, 20> out;
    out.fill('#');
    // The ciphertext of the all-zero block decrypts to sixteen zeros, which are easy to tell apart
    // from the '#' guards.
    const std::string hex = Encrypt(Block{});
    // No terminator is read after the 32 digits: the text goes on with more characters.
    const std::string longer = hex + "FFFF";
    // The output starts at out[1], so out[0] and out[17] onward must keep their guards, and the
    // extra "FFFF" after the 32 digits must not be read.
    EXPECT_EQ(DecryptString(longer.data(), out.data() + 1), 16);
    EXPECT_EQ(out[0], '#');
    for (int i = 1; i <= 16; ++i) {
        EXPECT_EQ(out[static_cast<std::size_t>(i)], '\0');
    }
    EXPECT_EQ(out[17], '#');
    EXPECT_EQ(out[18], '#');
}

TEST(LockboxExportsTest, LowerAndMixedCaseDecryptLikeUpperCase)
{
    std::mt19937 random(5);
    for (int i = 0; i < 50; ++i) {
        const Block plain = RandomBlock(random);
        const std::string upper = Encrypt(plain);
        std::string lower = upper;
        std::string mixed = upper;
        for (std::size_t j = 0; j < upper.size(); ++j) {
            // The cast to unsigned char keeps std::tolower defined for every char value. mixed
            // lowers only the even positions, so each pair ends up with one case of each.
            lower[j] = static_cast<char>(std::tolower(static_cast<unsigned char>(upper[j])));
            if (j % 2 == 0) {
                mixed[j] = lower[j];
            }
        }
        EXPECT_EQ(Decrypt(lower), plain);
        EXPECT_EQ(Decrypt(mixed), plain);
    }
}

// What DecryptString makes of the digits: decrypting then encrypting again gives the canonical
// text of the block the parser read.
struct ParseCase
{
    const char* name;
    std::string text;   // 32 characters
    std::string parsed; // the 16 bytes read, as canonical upper-case hex
};

std::string Repeat(const std::string& pair, int times)
{
    std::string text;
    for (int i = 0; i < times; ++i) {
        text += pair;
    }
    return text;
}

// Thirty '0' characters, so each case's first two characters plus kRest make exactly 32.
const std::string kRest = Repeat("00", 15);

// Each case gives the text and the bytes the parser is expected to read. "0g" reads as 0*16 + 16 =
// 16, giving "10", and "g0" reads as 16*16 = 256, which wraps to "00". Blanks, signs, NUL and
// non-ASCII characters turn their whole pair into 00, and a bad pair in the middle leaves the
// pairs around it unchanged.
std::vector<ParseCase> ParseCases()
{
    return {
        {"PlainDigits", "0123456789abcdefABCDEF0011223344", "0123456789ABCDEFABCDEF0011223344"},
        {"ZeroThenG", "0g" + kRest, "10" + kRest},
        {"GThenZero", "g0" + kRest, "00" + kRest},
        {"LettersPastF", "zz" + kRest, "53" + kRest}, // (35 * 16 + 35) mod 256
        {"UpperLettersPastF", "ZZ" + kRest, "53" + kRest},
        {"BlankFirst", " 7" + kRest, "00" + kRest},
        {"BlankSecond", "7 " + kRest, "00" + kRest},
        {"SignFirst", "-1" + kRest, "00" + kRest},
        {"SignSecond", "1+" + kRest, "00" + kRest},
        {"ZeroByte",
         std::string("\0"
                     "5",
                     2) +
             kRest,
         "00" + kRest},
        {"ZeroByteSecond", std::string("5\0", 2) + kRest, "00" + kRest},
        {"HighByte", "\xC3\xA9" + kRest, "00" + kRest},
        {"BadPairInTheMiddle", "AB" + Repeat("00", 7) + "!?" + Repeat("00", 6) + "CD",
         "AB" + Repeat("00", 14) + "CD"},
        {"AllJunk", Repeat("..", 16), Repeat("00", 16)},
    };
}

TEST(LockboxExportsTest, ParsesHexadecimalPairsAsTheStoredTextsExpect)
{
    for (const ParseCase& c : ParseCases()) {
        ASSERT_EQ(c.text.size(), 32u) << c.name;
        // Encrypting the decrypted block gives back the hex of exactly the bytes the parser read,
        // because encryption undoes decryption under the same key.
        Block decrypted = Decrypt(c.text);
        EXPECT_EQ(Encrypt(decrypted), c.parsed) << c.name;
    }
}

// The expected texts are made in a single thread first, so each thread's results are compared with
// a sequential run.
TEST(LockboxExportsTest, TwoThreadsGetTheSameResultsAsOneAfterTheOther)
{
    std::mt19937 random(42);
    std::vector<Block> blocks;
    for (int i = 0; i < 2000; ++i) {
        blocks.push_back(RandomBlock(random));
    }
    std::vector<std::string> expected;
    for (const Block& b : blocks) {
        expected.push_back(Encrypt(b));
    }

    // Each thread appends only to its own mismatches vector. blocks and expected are only read, so
    // the two threads write to no shared container.
    auto work = [&](std::vector<int>& mismatches) {
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            std::array<char, 33> hex{};
            EncryptString(reinterpret_cast<const char*>(blocks[i].data()), hex.data());
            Block back{};
            DecryptString(hex.data(), reinterpret_cast<char*>(back.data()));
            // Compares the std::string with the buffer through operator!=, which reads the buffer
            // up to its terminator.
            if (expected[i] != hex.data() || back != blocks[i]) {
                mismatches.push_back(static_cast<int>(i));
            }
        }
    };
    std::vector<int> first;
    std::vector<int> second;
    std::thread a(work, std::ref(first));
    std::thread b(work, std::ref(second));
    a.join();
    b.join();
    EXPECT_TRUE(first.empty());
    EXPECT_TRUE(second.empty());
}

} // namespace
