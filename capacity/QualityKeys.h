#pragma once

#include <array>

// Language keys of the six image qualities, by quality index (0 lowest, 5 best).
inline constexpr std::array<const char*, 6> kQualityKeys = {
    "tx.Image_quality_lowest", "tx.Image_quality_low",    "tx.Image_quality_standard",
    "tx.Image_quality_good",   "tx.Image_quality_better", "tx.Image_quality_best"};
