#pragma once

#include <cstdint>
#include <string>

// What the quick set-up dialog chose. Fields of unchecked items stay at their cleared values.
struct ModifyConfigResult
{
    int language = 0;            // item data of the chosen language, 0..21
    int videoStandard = 0;       // 0 PAL, 1 NTSC
    std::uint8_t resolution = 0; // item data of the chosen output resolution
    std::string ip;              // ANSI code page
    std::string mask;
    std::string gateway;
};
