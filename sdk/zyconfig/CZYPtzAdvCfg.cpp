/*
 * Joins the view type, the channel and the nested tour and preset parts; each part goes into its
 * own record (tags 3 and 4), built by that part's own encoder.
 */
#include "CZYPtzAdvCfg.h"

void CZYPtzAdvCfg::EncodeFields(ZYFieldWriter& writer) const
{
    writer.PutI32(1, m_nType);
    writer.PutI32(2, m_nChannel);
    // Both records are written even when the parts still hold their defaults.
    writer.BeginRecord(3);
    m_tour.EncodeFields(writer);
    writer.EndRecord();
    writer.BeginRecord(4);
    m_preset.EncodeFields(writer);
    writer.EndRecord();
}

int CZYPtzAdvCfg::DecodeFields(ZYFieldReader& reader)
{
    return ZYForEachField(reader, [this](const ZYField& f) {
        switch (f.tag) {
        case 1:
            return f.GetInt(m_nType);
        case 2:
            return f.GetInt(m_nChannel);
        case 3:
            return ZYReadRecord(f, m_tour);
        case 4:
            return ZYReadRecord(f, m_preset);
        default:
            return 0;
        }
    });
}
