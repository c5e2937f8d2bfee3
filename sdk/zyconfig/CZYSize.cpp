/*
 * Moves a size as width tag 1 and height tag 2; isValid is not applied while decoding, so a zero
 * or negative size can arrive.
 */
#include "CZYSize.h"

void CZYSize::EncodeFields(ZYFieldWriter& writer) const
{
    writer.PutI32(1, m_nWidth);
    writer.PutI32(2, m_nHeight);
}

int CZYSize::DecodeFields(ZYFieldReader& reader)
{
    return ZYForEachField(reader, [this](const ZYField& f) {
        switch (f.tag) {
        case 1:
            return f.GetInt(m_nWidth);
        case 2:
            return f.GetInt(m_nHeight);
        default:
            return 0;
        }
    });
}
