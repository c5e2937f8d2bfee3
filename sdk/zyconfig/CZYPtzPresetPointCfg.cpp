/*
 * Holds a channel's preset list and current index; index access is bounds-checked, so current()
 * with the default index -1 gives null.
 */
#include "CZYPtzPresetPointCfg.h"

const CZYPtzPresetPoint* CZYPtzPresetPointCfg::coPreset_info(int index) const
{
    if (index < 0 || index >= coPreset_info_size())
        return nullptr;
    return &m_presets[static_cast<std::size_t>(index)];
}

void CZYPtzPresetPointCfg::EncodeFields(ZYFieldWriter& writer) const
{
    writer.PutI32(1, m_nChannel);
    writer.PutI32(2, m_nFlag);
    writer.PutI32(3, m_nCurIndex);
    // Each preset is written as its own tag-4 record, in list order.
    for (const CZYPtzPresetPoint& point : m_presets) {
        writer.BeginRecord(4);
        point.EncodeFields(writer);
        writer.EndRecord();
    }
}

int CZYPtzPresetPointCfg::DecodeFields(ZYFieldReader& reader)
{
    return ZYForEachField(reader, [this](const ZYField& f) {
        switch (f.tag) {
        case 1:
            return f.GetInt(m_nChannel);
        case 2:
            return f.GetInt(m_nFlag);
        case 3:
            return f.GetInt(m_nCurIndex);
        case 4:
            // Each tag-4 record is handed to ZYReadListEntry with the kMaxPresets bound.
            return ZYReadListEntry(f, m_presets, zylimits::kMaxPresets);
        default:
            return 0;
        }
    });
}
