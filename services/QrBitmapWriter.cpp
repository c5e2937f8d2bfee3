/*
 * Encodes the text with CQrEncoder, settles the symbol's pixel size, then writes a bottom-up
 * 16-bit bitmap file: the 14-byte file header, the 40-byte info header, then a pixel buffer
 * pre-filled with light pixels. Each symbol pixel is drawn from IsDark of the module it falls in.
 * When the encoder raises the version, the request and the in/out sizes are rewritten before
 * drawing, so the caller learns the version and size used.
 */
#include "QrBitmapWriter.h"

#include "CQrEncoder.h"

#include <cstdio>
#include <cstring>
#include <new>

namespace {

constexpr std::uint16_t kLightPixel = 0xFFFF;
constexpr std::uint16_t kDarkPixel = 0x0821;
constexpr int kQuietZone = 5;
// The 14-byte file header plus the 40-byte info header; pixel data starts right after them.
constexpr std::uint32_t kHeadersSize = 54;

// Little-endian, as the bitmap format stores every multi-byte header field and pixel.
void PutLe16(std::uint8_t* out, std::uint32_t value)
{
    out[0] = static_cast<std::uint8_t>(value);
    out[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutLe32(std::uint8_t* out, std::uint32_t value)
{
    PutLe16(out, value & 0xFFFFu);
    PutLe16(out + 2, value >> 16);
}

} // namespace

int WriteQrBitmap(const char* text, const char* path, QrPictureRequest* request, int* width, int* height)
{
    if (text == nullptr || path == nullptr || request == nullptr || width == nullptr || height == nullptr) {
        return -1;
    }

    CQrEncoder encoder;
    const int requested = request->version;
    int version = requested;
    if (!encoder.EncodeData(version, text)) {
        std::fputs("<kvlog> qr.EncodeData failed\n", stdout);
        std::fflush(stdout);
        return -1;
    }

    const int modules = encoder.ModuleCount();
    if (version != requested) {
        // Keep the pixels per module of the request; a request without a valid version, or
        // smaller than one pixel per module, draws one pixel per module.
        int scaleX = 1;
        int scaleY = 1;
        if (requested >= CQrEncoder::kMinVersion && requested <= CQrEncoder::kMaxVersion) {
            // Example: version 1 (21 modules) requested at width 84 gives 4 pixels per module; if
            // the text needs version 3 (29 modules), the width becomes 116.
            scaleX = *width / CQrEncoder::ModuleCountOf(requested);
            scaleY = *height / CQrEncoder::ModuleCountOf(requested);
        }
        scaleX = scaleX < 1 ? 1 : scaleX;
        scaleY = scaleY < 1 ? 1 : scaleY;
        *width = modules * scaleX;
        *height = modules * scaleY;
        request->version = version;
        request->width = *width;
        request->height = *height;
    }

    const int symbolWidth = *width;
    const int symbolHeight = *height;
    // Fewer pixels than modules cannot draw the symbol.
    if (symbolWidth < modules || symbolHeight < modules) {
        return -1;
    }
    // Rows are a whole number of 4-byte words: the width is rounded up to an even pixel count.
    const std::int64_t imageWidth =
        (static_cast<std::int64_t>(symbolWidth) + 2 * kQuietZone + 1) & ~std::int64_t{1};
    const std::int64_t imageHeight = static_cast<std::int64_t>(symbolHeight) + 2 * kQuietZone;
    const std::int64_t imageBytes = imageWidth * imageHeight * 2;
    // The file-size field is 32 bits wide, so the pixel bytes plus the headers must fit it; the
    // width and height fields are signed 32-bit values.
    if (imageWidth > 0x7FFFFFFF || imageHeight > 0x7FFFFFFF || imageBytes > 0xFFFFFFFFLL - kHeadersSize) {
        return -1;
    }

    std::uint8_t headers[kHeadersSize] = {};
    headers[0] = 'B';
    headers[1] = 'M';
    // Bitmap header fields: file size at offset 2, pixel-data offset 10, info-header size 14,
    // width 18, height 22 (positive, so rows run bottom-up), planes 26, bits per pixel 28, image
    // size 34; compression at 30 stays zero.
    PutLe32(headers + 2, static_cast<std::uint32_t>(imageBytes) + kHeadersSize);
    PutLe32(headers + 10, kHeadersSize);
    PutLe32(headers + 14, 40);
    PutLe32(headers + 18, static_cast<std::uint32_t>(imageWidth));
    PutLe32(headers + 22, static_cast<std::uint32_t>(imageHeight));
    PutLe16(headers + 26, 1);
    PutLe16(headers + 28, 16);
    PutLe32(headers + 34, static_cast<std::uint32_t>(imageBytes));

    std::FILE* file = std::fopen(path, "wb");
    if (file == nullptr) {
        return -1;
    }
    if (std::fwrite(headers, 1, 14, file) != 14 || std::fwrite(headers + 14, 1, 40, file) != 40) {
        std::fclose(file);
        return -1;
    }

    auto* image = new (std::nothrow) std::uint8_t[static_cast<std::size_t>(imageBytes)];
    if (image == nullptr) {
        std::fclose(file);
        return -1;
    }
    // Setting every byte to 0xFF makes every pixel kLightPixel, so the quiet zone needs no
    // drawing.
    std::memset(image, 0xFF, static_cast<std::size_t>(imageBytes));
    // Integer division: when the pixel size is not a multiple of the module count, the last pixels
    // of a row or column map to module indices past the symbol, which IsDark reports as light.
    const int pixelsPerModuleX = symbolWidth / modules;
    const int pixelsPerModuleY = symbolHeight / modules;
    for (int y = 0; y < symbolHeight; ++y) {
        // Bottom-up rows: symbol row y lands H + 4 - y rows above the bottom, so it stands upright.
        const std::int64_t row = static_cast<std::int64_t>(symbolHeight) + kQuietZone - 1 - y;
        // Also covers the extra column added when an odd width was rounded up.
        for (std::int64_t x = 0; x < imageWidth - 2 * kQuietZone; ++x) {
            const bool dark = encoder.IsDark(static_cast<int>(x / pixelsPerModuleX), y / pixelsPerModuleY);
            const std::int64_t at = (row * imageWidth + kQuietZone + x) * 2;
            PutLe16(image + at, dark ? kDarkPixel : kLightPixel);
        }
    }
    std::fwrite(image, 1, static_cast<std::size_t>(imageBytes), file);
    delete[] image;
    std::fclose(file);
    return 0;
}
