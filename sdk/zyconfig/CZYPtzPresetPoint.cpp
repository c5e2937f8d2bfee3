/*
 * Holds one preset and moves it as tags 1 to 5.
 */
#include "CZYPtzPresetPoint.h"

void CZYPtzPresetPoint::set_preset_name(const CZYString& name)
{
    // The name is cut to kMaxNameLength bytes. A byte of the form 10xxxxxx continues a character,
    // so the cut then moves back until it falls on a character's first byte. If the second byte of
    // a two-byte character sits at the limit, size drops by one and the whole character goes. The
    // size < length test skips this when nothing was cut.
    std::size_t size = std::min(name.length(), zylimits::kMaxNameLength);
    // Do not leave half a UTF-8 sequence at the end.
    while (size > 0 && size < name.length() &&
           (static_cast<unsigned char>(name.c_str()[size]) & 0xC0) == 0x80)
        --size;
    m_strName.assign(name.c_str(), size);
}

void CZYPtzPresetPoint::EncodeFields(ZYFieldWriter& writer) const
{
    writer.PutU8(1, m_byPresetNum);
    writer.PutI32(2, m_nSpeed);
    writer.PutI32(3, m_nDwellTime);
    writer.PutI32(4, m_nTourIndex);
    writer.PutText(5, m_strName);
}

int CZYPtzPresetPoint::DecodeFields(ZYFieldReader& reader)
{
    return ZYForEachField(reader, [this](const ZYField& f) {
        switch (f.tag) {
        case 1:
            return f.GetU8(m_byPresetNum);
        case 2:
            return f.GetInt(m_nSpeed);
        case 3:
            return f.GetInt(m_nDwellTime);
        case 4:
            return f.GetInt(m_nTourIndex);
        case 5:
            return f.GetText(m_strName, zylimits::kMaxNameLength);
        default:
            return 0;
        }
    });
}
