#pragma once

#include <cstdint>
#include <vector>

namespace kestrel::devsim {

// A small baseline JPEG encoder (8-bit, 4:4:4, the standard Huffman tables) for the simulator's
// live video. Blocks of one flat colour skip the transform, which keeps a test picture of plain
// bands cheap enough for 1920 x 1080 at 25 frames per second.
class JpegEncoder final
{
public:
    explicit JpegEncoder(int quality = 75);

    // rgb holds width x height pixels of three bytes each, rows back to back. Clears out and
    // writes the whole file; false for a size of 0 or above 65535.
    bool encode(const std::uint8_t* rgb, int width, int height, std::vector<std::uint8_t>& out);

private:
    struct HuffmanCode
    {
        std::uint16_t code = 0;
        std::uint8_t length = 0;
    };

    void writeHeaders(std::vector<std::uint8_t>& out, int width, int height) const;
    void putBits(std::vector<std::uint8_t>& out, std::uint32_t bits, int count);
    void flushBits(std::vector<std::uint8_t>& out);
    int codeFlatBlock(std::vector<std::uint8_t>& out, float sample, float divisor, int previousDc,
                      const HuffmanCode* dc, const HuffmanCode* ac);
    // Transforms and codes one 8 x 8 block of level-shifted samples; returns its DC value.
    int codeBlock(std::vector<std::uint8_t>& out, const float* samples, const float* divisors, int previousDc,
                  const HuffmanCode* dc, const HuffmanCode* ac);

    std::uint8_t m_lumaQuant[64];   // zigzag order
    std::uint8_t m_chromaQuant[64]; // zigzag order
    float m_lumaDivisors[64];       // natural order, folded with the transform's scale
    float m_chromaDivisors[64];
    HuffmanCode m_dcLuma[12];
    HuffmanCode m_dcChroma[12];
    HuffmanCode m_acLuma[256];
    HuffmanCode m_acChroma[256];

    std::uint32_t m_bitBuffer = 0;
    int m_bitCount = 0;
};

} // namespace kestrel::devsim
