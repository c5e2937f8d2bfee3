/*
 * Checks the capacity formulas on lists of rows, each holding a channel count and a per-channel
 * bit rate. Record days and disk space are computed in single precision and truncated with
 * saturation. Bandwidth sums each row's product shifted right by 10. The rounding and truncation
 * helpers those results rest on are tested on their own.
 */
#include "CapacityMath.h"

#include <climits>
#include <gtest/gtest.h>

namespace {

using Rows = std::vector<CapacityMath::Row>;

// One record-days case: disk size in GB, recording hours per day, the counted rows and the
// expected whole days.
struct DaysCase
{
    const char* what;
    int diskGb;
    int hours;
    Rows rows;
    int expected;
};

// days = trunc(D * 7812500 / (H * 3600 * sum of channels x bit rate)), in single precision.
const DaysCase kDaysCases[] = {
    // N = 1000 * 7812500 = 7812500000 (7812499968 as a float); M = 86400 * 4 * 2048 = 707788800; 11.04.
    {"4 channels at 2048 Kb/s on 1000 GB, 24 h", 1000, 24, {{4, 2048}}, 11},
    // N = 2000 * 7812500 = 1.5625e10; M = 43200 * 1024 = 44236800; 353.2.
    {"1 channel at 1024 Kb/s on 2000 GB, 12 h", 2000, 12, {{1, 1024}}, 353},
    // S = 2 * 1024 + 1 * 2048 = 4096; N = 3.90625e9; M = 86400 * 4096 = 353894400; 11.04.
    {"two rows summed before dividing", 500, 24, {{2, 1024}, {1, 2048}}, 11},
    // S = 3000; N = 781250000; M = 28800 * 3000 = 86400000; 9.04.
    {"3 channels at 1000 Kb/s on 100 GB, 8 h", 100, 8, {{3, 1000}}, 9},
    // N = 7812500; M = 86400 * 2048 * 16 = 2831155200; 0.0028.
    {"a small disk holds less than a day", 1, 24, {{16, 2048}}, 0},
    {"no disk", 0, 24, {{4, 2048}}, 0},
    {"no hours", 1000, 0, {{4, 2048}}, 0},
    {"no counted row", 1000, 24, {}, 0},
    {"rows with zero bit rate", 1000, 24, {{4, 0}}, 0},
    // N = 999999999 * 7812500 ~ 7.8e15; M = 3600 * 10 = 36000; 2.2e11 days: more than an int holds.
    {"a result beyond int saturates", 999999999, 1, {{1, 10}}, INT_MAX},
};

class RecordDaysTest : public ::testing::TestWithParam<DaysCase>
{
};

// Any zero input or an empty row list must give 0 rather than divide by zero.
TEST_P(RecordDaysTest, Days)
{
    const DaysCase& c = GetParam();
    EXPECT_EQ(CapacityMath::RecordDays(c.diskGb, c.hours, c.rows), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, RecordDaysTest, ::testing::ValuesIn(kDaysCases));

// One disk-space case: days, hours per day, the rows and the expected whole gigabytes.
struct DiskCase
{
    const char* what;
    int days;
    int hours;
    Rows rows;
    int expected;
};

// Per row A = H * 3600 * ch * br * days * 128 / 10^9 (in single precision); GB = trunc(sum) + 1.
const DiskCase kDiskCases[] = {
    // 86400 * 1024 * 30 * 128 / 10^9 = 339.74 -> 340.
    {"1 channel at 1024 Kb/s for 30 days, 24 h", 30, 24, {{1, 1024}}, 340},
    // 3600 * 1 * 1 * 128 / 10^9 = 0.00046 -> 1.
    {"the smallest load still needs 1 GB", 1, 1, {{1, 1}}, 1},
    // 36000 * 32768 * 7 * 128 / 10^9 = 1056.96 -> 1057.
    {"16 channels at 2048 Kb/s for a week, 10 h", 7, 10, {{16, 2048}}, 1057},
    // Each row 28800 * 2048 * 10 * 128 / 10^9 = 75.50; sum 150.99 -> 151.
    {"rows summed as floats", 10, 8, {{1, 2048}, {4, 512}}, 151},
    {"no days", 0, 24, {{1, 1024}}, 0},
    {"no hours", 30, 0, {{1, 1024}}, 0},
    {"no counted row", 30, 24, {}, 0},
    {"a row without channels adds nothing", 30, 24, {{0, 1024}}, 0},
};

class DiskSpaceTest : public ::testing::TestWithParam<DiskCase>
{
};

// Any load above zero rounds up by one whole GB after truncation, so even 0.00046 GB needs 1. A
// zero load gives 0.
TEST_P(DiskSpaceTest, Gigabytes)
{
    const DiskCase& c = GetParam();
    EXPECT_EQ(CapacityMath::DiskSpaceGb(c.days, c.hours, c.rows), c.expected) << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, DiskSpaceTest, ::testing::ValuesIn(kDiskCases));

// A bandwidth case holds both expected totals for the same rows.
struct BandwidthCase
{
    const char* what;
    Rows rows;
    int mbps;
    int channels;
};

// Mbps = round(sum of (ch * br) >> 10); channels = sum of ch.
const BandwidthCase kBandwidthCases[] = {
    // Each row 512 >> 10 = 0: the remainders are dropped before summing.
    {"four rows of 1 channel at 512 Kb/s", {{1, 512}, {1, 512}, {1, 512}, {1, 512}}, 0, 4},
    // 4 * 512 = 2048 >> 10 = 2.
    {"one row of 4 channels at 512 Kb/s", {{4, 512}}, 2, 4},
    // 16 * 2048 = 32768 >> 10 = 32.
    {"16 channels at 2048 Kb/s", {{16, 2048}}, 32, 16},
    // 1536 >> 10 = 1 and 3 * 1000 = 3000 >> 10 = 2: 3 Mbps.
    {"rows summed after shifting", {{1, 1536}, {3, 1000}}, 3, 4},
    {"nothing counted", {}, 0, 0},
};

// The per-row shift drops remainders. Four rows of 512 give 0 Mbps, while one row of 4 x 512 gives
// 2.
TEST(CapacityMath, BandwidthAndChannelTotal)
{
    for (const BandwidthCase& c : kBandwidthCases) {
        EXPECT_EQ(CapacityMath::BandwidthMbps(c.rows), c.mbps) << c.what;
        EXPECT_EQ(CapacityMath::ChannelTotal(c.rows), c.channels) << c.what;
    }
}

// Halves round away from zero on both sides, so 2.5 gives 3 and -2.5 gives -3.
TEST(CapacityMath, RoundsHalvesAwayFromZero)
{
    const std::pair<float, int> cases[] = {{0.0f, 0},  {0.4f, 0},   {0.5f, 1},   {2.5f, 3},
                                           {1.49f, 1}, {-0.5f, -1}, {-2.5f, -3}, {-1.4f, -1}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(CapacityMath::RoundHalfAway(value), expected) << value;
}

// Truncation goes toward zero, and values beyond the int range clamp to INT_MAX or INT_MIN.
TEST(CapacityMath, TruncationSaturatesAtTheIntRange)
{
    EXPECT_EQ(CapacityMath::TruncToInt(11.99f), 11);
    EXPECT_EQ(CapacityMath::TruncToInt(-11.99f), -11);
    EXPECT_EQ(CapacityMath::TruncToInt(3.0e12f), INT_MAX);
    EXPECT_EQ(CapacityMath::TruncToInt(-3.0e12f), INT_MIN);
}

} // namespace
