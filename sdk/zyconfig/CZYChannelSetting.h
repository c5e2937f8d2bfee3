#pragma once

#include "CZYRecorderProtocol.h"
#include "CZYSingleChnSetting.h"
#include "IZYConfig.h"

#include <vector>

// A recorder's digital-channel table (ZY_CMD_GET_CHANNEL_SETTING / ZY_CMD_SET_CHANNEL_SETTING).
class CZYChannelSetting final : public ZYConfigObject<CZYChannelSetting, ZY_OBJ_CHANNEL_SETTING>
{
public:
    int GetChnCount() const { return static_cast<int>(m_channels.size()); }
    // The entry of a channel (from 0); null outside the table.
    CZYSingleChnSetting* GetChnSetting(int channel);
    const CZYSingleChnSetting* GetChnSetting(int channel) const;

    void EncodeFields(ZYFieldWriter& writer) const override;
    int DecodeFields(ZYFieldReader& reader);

    int m_nPnpChannelCount = 0;    // channels below this number may use plug and play
    bool m_bBasicSyncOnly = false; // only the sync modes "off" and "UTC" are offered
    std::vector<CZYRecorderProtocol> m_protocols;
    std::vector<CZYSingleChnSetting> m_channels;
};
