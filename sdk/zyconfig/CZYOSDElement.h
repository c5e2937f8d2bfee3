#pragma once

#include "ZYFieldReader.h"
#include "ZYFieldWriter.h"

#include <cstdint>

// One display element of a channel's on-screen display (the time or the channel name).
class CZYOSDElement final
{
public:
    void EncodeFields(ZYFieldWriter& writer) const;
    int DecodeFields(ZYFieldReader& reader);

    std::int32_t m_nShow = 0; // 1 shown, 0 hidden
};
