/*
 * Carries a protocol's type number as tag 1 and its name as tag 2; a decoded name is bounded by
 * kMaxNameLength.
 */
#include "CZYRecorderProtocol.h"

void CZYRecorderProtocol::EncodeFields(ZYFieldWriter& writer) const
{
    writer.PutI32(1, m_nType);
    writer.PutText(2, m_strName);
}

int CZYRecorderProtocol::DecodeFields(ZYFieldReader& reader)
{
    return ZYForEachField(reader, [this](const ZYField& f) {
        switch (f.tag) {
        case 1:
            return f.GetInt(m_nType);
        case 2:
            return f.GetText(m_strName, zylimits::kMaxNameLength);
        default:
            return 0;
        }
    });
}
