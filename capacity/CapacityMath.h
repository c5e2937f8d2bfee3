#pragma once

#include <cstdint>
#include <vector>

// The calculator's arithmetic over the ticked rows. Every floating-point step is single
// precision in a fixed order, so results match to the unit what the page has always shown.
class CapacityMath final
{
public:
    // One counted row: channels and bit rate per channel (Kb/s) as read from its texts.
    struct Row
    {
        int channels = 0;
        std::int64_t bitRate = 0;
    };

    // Whole days of recording that diskGb (decimal GB) holds at hoursPerDay; 0 when any input is 0.
    static int RecordDays(int diskGb, int hoursPerDay, const std::vector<Row>& rows);
    // Disk size in GB for days of recording at hoursPerDay: the integer part plus one.
    static int DiskSpaceGb(int days, int hoursPerDay, const std::vector<Row>& rows);
    // Sum of each row's whole Mb/s (its remainder dropped), rounded half away from zero.
    static int BandwidthMbps(const std::vector<Row>& rows);
    static int ChannelTotal(const std::vector<Row>& rows);

    // trunc((x * 10 + 5) / 10) for x > 0, trunc((x * 10 - 5) / 10) for x < 0, in single precision.
    static int RoundHalfAway(float x);
    // trunc toward zero; values beyond the int range saturate instead of wrapping.
    static int TruncToInt(float x);
};
