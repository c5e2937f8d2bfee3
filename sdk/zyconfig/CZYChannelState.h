#pragma once

#include "CZYSize.h"

// The state of one digital channel and the resolutions its camera delivers.
class CZYChannelState final
{
public:
    enum State
    {
        kNoConfig = 1,
        kDisabled = 2,
        kConnecting = 3,
        kUnauthorized = 4,
        kConnected = 5,
    };

    void EncodeFields(ZYFieldWriter& writer) const;
    int DecodeFields(ZYFieldReader& reader);

    int m_nState = kNoConfig;
    bool m_bMainValid = false; // the main stream's resolution is known
    bool m_bSubValid = false;
    CZYSize m_mainSize;
    CZYSize m_subSize;
};
