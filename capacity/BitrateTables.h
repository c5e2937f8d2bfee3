#pragma once

#include <array>
#include <cstdint>

// The built-in bit-rate tables of the capacity calculator and the per-frame-rate tables made
// from them. No Qt here: the tables are plain data.

constexpr int kBitrateQualityCount = 6;
constexpr int kBitrateResolutionCount = 33;
constexpr int kPalMaxFps = 25;
constexpr int kNtscMaxFps = 30;

// One resolution: the bit rates (Kb/s) at 1 frame a second for qualities 0 to 5, then those at
// the standard's highest frame rate for qualities 0 to 5.
using BitrateTableRow = std::array<std::uint16_t, 2 * kBitrateQualityCount>;
using BuiltInBitrateTable = std::array<BitrateTableRow, kBitrateResolutionCount>;

const BuiltInBitrateTable& PalBitrateTable();
const BuiltInBitrateTable& NtscBitrateTable();

// [quality][fps - 1]; a PAL table uses the first 25 columns.
using GeneratedBitrateTable = std::array<std::array<std::uint16_t, kNtscMaxFps>, kBitrateQualityCount>;

// Fills out with values running linearly from each quality's minimum at 1 frame a second to its
// maximum at 25 (PAL) or 30 (NTSC). A resolution id outside the tables gives zeros.
void GenerateBitrateTable(GeneratedBitrateTable& out, bool ntsc, int resolutionId);
