#pragma once

// Helpers shared by the encoding objects.
class CZYCommon final
{
public:
    // The encode-resolution type of a size: sizes that encode alike (1920 x 1080 and 1920 x 1088)
    // share one type. Sizes outside the table get a type made from the size itself.
    static int GetEncodeResolution(int width, int height);
};
