#include "CZYChannelState.h"

void CZYChannelState::EncodeFields(ZYFieldWriter& writer) const
{
    writer.PutI32(1, m_nState);
    writer.PutBool(2, m_bMainValid);
    writer.PutBool(3, m_bSubValid);
    writer.BeginRecord(4);
    m_mainSize.EncodeFields(writer);
    writer.EndRecord();
    writer.BeginRecord(5);
    m_subSize.EncodeFields(writer);
    writer.EndRecord();
}

int CZYChannelState::DecodeFields(ZYFieldReader& reader)
{
    return ZYForEachField(reader, [this](const ZYField& f) {
        switch (f.tag) {
        case 1:
            return f.GetInt(m_nState);
        case 2:
            return f.GetBool(m_bMainValid);
        case 3:
            return f.GetBool(m_bSubValid);
        case 4:
            return ZYReadRecord(f, m_mainSize);
        case 5:
            return ZYReadRecord(f, m_subSize);
        default:
            return 0;
        }
    });
}
