#pragma once

#include "CZYSize.h"

// One resolution a stream can be set to: its size, its group (a change of group makes the
// device reboot) and the highest frame rate the device encodes at that size.
class CZYResolutionType final
{
public:
    CZYResolutionType() = default;
    CZYResolutionType(const CZYSize& size, int group, int maxFps)
        : m_size(size), m_nResGroup(group), m_nMaxFps(maxFps)
    {}

    const CZYSize& GetZYSize() const { return m_size; }
    bool isValid() const { return m_size.isValid(); }
    int getResGroup() const { return m_nResGroup; }
    // CZYCommon::GetEncodeResolution of the size.
    int GetReType() const;

    void EncodeFields(ZYFieldWriter& writer) const;
    int DecodeFields(ZYFieldReader& reader);

    CZYSize m_size;
    int m_nResGroup = 0;
    int m_nMaxFps = 0;
};
