#pragma once

#include "IZYConfig.h"

#include <cstdint>

// Device information (ZY_CMD_GET_DEVICE_INFO): the channel counts and the device class. Local
// channels come first, the digital (network-camera) channels of a recorder after them.
class CZYDeviceInfo final : public ZYConfigObject<CZYDeviceInfo, ZY_OBJ_DEVICE_INFO>
{
public:
    int ChannelCount() const { return m_wChannelCount + m_wDigitChannelCount; }
    bool IsDigitChannel(int channel) const { return channel >= m_wChannelCount && channel < ChannelCount(); }
    // A recorder-class device.
    bool bIsUvr() const { return m_bUvr; }

    void EncodeFields(ZYFieldWriter& writer) const override;
    int DecodeFields(ZYFieldReader& reader);

    std::uint16_t m_wChannelCount = 0;      // local channels
    std::uint16_t m_wDigitChannelCount = 0; // digital channels
    bool m_bUvr = false;
};
