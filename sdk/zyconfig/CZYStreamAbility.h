#pragma once

#include "ZYFieldReader.h"
#include "ZYFieldWriter.h"

#include <cstdint>

// Limits of one stream: the I-frame interval range in units of 100 ms.
class CZYStreamAbility final
{
public:
    void EncodeFields(ZYFieldWriter& writer) const;
    int DecodeFields(ZYFieldReader& reader);

    std::uint16_t m_wMinGop = 10;
    std::uint16_t m_wMaxGop = 100;
};
