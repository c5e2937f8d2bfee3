/*
 * Writes QR pictures through Tool::MakeQrBitmap and WriteQrBitmap into a private temporary folder
 * and checks the files byte by byte. ExpectPicture parses the 54-byte header with the
 * little-endian readers. It then encodes the same text again with CQrEncoder at the expected
 * version and compares every stored pixel with the module it covers, so a picture passes only if
 * both its layout and its symbol match. The tests vary the requested size, force a rise to a
 * larger version, and check that refused or failed writes leave no file behind. Only an encoding
 * failure prints its fixed line to standard output.
 */
#include "CQrEncoder.h"
#include "QrBitmapWriter.h"
#include "Tool.h"

#include <QDir>
#include <QTemporaryDir>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

namespace {

// The raw 16-bit values the writer stores for light and dark pixels; the checks compare stored
// values, not colours.
constexpr std::uint16_t kLight = 0xFFFF;
constexpr std::uint16_t kDark = 0x0821;
// The exact standard-output text expected when encoding fails; refusals of bad arguments print
// nothing at all.
const char* const kFailureLine = "<kvlog> qr.EncodeData failed\n";

// A missing file gives an empty vector, which then fails the size assertion in ExpectPicture.
std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

bool FileExists(const std::string& path)
{
    return std::ifstream(path).good();
}

// Little-endian: bytes 0x2C 0x01 give 300. at() throws on a short file instead of reading past its
// end.
std::uint32_t Le16(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return static_cast<std::uint32_t>(bytes.at(at) | (bytes.at(at + 1) << 8));
}

std::uint32_t Le32(const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    return Le16(bytes, at) | (Le16(bytes, at + 2) << 16);
}

class QrBitmap : public testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    std::string Folder() const { return m_dir.path().toStdString(); }
    std::string File(const char* name) const { return Folder() + "/" + name; }

    // Checks every header field and every pixel of a written file against the symbol of the
    // text at the given version, drawn width x height pixels.
    static void ExpectPicture(const std::string& path, const std::string& text, int version, int width,
                              int height)
    {
        const std::vector<std::uint8_t> bytes = ReadFile(path);
        // Five margin pixels on each side, plus one more when the width is odd, so a row of 2-byte
        // pixels is a multiple of four bytes and needs no row padding: width 33 gives 44, width 34
        // gives 44.
        const std::uint32_t imageWidth = static_cast<std::uint32_t>(width + 10 + (width % 2));
        const std::uint32_t imageHeight = static_cast<std::uint32_t>(height + 10);
        const std::uint32_t imageBytes = imageWidth * imageHeight * 2;
        // A 14-byte file header and a 40-byte info header precede the pixels; for 33 x 33 this is
        // 44*43*2 = 3784 pixel bytes in a 3838-byte file.
        ASSERT_EQ(bytes.size(), imageBytes + 54);
        EXPECT_EQ(bytes[0], 'B');
        EXPECT_EQ(bytes[1], 'M');
        EXPECT_EQ(Le32(bytes, 2), imageBytes + 54) << "file size";
        EXPECT_EQ(Le32(bytes, 6), 0u) << "reserved";
        EXPECT_EQ(Le32(bytes, 10), 54u) << "pixel offset";
        EXPECT_EQ(Le32(bytes, 14), 40u) << "header size";
        EXPECT_EQ(Le32(bytes, 18), imageWidth) << "width";
        EXPECT_EQ(Le32(bytes, 22), imageHeight) << "height";
        EXPECT_EQ(Le16(bytes, 26), 1u) << "planes";
        EXPECT_EQ(Le16(bytes, 28), 16u) << "bits per pixel";
        EXPECT_EQ(Le32(bytes, 30), 0u) << "compression";
        EXPECT_EQ(Le32(bytes, 34), imageBytes) << "image size";
        for (std::size_t at = 38; at < 54; ++at) {
            EXPECT_EQ(bytes[at], 0) << "resolution and colour counts, byte " << at;
        }

        const auto encoder = std::make_unique<CQrEncoder>();
        int used = version;
        // The version is in-out; asserting that it is unchanged checks that this text really fits
        // the version the picture claims.
        ASSERT_TRUE(encoder->EncodeData(used, text.c_str()));
        ASSERT_EQ(used, version);
        const int modules = encoder->ModuleCount();
        int wrong = 0;
        for (std::uint32_t top = 0; top < imageHeight; ++top) {
            // Rows are stored bottom-up, so picture row top is stored row imageHeight-1-top: in a
            // 43-row picture, row 0 sits at stored row 42.
            const std::uint32_t fromBottom = imageHeight - 1 - top;
            for (std::uint32_t column = 0; column < imageWidth; ++column) {
                const std::uint32_t pixel = Le16(bytes, 54 + 2 * (fromBottom * imageWidth + column));
                const int x = static_cast<int>(column) - 5;
                const int y = static_cast<int>(top) - 5;
                const bool inSymbol = x >= 0 && y >= 0 && x < width && y < height;
                // Each module takes width/modules pixels by integer division, so width 66 over 33
                // modules gives two pixels per module. Pixels past the last whole module, such as
                // x 33 to 39 for width 40, give an index at or past ModuleCount, which IsDark
                // reads as light.
                const bool dark = inSymbol && encoder->IsDark(x / (width / modules), y / (height / modules));
                // Only the first five wrong pixels are reported, so one broken picture does not
                // flood the output; wrong still counts them all.
                if (pixel != (dark ? kDark : kLight) && ++wrong <= 5) {
                    ADD_FAILURE() << "pixel " << column << "," << top << " is " << std::hex << pixel;
                }
            }
        }
        EXPECT_EQ(wrong, 0);
    }

    QTemporaryDir m_dir;
};

} // namespace

TEST_F(QrBitmap, ToolWritesAVersion4PictureOf44By43Pixels)
{
    std::string path;
    EXPECT_TRUE(Tool::MakeQrBitmap("7H3K9QZB2M5X", path, Folder()));
    EXPECT_EQ(path, Folder() + "/QR_temp1.bmp");
    ExpectPicture(path, "7H3K9QZB2M5X", 4, 33, 33);
    const std::vector<std::uint8_t> bytes = ReadFile(path);
    EXPECT_EQ(Le32(bytes, 18), 44u);
    EXPECT_EQ(Le32(bytes, 22), 43u);
    // The top-left finder's corner: the top symbol row is the last row stored.
    EXPECT_EQ(Le16(bytes, 54 + 2 * ((43 - 1 - 5) * 44 + 5)), kDark);
    EXPECT_EQ(Le16(bytes, 54 + 2 * ((43 - 1 - 4) * 44 + 5)), kLight);
}

TEST_F(QrBitmap, TempPathIsTheFolderAndTheFixedName)
{
    EXPECT_EQ(Tool::MakeQrTempPath("/home/u/.local/share/Lanzetta"),
              "/home/u/.local/share/Lanzetta/QR_temp1.bmp");
    EXPECT_EQ(Tool::MakeQrTempPath(""), "/QR_temp1.bmp");
}

TEST_F(QrBitmap, LargerVersionRescalesAndUpdatesTheRequest)
{
    struct Case
    {
        int side;     // requested width and height for version 4
        int expected; // symbol side after the rise to version 5
    };
    // Version 4 holds 46 bytes in byte mode, so 47 bytes force version 5 with its 37 modules.
    const std::string text(47, 'q'); // one byte more than version 4-Q holds
    // Each expected side is the whole number of pixels per module at version 4, side/33, times 37:
    // 33 and 40 give 1*37, 66 gives 2*37 and 100 gives 3*37. The new size comes back both in the
    // request and in width and height.
    for (const Case c : {Case{33, 37}, Case{66, 74}, Case{40, 37}, Case{100, 111}}) {
        const std::string path = File("rescaled.bmp");
        QrPictureRequest request{4, c.side, c.side};
        int width = c.side;
        int height = c.side;
        ASSERT_EQ(WriteQrBitmap(text.c_str(), path.c_str(), &request, &width, &height), 0);
        EXPECT_EQ(request.version, 5);
        EXPECT_EQ(request.width, c.expected);
        EXPECT_EQ(request.height, c.expected);
        EXPECT_EQ(width, c.expected);
        EXPECT_EQ(height, c.expected);
        ExpectPicture(path, text, 5, c.expected, c.expected);
    }
}

TEST_F(QrBitmap, Version5PictureIs48By47)
{
    const std::string path = File("v5.bmp");
    QrPictureRequest request{4, 33, 33};
    int width = 33;
    int height = 33;
    ASSERT_EQ(WriteQrBitmap(std::string(47, 'q').c_str(), path.c_str(), &request, &width, &height), 0);
    const std::vector<std::uint8_t> bytes = ReadFile(path);
    EXPECT_EQ(Le32(bytes, 18), 48u);
    EXPECT_EQ(Le32(bytes, 22), 47u);
}

TEST_F(QrBitmap, WidthRoundsUpToAnEvenPixelCount)
{
    struct Case
    {
        int width;
        int height;
        std::uint32_t fileWidth;
        std::uint32_t fileHeight;
    };
    // Without a version rise the sizes stay as requested. Width 34 is even, so 34+10 = 44, while
    // width 35 gives 35+10+1 = 46; heights only gain the 10 margin pixels.
    for (const Case c :
         {Case{33, 33, 44, 43}, Case{34, 33, 44, 43}, Case{35, 40, 46, 50}, Case{66, 99, 76, 109}}) {
        const std::string path = File("sized.bmp");
        QrPictureRequest request{4, c.width, c.height};
        int width = c.width;
        int height = c.height;
        ASSERT_EQ(WriteQrBitmap("SIZE", path.c_str(), &request, &width, &height), 0);
        EXPECT_EQ(width, c.width) << "unchanged without a version rise";
        EXPECT_EQ(height, c.height);
        const std::vector<std::uint8_t> bytes = ReadFile(path);
        EXPECT_EQ(Le32(bytes, 18), c.fileWidth);
        EXPECT_EQ(Le32(bytes, 22), c.fileHeight);
        ExpectPicture(path, "SIZE", 4, c.width, c.height);
    }
}

TEST_F(QrBitmap, EncodingFailurePrintsTheLineAndWritesNothing)
{
    // Both texts fail inside the encoder: the empty one, and 1664 bytes, one more than version 40
    // holds. The request and the size must come back untouched.
    for (const std::string& text : {std::string(), std::string(1664, 'a')}) {
        const std::string path = File("failed.bmp");
        QrPictureRequest request{4, 33, 33};
        int width = 33;
        int height = 33;
        testing::internal::CaptureStdout();
        const int result = WriteQrBitmap(text.c_str(), path.c_str(), &request, &width, &height);
        EXPECT_EQ(testing::internal::GetCapturedStdout(), kFailureLine) << text.size();
        EXPECT_EQ(result, -1);
        EXPECT_FALSE(FileExists(path));
        EXPECT_EQ(request.version, 4);
        EXPECT_EQ(width, 33);
    }
}

TEST_F(QrBitmap, RefusalsWithoutAFile)
{
    QrPictureRequest request{4, 33, 33};
    int width = 33;
    int height = 33;
    const std::string path = File("refused.bmp");
    testing::internal::CaptureStdout();
    EXPECT_EQ(WriteQrBitmap(nullptr, path.c_str(), &request, &width, &height), -1);
    EXPECT_EQ(WriteQrBitmap("TEXT", nullptr, &request, &width, &height), -1);
    EXPECT_EQ(WriteQrBitmap("TEXT", path.c_str(), nullptr, &width, &height), -1);
    EXPECT_EQ(WriteQrBitmap("TEXT", File("no/such/folder.bmp").c_str(), &request, &width, &height), -1);
    // Fewer pixels than modules cannot draw the symbol.
    int narrow = 20;
    EXPECT_EQ(WriteQrBitmap("TEXT", path.c_str(), &request, &narrow, &height), -1);
    int flat = 0;
    EXPECT_EQ(WriteQrBitmap("TEXT", path.c_str(), &request, &width, &flat), -1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "only an encoding failure prints";
    EXPECT_FALSE(FileExists(path));
}

TEST_F(QrBitmap, ToolRefusesTextsAndPathsPastItsBuffers)
{
    std::string path;
    // 127 bytes fit the text buffer: version 9, drawn one pixel per module.
    const std::string longest(127, 'x');
    EXPECT_TRUE(Tool::MakeQrBitmap(longest, path, Folder()));
    ExpectPicture(path, longest, 9, 53, 53);
    ASSERT_TRUE(QDir(m_dir.path()).remove(QStringLiteral("QR_temp1.bmp")));

    path.clear();
    // A 128-byte text is past the buffer: MakeQrBitmap still returns true and fills in the path
    // but writes no file, so its return value alone does not show that a picture exists.
    EXPECT_TRUE(Tool::MakeQrBitmap(std::string(128, 'x'), path, Folder()));
    EXPECT_EQ(path, Folder() + "/QR_temp1.bmp");
    EXPECT_FALSE(FileExists(path));

    testing::internal::CaptureStdout();
    EXPECT_TRUE(Tool::MakeQrBitmap("", path, Folder()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), kFailureLine);
    EXPECT_FALSE(FileExists(path));

    // A folder whose picture path would pass 255 bytes.
    std::string deep = Folder();
    // Appends 27-byte folder names until the full picture path would be longer than 255 bytes.
    while (deep.size() + std::string("/QR_temp1.bmp").size() <= 255) {
        deep += "/abcdefghijklmnopqrstuvwxyz";
    }
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(deep)));
    EXPECT_TRUE(Tool::MakeQrBitmap("LONG PATH", path, deep));
    EXPECT_EQ(path, deep + "/QR_temp1.bmp");
    EXPECT_FALSE(FileExists(path));
}

TEST_F(QrBitmap, EveryPictureReplacesTheLastOne)
{
    std::string path;
    // A 100-byte text needs a larger version than "SMALL", so the second file can only be smaller
    // if it replaced the first rather than overwriting part of it.
    EXPECT_TRUE(Tool::MakeQrBitmap(std::string(100, 'b'), path, Folder()));
    const std::size_t larger = ReadFile(path).size();
    EXPECT_TRUE(Tool::MakeQrBitmap("SMALL", path, Folder()));
    EXPECT_LT(ReadFile(path).size(), larger);
    ExpectPicture(path, "SMALL", 4, 33, 33);
}
