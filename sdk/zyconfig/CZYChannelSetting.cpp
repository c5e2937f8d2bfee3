#include "CZYChannelSetting.h"

CZYSingleChnSetting* CZYChannelSetting::GetChnSetting(int channel)
{
    if (channel < 0 || channel >= GetChnCount())
        return nullptr;
    return &m_channels[static_cast<std::size_t>(channel)];
}

const CZYSingleChnSetting* CZYChannelSetting::GetChnSetting(int channel) const
{
    return const_cast<CZYChannelSetting*>(this)->GetChnSetting(channel);
}

void CZYChannelSetting::EncodeFields(ZYFieldWriter& writer) const
{
    writer.PutI32(1, m_nPnpChannelCount);
    writer.PutBool(2, m_bBasicSyncOnly);
    for (const CZYRecorderProtocol& protocol : m_protocols) {
        writer.BeginRecord(3);
        protocol.EncodeFields(writer);
        writer.EndRecord();
    }
    for (const CZYSingleChnSetting& channel : m_channels) {
        writer.BeginRecord(4);
        channel.EncodeFields(writer);
        writer.EndRecord();
    }
}

int CZYChannelSetting::DecodeFields(ZYFieldReader& reader)
{
    return ZYForEachField(reader, [this](const ZYField& f) {
        switch (f.tag) {
        case 1:
            return f.GetInt(m_nPnpChannelCount);
        case 2:
            return f.GetBool(m_bBasicSyncOnly);
        case 3:
            return ZYReadListEntry(f, m_protocols, zylimits::kMaxProtocols);
        case 4:
            return ZYReadListEntry(f, m_channels, zylimits::kMaxChannels);
        default:
            return 0;
        }
    });
}
