/*
 * Tests Tool::EncryptText and Tool::DecryptText, which rewrite a std::string in place between
 * plain text and upper-case hexadecimal digits, 32 per block of 16 bytes. EncryptText returns 1 on
 * success and 255 for empty text. DecryptText returns 1, or -1 with the text left as it was.
 * BlockDigits builds single blocks straight from EncryptString, so the tests can decrypt blocks
 * that EncryptText would not produce.
 */
#include "Lockbox.h"
#include "Tool.h"

#include <algorithm>
#include <cctype>
#include <gtest/gtest.h>

namespace {

bool IsUpperHex(const std::string& text)
{
    return std::all_of(text.begin(), text.end(),
                       [](char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'); });
}

// Checks the success code on every call, so each test can use the cipher text directly.
std::string Encrypted(std::string text)
{
    EXPECT_EQ(Tool::EncryptText(text), 1);
    return text;
}

// The 32 digits of one block of 16 bytes, straight from the library.
std::string BlockDigits(const char (&bytes)[17])
{
    char digits[33] = {};
    EncryptString(bytes, digits);
    return digits;
}

TEST(ToolEncryptionTest, CipherTextLengthFollowsTheBlocks)
{
    struct Case
    {
        std::string plain;
        std::size_t digits;
    };
    // 16 bytes fill exactly one block. A 17th byte starts a second block, giving 64 digits.
    const Case cases[] = {
        {"x", 32},
        {"C0000", 32},
        {std::string(15, 'a'), 32},
        {std::string(16, 'a'), 32}, // no extra block
        {std::string(17, 'a'), 64},
        {std::string(32, 'a'), 64},
        {std::string(33, 'a'), 96},
    };
    for (const Case& c : cases) {
        const std::string cipher = Encrypted(c.plain);
        EXPECT_EQ(cipher.size(), c.digits) << c.plain;
        EXPECT_TRUE(IsUpperHex(cipher)) << cipher;
    }
}

TEST(ToolEncryptionTest, EmptyTextIsNotEncrypted)
{
    std::string text;
    EXPECT_EQ(Tool::EncryptText(text), 255);
    EXPECT_TRUE(text.empty());
}

TEST(ToolEncryptionTest, EncryptionStopsAtTheFirstZeroByte)
{
    // The 12-byte string has a zero at index 5, so only "C0000" is encrypted.
    EXPECT_EQ(Encrypted(std::string("C0000\0hidden", 12)), Encrypted("C0000"));
}

TEST(ToolEncryptionTest, CustomerCodesRoundTrip)
{
    for (const std::string plain : {"C0000", "C0000C0001", "ABCDEABCDEABCDEABCDE", "12345"}) {
        std::string text = Encrypted(plain);
        EXPECT_EQ(Tool::DecryptText(text), 1);
        EXPECT_EQ(text, plain);
    }
}

TEST(ToolEncryptionTest, LowerCaseDigitsDecryptLikeUpperCase)
{
    std::string text = Encrypted("C0000C0001");
    std::transform(text.begin(), text.end(), text.begin(),
                   [](char c) { return static_cast<char>(std::tolower(c)); });
    EXPECT_EQ(Tool::DecryptText(text), 1);
    EXPECT_EQ(text, "C0000C0001");
}

// Results of 4 and 6 characters are rejected, while the 5-, 10- and 20-character results elsewhere
// in this file are accepted. Digit counts that are not whole blocks fail too.
TEST(ToolEncryptionTest, FailuresLeaveTheTextUnchanged)
{
    const std::string fourCharacters = Encrypted("C000");
    struct Case
    {
        const char* name;
        std::string text;
    };
    const Case cases[] = {
        {"empty", ""},
        {"31 digits", std::string(31, 'A')},
        {"33 digits", std::string(33, 'A')},
        {"plain text of 4 characters", fourCharacters},
        {"plain text of 6 characters", Encrypted("C00000")},
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(Tool::DecryptText(text), -1) << c.name;
        EXPECT_EQ(text, c.text) << c.name;
    }
}

TEST(ToolEncryptionTest, BlocksThatStartWithAZeroByteAddNothing)
{
    // A block of zero bytes deciphers to nothing, both alone and on either side of "C0000".
    const char zero[17] = {};
    const char code[17] = "C0000";
    std::string text = BlockDigits(zero);
    EXPECT_EQ(Tool::DecryptText(text), 1);
    EXPECT_EQ(text, "");

    text = BlockDigits(zero) + BlockDigits(code) + BlockDigits(zero);
    EXPECT_EQ(Tool::DecryptText(text), 1);
    EXPECT_EQ(text, "C0000");
}

TEST(ToolEncryptionTest, NonAsciiText)
{
    // Undecodable input bytes become U+FFFD before encryption.
    std::string text = Encrypted("\xFF"
                                 "abcd");
    EXPECT_EQ(Tool::DecryptText(text), 1);
    EXPECT_EQ(text, "\xEF\xBF\xBD"
                    "abcd");

    // A character split between two blocks comes back whole.
    const std::string plain = std::string(15, 'a') + "\xC3\xA9" + "bcd"; // 19 characters, 20 bytes
    const std::string twenty = plain + "e";
    text = Encrypted(twenty);
    EXPECT_EQ(text.size(), 64u);
    EXPECT_EQ(Tool::DecryptText(text), 1);
    EXPECT_EQ(text, twenty);

    // The length rule counts characters, not bytes.
    text = Encrypted("Caf\xC3\xA9s");
    EXPECT_EQ(Tool::DecryptText(text), 1);
    EXPECT_EQ(text, "Caf\xC3\xA9s");
}

TEST(ToolEncryptionTest, TextThatIsNotHexadecimalIsDecryptedAsParsed)
{
    // Characters that are no digits read as zero bytes, so the text deciphers exactly like
    // 32 zero digits, and only the length rule judges the result.
    std::string junk = std::string(16, '?') + std::string(16, ' ');
    std::string zeros(32, '0');
    const std::string junkBefore = junk;
    const int zerosResult = Tool::DecryptText(zeros);
    EXPECT_EQ(Tool::DecryptText(junk), zerosResult);
    // The junk either deciphers exactly like the zeros or, on failure, stays unchanged.
    EXPECT_EQ(junk, zerosResult == 1 ? zeros : junkBefore);
}

} // namespace
