/*
 * Holds the resolutions a sub stream may use at one main size, with bounds-checked index access
 * and lookup by encode-resolution type.
 */
#include "CZYStreamSupportReType.h"

#include "CZYCommon.h"

const CZYResolutionType* CZYStreamSupportReType::GetStreamSupportReTypeByIndex(int index) const
{
    if (index < 0 || index >= GetStreamSupportReTypeCount())
        return nullptr;
    return &m_resolutions[static_cast<std::size_t>(index)];
}

const CZYResolutionType* CZYStreamSupportReType::FindStreamSupportReType(const CZYSize& size) const
{
    // An invalid size would get type 0, the same as an entry with an invalid size, so it is
    // refused here before any match.
    if (!size.isValid())
        return nullptr;
    int wanted = CZYCommon::GetEncodeResolution(size.m_nWidth, size.m_nHeight);
    // The first match wins; asking for 1920 x 1088 finds a 1920 x 1080 entry, since both are type
    // 7.
    for (const CZYResolutionType& entry : m_resolutions) {
        if (entry.GetReType() == wanted)
            return &entry;
    }
    return nullptr;
}

void CZYStreamSupportReType::EncodeFields(ZYFieldWriter& writer) const
{
    writer.PutI32(1, m_nStream);
    writer.BeginRecord(2);
    m_mainSize.EncodeFields(writer);
    writer.EndRecord();
    // Each resolution is written as a tag-3 record after the main size.
    for (const CZYResolutionType& entry : m_resolutions) {
        writer.BeginRecord(3);
        entry.EncodeFields(writer);
        writer.EndRecord();
    }
}

int CZYStreamSupportReType::DecodeFields(ZYFieldReader& reader)
{
    return ZYForEachField(reader, [this](const ZYField& f) {
        switch (f.tag) {
        case 1:
            return f.GetInt(m_nStream);
        case 2:
            return ZYReadRecord(f, m_mainSize);
        case 3:
            return ZYReadListEntry(f, m_resolutions, zylimits::kMaxResolutions);
        default:
            return 0;
        }
    });
}
