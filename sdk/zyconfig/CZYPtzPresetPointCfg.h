#pragma once

#include "CZYPtzPresetPoint.h"
#include "IZYConfig.h"

#include <vector>

// The presets of a PTZ channel (ZY_CMD_GET_PTZ_PRESET_CFG). Sent with ZY_CMD_SET_PTZ_PRESET, the
// device stores the preset at the current index.
class CZYPtzPresetPointCfg final : public ZYConfigObject<CZYPtzPresetPointCfg, ZY_OBJ_PTZ_PRESET_POINT_CFG>
{
public:
    int coPreset_info_size() const { return static_cast<int>(m_presets.size()); }
    // Null outside the list.
    const CZYPtzPresetPoint* coPreset_info(int index) const;
    void add_coPreset_info(const CZYPtzPresetPoint& point) { m_presets.push_back(point); }
    int cur_index() const { return m_nCurIndex; }
    void set_cur_index(int index) { m_nCurIndex = index; }
    // The preset at the current index; null when the index is outside the list.
    const CZYPtzPresetPoint* current() const { return coPreset_info(m_nCurIndex); }

    void EncodeFields(ZYFieldWriter& writer) const override;
    int DecodeFields(ZYFieldReader& reader);

    int m_nChannel = 0;
    int m_nFlag = 0; // 1: the presets of the tours
    std::vector<CZYPtzPresetPoint> m_presets;

private:
    int m_nCurIndex = -1;
};
