/*
 * Moves the I-frame interval range as 16-bit tags 1 and 2; a bound that is not received keeps its
 * value, which is 10 and 100 on a new object.
 */
#include "CZYStreamAbility.h"

void CZYStreamAbility::EncodeFields(ZYFieldWriter& writer) const
{
    writer.PutU16(1, m_wMinGop);
    writer.PutU16(2, m_wMaxGop);
}

int CZYStreamAbility::DecodeFields(ZYFieldReader& reader)
{
    return ZYForEachField(reader, [this](const ZYField& f) {
        switch (f.tag) {
        case 1:
            return f.GetU16(m_wMinGop);
        case 2:
            return f.GetU16(m_wMaxGop);
        default:
            return 0;
        }
    });
}
