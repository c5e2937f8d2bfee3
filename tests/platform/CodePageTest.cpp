/*
 * Checks the UTF-8 and UTF-16 conversions. The lenient decoder turns each bad sequence into
 * U+FFFD, while the strict one fails and leaves its output alone, and Utf16Length must match the
 * lenient result. One table of cases drives the decoders, the length, the validity test and the
 * way back, so all of them are held to the same reading of every input. Unpaired surrogates on the
 * way back, and the ANSI conversions, which here treat text as UTF-8, are checked on their own.
 */
#include "CodePage.h"

#include <gtest/gtest.h>

using namespace platform;

namespace {

// One input and what every function must make of it. lenient is also the strict decoder's expected
// output when valid is true, and its size is the expected Utf16Length.
struct DecodeCase
{
    const char* name;
    std::string utf8;
    std::u16string lenient; // what the lenient decoder gives
    bool valid;
};

std::vector<DecodeCase> DecodeCases()
{
    return {
        {"Empty", "", u"", true},
        {"Ascii", "C0000", u"C0000", true},
        {"TwoBytes", "\xC3\xA9t\xC3\xA9", u"\u00E9t\u00E9", true},
        {"ThreeBytes", "\xE7\xAE\x80", u"\u7B80", true},
        {"FourBytesBecomeAPair", "\xF0\x9F\x98\x80", u"\U0001F600", true},
        {"EmbeddedZero", std::string("a\0b", 3), std::u16string(u"a\0b", 3), true},
        {"LoneContinuation", "a\x80z", u"a\uFFFDz", false},
        {"BadLead", "\xFF", u"\uFFFD", false},
        {"OverlongSlash", "\xC0\xAF", u"\uFFFD\uFFFD", false},
        {"OverlongThreeBytes", "\xE0\x80\xAF", u"\uFFFD\uFFFD\uFFFD", false},
        {"EncodedSurrogate", "\xED\xA0\x80", u"\uFFFD\uFFFD\uFFFD", false},
        {"AboveMaximum", "\xF4\x90\x80\x80", u"\uFFFD\uFFFD\uFFFD\uFFFD", false},
        {"TruncatedAtEnd", "ab\xE7\xAE", u"ab\uFFFD", false},
        {"TruncatedBeforeAscii",
         "\xE7\xAE"
         "x",
         u"\uFFFDx", false},
    };
}

TEST(CodePageTest, DecodesUtf8LenientlyAndStrictly)
{
    for (const DecodeCase& c : DecodeCases()) {
        EXPECT_EQ(Utf8ToUtf16(c.utf8), c.lenient) << c.name;
        EXPECT_EQ(Utf16Length(c.utf8), c.lenient.size()) << c.name;
        EXPECT_EQ(IsValidUtf8(c.utf8), c.valid) << c.name;
        // Seeded with a marker so that a failed strict decode can be seen to have written nothing
        // into its output.
        std::u16string strict = u"untouched";
        EXPECT_EQ(Utf8ToUtf16Strict(c.utf8, strict), c.valid) << c.name;
        EXPECT_EQ(strict, c.valid ? c.lenient : u"untouched") << c.name;
        // Only valid input goes back to the same bytes. Lenient output of bad bytes holds
        // replacement characters, which encode to other bytes.
        if (c.valid) {
            EXPECT_EQ(Utf16ToUtf8(c.lenient), c.utf8) << c.name;
        }
    }
}

TEST(CodePageTest, UnpairedSurrogatesBecomeTheReplacementCharacter)
{
    const std::string replacement = "\xEF\xBF\xBD";
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xD800))), replacement);
    EXPECT_EQ(Utf16ToUtf8(std::u16string(1, char16_t(0xDC00))), replacement);
    EXPECT_EQ(Utf16ToUtf8(u"a" + std::u16string(1, char16_t(0xD83D)) + u"b"), "a" + replacement + "b");
    // A low surrogate before a high one is two unpaired halves.
    EXPECT_EQ(Utf16ToUtf8(std::u16string{char16_t(0xDE00), char16_t(0xD83D)}), replacement + replacement);
}

TEST(CodePageTest, AnsiCodePageIsUtf8)
{
    EXPECT_EQ(Utf16ToAnsi(u"Español"), "Espa\xC3\xB1ol");
    EXPECT_EQ(AnsiToUtf16("Espa\xC3\xB1ol"), u"Español");
    EXPECT_EQ(AnsiToUtf16("\xFF"), u"\uFFFD");
}

} // namespace
