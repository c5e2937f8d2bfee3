/*
 * Moves one found camera as tags 1 to 6: the host name and address as text, and the protocol,
 * port, interface and lens count as integers. Each decoded text is bounded by kMaxNameLength, and
 * tags that are not received leave their members unchanged.
 */
#include "CZYSearchIPCEntry.h"

void CZYSearchIPCEntry::EncodeFields(ZYFieldWriter& writer) const
{
    writer.PutText(1, m_strHostName);
    writer.PutText(2, m_strIp);
    writer.PutI32(3, m_nProtocol);
    writer.PutI32(4, m_nPort);
    writer.PutI32(5, m_nInterface);
    writer.PutI32(6, m_nLensCount);
}

int CZYSearchIPCEntry::DecodeFields(ZYFieldReader& reader)
{
    return ZYForEachField(reader, [this](const ZYField& f) {
        switch (f.tag) {
        case 1:
            return f.GetText(m_strHostName, zylimits::kMaxNameLength);
        case 2:
            return f.GetText(m_strIp, zylimits::kMaxNameLength);
        case 3:
            return f.GetInt(m_nProtocol);
        case 4:
            return f.GetInt(m_nPort);
        case 5:
            return f.GetInt(m_nInterface);
        case 6:
            return f.GetInt(m_nLensCount);
        default:
            return 0;
        }
    });
}
