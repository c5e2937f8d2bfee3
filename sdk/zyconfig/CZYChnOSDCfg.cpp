#include "CZYChnOSDCfg.h"

void CZYChnOSDCfg::SetOSDName(const char* text, int length)
{
    if (!text || length <= 0) {
        m_strName.clear();
        return;
    }
    std::size_t size = static_cast<std::size_t>(length);
    if (size > zylimits::kMaxNameLength) {
        size = zylimits::kMaxNameLength;
        // Do not leave half a UTF-8 sequence at the end.
        while (size > 0 && (static_cast<unsigned char>(text[size]) & 0xC0) == 0x80)
            --size;
    }
    m_strName.assign(text, size);
}

void CZYChnOSDCfg::EncodeFields(ZYFieldWriter& writer) const
{
    writer.PutI32(1, m_nChannel);
    writer.PutI32(2, m_nOsdMode);
    writer.PutBool(3, m_bNameValid);
    writer.PutBool(4, m_bElement1Valid);
    writer.PutBool(5, m_bElement2Valid);
    writer.PutText(6, m_strName);
    for (const CZYOSDElement& element : m_elements) {
        writer.BeginRecord(7);
        element.EncodeFields(writer);
        writer.EndRecord();
    }
}

int CZYChnOSDCfg::DecodeFields(ZYFieldReader& reader)
{
    std::size_t elements = 0;
    return ZYForEachField(reader, [this, &elements](const ZYField& f) {
        switch (f.tag) {
        case 1:
            return f.GetI32(m_nChannel);
        case 2:
            return f.GetI32(m_nOsdMode);
        case 3:
            return f.GetBool(m_bNameValid);
        case 4:
            return f.GetBool(m_bElement1Valid);
        case 5:
            return f.GetBool(m_bElement2Valid);
        case 6:
            return f.GetText(m_strName, zylimits::kMaxNameLength);
        case 7:
            if (elements >= m_elements.size())
                return static_cast<int>(ZY_CFG_ERR_OVERSIZE);
            return ZYReadRecord(f, m_elements[elements++]);
        default:
            return 0;
        }
    });
}
