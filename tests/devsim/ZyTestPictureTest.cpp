// The moving test picture the simulated devices stream.
#include "ZyTestPicture.h"

#include <algorithm>
#include <cstdint>
#include <gtest/gtest.h>
#include <string>
#include <vector>

using kestrel::devsim::ZyTestPicture;

namespace {

// Pixel dimensions for one render; the empty-picture test passes zero and negative values on
// purpose.
struct Size
{
    int width;
    int height;
};

// Renders into rgb and returns it; the optional buffer lets a caller pass one already filled, so a
// test can see whether old contents survive.
std::vector<std::uint8_t> Render(const Size& size, std::int64_t frame, std::vector<std::uint8_t> rgb = {})
{
    ZyTestPicture::render(rgb, size.width, size.height, 25, frame, "127.1.0.1:9600  MAIN STREAM",
                          "CH 1  FRAME " + std::to_string(frame));
    return rgb;
}

TEST(ZyTestPicture, FillsThreeBytesForEveryPixel)
{
    for (const Size size : {Size{1, 1}, Size{16, 8}, Size{352, 288}, Size{1920, 1080}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        const auto first = Render(size, 0);
        // Three bytes per pixel with no padding: 16 x 8 gives 384 bytes, 1920 x 1080 gives
        // 6220800.
        EXPECT_EQ(first.size(),
                  static_cast<std::size_t>(size.width) * static_cast<std::size_t>(size.height) * 3);
        // A 1 x 1 picture is one colour by nature, so content and motion are checked only from 16
        // pixels wide.
        if (size.width >= 16) {
            EXPECT_NE(std::count(first.begin(), first.end(), first.front()),
                      static_cast<std::ptrdiff_t>(first.size()))
                << "a picture, not one colour";
            EXPECT_NE(Render(size, 10), first) << "the picture moves";
        }
    }
}

TEST(ZyTestPicture, NoPixelsGiveAnEmptyPicture)
{
    for (const Size size : {Size{0, 8}, Size{8, 0}, Size{-1, 8}, Size{8, -5}, Size{-3, -3}}) {
        SCOPED_TRACE(std::to_string(size.width) + " x " + std::to_string(size.height));
        // Whatever the buffer held before is gone.
        EXPECT_TRUE(Render(size, 0, std::vector<std::uint8_t>(12, 0x7F)).empty());
    }
}

} // namespace
