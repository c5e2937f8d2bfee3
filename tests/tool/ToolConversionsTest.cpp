/*
 * Tests the Tool conversion and validation helpers against fixed cases: conversions between
 * QString and narrow encodings, the length cap of WideToAnsiLarge, IPv4 text to a host-order
 * number, leading-number parsing, repeated replacement, the password and name character checks,
 * and login error numbers turned into texts from a language file. Most checks pair the returned
 * flag with the written output, and the validators also write back the first refused character.
 */
#include "Language.h"
#include "Tool.h"

#include <QDir>
#include <QTemporaryDir>
#include <climits>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// Builds a QString from UTF-8 source text, so test literals can hold non-ASCII characters.
QString U(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

TEST(ToolConversionsTest, WideToNarrow)
{
    // out starts non-empty to show that each call replaces it rather than appending.
    std::string out = "old";
    EXPECT_TRUE(Tool::WideToAnsi(U("Español 简体"), out));
    EXPECT_EQ(out, "Espa\xC3\xB1ol \xE7\xAE\x80\xE4\xBD\x93");
    EXPECT_TRUE(Tool::WideToUtf8(U("Español"), out));
    EXPECT_EQ(out, "Espa\xC3\xB1ol");
    EXPECT_TRUE(Tool::WideToMultiByte(U("ñ"), out, Tool::CodePage::Utf8));
    EXPECT_EQ(out, "\xC3\xB1");
    // The Ansi code page gives the same bytes as UTF-8 here.
    EXPECT_TRUE(Tool::WideToMultiByte(U("ñ"), out, Tool::CodePage::Ansi));
    EXPECT_EQ(out, "\xC3\xB1");
    // An empty QString converts successfully to an empty string.
    EXPECT_TRUE(Tool::WideToUtf8(QString(), out));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(Tool::WideToUtf8(QString(QChar(0xD800)), out)); // unpaired surrogate
    EXPECT_EQ(out, "\xEF\xBF\xBD");
}

TEST(ToolConversionsTest, Utf8ToWideGivesEmptyTextForUndecodableBytes)
{
    QString out;
    EXPECT_TRUE(Tool::Utf8ToWide(out, "Fran\xC3\xA7"
                                      "ais"));
    EXPECT_EQ(out, U("Français"));
    // One undecodable byte empties the whole result, yet the call still returns true.
    EXPECT_TRUE(Tool::Utf8ToWide(out, "abc\xFF"));
    EXPECT_TRUE(out.isEmpty());
    EXPECT_TRUE(Tool::Utf8ToWide(out, ""));
    EXPECT_TRUE(out.isEmpty());
}

TEST(ToolConversionsTest, WideToAnsiLargeCutsWholeCharacters)
{
    std::string out;
    // 40000 one-byte characters are cut to 32009, so the cap is 32009 characters.
    EXPECT_TRUE(Tool::WideToAnsiLarge(QString(40000, QLatin1Char('a')), out));
    EXPECT_EQ(out.size(), 32009u);

    // 32,009 two-byte characters are 64,018 bytes: all fit.
    EXPECT_TRUE(Tool::WideToAnsiLarge(QString(32009, QChar(0x00E9)), out));
    EXPECT_EQ(out.size(), 64018u);

    // Three-byte characters: as many whole ones as fit 64,019 bytes.
    EXPECT_TRUE(Tool::WideToAnsiLarge(QString(32009, QChar(0x7B80)), out));
    // The byte cap is 64019: 21339 × 3 = 64017 fits, while 21340 × 3 = 64020 would not.
    EXPECT_EQ(out.size(), 21339u * 3);

    // A surrogate pair across the character limit is left out whole.
    QString text(32008, QLatin1Char('a'));
    // The pair takes the 32009th and 32010th places, so only its first half would fall within the
    // character cap.
    text += U("\xF0\x9F\x98\x80");
    EXPECT_TRUE(Tool::WideToAnsiLarge(text, out));
    EXPECT_EQ(out, std::string(32008, 'a'));
}

struct IpCase
{
    const char* text;
    std::uint32_t expected;
};

TEST(ToolConversionsTest, IpToHostOrderParsesLikeInetAddr)
{
    // One to four parts, the last filling every remaining low byte; a part may be octal, so "010"
    // puts 8 in the top byte. 0xFFFFFFFF is the refusal result.
    const IpCase cases[] = {
        {"192.168.1.10", 0xC0A8010Au},
        {"255.255.255.255", 0xFFFFFFFFu},
        {"0.0.0.0", 0x00000000u},
        {"127.0.0.1", 0x7F000001u},
        {"1.2.3", 0x01020003u}, // the last part fills the low 16 bits
        {"1.2", 0x01000002u},
        {"10", 0x0000000Au},
        {"0x7f.1", 0x7F000001u}, // hexadecimal and octal parts, as the parser allows
        {"010.0.0.1", 0x08000001u},
        {"1.2.3.4 trailing", 0x01020304u},
        {"256.1.1.1", 0xFFFFFFFFu},
        {"1.2.3.4.5", 0xFFFFFFFFu},
        {"1.2.3.4x", 0xFFFFFFFFu},
        {" 192.168.1.10", 0xFFFFFFFFu}, // leading blanks are not skipped
        {"junk", 0xFFFFFFFFu},
        {"", 0xFFFFFFFFu},
        {"\xEF\xBC\x91.2.3.4", 0xFFFFFFFFu}, // a full-width digit
    };
    for (const IpCase& c : cases) {
        EXPECT_EQ(Tool::IpToHostOrder(U(c.text)), c.expected) << '"' << c.text << '"';
    }
    // An embedded NUL does not end the text: the "9" after it is still seen and the whole is
    // refused.
    EXPECT_EQ(Tool::IpToHostOrder(QString(QStringLiteral("1.2.3.4") + QChar(0) + QStringLiteral("9"))),
              0xFFFFFFFFu);
}

struct IntCase
{
    const char* text;
    int base;
    int expected;
};

TEST(ToolConversionsTest, TextToIntReadsTheLeadingNumber)
{
    // Leading blanks and a sign are taken, reading stops at the first character that is not a
    // digit, no number gives 0, out-of-range values clamp to INT_MAX or INT_MIN, and base 16
    // allows a 0x prefix.
    const IntCase cases[] = {
        {"42", 10, 42},
        {"  -17xyz", 10, -17},
        {"+5", 10, 5},
        {"12 34", 10, 12},
        {"abc", 10, 0},
        {"", 10, 0},
        {"ff", 16, 255},
        {"0x1F", 16, 31},
        {"777", 8, 511},
        {"99999999999", 10, INT_MAX},
        {"-99999999999", 10, INT_MIN},
    };
    for (const IntCase& c : cases) {
        // A marker start value, so a call that left out untouched would fail the check.
        int out = -12345;
        EXPECT_TRUE(Tool::TextToInt(U(c.text), out, c.base));
        EXPECT_EQ(out, c.expected) << c.text;
        std::int64_t wide = -12345;
        EXPECT_TRUE(Tool::TextToInt64(U(c.text), wide, c.base));
        EXPECT_EQ(wide, c.expected) << c.text; // the 32-bit result, widened with its sign
    }
}

TEST(ToolConversionsTest, ReplaceAllResumesAfterEachInsertedCopy)
{
    struct Case
    {
        std::string text, what, by, expected;
    };
    // Searching resumes after each inserted copy, so a replacement that contains the searched text
    // is not matched again: "aaa" with "a" → "aa" gives six a's, not an endless loop.
    const Case cases[] = {
        {"/home/Local/x/Local/", "Local", "LocalLow", "/home/LocalLow/x/LocalLow/"},
        {"LocalLocal", "Local", "LocalLow", "LocalLowLocalLow"},
        {"aaa", "a", "aa", "aaaaaa"},
        {"abcabc", "b", "", "acac"},
        {"nothing", "x", "y", "nothing"},
        {"local", "Local", "LocalLow", "local"}, // case matters
    };
    for (const Case& c : cases) {
        std::string text = c.text;
        EXPECT_TRUE(Tool::ReplaceAll(text, c.what, c.by));
        EXPECT_EQ(text, c.expected) << c.text;
    }
    std::string text = "abc";
    // An empty search text is refused and leaves the text as it was.
    EXPECT_FALSE(Tool::ReplaceAll(text, "", "x"));
    EXPECT_EQ(text, "abc");
}

struct ValidatorCase
{
    std::string text;
    bool expected;
    std::string after;
};

TEST(ToolConversionsTest, PasswordCharacters)
{
    // On refusal the text becomes the first refused byte, so "first(then space" leaves "(" and a
    // non-ASCII character leaves only its first byte; on success the text stays as it was.
    const ValidatorCase cases[] = {
        {"", true, ""},
        {"Admin123", true, "Admin123"},
        {"!#$%&*+,-./:;<=>?@^_|", true, "!#$%&*+,-./:;<=>?@^_|"},
        {"two words", false, " "},
        {"a\"b", false, "\""},
        {"it's", false, "'"},
        {"x(y)", false, "("},
        {"[a]", false, "["},
        {"{a}", false, "{"},
        {"a\\b", false, "\\"},
        {"a`b", false, "`"},
        {"a~b", false, "~"},
        {"tab\there", false, "\t"},
        {"caf\xC3\xA9", false, "\xC3"},
        {"first(then space", false, "("},
    };
    for (const ValidatorCase& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(Tool::CheckPasswordChars(text), c.expected) << c.text;
        EXPECT_EQ(text, c.after) << c.text;
    }
    // Every byte against the list of allowed signs.
    const std::string signs = "!#$%&*+,-./:;<=>?@^_|";
    // Bytes 128 to 255 are refused like any sign not in the list.
    for (int b = 0; b < 256; ++b) {
        const char c = static_cast<char>(b);
        const bool alphanumeric = (b >= '0' && b <= '9') || (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z');
        const bool allowed = alphanumeric || (b != 0 && signs.find(c) != std::string::npos);
        std::string text(1, c);
        EXPECT_EQ(Tool::CheckPasswordChars(text), allowed) << b;
    }
}

TEST(ToolConversionsTest, NameCharacters)
{
    const ValidatorCase cases[] = {
        {"", true, ""},
        {"Camera-1 (hall) #2", true, "Camera-1 (hall) #2"},
        {"cam?1", false, "?"},
        {"a\"b", false, "\""},
        {"it's", false, "'"},
        {"a\\b", false, "\\"},
        {"del\x7F", false, "\x7F"},
        {"line\nbreak", false, "\n"},
        {std::string("nul\0x", 5), false, std::string(1, '\0')},
        {"caf\xC3\xA9", false, "\xC3"},
    };
    for (const ValidatorCase& c : cases) {
        std::string text = c.text;
        EXPECT_EQ(Tool::CheckNameChars(text), c.expected) << c.text;
        EXPECT_EQ(text, c.after) << c.text;
    }
    for (int b = 0; b < 256; ++b) {
        // Refused are control bytes up to 0x1F, 0x7F and above, and the double quote, single
        // quote, question mark and backslash; blanks, parentheses and "#" pass, as the case above
        // shows.
        const bool refused = b <= 0x1F || b == '"' || b == '\'' || b == '?' || b == '\\' || b >= 0x7F;
        std::string text(1, static_cast<char>(b));
        EXPECT_EQ(Tool::CheckNameChars(text), !refused) << b;
    }
}

TEST(ToolConversionsTest, LoginErrorTexts)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString path = folder.filePath(QStringLiteral("eng.lang"));
    // A language file with eight keys, loaded into the shared CLanguage instance.
    std::ofstream(path.toStdString()) << "[String]\n"
                                         "info.login_password_err=Wrong password\n"
                                         "info.login_user_no_exist=No such user\n"
                                         "info.login_timeout=Timed out\n"
                                         "info.login_repeat=Already logged in\n"
                                         "info.login_user_lock=User locked\n"
                                         "info.login_user_blacklist=Blacklisted\n"
                                         "info.login_sys_busy=Busy\n"
                                         "info.login_con_host=Cannot reach the device\n";
    ASSERT_TRUE(CLanguage::GetInstance()->Load(path, true));

    struct Case
    {
        int number;
        const char* expected;
    };
    // 0 and 2 both give the wrong-password text; 1, 9, 11, 14 and out-of-range numbers leave the
    // text unchanged; 12 and 13 map to keys the file lacks, so the key itself comes back. The call
    // returns 1 in every case.
    const Case cases[] = {
        {0, "Wrong password"},
        {1, "before"},
        {2, "Wrong password"},
        {3, "No such user"},
        {4, "Timed out"},
        {5, "Already logged in"},
        {6, "User locked"},
        {7, "Blacklisted"},
        {8, "Busy"},
        {9, "before"},
        {10, "Cannot reach the device"},
        {11, "before"},
        {12, "K0008_OtherErrors"}, // not in the file: the key itself
        {13, "info.Connection_limit"}, // likewise
        {14, "before"},
        {-1, "before"},
        {1000, "before"},
    };
    for (const Case& c : cases) {
        QString text = QStringLiteral("before");
        EXPECT_EQ(Tool::GetLoginErrorText(text, c.number), 1);
        EXPECT_EQ(text, U(c.expected)) << c.number;
    }
    // Loads the shared instance again with an empty path once the cases are done, so the test's
    // file does not stay the loaded language.
    CLanguage::GetInstance()->Load(QString(), true);
}

} // namespace
