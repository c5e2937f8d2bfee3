/*
 * Keeps a device's per-channel encoding entries in a vector and moves them to and from tagged
 * fields. Lookup is a linear scan, and SetChnCodeCfg relies on it so that each channel appears
 * only once.
 */
#include "CZYCodeCfg.h"

CZYChnCodeCfg* CZYCodeCfg::GetChnCodeCfg(int channel)
{
    for (CZYChnCodeCfg& entry : m_chnCodeCfgs) {
        if (entry.m_nChannel == channel)
            return &entry;
    }
    return nullptr;
}

const CZYChnCodeCfg* CZYCodeCfg::GetChnCodeCfg(int channel) const
{
    return const_cast<CZYCodeCfg*>(this)->GetChnCodeCfg(channel);
}

void CZYCodeCfg::SetChnCodeCfg(const CZYChnCodeCfg& entry)
{
    // A pointer returned earlier by GetChnCodeCfg may dangle once push_back grows the vector.
    if (CZYChnCodeCfg* existing = GetChnCodeCfg(entry.m_nChannel))
        *existing = entry;
    else
        m_chnCodeCfgs.push_back(entry);
}

void CZYCodeCfg::EncodeFields(ZYFieldWriter& writer) const
{
    writer.PutI32(1, m_nChannel);
    writer.PutI32(2, m_nValid);
    // Each entry goes into its own tag-3 record, one record per entry.
    for (const CZYChnCodeCfg& entry : m_chnCodeCfgs) {
        writer.BeginRecord(3);
        entry.EncodeFields(writer);
        writer.EndRecord();
    }
}

int CZYCodeCfg::DecodeFields(ZYFieldReader& reader)
{
    return ZYForEachField(reader, [this](const ZYField& f) {
        switch (f.tag) {
        case 1:
            return f.GetInt(m_nChannel);
        case 2:
            return f.GetInt(m_nValid);
        case 3:
            return ZYReadListEntry(f, m_chnCodeCfgs, zylimits::kMaxChannels);
        default:
            return 0;
        }
    });
}
