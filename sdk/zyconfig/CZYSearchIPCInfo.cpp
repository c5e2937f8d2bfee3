/*
 * Moves the found cameras as repeated tag-1 records in list order; decoding hands each record to
 * ZYReadListEntry with the kMaxSearchEntries bound.
 */
#include "CZYSearchIPCInfo.h"

void CZYSearchIPCInfo::EncodeFields(ZYFieldWriter& writer) const
{
    for (const CZYSearchIPCEntry& entry : m_entries) {
        writer.BeginRecord(1);
        entry.EncodeFields(writer);
        writer.EndRecord();
    }
}

int CZYSearchIPCInfo::DecodeFields(ZYFieldReader& reader)
{
    return ZYForEachField(reader, [this](const ZYField& f) {
        return f.tag == 1 ? ZYReadListEntry(f, m_entries, zylimits::kMaxSearchEntries) : 0;
    });
}
