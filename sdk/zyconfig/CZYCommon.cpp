/*
 * Maps a picture size to an encode-resolution type: an exact table lookup first, then a number
 * built from the size itself.
 */
#include "CZYCommon.h"

namespace {

struct EncodeResolution
{
    int width;
    int height;
    int type;
};

constexpr EncodeResolution kTable[] = {
    {352, 288, 1},   {352, 240, 1},   {704, 576, 2},    {704, 480, 2},    {720, 576, 2},   {720, 480, 2},
    {640, 480, 3},   {640, 360, 4},   {1280, 720, 5},   {1280, 960, 6},   {1920, 1080, 7}, {1920, 1088, 7},
    {2048, 1536, 8}, {2560, 1440, 9}, {2592, 1944, 10}, {3840, 2160, 11}, {320, 240, 12},  {960, 576, 13},
};

} // namespace

int CZYCommon::GetEncodeResolution(int width, int height)
{
    // Only an exact match counts, so 1920 x 1080 and 1920 x 1088 both give 7.
    for (const EncodeResolution& entry : kTable) {
        if (entry.width == width && entry.height == height)
            return entry.type;
    }
    // Non-positive sizes get 0, which no table entry uses; 1000 x 500, by contrast, gives
    // 0x41F401F4.
    if (width <= 0 || height <= 0)
        return 0;
    // Above the table's numbers and distinct for every size up to 32767 x 32767.
    return 0x40000000 | ((width & 0x7fff) << 15) | (height & 0x7fff);
}
