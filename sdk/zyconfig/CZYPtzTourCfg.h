#pragma once

#include "ZYFieldReader.h"
#include "ZYFieldWriter.h"

// The tour part of the advanced PTZ configuration.
class CZYPtzTourCfg final
{
public:
    void EncodeFields(ZYFieldWriter& writer) const;
    int DecodeFields(ZYFieldReader& reader);

    bool m_bEnable = false; // the channel runs preset tours
};
