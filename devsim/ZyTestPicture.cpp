/*
 * Draws the streamed test picture into a caller's RGB buffer. render fills one row with seven hue
 * bands and the sweeping white bar, then copies it to every line, darkening the middle quarter.
 * drawText then writes the caption and the detail on that dark band in a 5x7 bitmap font, scaled
 * by a whole number and centred across the picture. Colours come from a small integer HSV
 * conversion. The hue and the bar's place depend only on the frame number and fps, so equal frames
 * draw equal pictures.
 */
#include "ZyTestPicture.h"

#include <algorithm>
#include <cctype>
#include <cstring>

namespace kestrel::devsim {

namespace {

constexpr int kGlyphWidth = 5;
constexpr int kGlyphHeight = 7;

struct Glyph
{
    char c;
    std::uint8_t rows[kGlyphHeight]; // five bits each, the leftmost pixel in bit 4
};

// A 5 x 7 font of the characters the captions use.
constexpr Glyph kFont[] = {
    {'0', {0x0E, 0x11, 0x13, 0x15, 0x19, 0x11, 0x0E}}, {'1', {0x04, 0x0C, 0x04, 0x04, 0x04, 0x04, 0x0E}},
    {'2', {0x0E, 0x11, 0x01, 0x02, 0x04, 0x08, 0x1F}}, {'3', {0x1F, 0x02, 0x04, 0x02, 0x01, 0x11, 0x0E}},
    {'4', {0x02, 0x06, 0x0A, 0x12, 0x1F, 0x02, 0x02}}, {'5', {0x1F, 0x10, 0x1E, 0x01, 0x01, 0x11, 0x0E}},
    {'6', {0x06, 0x08, 0x10, 0x1E, 0x11, 0x11, 0x0E}}, {'7', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x08, 0x08}},
    {'8', {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E}}, {'9', {0x0E, 0x11, 0x11, 0x0F, 0x01, 0x02, 0x0C}},
    {'A', {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}}, {'B', {0x1E, 0x11, 0x11, 0x1E, 0x11, 0x11, 0x1E}},
    {'C', {0x0E, 0x11, 0x10, 0x10, 0x10, 0x11, 0x0E}}, {'D', {0x1C, 0x12, 0x11, 0x11, 0x11, 0x12, 0x1C}},
    {'E', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x1F}}, {'F', {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10}},
    {'G', {0x0E, 0x11, 0x10, 0x17, 0x11, 0x11, 0x0F}}, {'H', {0x11, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11}},
    {'I', {0x0E, 0x04, 0x04, 0x04, 0x04, 0x04, 0x0E}}, {'J', {0x07, 0x02, 0x02, 0x02, 0x02, 0x12, 0x0C}},
    {'K', {0x11, 0x12, 0x14, 0x18, 0x14, 0x12, 0x11}}, {'L', {0x10, 0x10, 0x10, 0x10, 0x10, 0x10, 0x1F}},
    {'M', {0x11, 0x1B, 0x15, 0x15, 0x11, 0x11, 0x11}}, {'N', {0x11, 0x11, 0x19, 0x15, 0x13, 0x11, 0x11}},
    {'O', {0x0E, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'P', {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10}},
    {'Q', {0x0E, 0x11, 0x11, 0x11, 0x15, 0x12, 0x0D}}, {'R', {0x1E, 0x11, 0x11, 0x1E, 0x14, 0x12, 0x11}},
    {'S', {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E}}, {'T', {0x1F, 0x04, 0x04, 0x04, 0x04, 0x04, 0x04}},
    {'U', {0x11, 0x11, 0x11, 0x11, 0x11, 0x11, 0x0E}}, {'V', {0x11, 0x11, 0x11, 0x11, 0x11, 0x0A, 0x04}},
    {'W', {0x11, 0x11, 0x11, 0x15, 0x15, 0x15, 0x0A}}, {'X', {0x11, 0x11, 0x0A, 0x04, 0x0A, 0x11, 0x11}},
    {'Y', {0x11, 0x11, 0x11, 0x0A, 0x04, 0x04, 0x04}}, {'Z', {0x1F, 0x01, 0x02, 0x04, 0x08, 0x10, 0x1F}},
    {':', {0x00, 0x0C, 0x0C, 0x00, 0x0C, 0x0C, 0x00}}, {'.', {0x00, 0x00, 0x00, 0x00, 0x00, 0x0C, 0x0C}},
    {'-', {0x00, 0x00, 0x00, 0x1F, 0x00, 0x00, 0x00}}, {'/', {0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x00}},
};

// Where pixel (x, y) of an RGB picture of the given width begins; all three are non-negative.
std::size_t pixelOffset(int x, int y, int width)
{
    // Byte offset, computed in size_t: for x 2, y 1 and width 4, it is (4 + 2) * 3 = 18.
    return (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + static_cast<std::size_t>(x)) * 3;
}

const Glyph* glyphOf(char c)
{
    // Upper-cased first, so lowercase text uses the same glyphs. A character with no glyph, such
    // as a space, gives null and leaves a blank cell.
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (const Glyph& g : kFont) {
        if (g.c == c)
            return &g;
    }
    return nullptr;
}

// hue is in degrees and saturation and value are 0..255. region picks the sixty-degree sector and
// f is the place within it, scaled to 0..255. For hue 90, saturation 160 and value 200: region 1,
// f 127, p 74 and q 138, giving (138, 200, 74).
void hsvToRgb(int hue, int saturation, int value, std::uint8_t* out)
{
    const int region = (hue % 360) / 60;
    const int f = (hue % 60) * 255 / 60;
    const int p = value * (255 - saturation) / 255;
    const int q = value * (255 - saturation * f / 255) / 255;
    const int t = value * (255 - saturation * (255 - f) / 255) / 255;
    int r = value, g = t, b = p;
    switch (region) {
    case 1:
        r = q, g = value, b = p;
        break;
    case 2:
        r = p, g = value, b = t;
        break;
    case 3:
        r = p, g = q, b = value;
        break;
    case 4:
        r = t, g = p, b = value;
        break;
    case 5:
        r = value, g = p, b = q;
        break;
    default:
        break;
    }
    out[0] = static_cast<std::uint8_t>(r);
    out[1] = static_cast<std::uint8_t>(g);
    out[2] = static_cast<std::uint8_t>(b);
}

} // namespace

void ZyTestPicture::drawText(std::vector<std::uint8_t>& rgb, int width, int height, int top, int scale,
                             const std::string& text)
{
    // Each cell is 6 scaled pixels, counting one blank column; textWidth leaves off the last blank
    // column. For four characters at scale 2, advance is 12 and the width is 46.
    const int advance = (kGlyphWidth + 1) * scale;
    const int textWidth = static_cast<int>(text.size()) * advance - scale;
    // Text wider than the picture starts at 0, and the columns past the right edge are cut off by
    // x1.
    int left = std::max(0, (width - textWidth) / 2);
    for (char c : text) {
        const Glyph* g = glyphOf(c);
        for (int gy = 0; g && gy < kGlyphHeight; ++gy) {
            for (int gx = 0; gx < kGlyphWidth; ++gx) {
                // Bit 4 is the leftmost pixel, so 0x10 >> gx tests column gx.
                if ((g->rows[gy] & (0x10 >> gx)) == 0)
                    continue;
                for (int sy = 0; sy < scale; ++sy) {
                    const int y = top + gy * scale + sy;
                    if (y < 0 || y >= height)
                        continue;
                    const int x0 = std::max(0, left + gx * scale);
                    const int x1 = std::min(width, left + (gx + 1) * scale);
                    if (x0 < x1)
                        std::memset(&rgb[pixelOffset(x0, y, width)], 0xFF,
                                    static_cast<std::size_t>(x1 - x0) * 3);
                }
            }
        }
        // Moves on by a full cell even for a character with no glyph.
        left += advance;
    }
}

void ZyTestPicture::render(std::vector<std::uint8_t>& rgb, int width, int height, int fps, std::int64_t frame,
                           const std::string& caption, const std::string& detail)
{
    // A picture with no pixels leaves an empty buffer.
    if (width <= 0 || height <= 0) {
        rgb.clear();
        return;
    }
    rgb.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
    // The hue turns 2 degrees per frame, so at 25 fps a full turn takes 180 frames, or 7.2
    // seconds.
    const int turn = static_cast<int>((frame * 2) % 360);

    // One row of bands and the bar, copied down the picture.
    std::vector<std::uint8_t> row(static_cast<std::size_t>(width) * 3);
    constexpr int kBands = 7;
    for (int i = 0; i < kBands; ++i) {
        std::uint8_t colour[3];
        hsvToRgb(i * 360 / kBands + turn, 160, 200, colour);
        // Band edges come from integer division, so together the seven bands cover every column: a
        // width of 100 gives columns 0..13, 14..27 and so on.
        for (int x = i * width / kBands; x < (i + 1) * width / kBands; ++x)
            std::memcpy(&row[static_cast<std::size_t>(x) * 3], colour, 3);
    }
    // fps * 4 frames, so one sweep takes four seconds at the stream's rate; never less than 1.
    const int period = std::max(1, fps * 4);
    const int barWidth = std::max(4, width / 40);
    // At frame % period = 0 the bar sits just off the left edge. With width 1920, barWidth 48 and
    // period 100, frame 50 puts it at 50 * 1968 / 100 - 48 = 936.
    const int barX = static_cast<int>(frame % period) * (width + barWidth) / period - barWidth;
    for (int x = std::max(0, barX); x < std::min(width, barX + barWidth); ++x)
        std::memset(&row[static_cast<std::size_t>(x) * 3], 0xFF, 3);

    // The middle quarter: a height of 1080 gives a band 270 rows tall starting at row 405.
    const int band = height / 4;
    const int bandTop = (height - band) / 2;
    std::vector<std::uint8_t> darkRow(row);
    for (auto& v : darkRow)
        v = static_cast<std::uint8_t>(v * 85 / 255); // black at two thirds over the bands
    for (int y = 0; y < height; ++y) {
        const auto& source = (y >= bandTop && y < bandTop + band) ? darkRow : row;
        std::memcpy(&rgb[pixelOffset(0, y, width)], source.data(), source.size());
    }

    const int cell = kGlyphWidth + 1;
    // The caption's glyphs take at most a third of the band's height, and the whole caption at
    // most 90% of the width. For 1920x1080 and 30 characters this is min(12, 9) = 9.
    const int big =
        std::max(1, std::min(band / 3 / kGlyphHeight,
                             (width * 9 / 10) / std::max<int>(1, static_cast<int>(caption.size()) * cell)));
    // The detail is at most half the caption's scale and must also fit 90% of the width.
    const int small = std::max(
        1, std::min(big / 2, (width * 9 / 10) / std::max<int>(1, static_cast<int>(detail.size()) * cell)));
    // The caption is centred on the line a quarter of the way down the band and the detail on the
    // line three quarters of the way down.
    drawText(rgb, width, height, bandTop + band / 4 - big * kGlyphHeight / 2, big, caption);
    drawText(rgb, width, height, bandTop + band * 3 / 4 - small * kGlyphHeight / 2, small, detail);
}

} // namespace kestrel::devsim
