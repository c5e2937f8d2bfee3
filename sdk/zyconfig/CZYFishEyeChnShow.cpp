/*
 * Moves the channel, the view kind and the device's answer as signed 32-bit tags 1 to 3; decoding
 * fills the ones that arrive and leaves the rest as they were.
 */
#include "CZYFishEyeChnShow.h"

void CZYFishEyeChnShow::EncodeFields(ZYFieldWriter& writer) const
{
    writer.PutI32(1, m_nChannel);
    writer.PutI32(2, m_nViewKind);
    writer.PutI32(3, m_nShow);
}

int CZYFishEyeChnShow::DecodeFields(ZYFieldReader& reader)
{
    return ZYForEachField(reader, [this](const ZYField& f) {
        switch (f.tag) {
        case 1:
            return f.GetI32(m_nChannel);
        case 2:
            return f.GetI32(m_nViewKind);
        case 3:
            return f.GetI32(m_nShow);
        default:
            return 0;
        }
    });
}
