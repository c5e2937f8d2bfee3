/*
 * Encodes a text as a QR symbol at error-correction level Q with mask pattern 0, into a square
 * grid of modules that IsDark reads. EncodeData drives the whole path: ClassifyRuns splits the
 * bytes into runs of one mode, SegmentRuns picks the cheapest way to join them into segments for a
 * version group, and the smallest version that fits is chosen. BuildBitStream then writes the
 * segments and padding, AddErrorCorrection computes each block's Reed–Solomon codewords and
 * interleaves them, and BuildMatrix places the function patterns, the data and the format and
 * version bits. The member arrays for runs, cost tables, segments, stream, codewords and modules
 * are filled in that order, so each step reads what the one before left. A failed call leaves the
 * version, module, segment and codeword counts at zero.
 */
#include "CQrEncoder.h"

#include <cstring>

namespace {

// Block structure of every version at level Q: error-correction codewords per block, then the
// two groups of blocks (count, data codewords per block).
struct BlockLayout
{
    // Error-correction codewords in each block, the same in both groups.
    int eccPerBlock;
    // Group one is blocks1 blocks of data1 data codewords; group two (blocks2, data2) follows the
    // same way and is all zero when the version has no second group.
    int blocks1;
    int data1;
    int blocks2;
    int data2;
};

// Indexed directly by version, so entry 0 is a placeholder. Example: version 5 has 2 blocks of 15
// and 2 of 16 data codewords (62 in all), each with 18 error-correction codewords, giving 62 + 72
// = 134 codewords.
constexpr std::array<BlockLayout, CQrEncoder::kMaxVersion + 1> kLevelQ{{
    {0, 0, 0, 0, 0}, // no version 0
    {13, 1, 13, 0, 0},    {22, 1, 22, 0, 0},    {18, 2, 17, 0, 0},    {26, 2, 24, 0, 0},
    {18, 2, 15, 2, 16},   {24, 4, 19, 0, 0},    {18, 2, 14, 4, 15},   {22, 4, 18, 2, 19},
    {20, 4, 16, 4, 17},   {24, 6, 19, 2, 20},   {28, 4, 22, 4, 23},   {26, 4, 20, 6, 21},
    {24, 8, 20, 4, 21},   {20, 11, 16, 5, 17},  {30, 5, 24, 7, 25},   {24, 15, 19, 2, 20},
    {28, 1, 22, 15, 23},  {28, 17, 22, 1, 23},  {26, 17, 21, 4, 22},  {30, 15, 24, 5, 25},
    {28, 17, 22, 6, 23},  {30, 7, 24, 16, 25},  {30, 11, 24, 14, 25}, {30, 11, 24, 16, 25},
    {30, 7, 24, 22, 25},  {28, 28, 22, 6, 23},  {30, 8, 23, 26, 24},  {30, 4, 24, 31, 25},
    {30, 1, 23, 37, 24},  {30, 15, 24, 25, 25}, {30, 42, 24, 1, 25},  {30, 10, 24, 35, 25},
    {30, 29, 24, 19, 25}, {30, 44, 24, 7, 25},  {30, 39, 24, 14, 25}, {30, 46, 24, 10, 25},
    {30, 49, 24, 10, 25}, {30, 48, 24, 14, 25}, {30, 43, 24, 22, 25}, {30, 34, 24, 34, 25},
}};

// Modules left for data and error correction once every function pattern is placed.
constexpr int RawDataModules(int version)
{
    // Worked for version 1: (16 + 128) * 1 + 64 = 208 modules, which is 26 codewords, matching its
    // one block of 13 data and 13 error-correction codewords.
    int modules = (16 * version + 128) * version + 64;
    if (version >= 2) {
        // Alignment patterns per side grow by one every 7 versions. Version 2 has 2 per side and
        // loses (50 - 10) * 2 - 55 = 25 modules, leaving 1079 modules; version 5 likewise keeps
        // 1079, or 134 whole codewords.
        const int alignments = version / 7 + 2;
        modules -= (25 * alignments - 10) * alignments - 55;
        // From version 7 on, the two 18-module version blocks placed by PlaceFormatAndVersion take
        // 36 more.
        if (version >= 7) {
            modules -= 36;
        }
    }
    return modules;
}

// Evaluated at compile time. Each version's rows must add up to exactly its raw module capacity in
// whole bytes, and version 40's capacity must equal kMaxCodewords.
constexpr bool BlockTableIsConsistent()
{
    for (int version = 1; version <= CQrEncoder::kMaxVersion; ++version) {
        const BlockLayout& layout = kLevelQ[static_cast<std::size_t>(version)];
        const int total = layout.blocks1 * (layout.data1 + layout.eccPerBlock) +
                          layout.blocks2 * (layout.data2 + layout.eccPerBlock);
        if (total != RawDataModules(version) / 8) {
            return false;
        }
        // The second group, when present, holds blocks one codeword longer.
        if (layout.blocks2 != 0 && layout.data2 != layout.data1 + 1) {
            return false;
        }
    }
    return RawDataModules(CQrEncoder::kMaxVersion) / 8 == CQrEncoder::kMaxCodewords;
}
static_assert(BlockTableIsConsistent(), "level-Q block table does not match the symbol sizes");

// Versions share character-count field widths in three groups: 1-9, 10-26 and 27-40. kGroupFirst
// and kGroupLast hold each group's bounds.
constexpr int GroupOf(int version)
{
    return version <= 9 ? 0 : (version <= 26 ? 1 : 2);
}
constexpr int kGroupFirst[3] = {1, 10, 27};
constexpr int kGroupLast[3] = {9, 26, 40};

// Row of kCountBits for a mode. Kanji, and any value outside the four cases, gives row 3.
int ModeIndex(CQrEncoder::Mode mode)
{
    switch (mode) {
    case CQrEncoder::Mode::Numeric:
        return 0;
    case CQrEncoder::Mode::Alphanumeric:
        return 1;
    case CQrEncoder::Mode::Byte:
        return 2;
    case CQrEncoder::Mode::Kanji:
        break;
    }
    return 3;
}

// Character-count field widths by mode and version group.
constexpr int kCountBits[4][3] = {{10, 12, 14}, {9, 11, 13}, {8, 16, 16}, {8, 10, 12}};

int CountBits(CQrEncoder::Mode mode, int group)
{
    return kCountBits[ModeIndex(mode)][group];
}

// Bits taken by the data of count characters, without the mode and count fields. Digits pack three
// to 10 bits with a 4- or 7-bit tail, alphanumerics two to 11 bits with a 6-bit tail, bytes take 8
// bits and Kanji 13 bits per character. Example: 8 digits take 10 * 2 + 7 = 27 bits.
int DataBits(CQrEncoder::Mode mode, int count)
{
    switch (mode) {
    case CQrEncoder::Mode::Numeric:
        return 10 * (count / 3) + (count % 3 == 1 ? 4 : (count % 3 == 2 ? 7 : 0));
    case CQrEncoder::Mode::Alphanumeric:
        return 11 * (count / 2) + 6 * (count % 2);
    case CQrEncoder::Mode::Byte:
        return 8 * count;
    case CQrEncoder::Mode::Kanji:
        break;
    }
    return 13 * count;
}

// Index in the 45-character alphanumeric set, or -1 for any byte outside it, such as a lowercase
// letter. BuildBitStream combines these values in base-45 pairs.
int AlphanumericValue(std::uint8_t c)
{
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'A' && c <= 'Z') {
        return c - 'A' + 10;
    }
    switch (c) {
    case ' ':
        return 36;
    case '$':
        return 37;
    case '%':
        return 38;
    case '*':
        return 39;
    case '+':
        return 40;
    case '-':
        return 41;
    case '.':
        return 42;
    case '/':
        return 43;
    case ':':
        return 44;
    default:
        return -1;
    }
}

// A Shift JIS double-byte character inside the two Kanji ranges 0x8140-0x9FFC and 0xE040-0xEBBF.
bool IsKanjiPair(std::uint8_t first, std::uint8_t second)
{
    // The first byte chooses the range. The second byte must be at least 0x40, and in each range's
    // last lead byte it must not pass that range's upper end.
    const bool lowRange = first >= 0x81 && first <= 0x9F;
    const bool highRange = first >= 0xE0 && first <= 0xEB;
    if ((!lowRange && !highRange) || second < 0x40) {
        return false;
    }
    if (first == 0x9F && second > 0xFC) {
        return false;
    }
    return !(first == 0xEB && second > 0xBF);
}

// GF(256) with the polynomial x^8 + x^4 + x^3 + x^2 + 1.
struct GaloisTables
{
    // The 255 powers are stored twice, so Multiply can add two logarithms of up to 254 each
    // without reducing them modulo 255.
    std::array<std::uint8_t, 512> exp{};
    // log[0] is never set, and Multiply returns before reading it for a zero factor.
    std::array<int, 256> log{};
};

constexpr GaloisTables MakeGaloisTables()
{
    GaloisTables tables;
    int value = 1;
    // Each step multiplies by x. When bit 8 is set, the value is reduced by the field polynomial,
    // so the 255 powers run through every nonzero byte once.
    for (int power = 0; power < 255; ++power) {
        tables.exp[static_cast<std::size_t>(power)] = static_cast<std::uint8_t>(value);
        tables.exp[static_cast<std::size_t>(power + 255)] = static_cast<std::uint8_t>(value);
        tables.log[static_cast<std::size_t>(value)] = power;
        value <<= 1;
        if (value & 0x100) {
            value ^= 0x11D;
        }
    }
    return tables;
}
constexpr GaloisTables kGalois = MakeGaloisTables();

// Multiplies through logarithms, a * b = exp[log a + log b]. Example: 2 * 4 = exp[1 + 2] = 8.
std::uint8_t Multiply(std::uint8_t a, std::uint8_t b)
{
    if (a == 0 || b == 0) {
        return 0;
    }
    return kGalois.exp[static_cast<std::size_t>(kGalois.log[a] + kGalois.log[b])];
}

// Alignment-pattern centre coordinates of a version (the same list for rows and columns).
int AlignmentPositions(int version, std::array<int, 7>& positions)
{
    // Fills positions with the centres along one side and returns how many there are, 0 below
    // version 2. The first centre is 6 and the last is size - 7; the others step back from it by
    // an even step, which is fixed at 26 for version 32. Example: version 7 has count 3 and size
    // 45, step = (28 + 6 + 1) / 4 * 2 = 16, giving 6, 22 and 38.
    if (version < 2) {
        return 0;
    }
    const int count = version / 7 + 2;
    const int step = version == 32 ? 26 : (version * 4 + count * 2 + 1) / (count * 2 - 2) * 2;
    positions[0] = 6;
    int position = 4 * version + 17 - 7;
    for (int index = count - 1; index >= 1; --index) {
        positions[static_cast<std::size_t>(index)] = position;
        position -= step;
    }
    return count;
}

} // namespace

// Data codewords a version holds at level Q, or 0 outside the supported versions. Example: version
// 1 holds 13.
int CQrEncoder::DataCapacity(int version)
{
    if (version < kMinVersion || version > kMaxVersion) {
        return 0;
    }
    const BlockLayout& layout = kLevelQ[static_cast<std::size_t>(version)];
    return layout.blocks1 * layout.data1 + layout.blocks2 * layout.data2;
}

std::uint32_t CQrEncoder::FormatBits()
{
    // Level Q is 0b11 in the format information; mask pattern 0.
    const std::uint32_t data = (0x3u << 3) | 0x0u;
    // Builds the 15-bit format word: the 5 data bits, then the 10-bit remainder of their division
    // by 0x537 over GF(2), all XORed with 0x5412. Each step shifts one place and subtracts the
    // divisor when the bit shifted past the top is set. Level and mask are fixed here, so the
    // result never changes.
    std::uint32_t remainder = data;
    for (int i = 0; i < 10; ++i) {
        remainder = (remainder << 1) ^ ((remainder >> 9) * 0x537u);
    }
    return ((data << 10) | (remainder & 0x3FFu)) ^ 0x5412u;
}

std::uint32_t CQrEncoder::VersionBits(int version)
{
    // Builds the 18-bit version word: the 6 version bits followed by the 12-bit remainder of their
    // division by 0x1F25, with no mask. Only versions 7 and up use it.
    const std::uint32_t data = static_cast<std::uint32_t>(version);
    std::uint32_t remainder = data;
    for (int i = 0; i < 12; ++i) {
        remainder = (remainder << 1) ^ ((remainder >> 11) * 0x1F25u);
    }
    return (data << 12) | (remainder & 0xFFFu);
}

// Reed–Solomon remainder of one block: the data polynomial times x^eccCount, divided by the
// generator. The generator keeps eccCount + 1 coefficients in 32 entries, so eccCount can be at
// most 31; the level-Q table asks for at most 30.
void CQrEncoder::ComputeErrorCorrection(const std::uint8_t* data, int dataCount, std::uint8_t* ecc,
                                        int eccCount)
{
    // Generator polynomial (x - a^0)(x - a^1)...(x - a^(n-1)), highest degree first.
    std::array<std::uint8_t, 32> generator{};
    generator[0] = 1;
    // Each root multiplies the polynomial by (x - a^root). Coefficients are updated from the
    // highest index down, so each one uses its value from before this root.
    for (int root = 0; root < eccCount; ++root) {
        const std::uint8_t factor = kGalois.exp[static_cast<std::size_t>(root)];
        for (int k = root + 1; k >= 1; --k) {
            generator[static_cast<std::size_t>(k)] ^=
                Multiply(generator[static_cast<std::size_t>(k - 1)], factor);
        }
    }
    std::memset(ecc, 0, static_cast<std::size_t>(eccCount));
    // Long division as a shift register: the leading coefficient is combined with the next data
    // byte, the register shifts one place, and the generator scaled by that factor is added. After
    // the last data byte, ecc holds the remainder.
    for (int i = 0; i < dataCount; ++i) {
        const std::uint8_t factor = data[i] ^ ecc[0];
        std::memmove(ecc, ecc + 1, static_cast<std::size_t>(eccCount - 1));
        ecc[eccCount - 1] = 0;
        for (int k = 0; k < eccCount; ++k) {
            ecc[k] ^= Multiply(generator[static_cast<std::size_t>(k + 1)], factor);
        }
    }
}

bool CQrEncoder::IsDark(int x, int y) const
{
    // The grid is stored column first, as [x][y]. Coordinates outside the symbol read light, and
    // so does every module after a failed EncodeData, because the module count is then 0.
    if (x < 0 || y < 0 || x >= m_moduleCount || y >= m_moduleCount) {
        return false;
    }
    return m_modules[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] != 0;
}

bool CQrEncoder::EncodeData(int& version, const char* text)
{
    m_version = 0;
    m_moduleCount = 0;
    m_segmentCount = 0;
    m_codewordCount = 0;
    // A null or empty text is refused, and so is one longer than kMaxTextLength, before any state
    // is filled.
    if (text == nullptr || text[0] == '\0') {
        return false;
    }
    const std::size_t length = std::strlen(text);
    if (length > static_cast<std::size_t>(kMaxTextLength)) {
        return false;
    }
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(text);
    const int runCount = ClassifyRuns(bytes, static_cast<int>(length));
    // No mode spends fewer bits on a byte than its own class does (in sixths of a bit: digits
    // 20, alphanumerics 33, Kanji 39, other bytes 48), so a text whose own-class cost overflows
    // version 40 is refused before the costlier search for the best segmentation.
    long long sixths = 0;
    for (int i = 0; i < runCount; ++i) {
        const Run& run = m_runs[static_cast<std::size_t>(i)];
        const int rate = run.mode == Mode::Numeric        ? 20
                         : run.mode == Mode::Alphanumeric ? 33
                         : run.mode == Mode::Kanji        ? 39
                                                          : 48;
        sixths += static_cast<long long>(rate) * run.length;
    }
    // Both sides are in sixths of a bit: 6 * 8 * capacity is version 40's data bits counted in
    // sixths.
    if (sixths > 6LL * 8 * DataCapacity(kMaxVersion)) {
        return false;
    }

    // A version outside the range means no request. A requested version only sets the group the
    // search starts from; a larger version is used when the text needs it.
    const int requested = (version >= kMinVersion && version <= kMaxVersion) ? version : 0;
    int minimum = 0;
    int usedGroup = 0;
    // Tries each group from the requested one upward, segmenting with that group's count-field
    // widths and its largest version's capacity. The first version in the group whose capacity
    // holds the bits, rounded up to bytes, is taken. Example: 100 bits need 13 bytes, which fits
    // version 1.
    for (int group = requested == 0 ? 0 : GroupOf(requested); group < 3 && minimum == 0; ++group) {
        const int bits = SegmentRuns(runCount, group, DataCapacity(kGroupLast[group]) * 8);
        if (bits < 0) {
            continue;
        }
        for (int candidate = kGroupFirst[group]; candidate <= kGroupLast[group]; ++candidate) {
            if ((bits + 7) / 8 <= DataCapacity(candidate)) {
                minimum = candidate;
                usedGroup = group;
                break;
            }
        }
    }
    if (minimum == 0) {
        m_segmentCount = 0;
        return false;
    }
    // The search starts at the requested version's group, so a requested version no smaller than
    // the minimum lies in usedGroup, and the count fields sized for that group still fit.
    m_version = requested >= minimum ? requested : minimum;
    m_moduleCount = ModuleCountOf(m_version);
    version = m_version;

    // The order matters: the stream feeds the error correction, and BuildMatrix places the
    // codewords it produces.
    BuildBitStream(bytes, usedGroup, m_version);
    AddErrorCorrection(m_version);
    BuildMatrix();
    return true;
}

// Splits the text into maximal runs of one mode, each with its start and byte length. A Kanji pair
// is tested first, so its two bytes never split across runs, and a digit counts as numeric even
// though it is also alphanumeric. Example: "AB12cd" gives an Alphanumeric run at 0 of length 2, a
// Numeric run at 2 of length 2 and a Byte run at 4 of length 2.
int CQrEncoder::ClassifyRuns(const std::uint8_t* text, int length)
{
    int runCount = 0;
    int i = 0;
    while (i < length) {
        Mode mode = Mode::Byte;
        int step = 1;
        if (i + 1 < length && IsKanjiPair(text[i], text[i + 1])) {
            mode = Mode::Kanji;
            step = 2;
        } else if (text[i] >= '0' && text[i] <= '9') {
            mode = Mode::Numeric;
        } else if (AlphanumericValue(text[i]) >= 0) {
            mode = Mode::Alphanumeric;
        }
        if (runCount > 0 && m_runs[static_cast<std::size_t>(runCount - 1)].mode == mode) {
            m_runs[static_cast<std::size_t>(runCount - 1)].length =
                static_cast<std::uint16_t>(m_runs[static_cast<std::size_t>(runCount - 1)].length + step);
        } else {
            m_runs[static_cast<std::size_t>(runCount)] = {mode, static_cast<std::uint16_t>(i),
                                                          static_cast<std::uint16_t>(step)};
            ++runCount;
        }
        i += step;
    }
    return runCount;
}

// Dynamic programming over run boundaries. m_bestBits[end] is the fewest bits that encode runs 0
// to end - 1, and m_bestStart[end] and m_bestMode[end] record the last segment of that choice. A
// segment costs a 4-bit mode indicator, the group's count field and its data bits. The result is
// the total, or -1 when no choice fits capacityBits.
int CQrEncoder::SegmentRuns(int runCount, int group, int capacityBits)
{
    // Runs are merged by choosing, over all ways of joining neighbouring runs into one segment,
    // the one with the shortest stream: a run keeps its own mode, numeric and alphanumeric
    // neighbours may join as alphanumeric, and any neighbours may join as bytes. A merge that
    // saves no bits is not made.
    constexpr std::int32_t kNone = 0x7FFFFFFF;
    m_bestBits[0] = 0;
    for (int end = 1; end <= runCount; ++end) {
        std::int32_t best = kNone;
        int bytes = 0;
        bool alphanumericOnly = true;
        // The last segment grows backward one run at a time, summing its bytes and tracking
        // whether every run in it is numeric or alphanumeric.
        for (int start = end - 1; start >= 0; --start) {
            const Run& run = m_runs[static_cast<std::size_t>(start)];
            bytes += run.length;
            alphanumericOnly =
                alphanumericOnly && (run.mode == Mode::Numeric || run.mode == Mode::Alphanumeric);
            // Past this length even alphanumeric data (5.5 bits a byte) overflows the group.
            if (start < end - 1 && 11 * bytes > 2 * capacityBits) {
                break;
            }
            // A prefix with no valid encoding cannot come before a segment.
            if (m_bestBits[static_cast<std::size_t>(start)] == kNone) {
                continue;
            }
            const auto consider = [&](Mode mode, int count) {
                // A segment whose character count does not fit the count field is skipped.
                // Example: in group 0, a byte segment of 256 bytes or more is rejected.
                if (count >= (1 << CountBits(mode, group))) {
                    return;
                }
                const std::int32_t bits = m_bestBits[static_cast<std::size_t>(start)] + 4 +
                                          CountBits(mode, group) + DataBits(mode, count);
                if (bits < best) {
                    best = bits;
                    m_bestStart[static_cast<std::size_t>(end)] = static_cast<std::uint16_t>(start);
                    m_bestMode[static_cast<std::size_t>(end)] = mode;
                }
            };
            // A run standing alone keeps its own mode, counted in characters, which for Kanji is
            // half its bytes. Runs that are merged can only become alphanumeric or byte segments.
            if (start == end - 1) {
                consider(run.mode, run.mode == Mode::Kanji ? run.length / 2 : run.length);
            }
            if (alphanumericOnly) {
                consider(Mode::Alphanumeric, bytes);
            }
            consider(Mode::Byte, bytes);
        }
        m_bestBits[static_cast<std::size_t>(end)] = best;
    }
    const std::int32_t total = m_bestBits[static_cast<std::size_t>(runCount)];
    if (total == kNone || total > capacityBits) {
        return -1;
    }

    // Walk back from the end to list the segments in text order.
    int segmentCount = 0;
    // The first walk counts the segments, so the second walk can fill m_segments from the back and
    // leave them in text order.
    for (int end = runCount; end > 0; end = m_bestStart[static_cast<std::size_t>(end)]) {
        ++segmentCount;
    }
    m_segmentCount = segmentCount;
    int index = segmentCount;
    for (int end = runCount; end > 0; end = m_bestStart[static_cast<std::size_t>(end)]) {
        const int start = m_bestStart[static_cast<std::size_t>(end)];
        const Run& first = m_runs[static_cast<std::size_t>(start)];
        const Run& last = m_runs[static_cast<std::size_t>(end - 1)];
        Segment& segment = m_segments[static_cast<std::size_t>(--index)];
        segment.mode = m_bestMode[static_cast<std::size_t>(end)];
        segment.start = first.start;
        // A segment's byte length spans from the start of its first run to the end of its last
        // run.
        segment.length = static_cast<std::uint16_t>(last.start + last.length - first.start);
        segment.count =
            segment.mode == Mode::Kanji ? static_cast<std::uint16_t>(segment.length / 2) : segment.length;
    }
    return total;
}

// Writes the low bitCount bits of value, most significant first. Bits are only ever set, so the
// stream must have been cleared first, and any bits past the buffer are dropped.
void CQrEncoder::AppendBits(std::uint32_t value, int bitCount)
{
    for (int bit = bitCount - 1; bit >= 0; --bit) {
        if (m_bitCount >= kMaxDataBytes * 8) {
            return;
        }
        if ((value >> bit) & 1u) {
            m_dataStream[static_cast<std::size_t>(m_bitCount / 8)] |=
                static_cast<std::uint8_t>(0x80u >> (m_bitCount % 8));
        }
        ++m_bitCount;
    }
}

void CQrEncoder::BuildBitStream(const std::uint8_t* text, int group, int version)
{
    m_dataStream.fill(0);
    m_bitCount = 0;
    for (int index = 0; index < m_segmentCount; ++index) {
        const Segment& segment = m_segments[static_cast<std::size_t>(index)];
        const std::uint8_t* data = text + segment.start;
        // The mode's enum value is written as the 4-bit indicator, followed by the character count
        // in the group's width.
        AppendBits(static_cast<std::uint32_t>(segment.mode), 4);
        AppendBits(segment.count, CountBits(segment.mode, group));
        switch (segment.mode) {
        case Mode::Numeric:
            for (int i = 0; i < segment.length; i += 3) {
                // Example: "12345678" writes 123 and 456 in 10 bits each, then 78 in 7 bits.
                const int digits = segment.length - i < 3 ? segment.length - i : 3;
                std::uint32_t value = 0;
                for (int k = 0; k < digits; ++k) {
                    value = value * 10 + static_cast<std::uint32_t>(data[i + k] - '0');
                }
                AppendBits(value, digits * 3 + 1);
            }
            break;
        case Mode::Alphanumeric:
            for (int i = 0; i < segment.length; i += 2) {
                if (i + 1 < segment.length) {
                    // Example: "AB" is written as 10 * 45 + 11 = 461 in 11 bits.
                    AppendBits(static_cast<std::uint32_t>(AlphanumericValue(data[i]) * 45 +
                                                          AlphanumericValue(data[i + 1])),
                               11);
                } else {
                    AppendBits(static_cast<std::uint32_t>(AlphanumericValue(data[i])), 6);
                }
            }
            break;
        case Mode::Byte:
            for (int i = 0; i < segment.length; ++i) {
                AppendBits(data[i], 8);
            }
            break;
        case Mode::Kanji:
            for (int i = 0; i + 1 < segment.length; i += 2) {
                std::uint32_t code = (static_cast<std::uint32_t>(data[i]) << 8) | data[i + 1];
                // Each pair is shifted down by its range's base, then the high byte times 0xC0
                // plus the low byte gives 13 bits. Example: 0x935F becomes 0x121F, and 0x12 * 0xC0
                // + 0x1F = 3487.
                code -= code <= 0x9FFC ? 0x8140u : 0xC140u;
                AppendBits(((code >> 8) * 0xC0u) + (code & 0xFFu), 13);
            }
            break;
        }
    }

    const int capacityBits = DataCapacity(version) * 8;
    // A terminator of up to four zero bits, shorter when less room is left, then zero bits up to
    // the byte boundary. The pad bytes 0xEC and 0x11 then alternate until the capacity is full.
    const int terminator = capacityBits - m_bitCount < 4 ? capacityBits - m_bitCount : 4;
    AppendBits(0, terminator);
    AppendBits(0, (8 - m_bitCount % 8) % 8);
    for (std::uint8_t pad = 0xEC; m_bitCount < capacityBits; pad ^= 0xEC ^ 0x11) {
        AppendBits(pad, 8);
    }
}

// Cuts the stream into the version's blocks, with group one's shorter blocks first, computes each
// block's error correction, then interleaves both kinds of codeword into m_codewords.
void CQrEncoder::AddErrorCorrection(int version)
{
    const BlockLayout& layout = kLevelQ[static_cast<std::size_t>(version)];
    const int blockCount = layout.blocks1 + layout.blocks2;
    // Every block's error correction, blocks one after another (at most 81 blocks of 30).
    std::array<std::uint8_t, 81 * 30> ecc{};
    std::array<int, 81> dataStart{};
    int offset = 0;
    for (int block = 0; block < blockCount; ++block) {
        const int dataCount = block < layout.blocks1 ? layout.data1 : layout.data2;
        dataStart[static_cast<std::size_t>(block)] = offset;
        ComputeErrorCorrection(m_dataStream.data() + offset, dataCount,
                               ecc.data() + block * layout.eccPerBlock, layout.eccPerBlock);
        offset += dataCount;
    }

    // Data codewords column by column across the blocks, the longer blocks' extra codeword
    // last; then the error-correction codewords the same way.
    int count = 0;
    // Example: version 5 has blocks of 15, 15, 16 and 16 codewords. Rows 0-14 take one codeword
    // from each of the four blocks, and row 15 takes one only from the last two.
    const int longest = layout.blocks2 != 0 ? layout.data2 : layout.data1;
    for (int i = 0; i < longest; ++i) {
        for (int block = 0; block < blockCount; ++block) {
            const int dataCount = block < layout.blocks1 ? layout.data1 : layout.data2;
            if (i < dataCount) {
                m_codewords[static_cast<std::size_t>(count++)] =
                    m_dataStream[static_cast<std::size_t>(dataStart[static_cast<std::size_t>(block)] + i)];
            }
        }
    }
    for (int i = 0; i < layout.eccPerBlock; ++i) {
        for (int block = 0; block < blockCount; ++block) {
            m_codewords[static_cast<std::size_t>(count++)] =
                ecc[static_cast<std::size_t>(block * layout.eccPerBlock + i)];
        }
    }
    m_codewordCount = count;
}

// Marks the module as a function module as well as setting it, so PlaceData leaves it alone.
void CQrEncoder::SetFunction(int x, int y, bool dark)
{
    m_modules[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = dark ? 1 : 0;
    m_isFunction[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = 1;
}

// Both grids are cleared first. Data placement depends on the function marks that
// PlaceFunctionPatterns sets before it.
void CQrEncoder::BuildMatrix()
{
    for (auto& column : m_modules) {
        column.fill(0);
    }
    for (auto& column : m_isFunction) {
        column.fill(0);
    }
    PlaceFunctionPatterns();
    PlaceData();
    PlaceFormatAndVersion();
}

void CQrEncoder::PlaceFinder(int left, int top)
{
    // The 7 x 7 finder and its light separator, clipped to the symbol.
    for (int dy = -1; dy <= 7; ++dy) {
        for (int dx = -1; dx <= 7; ++dx) {
            const int x = left + dx;
            const int y = top + dy;
            if (x < 0 || y < 0 || x >= m_moduleCount || y >= m_moduleCount) {
                continue;
            }
            // Inside the 7 x 7 square, the outer ring and the 3 x 3 core are dark and the ring
            // between them is light. The separator row and column around the square are light.
            const bool ring = dx == 0 || dx == 6 || dy == 0 || dy == 6;
            const bool core = dx >= 2 && dx <= 4 && dy >= 2 && dy <= 4;
            const bool inside = dx >= 0 && dx <= 6 && dy >= 0 && dy <= 6;
            SetFunction(x, y, inside && (ring || core));
        }
    }
}

void CQrEncoder::PlaceAlignment(int centreX, int centreY)
{
    for (int dy = -2; dy <= 2; ++dy) {
        for (int dx = -2; dx <= 2; ++dx) {
            // distance is the larger of |dx| and |dy|, so only the ring at distance 1 is light.
            const int distance = dx * dx > dy * dy ? (dx < 0 ? -dx : dx) : (dy < 0 ? -dy : dy);
            SetFunction(centreX + dx, centreY + dy, distance != 1);
        }
    }
}

void CQrEncoder::PlaceFunctionPatterns()
{
    const int size = m_moduleCount;
    // The timing patterns along row 6 and column 6 alternate, starting dark. The finders placed
    // next overwrite their ends.
    for (int i = 0; i < size; ++i) {
        SetFunction(6, i, i % 2 == 0);
        SetFunction(i, 6, i % 2 == 0);
    }
    PlaceFinder(0, 0);
    PlaceFinder(size - 7, 0);
    PlaceFinder(0, size - 7);

    std::array<int, 7> positions{};
    const int count = AlignmentPositions(m_version, positions);
    for (int i = 0; i < count; ++i) {
        for (int j = 0; j < count; ++j) {
            // Centres that would overlap the three finders are skipped. Example: version 7 has 9
            // centres and places 6 alignment patterns.
            const bool nearFinder =
                (i == 0 && j == 0) || (i == 0 && j == count - 1) || (i == count - 1 && j == 0);
            if (!nearFinder) {
                PlaceAlignment(positions[static_cast<std::size_t>(i)],
                               positions[static_cast<std::size_t>(j)]);
            }
        }
    }
    // Reserve the format and version areas now so that data placement skips them; their
    // values are written after masking.
    PlaceFormatAndVersion();
}

void CQrEncoder::PlaceFormatAndVersion()
{
    const int size = m_moduleCount;
    const std::uint32_t format = FormatBits();
    const auto bit = [](std::uint32_t bits, int index) { return ((bits >> index) & 1u) != 0; };

    // First copy around the top-left finder.
    for (int i = 0; i <= 5; ++i) {
        // Bits 0-5 go down column 8, and bits 6-8 step around the corner past the timing row and
        // column. Bits 9-14 then run leftward along row 8 to the edge.
        SetFunction(8, i, bit(format, i));
    }
    SetFunction(8, 7, bit(format, 6));
    SetFunction(8, 8, bit(format, 7));
    SetFunction(7, 8, bit(format, 8));
    for (int i = 9; i < 15; ++i) {
        SetFunction(14 - i, 8, bit(format, i));
    }
    // Second copy split between the top-right and bottom-left finders.
    for (int i = 0; i < 8; ++i) {
        // Bits 0-7 run leftward along row 8 from the right edge, and bits 8-14 run down column 8,
        // ending at the bottom row.
        SetFunction(size - 1 - i, 8, bit(format, i));
    }
    for (int i = 8; i < 15; ++i) {
        SetFunction(8, size - 15 + i, bit(format, i));
    }
    SetFunction(8, size - 8, true); // the dark module

    if (m_version >= 7) {
        const std::uint32_t versionBits = VersionBits(m_version);
        for (int i = 0; i < 18; ++i) {
            // Each bit goes into a 6 x 3 block near the top-right and, transposed, into one near
            // the bottom-left, at along = i / 3 and across = size - 11 + i % 3.
            const int across = size - 11 + i % 3;
            const int along = i / 3;
            SetFunction(across, along, bit(versionBits, i));
            SetFunction(along, across, bit(versionBits, i));
        }
    }
}

// Fills every non-function module with codeword bits, most significant first, in two-module
// columns from the right edge that alternate between going up and going down. Each module is then
// flipped by mask 0.
void CQrEncoder::PlaceData()
{
    const int size = m_moduleCount;
    const int totalBits = m_codewordCount * 8;
    int bitIndex = 0;
    for (int right = size - 1; right >= 1; right -= 2) {
        if (right == 6) {
            right = 5; // the vertical timing pattern takes a whole column
        }
        // Direction comes from the parity of right + 1, so the columns keep alternating after the
        // jump past column 6. Example: at size 21, column 20 goes up, 18 down and 16 up; later, 8
        // goes up and 5 down.
        const bool upward = ((right + 1) & 2) == 0;
        for (int step = 0; step < size; ++step) {
            const int y = upward ? size - 1 - step : step;
            for (int j = 0; j < 2; ++j) {
                const int x = right - j;
                if (m_isFunction[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] != 0) {
                    continue;
                }
                // Remainder modules past the last codeword hold 0 bits.
                bool dark = false;
                if (bitIndex < totalBits) {
                    dark = ((m_codewords[static_cast<std::size_t>(bitIndex / 8)] >> (7 - bitIndex % 8)) &
                            1) != 0;
                }
                ++bitIndex;
                // Mask pattern 0: (row + column) mod 2 == 0.
                if ((x + y) % 2 == 0) {
                    dark = !dark;
                }
                m_modules[static_cast<std::size_t>(x)][static_cast<std::size_t>(y)] = dark ? 1 : 0;
            }
        }
    }
}
