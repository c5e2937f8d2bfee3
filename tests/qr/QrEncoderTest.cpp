/*
 * Checks CQrEncoder at level Q against known values and against small reimplementations kept here.
 * SlowMultiply and EvaluateCodeword give field arithmetic separate from the encoder's own tables,
 * so Reed-Solomon output can be checked by its roots, and BchRemainder checks the format and
 * version words. ReadFormatCopy1, ReadFormatCopy2 and ExpectFinder read modules back out of a
 * finished symbol through IsDark. Each test encodes a text with an in-out version request, then
 * inspects codewords, segments or modules.
 */
#include "CQrEncoder.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

using Mode = CQrEncoder::Mode;

// The encoder holds its buffers inline; keep it off the test's stack.
std::unique_ptr<CQrEncoder> Encode(const std::string& text, int& version)
{
    // Returns null when encoding fails; EncodeData writes the chosen version back into version.
    auto encoder = std::make_unique<CQrEncoder>();
    if (!encoder->EncodeData(version, text.c_str())) {
        return nullptr;
    }
    return encoder;
}

// GF(256) multiplication by shift and add, independent of the encoder's log tables.
std::uint8_t SlowMultiply(std::uint8_t a, std::uint8_t b)
{
    // Adds a shifted copy of a for each set bit of b. After each shift, a carry into bit 8 is
    // removed by XOR with 0x11D, so x stays a byte: 128*2 shifts to 0x100, which becomes 0x1D.
    unsigned product = 0;
    unsigned x = a;
    for (int bit = 0; bit < 8; ++bit) {
        if ((b >> bit) & 1) {
            product ^= x;
        }
        x <<= 1;
        if (x & 0x100u) {
            x ^= 0x11Du;
        }
    }
    return static_cast<std::uint8_t>(product);
}

// Value of the codeword polynomial (data then ecc, highest degree first) at point.
std::uint8_t EvaluateCodeword(const std::vector<std::uint8_t>& codeword, std::uint8_t point)
{
    // Horner's rule: the first byte is the highest coefficient, so each step multiplies the
    // running value by point and adds the next byte. A result of zero means point is a root.
    std::uint8_t value = 0;
    for (std::uint8_t coefficient : codeword) {
        value = static_cast<std::uint8_t>(SlowMultiply(value, point) ^ coefficient);
    }
    return value;
}

// Remainder of a value (times x^degree) divided by a generator, bit by bit.
std::uint32_t BchRemainder(std::uint32_t value, std::uint32_t generator, int degree)
{
    // Long division over GF(2): from bit 31 down to bit degree, each set bit is cleared by XOR
    // with the generator shifted under it. This leaves a remainder below degree bits, and a valid
    // code word leaves zero.
    int top = 31;
    while (top >= degree) {
        if ((value >> top) & 1u) {
            value ^= generator << (top - degree);
        }
        --top;
    }
    return value;
}

// Rebuilds the 15-bit format word from the copy around the top-left finder. Bits 0 to 5 run down
// column 8, and bits 6 to 8 step around the corner at (8,7), (8,8) and (7,8), skipping timing row
// 6. Bits 9 to 14 run left along row 8 from column 5 to column 0.
std::uint32_t ReadFormatCopy1(const CQrEncoder& qr)
{
    std::uint32_t bits = 0;
    const auto set = [&](int index, int x, int y) {
        if (qr.IsDark(x, y)) {
            bits |= 1u << index;
        }
    };
    for (int i = 0; i <= 5; ++i) {
        set(i, 8, i);
    }
    set(6, 8, 7);
    set(7, 8, 8);
    set(8, 7, 8);
    for (int i = 9; i < 15; ++i) {
        set(i, 14 - i, 8);
    }
    return bits;
}

// Bits 0 to 7 run leftwards along row 8 from the right edge, and bits 8 to 14 run down column 8
// from row size-7 to the bottom edge; for 21 modules, bit 8 is at (8,14).
std::uint32_t ReadFormatCopy2(const CQrEncoder& qr)
{
    const int size = qr.ModuleCount();
    std::uint32_t bits = 0;
    for (int i = 0; i < 8; ++i) {
        bits |= (qr.IsDark(size - 1 - i, 8) ? 1u : 0u) << i;
    }
    for (int i = 8; i < 15; ++i) {
        bits |= (qr.IsDark(8, size - 15 + i) ? 1u : 0u) << i;
    }
    return bits;
}

// The 7x7 finder must be dark on its outer ring and its 3x3 core, and light on the ring between
// them and on the one-module border. Border modules that fall outside the symbol are skipped.
void ExpectFinder(const CQrEncoder& qr, int left, int top)
{
    for (int dy = -1; dy <= 7; ++dy) {
        for (int dx = -1; dx <= 7; ++dx) {
            const int x = left + dx;
            const int y = top + dy;
            if (x < 0 || y < 0 || x >= qr.ModuleCount() || y >= qr.ModuleCount()) {
                continue;
            }
            const bool inside = dx >= 0 && dx <= 6 && dy >= 0 && dy <= 6;
            const bool ring = dx == 0 || dx == 6 || dy == 0 || dy == 6;
            const bool core = dx >= 2 && dx <= 4 && dy >= 2 && dy <= 4;
            ASSERT_EQ(qr.IsDark(x, y), inside && (ring || core))
                << "finder at " << left << "," << top << " module " << x << "," << y;
        }
    }
}

std::string Repeat5(const std::string& text)
{
    return text + text + text + text + text;
}

std::string Repeat(char c, std::size_t count)
{
    return std::string(count, c);
}

} // namespace

// The worked example of the standard's tutorial literature: "HELLO WORLD" at version 1-Q.
TEST(QrEncoder, HelloWorldCodewordsAtVersion1)
{
    int version = 1;
    const auto qr = Encode("HELLO WORLD", version);
    ASSERT_TRUE(qr);
    EXPECT_EQ(qr->Version(), 1);
    // Version 1-Q has 26 codewords in all: 13 data and 13 error correction, compared here as one
    // sequence.
    ASSERT_EQ(qr->CodewordCount(), 26);
    const std::vector<std::uint8_t> expected = {0x20, 0x5B, 0x0B, 0x78, 0xD1, 0x72, 0xDC, 0x4D, 0x43,
                                                0x40, 0xEC, 0x11, 0xEC, 0xA8, 0x48, 0x16, 0x52, 0xD9,
                                                0x36, 0x9C, 0x00, 0x2E, 0x0F, 0xB4, 0x7A, 0x10};
    EXPECT_EQ(std::vector<std::uint8_t>(qr->Codewords(), qr->Codewords() + 26), expected);
}

// ISO/IEC 18004's example "01234567" at version 1-M: 16 data codewords, 10 error-correction.
TEST(QrEncoder, ReedSolomonMatchesTheStandardsExample)
{
    const std::uint8_t data[16] = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11,
                                   0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11};
    std::uint8_t ecc[10] = {};
    CQrEncoder::ComputeErrorCorrection(data, 16, ecc, 10);
    const std::vector<std::uint8_t> expected = {0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55};
    EXPECT_EQ(std::vector<std::uint8_t>(ecc, ecc + 10), expected);
}

// A Reed-Solomon codeword is a multiple of the generator: it vanishes at a^0 .. a^(n-1).
TEST(QrEncoder, ReedSolomonCodewordsHaveTheGeneratorsRoots)
{
    std::mt19937 random(18004);
    for (int eccCount : {13, 18, 20, 22, 24, 26, 28, 30}) {
        for (int dataCount : {1, 13, 15, 24, 25}) {
            std::vector<std::uint8_t> codeword(static_cast<std::size_t>(dataCount + eccCount));
            for (int i = 0; i < dataCount; ++i) {
                codeword[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(random());
            }
            CQrEncoder::ComputeErrorCorrection(codeword.data(), dataCount, codeword.data() + dataCount,
                                               eccCount);
            // root runs through a^0, a^1, ... by repeated multiplication by 2; every one of the
            // first eccCount powers must be a root.
            std::uint8_t root = 1;
            for (int i = 0; i < eccCount; ++i) {
                EXPECT_EQ(EvaluateCodeword(codeword, root), 0)
                    << "ecc " << eccCount << " data " << dataCount << " root a^" << i;
                root = SlowMultiply(root, 2);
            }
        }
    }
}

// Every version's data capacity at level Q, from the standard's capacity table.
TEST(QrEncoder, DataCapacityAtLevelQ)
{
    const int capacities[41] = {0,   13,  22,  34,   48,   62,   76,   88,   110,  132,  154,  180,  206, 244,
                                261, 295, 325, 367,  397,  445,  485,  512,  568,  614,  664,  718,  754, 808,
                                871, 911, 985, 1033, 1115, 1171, 1231, 1286, 1354, 1426, 1502, 1582, 1666};
    for (int version = 1; version <= 40; ++version) {
        EXPECT_EQ(CQrEncoder::DataCapacity(version), capacities[version]) << "version " << version;
    }
    // Versions outside 1 to 40 report a capacity of zero.
    EXPECT_EQ(CQrEncoder::DataCapacity(0), 0);
    EXPECT_EQ(CQrEncoder::DataCapacity(41), 0);
}

TEST(QrEncoder, FormatInformationIsLevelQMask0InBothCopies)
{
    // 011010101011111: level Q, mask 0, as listed in the standard's format table.
    EXPECT_EQ(CQrEncoder::FormatBits(), 0x355Fu);
    // XOR with 0x5412 undoes the mask: 0x355F ^ 0x5412 = 0x614D, whose top five bits are 11000.
    // Then all 15 bits must divide evenly by the generator.
    const std::uint32_t unmasked = CQrEncoder::FormatBits() ^ 0x5412u;
    EXPECT_EQ(unmasked >> 10, 0x18u) << "level bits 11, mask 000";
    EXPECT_EQ(BchRemainder(unmasked, 0x537u, 10), 0u);

    // Short and long texts, the last needing version information, must all carry the same word in
    // both copies whatever their version.
    for (const char* text : {"1", "7H3K9QZB2M5X",
                             "a text that takes a version with version information in it "
                             "because it is longer than a hundred bytes of course"}) {
        int version = 0;
        const auto qr = Encode(text, version);
        ASSERT_TRUE(qr);
        EXPECT_EQ(ReadFormatCopy1(*qr), 0x355Fu) << text;
        EXPECT_EQ(ReadFormatCopy2(*qr), 0x355Fu) << text;
        // This single module beside the bottom-left finder must be dark in every symbol.
        EXPECT_TRUE(qr->IsDark(8, qr->ModuleCount() - 8)) << "dark module";
    }
}

TEST(QrEncoder, VersionInformationFromVersion7)
{
    // Values from the standard's version-information table.
    EXPECT_EQ(CQrEncoder::VersionBits(7), 0x07C94u);
    EXPECT_EQ(CQrEncoder::VersionBits(8), 0x085BCu);
    EXPECT_EQ(CQrEncoder::VersionBits(21), 0x15683u);
    EXPECT_EQ(CQrEncoder::VersionBits(40), 0x28C69u);
    // An 18-bit version word holds the version in its top six bits and a 12-bit remainder below
    // it, so the whole word divides evenly by the generator.
    for (int version = 7; version <= 40; ++version) {
        EXPECT_EQ(BchRemainder(CQrEncoder::VersionBits(version), 0x1F25u, 12), 0u) << version;
        EXPECT_EQ(CQrEncoder::VersionBits(version) >> 12, static_cast<std::uint32_t>(version));
    }

    for (int requested : {7, 23, 40}) {
        int version = requested;
        const auto qr = Encode("VERSION", version);
        ASSERT_TRUE(qr);
        ASSERT_EQ(qr->Version(), requested);
        const int size = qr->ModuleCount();
        std::uint32_t bottomLeft = 0;
        std::uint32_t topRight = 0;
        // The bottom-left block is 6 columns by 3 rows, with bit i at column i/3 and row
        // size-11+i%3; the top-right block swaps x and y. At version 7 (size 45), bit 4 is at
        // (1,35) and (35,1).
        for (int i = 0; i < 18; ++i) {
            bottomLeft |= (qr->IsDark(i / 3, size - 11 + i % 3) ? 1u : 0u) << i;
            topRight |= (qr->IsDark(size - 11 + i % 3, i / 3) ? 1u : 0u) << i;
        }
        EXPECT_EQ(bottomLeft, CQrEncoder::VersionBits(requested)) << requested;
        EXPECT_EQ(topRight, CQrEncoder::VersionBits(requested)) << requested;
    }
}

TEST(QrEncoder, FunctionPatternsStandWhereTheStandardPutsThem)
{
    struct Case
    {
        int version;
        std::vector<int> alignments;
    };
    const Case cases[] = {
        {1, {}},
        {2, {6, 18}},
        {7, {6, 22, 38}},
        {14, {6, 26, 46, 66}},
        {22, {6, 26, 50, 74, 98}},
        {32, {6, 34, 60, 86, 112, 138}},
        {36, {6, 24, 50, 76, 102, 128, 154}},
        {40, {6, 30, 58, 86, 114, 142, 170}},
    };
    for (const Case& c : cases) {
        int version = c.version;
        const auto qr = Encode("12345", version);
        ASSERT_TRUE(qr);
        ASSERT_EQ(qr->Version(), c.version);
        const int size = qr->ModuleCount();
        // The side grows by four modules per version: 21 at version 1, 177 at version 40.
        ASSERT_EQ(size, 4 * c.version + 17);
        ExpectFinder(*qr, 0, 0);
        ExpectFinder(*qr, size - 7, 0);
        ExpectFinder(*qr, 0, size - 7);
        // The timing lines are row 6 and column 6 between the finders' separators, dark on even
        // indices.
        for (int i = 8; i < size - 8; ++i) {
            EXPECT_EQ(qr->IsDark(i, 6), i % 2 == 0) << "horizontal timing " << i;
            EXPECT_EQ(qr->IsDark(6, i), i % 2 == 0) << "vertical timing " << i;
        }
        const std::size_t count = c.alignments.size();
        for (std::size_t i = 0; i < count; ++i) {
            for (std::size_t j = 0; j < count; ++j) {
                // Every pair of listed centres holds a pattern except the three that would overlap
                // a finder: top-left, bottom-left and top-right.
                if ((i == 0 && j == 0) || (i == 0 && j == count - 1) || (i == count - 1 && j == 0)) {
                    continue;
                }
                const int cx = c.alignments[i];
                const int cy = c.alignments[j];
                // Samples the centre, the light ring one module out and the dark edge two modules
                // out, in several directions.
                EXPECT_TRUE(qr->IsDark(cx, cy)) << c.version << " centre " << cx << "," << cy;
                EXPECT_FALSE(qr->IsDark(cx + 1, cy + 1)) << c.version << " ring " << cx << "," << cy;
                EXPECT_FALSE(qr->IsDark(cx - 1, cy)) << c.version << " ring " << cx << "," << cy;
                EXPECT_TRUE(qr->IsDark(cx - 2, cy - 2)) << c.version << " edge " << cx << "," << cy;
                EXPECT_TRUE(qr->IsDark(cx + 2, cy)) << c.version << " edge " << cx << "," << cy;
            }
        }
        EXPECT_FALSE(qr->IsDark(-1, 0));
        EXPECT_FALSE(qr->IsDark(size, 0));
        EXPECT_FALSE(qr->IsDark(0, size));
    }
}

TEST(QrEncoder, SegmentModesFollowTheText)
{
    struct Expected
    {
        Mode mode;
        int count;
    };
    struct Case
    {
        std::string text;
        std::vector<Expected> segments;
    };
    const Case cases[] = {
        {"0123456789", {{Mode::Numeric, 10}}},
        {"7H3K9QZB2M5X", {{Mode::Alphanumeric, 12}}},
        {"ABC123", {{Mode::Alphanumeric, 6}}},
        {"HTTP://CAM.LOCAL:8080/$%*+-.", {{Mode::Alphanumeric, 28}}},
        {"hello world", {{Mode::Byte, 11}}},
        {"a1b", {{Mode::Byte, 3}}},
        // Long digit runs pay for their own header; short ones join their neighbours.
        {"abc0123456789012345xyz", {{Mode::Byte, 3}, {Mode::Numeric, 16}, {Mode::Byte, 3}}},
        {"ABCDEFGH0123456789012345678", {{Mode::Alphanumeric, 8}, {Mode::Numeric, 19}}},
        // A merge that saves nothing is not made.
        {"abc123", {{Mode::Byte, 3}, {Mode::Numeric, 3}}},
        // Shift JIS: two Kanji characters, then a Kanji run between byte runs.
        {"\x93\xFA\x96\x7B", {{Mode::Kanji, 2}}},
        {"\x93\xFA\x96\x7B\x8C\xEA\x82\xC5\x82\xB7", {{Mode::Kanji, 5}}},
        {"ab" + Repeat5("\x93\xFA\x96\x7B") + "zz", {{Mode::Byte, 2}, {Mode::Kanji, 10}, {Mode::Byte, 2}}},
        // Three Kanji characters cost more between byte runs than as bytes.
        {"ab\x93\xFA\x96\x7B\x8C\xEAzz", {{Mode::Byte, 10}}},
        // The last lead byte of each Kanji range has a shorter trail range.
        {"\x9F\xFC", {{Mode::Kanji, 1}}},
        {"\x9F\xFD", {{Mode::Byte, 2}}},
        {"\xEB\xBF", {{Mode::Kanji, 1}}},
        {"\xEB\xC0", {{Mode::Byte, 2}}},
        {"\x81\x3F", {{Mode::Byte, 2}}},
    };
    for (const Case& c : cases) {
        int version = 0;
        const auto qr = Encode(c.text, version);
        ASSERT_TRUE(qr) << c.text;
        // Segments tile the text: each one starts where the last ended, and their byte lengths add
        // up to the text size. count is in characters of the mode, so two Kanji bytes count as
        // one.
        ASSERT_EQ(qr->SegmentCount(), static_cast<int>(c.segments.size())) << c.text;
        int offset = 0;
        for (int i = 0; i < qr->SegmentCount(); ++i) {
            const auto& segment = qr->SegmentAt(i);
            EXPECT_EQ(segment.mode, c.segments[static_cast<std::size_t>(i)].mode) << c.text << " #" << i;
            EXPECT_EQ(segment.count, c.segments[static_cast<std::size_t>(i)].count) << c.text << " #" << i;
            EXPECT_EQ(segment.start, offset) << c.text << " #" << i;
            offset += segment.length;
        }
        EXPECT_EQ(offset, static_cast<int>(c.text.size())) << c.text;
    }
}

TEST(QrEncoder, NumericAndKanjiBitStreams)
{
    // "01234567" at version 1: numeric, count 8 in 10 bits, 012 345 67.
    int version = 1;
    const auto numeric = Encode("01234567", version);
    ASSERT_TRUE(numeric);
    const std::vector<std::uint8_t> numericData = {0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC,
                                                   0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC};
    // The 4-bit mode, 10-bit count and 27 bits of digits make 41 bits. With the terminator and
    // zero fill they end after six bytes, and alternating pad bytes fill the other seven.
    EXPECT_EQ(std::vector<std::uint8_t>(numeric->Codewords(), numeric->Codewords() + 13), numericData);

    // Two Kanji characters of the standard's example: 0x935F -> 0x0D9F, 0xE4AA -> 0x1AAA.
    version = 1;
    const auto kanji = Encode("\x93\x5F\xE4\xAA", version);
    ASSERT_TRUE(kanji);
    // 1000 | 00000010 | 0110110011111 | 1101010101010 | 0000 then padding.
    const std::vector<std::uint8_t> kanjiData = {0x80, 0x26, 0xCF, 0xEA, 0xA8, 0x00, 0xEC};
    EXPECT_EQ(std::vector<std::uint8_t>(kanji->Codewords(), kanji->Codewords() + 7), kanjiData);
}

TEST(QrEncoder, VersionIsTheSmallestThatHoldsTheTextOrTheRequest)
{
    struct Case
    {
        std::string text;
        int requested;
        int expected;
    };
    // Byte-mode capacity at level Q: version 1 holds 11 bytes, 4 holds 46, 9 holds 130 (8-bit
    // count); from version 10 the count takes 16 bits; version 40 holds 1663.
    const Case cases[] = {
        {Repeat('a', 11), 0, 1},
        {Repeat('a', 12), 0, 2},
        {Repeat('a', 46), 4, 4},
        {Repeat('a', 47), 4, 5},
        {Repeat('a', 130), 0, 9},
        {Repeat('a', 131), 0, 10},
        {Repeat('a', 131), 12, 12},
        {Repeat('a', 1663), 0, 40},
        {Repeat('a', 1663), 39, 40},
        {"7H3K9QZB2M5X", 4, 4},
        {"7H3K9QZB2M5X", 0, 1},
        {"7H3K9QZB2M5X", -3, 1},
        {"7H3K9QZB2M5X", 41, 1},
        {"7H3K9QZB2M5X", 27, 27},
        {"7H3K9QZB2M5X", 40, 40},
        // A request from a later group still finds the smallest version of that group.
        {Repeat('a', 800), 20, 27},
        {Repeat('7', 3993), 0, 40},
        {Repeat('Z', 2420), 0, 40},
    };
    // Requests outside 1 to 40, such as -3 and 41, act like 0. With byte capacity (DataCapacity*8
    // - 4 - count bits)/8, 800 bytes need version 27: version 26 holds (754*8-20)/8 = 751 and
    // version 27 holds (808*8-20)/8 = 805.
    for (const Case& c : cases) {
        int version = c.requested;
        const auto qr = Encode(c.text, version);
        ASSERT_TRUE(qr) << c.text.size() << " bytes, request " << c.requested;
        EXPECT_EQ(qr->Version(), c.expected) << c.text.size() << " bytes, request " << c.requested;
        EXPECT_EQ(version, c.expected) << "written back";
        EXPECT_EQ(qr->ModuleCount(), 4 * c.expected + 17);
        const int total = qr->CodewordCount();
        // The total includes error correction, so it exceeds the data capacity.
        EXPECT_GT(total, CQrEncoder::DataCapacity(c.expected));
    }
}

TEST(QrEncoder, RefusesEmptyAndOverlongTexts)
{
    const auto owner = std::make_unique<CQrEncoder>();
    CQrEncoder& qr = *owner;
    // One byte, one digit and one alphanumeric character past what version 40 holds, plus a far
    // longer text.
    const std::string tooLong[] = {Repeat('a', 1664), Repeat('7', 3994), Repeat('Z', 2421),
                                   Repeat('a', 5000)};
    for (const std::string& text : tooLong) {
        int version = 4;
        // A failed encode leaves the request as it was and the symbol with no modules.
        EXPECT_FALSE(qr.EncodeData(version, text.c_str())) << text.size();
        EXPECT_EQ(version, 4) << "request left alone";
        EXPECT_EQ(qr.ModuleCount(), 0);
    }
    int version = 4;
    EXPECT_FALSE(qr.EncodeData(version, ""));
    // A null text is refused like an empty one, and after a failure IsDark reads as light.
    EXPECT_FALSE(qr.EncodeData(version, nullptr));
    EXPECT_FALSE(qr.IsDark(0, 0));

    // The same encoder builds a good symbol afterwards.
    EXPECT_TRUE(qr.EncodeData(version, "ABC"));
    // "ABC" would fit version 1, but the request of 4 is larger, so 4 is kept.
    EXPECT_EQ(qr.Version(), 4);
}

TEST(QrEncoder, PaddingAlternatesAfterTheTerminator)
{
    int version = 2;
    const auto qr = Encode("A", version);
    ASSERT_TRUE(qr);
    // 0010 000000001 001010 0000 0 -> 0x20 0x09 0x40 then 0xEC 0x11 ... over 22 data codewords.
    const std::uint8_t* data = qr->Codewords();
    // Mode, 9-bit count, one 6-bit character and the terminator make 23 bits, which one zero bit
    // rounds to 24, so padding starts at byte 3.
    EXPECT_EQ(data[0], 0x20);
    EXPECT_EQ(data[1], 0x09);
    EXPECT_EQ(data[2], 0x40);
    for (int i = 3; i < 22; ++i) {
        EXPECT_EQ(data[i], (i - 3) % 2 == 0 ? 0xEC : 0x11) << i;
    }
}

TEST(QrEncoder, InterleavesBlocksColumnByColumn)
{
    // Version 5-Q: two blocks of 15 and two of 16 data codewords, 18 ecc each.
    std::string text;
    for (int i = 0; i < 60; ++i) {
        text.push_back(static_cast<char>('a' + i % 26));
    }
    int version = 5;
    const auto qr = Encode(text, version);
    ASSERT_TRUE(qr);
    ASSERT_EQ(qr->Version(), 5);
    ASSERT_EQ(qr->CodewordCount(), 134);

    // Rebuild the data stream: 0100, count 60 in 8 bits, the bytes, terminator, no padding left.
    std::vector<std::uint8_t> stream;
    unsigned long long accumulator = 0;
    int bits = 0;
    const auto push = [&](unsigned value, int count) {
        accumulator = (accumulator << count) | value;
        bits += count;
        while (bits >= 8) {
            stream.push_back(static_cast<std::uint8_t>(accumulator >> (bits - 8)));
            bits -= 8;
        }
    };
    push(0x4, 4);
    push(60, 8);
    for (char c : text) {
        push(static_cast<unsigned char>(c), 8);
    }
    push(0, 4);
    // 4 + 8 + 60*8 + 4 = 496 bits, exactly 62 bytes, which is the whole data capacity of 5-Q, so
    // no pad byte follows.
    ASSERT_EQ(stream.size(), 62u);

    const int starts[4] = {0, 15, 30, 46};
    const int lengths[4] = {15, 15, 16, 16};
    std::vector<std::uint8_t> expected;
    // Takes byte i of each block in turn. At i = 15 only the two 16-byte blocks still have a byte,
    // so the last round adds two bytes instead of four.
    for (int i = 0; i < 16; ++i) {
        for (int block = 0; block < 4; ++block) {
            if (i < lengths[block]) {
                expected.push_back(stream[static_cast<std::size_t>(starts[block] + i)]);
            }
        }
    }
    std::vector<std::vector<std::uint8_t>> ecc(4, std::vector<std::uint8_t>(18));
    for (int block = 0; block < 4; ++block) {
        CQrEncoder::ComputeErrorCorrection(stream.data() + starts[block], lengths[block],
                                           ecc[static_cast<std::size_t>(block)].data(), 18);
    }
    // Error correction follows all data, interleaved the same way: 18 per block gives 62 + 72 =
    // 134 codewords.
    for (int i = 0; i < 18; ++i) {
        for (int block = 0; block < 4; ++block) {
            expected.push_back(ecc[static_cast<std::size_t>(block)][static_cast<std::size_t>(i)]);
        }
    }
    EXPECT_EQ(std::vector<std::uint8_t>(qr->Codewords(), qr->Codewords() + 134), expected);
}
