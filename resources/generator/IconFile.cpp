/*
 * Writes a list of images as a Windows icon file. Encode writes the 6-byte header, then one
 * 16-byte directory entry per image, then the image bodies, whose offsets count from the start of
 * the file. Each body comes from EncodeImage: a 40-byte bitmap header, 32-bit bottom-up BGRA
 * pixels and a 1-bit AND mask. Write encodes the images and saves the result.
 */
#include "IconFile.h"

#include <QFile>
#include <cstdint>

namespace {

// Values are written little-endian, low byte first.
void PutU16(QByteArray& out, std::uint16_t value)
{
    out.append(static_cast<char>(value & 0xFF));
    out.append(static_cast<char>(value >> 8));
}

void PutU32(QByteArray& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out.append(static_cast<char>((value >> shift) & 0xFF));
}

// One icon image: header, bottom-up BGRA rows, then the 1-bit AND mask (rows padded to 32 bits).
QByteArray EncodeImage(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_ARGB32);
    const int width = image.width();
    const int height = image.height();
    QByteArray out;
    PutU32(out, 40);
    PutU32(out, static_cast<std::uint32_t>(width));
    // In an icon the stored height covers the colour rows and the mask rows together, so it is
    // twice the image's height.
    PutU32(out, static_cast<std::uint32_t>(height * 2)); // colour rows plus mask rows
    // One plane, 32 bits per pixel, no compression, and zero for the size, resolution and
    // colour-count fields.
    PutU16(out, 1);
    PutU16(out, 32);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    PutU32(out, 0);
    for (int y = height - 1; y >= 0; --y) {
        // The conversion above makes each scan line an array of QRgb, one per pixel.
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            out.append(static_cast<char>(qBlue(row[x])));
            out.append(static_cast<char>(qGreen(row[x])));
            out.append(static_cast<char>(qRed(row[x])));
            out.append(static_cast<char>(qAlpha(row[x])));
        }
    }
    // Mask rows are padded to whole 32-bit words: 16 pixels take 4 bytes and 48 pixels take 8.
    const int maskStride = ((width + 31) / 32) * 4;
    for (int y = height - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        QByteArray maskRow(maskStride, '\0');
        for (int x = 0; x < width; ++x) {
            // Only fully transparent pixels set their bit, with the leftmost pixel in the high
            // bit: x = 9 sets 0x40 in byte 1.
            if (qAlpha(row[x]) == 0)
                maskRow[x / 8] = static_cast<char>(maskRow[x / 8] | (0x80 >> (x % 8)));
        }
        out.append(maskRow);
    }
    return out;
}

} // namespace

QByteArray IconFile::Encode(const QList<QImage>& images)
{
    QByteArray out;
    PutU16(out, 0);
    PutU16(out, 1); // icon
    PutU16(out, static_cast<std::uint16_t>(images.size()));
    QList<QByteArray> bodies;
    for (const QImage& image : images)
        bodies.append(EncodeImage(image));
    // The first body follows the header and the directory; with two images that is 6 + 32 = 38.
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size());
    for (qsizetype i = 0; i < images.size(); ++i) {
        const QImage& image = images.at(i);
        // 256 pixels is written as 0.
        out.append(static_cast<char>(image.width() >= 256 ? 0 : image.width()));
        out.append(static_cast<char>(image.height() >= 256 ? 0 : image.height()));
        out.append('\0'); // no palette
        out.append('\0');
        PutU16(out, 1);
        PutU16(out, 32);
        PutU32(out, static_cast<std::uint32_t>(bodies.at(i).size()));
        PutU32(out, offset);
        offset += static_cast<std::uint32_t>(bodies.at(i).size());
    }
    for (const QByteArray& body : bodies)
        out.append(body);
    return out;
}

bool IconFile::Write(const QString& path, const QList<QImage>& images)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return false;
    const QByteArray data = Encode(images);
    // Write returns false if the file cannot be opened or the write comes up short; an empty list
    // writes only the 6-byte header.
    return file.write(data) == data.size();
}
