#pragma once

#include "CZYPtzPresetPointCfg.h"
#include "CZYPtzTourCfg.h"
#include "IZYConfig.h"

// The advanced PTZ configuration of a channel (ZY_CMD_GET_PTZ_ADV_CFG): its tour part and its
// preset part. The type asks for one view of it: 2 the presets, 3 the presets of the tours.
class CZYPtzAdvCfg final : public ZYConfigObject<CZYPtzAdvCfg, ZY_OBJ_PTZ_ADV_CFG>
{
public:
    void EncodeFields(ZYFieldWriter& writer) const override;
    int DecodeFields(ZYFieldReader& reader);

    int m_nType = 0;
    int m_nChannel = 0;
    CZYPtzTourCfg m_tour;
    CZYPtzPresetPointCfg m_preset;
};
