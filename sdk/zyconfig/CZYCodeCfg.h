#pragma once

#include "CZYChnCodeCfg.h"
#include "IZYConfig.h"

#include <vector>

// The encoding configuration of a device (ZY_CMD_GET_CODEC_CFG / ZY_CMD_SET_CODEC_CFG). A read
// asks for the channel in m_nChannel and fills that channel's entry; a write sets every entry it
// carries.
class CZYCodeCfg final : public ZYConfigObject<CZYCodeCfg, ZY_OBJ_CODE_CFG>
{
public:
    // The entry of a channel; null when the object holds none.
    CZYChnCodeCfg* GetChnCodeCfg(int channel);
    const CZYChnCodeCfg* GetChnCodeCfg(int channel) const;
    void RemoveAllChnCodeCfg() { m_chnCodeCfgs.clear(); }
    // Replaces the entry of the same channel or appends.
    void SetChnCodeCfg(const CZYChnCodeCfg& entry);

    void EncodeFields(ZYFieldWriter& writer) const override;
    int DecodeFields(ZYFieldReader& reader);

    int m_nChannel = 0;
    int m_nValid = 0; // 1 when a read delivered the configuration
    std::vector<CZYChnCodeCfg> m_chnCodeCfgs;
};
