/*
 * Moves a resolution's size (a nested tag-1 record), its group and its frame-rate limit, and
 * derives its type from the size.
 */
#include "CZYResolutionType.h"

#include "CZYCommon.h"

// Depends only on the size, so 1280 x 720 gives 5 whatever the group or frame rate.
int CZYResolutionType::GetReType() const
{
    return CZYCommon::GetEncodeResolution(m_size.m_nWidth, m_size.m_nHeight);
}

void CZYResolutionType::EncodeFields(ZYFieldWriter& writer) const
{
    writer.BeginRecord(1);
    m_size.EncodeFields(writer);
    writer.EndRecord();
    writer.PutI32(2, m_nResGroup);
    writer.PutI32(3, m_nMaxFps);
}

int CZYResolutionType::DecodeFields(ZYFieldReader& reader)
{
    return ZYForEachField(reader, [this](const ZYField& f) {
        switch (f.tag) {
        case 1:
            return ZYReadRecord(f, m_size);
        case 2:
            return f.GetInt(m_nResGroup);
        case 3:
            return f.GetInt(m_nMaxFps);
        default:
            return 0;
        }
    });
}
