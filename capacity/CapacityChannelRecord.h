#pragma once

#include <string>

// One row of the capacity calculator, as the channel row dialog builds it and sends it to the
// page. The page copies the values during the message call and keeps the copy with the row it
// fills, computing from it; the sender keeps the record.
struct CapacityChannelRecord
{
    int channels = 0;
    // 0 (lowest) to 5 (best).
    int quality = 0;
    // "PAL" or "NTSC".
    std::string standard;
    // UTF-8 texts as the dialog shows them.
    std::string encodeFormat;
    std::string resolution;
    int fps = 0;
    // Kb/s per channel.
    int bitRate = 0;

    // A row's item data is only rewritten when it compares unequal, so this compares every field.
    bool operator==(const CapacityChannelRecord&) const = default;
};
