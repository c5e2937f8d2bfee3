/*
 * Moves one digital channel's settings as tags 1 to 11, written in member order and read back by
 * the same tags. When decoding, the names, address and credentials are bounded by kMaxNameLength,
 * and the two stream addresses by kMaxLongTextLength.
 */
#include "CZYSingleChnSetting.h"

// Both stream addresses are written whatever the protocol is.
void CZYSingleChnSetting::EncodeFields(ZYFieldWriter& writer) const
{
    writer.PutBool(1, m_bEnable);
    writer.PutI32(2, m_nType);
    writer.PutI32(3, m_nProtocol);
    writer.PutI32(4, m_nSyncMode);
    writer.PutI32(5, m_nChannelNo);
    writer.PutText(6, m_strIp);
    writer.PutI32(7, m_nPort);
    writer.PutText(8, m_strUserName);
    writer.PutText(9, m_strPassword);
    writer.PutText(10, m_strMainStreamUrl);
    writer.PutText(11, m_strSubStreamUrl);
}

int CZYSingleChnSetting::DecodeFields(ZYFieldReader& reader)
{
    using namespace zylimits;
    // A tag this object does not know returns 0 and leaves every member unchanged, as in the other
    // decoders here.
    return ZYForEachField(reader, [this](const ZYField& f) {
        switch (f.tag) {
        case 1:
            return f.GetBool(m_bEnable);
        case 2:
            return f.GetInt(m_nType);
        case 3:
            return f.GetInt(m_nProtocol);
        case 4:
            return f.GetInt(m_nSyncMode);
        case 5:
            return f.GetInt(m_nChannelNo);
        case 6:
            return f.GetText(m_strIp, kMaxNameLength);
        case 7:
            return f.GetInt(m_nPort);
        case 8:
            return f.GetText(m_strUserName, kMaxNameLength);
        case 9:
            return f.GetText(m_strPassword, kMaxNameLength);
        case 10:
            return f.GetText(m_strMainStreamUrl, kMaxLongTextLength);
        case 11:
            return f.GetText(m_strSubStreamUrl, kMaxLongTextLength);
        default:
            return 0;
        }
    });
}
