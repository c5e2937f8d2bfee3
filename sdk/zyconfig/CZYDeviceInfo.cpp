/*
 * Writes the two channel counts and the recorder flag as tags 1 to 3 and reads them back by the
 * same tags; any other tag changes nothing.
 */
#include "CZYDeviceInfo.h"

void CZYDeviceInfo::EncodeFields(ZYFieldWriter& writer) const
{
    writer.PutU16(1, m_wChannelCount);
    writer.PutU16(2, m_wDigitChannelCount);
    writer.PutBool(3, m_bUvr);
}

int CZYDeviceInfo::DecodeFields(ZYFieldReader& reader)
{
    return ZYForEachField(reader, [this](const ZYField& f) {
        switch (f.tag) {
        case 1:
            return f.GetU16(m_wChannelCount);
        case 2:
            return f.GetU16(m_wDigitChannelCount);
        case 3:
            return f.GetBool(m_bUvr);
        default:
            return 0;
        }
    });
}
