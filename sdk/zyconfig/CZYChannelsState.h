#pragma once

#include "CZYChannelState.h"
#include "IZYConfig.h"

#include <vector>

// The states of a recorder's digital channels (ZY_CMD_GET_CHANNELS_STATE), one per channel.
class CZYChannelsState final : public ZYConfigObject<CZYChannelsState, ZY_OBJ_CHANNELS_STATE>
{
public:
    // Null when the device gave no state for the channel.
    const CZYChannelState* GetChnState(int channel) const;

    void EncodeFields(ZYFieldWriter& writer) const override;
    int DecodeFields(ZYFieldReader& reader);

    std::vector<CZYChannelState> m_states;
};
