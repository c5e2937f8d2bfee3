/*
 * Turns the ticked rows into the calculator's figures: the days of recording a disk holds, the
 * disk size needed for a number of days, the total bandwidth and the channel count. Each row's
 * channels times bit rate is taken in 64 bits. Every float result passes through TruncToInt, which
 * turns NaN into 0 and saturates at the int limits. RoundHalfAway adds one half before it
 * truncates.
 */
#include "CapacityMath.h"

#include <climits>
#include <cmath>

namespace {

std::int64_t Product(const CapacityMath::Row& row)
{
    return static_cast<std::int64_t>(row.channels) * row.bitRate;
}

} // namespace

int CapacityMath::TruncToInt(float x)
{
    if (std::isnan(x))
        return 0;
    // A huge disk with a tiny bit rate gives more days than an int holds.
    if (x >= 2147483648.0f)
        return INT_MAX;
    if (x <= -2147483648.0f)
        return INT_MIN;
    return static_cast<int>(x);
}

int CapacityMath::RoundHalfAway(float x)
{
    if (x > 0.0f)
        return TruncToInt((x * 10.0f + 5.0f) / 10.0f);
    if (x < 0.0f)
        return TruncToInt((x * 10.0f - 5.0f) / 10.0f);
    return 0;
}

int CapacityMath::RecordDays(int diskGb, int hoursPerDay, const std::vector<Row>& rows)
{
    std::int64_t sum = 0;
    for (const Row& row : rows)
        sum += Product(row);
    // Any zero input, including an empty row list, gives 0 days before any division, so a zero
    // denominator is never reached.
    if (diskGb == 0 || hoursPerDay == 0 || sum == 0)
        return 0;
    // 0.93132257 x 8388608 = 7812500: decimal gigabytes over 128 bytes a second per Kb/s.
    const float numerator = static_cast<float>(diskGb) * 0.93132257f * 8388608.0f;
    const std::int64_t secondsTimesRate = static_cast<std::int64_t>(hoursPerDay * 3600) * sum;
    const float denominator = static_cast<float>(static_cast<std::uint64_t>(secondsTimesRate));
    // Example: 1000 GB at 24 hours a day with one row of 4 channels at 2048 Kb/s gives 7.8125e9
    // over 86400 x 8192 = 707788800, which is 11.04, so 11 days.
    return TruncToInt(numerator / denominator);
}

int CapacityMath::DiskSpaceGb(int days, int hoursPerDay, const std::vector<Row>& rows)
{
    float sum = 0.0f;
    for (const Row& row : rows) {
        const std::int64_t product = Product(row);
        // A row with no channels or no bit rate adds nothing, and a zero day or hour count skips
        // every row, which gives 0.
        if (days == 0 || hoursPerDay == 0 || product == 0)
            continue;
        // Example: 4 channels at 2048 Kb/s for 24 hours over 30 days is 707788800 x 30 x 1.28e-7,
        // about 2717.9, which is returned as 2718.
        const std::int64_t perDay = static_cast<std::int64_t>(hoursPerDay * 3600) * product;
        // 2^-23 x 2^30 / 10^9 = 128 / 10^9: Kb/s seconds to decimal GB.
        sum += static_cast<float>(static_cast<std::uint64_t>(perDay)) * static_cast<float>(days) *
               1.1920929e-7f * 1.0737418f;
    }
    // The integer part plus one, so that an exact size still leaves some room.
    if (sum > 0.0f)
        return TruncToInt((sum * 10.0f + 10.0f) / 10.0f);
    if (sum < 0.0f)
        return TruncToInt((sum * 10.0f - 10.0f) / 10.0f);
    return 0;
}

int CapacityMath::BandwidthMbps(const std::vector<Row>& rows)
{
    float sum = 0.0f;
    // Each row's product is shifted right by 10 before the sum, so 4 x 2048 Kb/s counts as 8 Mb/s
    // and 3 x 500 Kb/s counts as 1.
    for (const Row& row : rows)
        sum += static_cast<float>(Product(row) >> 10);
    return RoundHalfAway(sum);
}

int CapacityMath::ChannelTotal(const std::vector<Row>& rows)
{
    std::int64_t total = 0;
    for (const Row& row : rows)
        total += row.channels;
    return RoundHalfAway(static_cast<float>(total));
}
