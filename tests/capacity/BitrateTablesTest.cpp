/*
 * Checks the bitrate tables against hand-worked numbers. One set of tests fills a generated table
 * for one standard and resolution id, where cell [quality][fps - 1] runs in a straight line from
 * that row's built-in minimum to its maximum. Another set reads the built-in PAL and NTSC rows
 * directly. Each built-in row keeps six minima at indices 0 to 5 and the matching six maxima at
 * index q + 6. The maxima are the same for both standards.
 */
#include "BitrateTables.h"

#include <gtest/gtest.h>

namespace {

// One cell to check. The fps field is 1-based, so the cell read is column fps - 1 of the row for
// that quality.
struct GeneratedCase
{
    const char* what;
    bool ntsc;
    int resolutionId;
    int quality;
    int fps;
    int expected;
};

// Expected values by hand: trunc(min + (f - 1) * (max - min) / (N - 1) + 0.5), N = 25 PAL, 30 NTSC.
const GeneratedCase kGeneratedCases[] = {
    // PAL row 0 quality 5: min 477, max 2560.
    {"PAL id 0 best at 25 fps is the maximum", false, 0, 5, 25, 2560},
    {"PAL id 0 best at 1 fps is the minimum", false, 0, 5, 1, 477},
    // PAL row 0 quality 0: 95 + 12 * (512 - 95) / 24 + 0.5 = 95 + 208.5 + 0.5 = 304.
    {"PAL id 0 lowest at 13 fps", false, 0, 0, 13, 304},
    // 95 + 1 * 417 / 24 + 0.5 = 95 + 17.375 + 0.5 = 112.875 -> 112.
    {"PAL id 0 lowest at 2 fps", false, 0, 0, 2, 112},
    // NTSC row 0 quality 0: min 81, max 512.
    {"NTSC id 0 lowest at 1 fps", true, 0, 0, 1, 81},
    {"NTSC id 0 lowest at 30 fps", true, 0, 0, 30, 512},
    // 81 + 14 * 431 / 29 + 0.5 = 81 + 208.069 + 0.5 = 289.569 -> 289.
    {"NTSC id 0 lowest at 15 fps", true, 0, 0, 15, 289},
    // Row 32 quality 5: min 7680, max 20480; 7680 + 12 * 12800 / 24 + 0.5 = 14080.5 -> 14080.
    {"PAL id 32 best at 13 fps", false, 32, 5, 13, 14080},
    // NTSC row 32 quality 5: 7680 + 29 * 12800 / 29 = 20480 at 30 fps.
    {"NTSC id 32 best at 30 fps", true, 32, 5, 30, 20480},
    // NTSC rows 27 to 29 repeat the PAL minima.
    {"NTSC id 27 lowest at 1 fps takes the PAL minimum", true, 27, 0, 1, 381},
    // Row 4 quality 2: min 35, max 192; 35 + 24 * 157 / 24 + 0.5 -> 192 at 25 fps.
    {"PAL id 4 standard at 25 fps", false, 4, 2, 25, 192},
    // NTSC row 10 quality 4: min 979, max 6144; 979 + 9 * 5165 / 29 + 0.5 = 979 + 1602.93 + 0.5 -> 2582.
    {"NTSC id 10 better at 10 fps", true, 10, 4, 10, 2582},
    {"unused row 30 gives zero", false, 30, 5, 25, 0},
    {"unused row 31 gives zero", true, 31, 3, 12, 0},
    {"id below the tables gives zero", false, -1, 5, 25, 0},
    {"id above the tables gives zero", true, 33, 5, 30, 0},
};

class GeneratedTableTest : public ::testing::TestWithParam<GeneratedCase>
{
};

// Builds a table for the case's standard and id and reads the one cell the case names.
TEST_P(GeneratedTableTest, EntryMatchesLinearRun)
{
    const GeneratedCase& c = GetParam();
    // Presetting every cell to 0xFFFF proves the generator writes each cell itself. For the
    // out-of-range and unused ids the expected 0 only passes if the generator zeroes them too.
    GeneratedBitrateTable table;
    // Stale values must never survive a rebuild.
    for (auto& row : table)
        row.fill(0xFFFF);
    GenerateBitrateTable(table, c.ntsc, c.resolutionId);
    // The quality picks the row and fps - 1 the column. For example, PAL id 0 quality 0 at 13 fps
    // reads column 12.
    EXPECT_EQ(table[static_cast<std::size_t>(c.quality)][static_cast<std::size_t>(c.fps - 1)], c.expected)
        << c.what;
}

INSTANTIATE_TEST_SUITE_P(Cases, GeneratedTableTest, ::testing::ValuesIn(kGeneratedCases));

// For every id and both standards, column 0 equals the built-in minimum at q and the last frame
// column equals the maximum at q + 6. The run never falls between neighbouring columns, and any
// column past the standard's frame count stays zero.
TEST(GeneratedTable, RunsFromMinimumToMaximumWithoutFallingForEveryRow)
{
    for (const bool ntsc : {false, true}) {
        const BuiltInBitrateTable& builtIn = ntsc ? NtscBitrateTable() : PalBitrateTable();
        // The frame count sets the last column used, frames - 1. It is 24 for PAL and 29 for NTSC,
        // going by the hand-worked N values above.
        const int frames = ntsc ? kNtscMaxFps : kPalMaxFps;
        for (int id = 0; id < kBitrateResolutionCount; ++id) {
            GeneratedBitrateTable table;
            GenerateBitrateTable(table, ntsc, id);
            const BitrateTableRow& row = builtIn[static_cast<std::size_t>(id)];
            for (std::size_t q = 0; q < kBitrateQualityCount; ++q) {
                EXPECT_EQ(table[q][0], row[q]) << "id " << id << " q " << q;
                // The maximum sits six places after its minimum in the built-in row.
                EXPECT_EQ(table[q][static_cast<std::size_t>(frames - 1)], row[q + 6])
                    << "id " << id << " q " << q;
                // Equal neighbours are allowed. Rounding can give the same value twice when max -
                // min is small against the frame count.
                for (int f = 1; f < frames; ++f)
                    EXPECT_GE(table[q][static_cast<std::size_t>(f)],
                              table[q][static_cast<std::size_t>(f - 1)]);
                // A PAL table leaves the NTSC-only columns empty.
                for (int f = frames; f < kNtscMaxFps; ++f)
                    EXPECT_EQ(table[q][static_cast<std::size_t>(f)], 0);
            }
        }
    }
}

// One built-in row's expected contents. The minima differ per standard and one maxima array serves
// both.
struct BuiltInCase
{
    int id;
    std::array<std::uint16_t, 6> palMinima;
    std::array<std::uint16_t, 6> ntscMinima;
    std::array<std::uint16_t, 6> maxima;
};

// Spot rows, typed in a second time by hand so that a slip in either copy shows.
const BuiltInCase kBuiltInCases[] = {
    {0, {95, 143, 190, 286, 381, 477}, {81, 122, 163, 244, 326, 408}, {512, 768, 1024, 1536, 2048, 2560}},
    {3, {11, 35, 71, 95, 143, 190}, {10, 30, 61, 81, 122, 163}, {64, 192, 384, 512, 768, 1024}},
    {6, {11, 30, 59, 89, 125, 160}, {10, 25, 51, 76, 107, 138}, {64, 160, 320, 480, 672, 864}},
    {11, {131, 166, 238, 334, 477, 624}, {112, 143, 204, 285, 408, 530}, {704, 896, 1280, 1792, 2560, 3328}},
    {16,
     {192, 372, 552, 732, 1074, 1440},
     {163, 316, 469, 622, 912, 1223},
     {1024, 1984, 2944, 3904, 5728, 7680}},
    {19, {167, 190, 286, 381, 572, 763}, {142, 163, 244, 326, 489, 652}, {896, 1024, 1536, 2048, 3072, 4096}},
    {26,
     {381, 572, 763, 1145, 1527, 1909},
     {326, 489, 652, 979, 1305, 1632},
     {3072, 4096, 6144, 8192, 12288, 16384}},
    {29,
     {381, 572, 763, 1145, 1527, 1909},
     {381, 572, 763, 1145, 1527, 1909},
     {3072, 4096, 6144, 8192, 12288, 16384}},
    {30, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
    {31, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
    // Row 32's best minimum is 7680, not the 1909 of rows 27 to 29.
    {32,
     {381, 572, 763, 1145, 1527, 7680},
     {381, 572, 763, 1145, 1527, 7680},
     {4096, 6144, 8192, 12288, 16384, 20480}},
};

// Compares each standard's entries q with its own minima and entries q + 6 with the shared maxima.
TEST(BuiltInTables, SpotRowsHoldTheirValues)
{
    for (const BuiltInCase& c : kBuiltInCases) {
        const BitrateTableRow& pal = PalBitrateTable()[static_cast<std::size_t>(c.id)];
        const BitrateTableRow& ntsc = NtscBitrateTable()[static_cast<std::size_t>(c.id)];
        for (std::size_t q = 0; q < 6; ++q) {
            EXPECT_EQ(pal[q], c.palMinima[q]) << "PAL id " << c.id << " q " << q;
            EXPECT_EQ(ntsc[q], c.ntscMinima[q]) << "NTSC id " << c.id << " q " << q;
            EXPECT_EQ(pal[q + 6], c.maxima[q]) << "PAL id " << c.id << " q " << q;
            EXPECT_EQ(ntsc[q + 6], c.maxima[q]) << "NTSC id " << c.id << " q " << q;
        }
    }
}

// Covers every id, not only the spot rows. The two standards share each maximum, and each minimum
// is at most its maximum, so a generated run never falls.
TEST(BuiltInTables, MaximaAreSharedAndNeverBelowTheMinima)
{
    for (std::size_t id = 0; id < kBitrateResolutionCount; ++id) {
        for (std::size_t q = 0; q < 6; ++q) {
            EXPECT_EQ(PalBitrateTable()[id][q + 6], NtscBitrateTable()[id][q + 6]) << "id " << id;
            EXPECT_LE(PalBitrateTable()[id][q], PalBitrateTable()[id][q + 6]) << "id " << id;
            EXPECT_LE(NtscBitrateTable()[id][q], NtscBitrateTable()[id][q + 6]) << "id " << id;
        }
    }
}

} // namespace
