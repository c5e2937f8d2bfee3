#pragma once

#include "CZYResolutionType.h"
#include "CZYStreamAbility.h"

#include <cstdint>

// The encoding of one stream of a channel (main, sub, third or alarm-recording stream).
class CZYStreamCodeCfg final
{
public:
    bool SupportsCompression(int compression) const;

    void EncodeFields(ZYFieldWriter& writer) const;
    int DecodeFields(ZYFieldReader& reader);

    bool m_bSupported = false;
    std::uint32_t m_dwCompressionMask = 0; // bit n: compression n (7 H.264, 8 H.265) offered
    int m_nCompression = 0;                // current compression; 23 and 24 also mean H.264
    int m_nEncProfile = 0;                 // H.264: 0 Baseline, 1 Main, 2 High; H.265: 1 Main
    bool m_bComplexitySupported = false;
    bool m_bComplexityVariable = false;
    bool m_bVideoEnable = true;
    bool m_bAudioEnable = false;
    bool m_bVideoVariable = false;
    bool m_bAudioVariable = false;
    CZYResolutionType m_curReType; // current resolution; not valid when the stream has none
    int m_nFps = 0;
    int m_nMaxFps = 0;
    int m_nBrc = 0; // 0 constant, 1 variable
    bool m_bBrcVariable = false;
    int m_nQuality = 0; // 0 lowest .. 5 best
    int m_nBitrate = 0; // kbit/s
    int m_nGop = 0;     // I-frame interval, 100 ms units
    bool m_bHasAbility = false;
    CZYStreamAbility m_ability;
    bool m_bH264PlusSupported = false;
    bool m_bH264PlusEnable = false;
};
