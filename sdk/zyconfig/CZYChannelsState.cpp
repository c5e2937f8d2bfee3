#include "CZYChannelsState.h"

const CZYChannelState* CZYChannelsState::GetChnState(int channel) const
{
    if (channel < 0 || channel >= static_cast<int>(m_states.size()))
        return nullptr;
    return &m_states[static_cast<std::size_t>(channel)];
}

void CZYChannelsState::EncodeFields(ZYFieldWriter& writer) const
{
    for (const CZYChannelState& state : m_states) {
        writer.BeginRecord(1);
        state.EncodeFields(writer);
        writer.EndRecord();
    }
}

int CZYChannelsState::DecodeFields(ZYFieldReader& reader)
{
    return ZYForEachField(reader, [this](const ZYField& f) {
        return f.tag == 1 ? ZYReadListEntry(f, m_states, zylimits::kMaxChannels) : 0;
    });
}
