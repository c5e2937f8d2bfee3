/*
 * Carries only the tour enable flag as tag 1; any other tag leaves it unchanged.
 */
#include "CZYPtzTourCfg.h"

void CZYPtzTourCfg::EncodeFields(ZYFieldWriter& writer) const
{
    writer.PutBool(1, m_bEnable);
}

int CZYPtzTourCfg::DecodeFields(ZYFieldReader& reader)
{
    return ZYForEachField(reader, [this](const ZYField& f) { return f.tag == 1 ? f.GetBool(m_bEnable) : 0; });
}
