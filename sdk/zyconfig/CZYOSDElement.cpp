/*
 * Carries the single show flag as tag 1; any other tag leaves it unchanged.
 */
#include "CZYOSDElement.h"

void CZYOSDElement::EncodeFields(ZYFieldWriter& writer) const
{
    writer.PutI32(1, m_nShow);
}

int CZYOSDElement::DecodeFields(ZYFieldReader& reader)
{
    return ZYForEachField(reader, [this](const ZYField& f) { return f.tag == 1 ? f.GetI32(m_nShow) : 0; });
}
