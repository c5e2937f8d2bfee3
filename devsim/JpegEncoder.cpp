/*
 * Encodes a packed 8-bit RGB image as a baseline JPEG with three full-resolution components and
 * the standard example quantisation and Huffman tables. The constructor scales the quantisation
 * tables by quality, folds the transform's scale factors into per-coefficient divisors and builds
 * the code lookup tables once. encode() then writes the headers, walks the image in 8x8 blocks,
 * converts each block to Y, Cb and Cr, and codes the three through codeBlock() or, for a
 * single-colour block, through the shortcut codeFlatBlock(). All coded bits pass through
 * putBits(), whose buffer is reset at the start of encode() and drained by flushBits() at the end.
 */
#include "JpegEncoder.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace kestrel::devsim {

namespace {

// Natural index of each zigzag position.
constexpr std::uint8_t kZigzag[64] = {0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,
                                      12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6,  7,  14, 21, 28,
                                      35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51,
                                      58, 59, 52, 45, 38, 31, 39, 46, 53, 60, 61, 54, 47, 55, 62, 63};

// The example quantisation tables of the standard, natural order.
constexpr std::uint8_t kLumaQuant[64] = {
    16, 11,  10,  16, 24, 40, 51, 61, 12,  12,  14,  19,  26, 58, 60, 55,  14,  13,  16,  24, 40, 57,
    69, 56,  14,  17, 22, 29, 51, 87, 80,  62,  18,  22,  37, 56, 68, 109, 103, 77,  24,  35, 55, 64,
    81, 104, 113, 92, 49, 64, 78, 87, 103, 121, 120, 101, 72, 92, 95, 98,  112, 100, 103, 99};
// Chroma table, in natural order like the luma table; the constructor reorders both into zigzag.
constexpr std::uint8_t kChromaQuant[64] = {17, 18, 24, 47, 99, 99, 99, 99, 18, 21, 26, 66, 99, 99, 99, 99,
                                           24, 26, 56, 99, 99, 99, 99, 99, 47, 66, 99, 99, 99, 99, 99, 99,
                                           99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99,
                                           99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99, 99};

// The standard Huffman tables: code counts per length 1..16, then the values.
constexpr std::uint8_t kDcLumaBits[16] = {0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0};
// The counts tables share one layout: entry n holds the number of codes that are n + 1 bits long.
constexpr std::uint8_t kDcChromaBits[16] = {0, 3, 1, 1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0};
constexpr std::uint8_t kDcValues[12] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11};
constexpr std::uint8_t kAcLumaBits[16] = {0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d};
constexpr std::uint8_t kAcLumaValues[162] = {
    0x01, 0x02, 0x03, 0x00, 0x04, 0x11, 0x05, 0x12, 0x21, 0x31, 0x41, 0x06, 0x13, 0x51, 0x61, 0x07, 0x22,
    0x71, 0x14, 0x32, 0x81, 0x91, 0xa1, 0x08, 0x23, 0x42, 0xb1, 0xc1, 0x15, 0x52, 0xd1, 0xf0, 0x24, 0x33,
    0x62, 0x72, 0x82, 0x09, 0x0a, 0x16, 0x17, 0x18, 0x19, 0x1a, 0x25, 0x26, 0x27, 0x28, 0x29, 0x2a, 0x34,
    0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54, 0x55,
    0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75, 0x76,
    0x77, 0x78, 0x79, 0x7a, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94, 0x95, 0x96,
    0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3, 0xb4, 0xb5,
    0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2, 0xd3, 0xd4,
    0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe1, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea, 0xf1,
    0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};
constexpr std::uint8_t kAcChromaBits[16] = {0, 2, 1, 2, 4, 4, 3, 4, 7, 5, 4, 4, 0, 1, 2, 0x77};
constexpr std::uint8_t kAcChromaValues[162] = {
    0x00, 0x01, 0x02, 0x03, 0x11, 0x04, 0x05, 0x21, 0x31, 0x06, 0x12, 0x41, 0x51, 0x07, 0x61, 0x71, 0x13,
    0x22, 0x32, 0x81, 0x08, 0x14, 0x42, 0x91, 0xa1, 0xb1, 0xc1, 0x09, 0x23, 0x33, 0x52, 0xf0, 0x15, 0x62,
    0x72, 0xd1, 0x0a, 0x16, 0x24, 0x34, 0xe1, 0x25, 0xf1, 0x17, 0x18, 0x19, 0x1a, 0x26, 0x27, 0x28, 0x29,
    0x2a, 0x35, 0x36, 0x37, 0x38, 0x39, 0x3a, 0x43, 0x44, 0x45, 0x46, 0x47, 0x48, 0x49, 0x4a, 0x53, 0x54,
    0x55, 0x56, 0x57, 0x58, 0x59, 0x5a, 0x63, 0x64, 0x65, 0x66, 0x67, 0x68, 0x69, 0x6a, 0x73, 0x74, 0x75,
    0x76, 0x77, 0x78, 0x79, 0x7a, 0x82, 0x83, 0x84, 0x85, 0x86, 0x87, 0x88, 0x89, 0x8a, 0x92, 0x93, 0x94,
    0x95, 0x96, 0x97, 0x98, 0x99, 0x9a, 0xa2, 0xa3, 0xa4, 0xa5, 0xa6, 0xa7, 0xa8, 0xa9, 0xaa, 0xb2, 0xb3,
    0xb4, 0xb5, 0xb6, 0xb7, 0xb8, 0xb9, 0xba, 0xc2, 0xc3, 0xc4, 0xc5, 0xc6, 0xc7, 0xc8, 0xc9, 0xca, 0xd2,
    0xd3, 0xd4, 0xd5, 0xd6, 0xd7, 0xd8, 0xd9, 0xda, 0xe2, 0xe3, 0xe4, 0xe5, 0xe6, 0xe7, 0xe8, 0xe9, 0xea,
    0xf2, 0xf3, 0xf4, 0xf5, 0xf6, 0xf7, 0xf8, 0xf9, 0xfa};

// Sums the per-length counts, which must equal the number of values that follow.
template <std::size_t N> constexpr int countOf(const std::uint8_t (&bits)[N])
{
    int total = 0;
    for (auto b : bits)
        total += b;
    return total;
}
// Compile-time guard that each counts table agrees with the length of its values array, so
// buildCodes() never reads past one.
static_assert(countOf(kAcLumaBits) == 162 && countOf(kAcChromaBits) == 162);
static_assert(countOf(kDcLumaBits) == 12 && countOf(kDcChromaBits) == 12);

// Assigns canonical codes: within one length the codes count up, and moving to the next length
// doubles the next free code. Example: counts 0, 2, 1 give two 2-bit codes 00 and 01, then 100.
// The table is indexed by symbol, so a code is looked up directly.
template <typename Code> void buildCodes(const std::uint8_t* bits, const std::uint8_t* values, Code* table)
{
    std::uint16_t code = 0;
    int k = 0;
    for (int length = 1; length <= 16; ++length) {
        for (int i = 0; i < bits[length - 1]; ++i) {
            table[values[k]].code = code++;
            table[values[k]].length = static_cast<std::uint8_t>(length);
            ++k;
        }
        code = static_cast<std::uint16_t>(code << 1);
    }
}

// One-dimensional scaled transform of eight values (the AAN factorisation).
inline void transform8(float& d0, float& d1, float& d2, float& d3, float& d4, float& d5, float& d6, float& d7)
{
    const float t0 = d0 + d7, t7 = d0 - d7, t1 = d1 + d6, t6 = d1 - d6;
    const float t2 = d2 + d5, t5 = d2 - d5, t3 = d3 + d4, t4 = d3 - d4;
    float t10 = t0 + t3, t13 = t0 - t3, t11 = t1 + t2, t12 = t1 - t2;
    d0 = t10 + t11;
    d4 = t10 - t11;
    const float z1 = (t12 + t13) * 0.707106781f;
    d2 = t13 + z1;
    d6 = t13 - z1;
    t10 = t4 + t5;
    t11 = t5 + t6;
    t12 = t6 + t7;
    const float z5 = (t10 - t12) * 0.382683433f;
    const float z2 = t10 * 0.541196100f + z5;
    const float z4 = t12 * 1.306562965f + z5;
    const float z3 = t11 * 0.707106781f;
    const float z11 = t7 + z3, z13 = t7 - z3;
    d5 = z13 + z2;
    d3 = z13 - z2;
    d1 = z11 + z4;
    d7 = z11 - z4;
}

// Bits needed for a coefficient's magnitude.
inline int category(int value)
{
    // Example: -5 has magnitude 101 in binary, so category 3; 0 gives 0.
    unsigned v = static_cast<unsigned>(std::abs(value));
    int n = 0;
    while (v) {
        ++n;
        v >>= 1;
    }
    return n;
}

// Big-endian, the byte order of JPEG marker lengths.
void put16(std::vector<std::uint8_t>& out, int value)
{
    out.push_back(static_cast<std::uint8_t>(value >> 8));
    out.push_back(static_cast<std::uint8_t>(value));
}

// One table entry: the class-and-id byte, the 16 counts, then count values.
void putHuffmanTable(std::vector<std::uint8_t>& out, int classAndId, const std::uint8_t* bits,
                     const std::uint8_t* values, int count)
{
    out.push_back(static_cast<std::uint8_t>(classAndId));
    out.insert(out.end(), bits, bits + 16);
    out.insert(out.end(), values, values + count);
}

} // namespace

JpegEncoder::JpegEncoder(int quality)
{
    quality = std::clamp(quality, 1, 100);
    // Example: quality 75 gives scale 50, so a base entry 16 becomes (16*50+50)/100 = 8; quality
    // 10 gives scale 500 and 80. Entries are kept within 1..255.
    const int scale = quality < 50 ? 5000 / quality : 200 - quality * 2;
    // The transform leaves each coefficient scaled by these factors (times the square root of 8).
    static constexpr float kScale[8] = {1.0f, 1.387039845f, 1.306562965f, 1.175875602f,
                                        1.0f, 0.785694958f, 0.541196100f, 0.275899379f};
    for (int i = 0; i < 64; ++i) {
        const int natural = kZigzag[i];
        // Quantisers are kept in zigzag order because writeHeaders() copies them into the stream
        // as they are.
        m_lumaQuant[i] =
            static_cast<std::uint8_t>(std::clamp((kLumaQuant[natural] * scale + 50) / 100, 1, 255));
        m_chromaQuant[i] =
            static_cast<std::uint8_t>(std::clamp((kChromaQuant[natural] * scale + 50) / 100, 1, 255));
    }
    for (int i = 0; i < 64; ++i) {
        const int natural = kZigzag[i];
        // The divisor combines the quantiser with the transform's output scale for that row and
        // column, so quantising is one multiply; the DC entry's factor is 1*1*8 = 8.
        const float factor = kScale[natural / 8] * kScale[natural % 8] * 8.0f;
        m_lumaDivisors[natural] = 1.0f / (static_cast<float>(m_lumaQuant[i]) * factor);
        m_chromaDivisors[natural] = 1.0f / (static_cast<float>(m_chromaQuant[i]) * factor);
    }
    buildCodes(kDcLumaBits, kDcValues, m_dcLuma);
    buildCodes(kDcChromaBits, kDcValues, m_dcChroma);
    buildCodes(kAcLumaBits, kAcLumaValues, m_acLuma);
    buildCodes(kAcChromaBits, kAcChromaValues, m_acChroma);
}

// Writes every header up to the coded data; the frame stores height before width, and each length
// field counts its own two bytes but not the marker.
void JpegEncoder::writeHeaders(std::vector<std::uint8_t>& out, int width, int height) const
{
    static constexpr std::uint8_t kStart[] = {0xFF, 0xD8, 0xFF, 0xE0, 0, 16, 'J', 'F', 'I', 'F',
                                              0,    1,    1,    0,    0, 1,  0,   1,   0,   0};
    out.insert(out.end(), kStart, kStart + sizeof kStart);
    // Quantisation tables.
    out.insert(out.end(), {0xFF, 0xDB});
    // 2 length bytes plus two tables of one id byte and 64 entries each: 132.
    put16(out, 2 + 2 * 65);
    out.push_back(0);
    out.insert(out.end(), m_lumaQuant, m_lumaQuant + 64);
    out.push_back(1);
    out.insert(out.end(), m_chromaQuant, m_chromaQuant + 64);
    // Frame: three components, no subsampling.
    out.insert(out.end(), {0xFF, 0xC0});
    // 17 = 2 length + 1 precision + 4 for the size + 1 component count + 3 bytes for each of 3
    // components.
    put16(out, 17);
    out.push_back(8);
    put16(out, height);
    put16(out, width);
    out.insert(out.end(), {3, 1, 0x11, 0, 2, 0x11, 1, 3, 0x11, 1});
    // Huffman tables.
    out.insert(out.end(), {0xFF, 0xC4});
    // Length field plus four tables of one class-and-id byte and 16 counts, two DC tables of 12
    // values and two AC tables of 162: 418.
    put16(out, 2 + 4 * 17 + 2 * 12 + 2 * 162);
    putHuffmanTable(out, 0x00, kDcLumaBits, kDcValues, 12);
    putHuffmanTable(out, 0x10, kAcLumaBits, kAcLumaValues, 162);
    putHuffmanTable(out, 0x01, kDcChromaBits, kDcValues, 12);
    putHuffmanTable(out, 0x11, kAcChromaBits, kAcChromaValues, 162);
    // Scan.
    out.insert(out.end(), {0xFF, 0xDA});
    // 12 = 2 length + 1 count + 2 bytes for each of 3 components + 3 closing bytes.
    put16(out, 12);
    out.insert(out.end(), {3, 1, 0x00, 2, 0x11, 3, 0x11, 0, 63, 0});
}

void JpegEncoder::putBits(std::vector<std::uint8_t>& out, std::uint32_t bits, int count)
{
    // Appends the low count bits to the pending ones and sends out whole bytes from the top, so at
    // most seven bits stay pending between calls. Example: 3 pending plus 7 new make 10; the top 8
    // go out and 2 remain.
    m_bitBuffer = (m_bitBuffer << count) | (bits & ((1u << count) - 1u));
    m_bitCount += count;
    while (m_bitCount >= 8) {
        const auto byte = static_cast<std::uint8_t>(m_bitBuffer >> (m_bitCount - 8));
        out.push_back(byte);
        if (byte == 0xFF)
            out.push_back(0); // a data byte of 0xFF is stuffed so that it never reads as a marker
        m_bitCount -= 8;
    }
    // Drops the bits already written, so the buffer holds only the pending ones.
    m_bitBuffer &= (1u << m_bitCount) - 1u;
}

void JpegEncoder::flushBits(std::vector<std::uint8_t>& out)
{
    // Fills the last partial byte with 1 bits; with nothing pending no byte is added.
    if (m_bitCount > 0)
        putBits(out, 0x7F, 8 - m_bitCount); // padded with ones
    m_bitBuffer = 0;
    m_bitCount = 0;
}

int JpegEncoder::codeFlatBlock(std::vector<std::uint8_t>& out, float sample, float divisor, int previousDc,
                               const HuffmanCode* dc, const HuffmanCode* ac)
{
    // One colour: the transform leaves only the DC coefficient, 64 times the sample.
    const int dcValue = static_cast<int>(std::lround(sample * 64.0f * divisor));
    const int diff = dcValue - previousDc;
    const int dcSize = category(diff);
    putBits(out, dc[dcSize].code, dc[dcSize].length);
    if (dcSize)
        putBits(out, static_cast<std::uint32_t>(diff < 0 ? diff - 1 : diff), dcSize);
    // Every AC coefficient is zero, so the end-of-block symbol follows at once.
    putBits(out, ac[0x00].code, ac[0x00].length);
    return dcValue;
}

int JpegEncoder::codeBlock(std::vector<std::uint8_t>& out, const float* samples, const float* divisors,
                           int previousDc, const HuffmanCode* dc, const HuffmanCode* ac)
{
    int coefficients[64];
    float block[64];
    std::copy(samples, samples + 64, block);
    // Rows first, then columns, in place; the result is scaled, and the divisors undo that scale.
    for (int r = 0; r < 64; r += 8)
        transform8(block[r], block[r + 1], block[r + 2], block[r + 3], block[r + 4], block[r + 5],
                   block[r + 6], block[r + 7]);
    for (int c = 0; c < 8; ++c)
        transform8(block[c], block[c + 8], block[c + 16], block[c + 24], block[c + 32], block[c + 40],
                   block[c + 48], block[c + 56]);
    // Coefficients stay in natural order; zigzag order is applied only when reading them out.
    for (int i = 0; i < 64; ++i)
        coefficients[i] = static_cast<int>(std::lround(block[i] * divisors[i]));

    const int dcValue = coefficients[0];
    const int diff = dcValue - previousDc;
    const int dcSize = category(diff);
    putBits(out, dc[dcSize].code, dc[dcSize].length);
    if (dcSize)
        putBits(out, static_cast<std::uint32_t>(diff < 0 ? diff - 1 : diff), dcSize);

    // Finds the last non-zero coefficient in zigzag order; if every AC term is zero, last ends at
    // 0 and only the end-of-block symbol is sent.
    int last = 63;
    while (last > 0 && coefficients[kZigzag[last]] == 0)
        --last;
    int run = 0;
    for (int k = 1; k <= last; ++k) {
        // Eleven bits are the most an AC coefficient may take; only the best quality gets near.
        const int value = std::clamp(coefficients[kZigzag[k]], -1023, 1023);
        if (value == 0) {
            ++run;
            continue;
        }
        // A run of 16 or more zeros needs one 0xF0 symbol for each 16 before the next value.
        while (run >= 16) {
            putBits(out, ac[0xF0].code, ac[0xF0].length);
            run -= 16;
        }
        const int size = category(value);
        // The symbol packs the zero run in the high four bits and the size in the low four: run 2
        // with size 3 gives 0x23.
        const int symbol = (run << 4) | size;
        putBits(out, ac[symbol].code, ac[symbol].length);
        putBits(out, static_cast<std::uint32_t>(value < 0 ? value - 1 : value), size);
        run = 0;
    }
    // End of block is sent only when trailing zeros remain; a block whose last coefficient is
    // non-zero ends without it.
    if (last < 63)
        putBits(out, ac[0x00].code, ac[0x00].length);
    return dcValue;
}

// Returns false with out emptied for a null image or a size outside 1..65535, the range the 16-bit
// header fields hold; rgb must hold width*height pixels of three bytes each, row after row with no
// padding.
bool JpegEncoder::encode(const std::uint8_t* rgb, int width, int height, std::vector<std::uint8_t>& out)
{
    out.clear();
    if (!rgb || width <= 0 || height <= 0 || width > 65535 || height > 65535)
        return false;
    // A size guess only: an eighth of a byte per pixel plus room for the headers.
    out.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) / 8 + 1024);
    const std::size_t stride = static_cast<std::size_t>(width) * 3; // bytes of one row
    writeHeaders(out, width, height);
    m_bitBuffer = 0;
    m_bitCount = 0;

    // DC predictors start at zero and carry across every block of the image, one per component.
    int dcY = 0, dcCb = 0, dcCr = 0;
    float y[64], cb[64], cr[64];
    for (int by = 0; by < height; by += 8) {
        for (int bx = 0; bx < width; bx += 8) {
            // A block of one colour (most of a test picture) is converted once.
            const std::uint8_t* first =
                rgb + static_cast<std::size_t>(by) * stride + static_cast<std::size_t>(bx) * 3;
            // Only blocks entirely inside the image can take the shortcut; a block over the edge
            // always goes through the full path.
            bool flat = bx + 8 <= width && by + 8 <= height;
            for (int r = 0; r < 8 && flat; ++r) {
                const std::uint8_t* row = first + static_cast<std::size_t>(r) * stride;
                for (int c = 0; c < 8 && flat; ++c)
                    flat = row[c * 3] == first[0] && row[c * 3 + 1] == first[1] && row[c * 3 + 2] == first[2];
            }
            if (flat) {
                const float R = first[0], G = first[1], B = first[2];
                // Luma is shifted down by 128; the chroma formulas need no shift, since their +128
                // offset and the level shift cancel.
                dcY = codeFlatBlock(out, 0.299f * R + 0.587f * G + 0.114f * B - 128.0f, m_lumaDivisors[0],
                                    dcY, m_dcLuma, m_acLuma);
                dcCb = codeFlatBlock(out, -0.168736f * R - 0.331264f * G + 0.5f * B, m_chromaDivisors[0],
                                     dcCb, m_dcChroma, m_acChroma);
                dcCr = codeFlatBlock(out, 0.5f * R - 0.418688f * G - 0.081312f * B, m_chromaDivisors[0], dcCr,
                                     m_dcChroma, m_acChroma);
                continue;
            }
            for (int r = 0; r < 8 && !flat; ++r) {
                // Blocks over the edge repeat the last row and column.
                const int py = std::min(by + r, height - 1);
                const std::uint8_t* row = rgb + static_cast<std::size_t>(py) * stride;
                for (int c = 0; c < 8; ++c) {
                    const int px = std::min(bx + c, width - 1);
                    const float R = row[px * 3], G = row[px * 3 + 1], B = row[px * 3 + 2];
                    const int i = r * 8 + c;
                    y[i] = 0.299f * R + 0.587f * G + 0.114f * B - 128.0f;
                    cb[i] = -0.168736f * R - 0.331264f * G + 0.5f * B;
                    cr[i] = 0.5f * R - 0.418688f * G - 0.081312f * B;
                }
            }
            // Each block codes Y, Cb and Cr in turn, the interleaving that three components
            // without subsampling need.
            dcY = codeBlock(out, y, m_lumaDivisors, dcY, m_dcLuma, m_acLuma);
            dcCb = codeBlock(out, cb, m_chromaDivisors, dcCb, m_dcChroma, m_acChroma);
            dcCr = codeBlock(out, cr, m_chromaDivisors, dcCr, m_dcChroma, m_acChroma);
        }
    }
    // Pads the last byte before the end marker, so the marker starts on a byte boundary.
    flushBits(out);
    out.insert(out.end(), {0xFF, 0xD9});
    return true;
}

} // namespace kestrel::devsim
