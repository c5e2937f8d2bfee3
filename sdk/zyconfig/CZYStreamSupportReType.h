#pragma once

#include "CZYResolutionType.h"

#include <vector>

// The resolutions that a sub or third stream allows while the main stream runs at one size.
class CZYStreamSupportReType final
{
public:
    int GetStreamSupportReTypeCount() const { return static_cast<int>(m_resolutions.size()); }
    // Null outside 0 .. count - 1.
    const CZYResolutionType* GetStreamSupportReTypeByIndex(int index) const;
    // The allowed resolution of the same encode-resolution type as size; null when none.
    const CZYResolutionType* FindStreamSupportReType(const CZYSize& size) const;

    void EncodeFields(ZYFieldWriter& writer) const;
    int DecodeFields(ZYFieldReader& reader);

    int m_nStream = 0;  // 2 or 3
    CZYSize m_mainSize; // the main-stream size this list belongs to
    std::vector<CZYResolutionType> m_resolutions;
};
