#pragma once

#include "IZYConfig.h"

#include <cstdint>

// Whether a channel's picture may be set up (ZY_CMD_GET_FISHEYE_CHN_SHOW). The caller gives the
// channel and the kind of view it asks about (32: the encoding set-up); the device answers in
// m_nShow (non-zero: the channel shows a picture whose encoding can be set).
class CZYFishEyeChnShow final : public ZYConfigObject<CZYFishEyeChnShow, ZY_OBJ_FISHEYE_CHN_SHOW>
{
public:
    static constexpr int kEncodeView = 32;

    void EncodeFields(ZYFieldWriter& writer) const override;
    int DecodeFields(ZYFieldReader& reader);

    std::int32_t m_nChannel = 0;
    std::int32_t m_nViewKind = kEncodeView;
    std::int32_t m_nShow = 0;
};
