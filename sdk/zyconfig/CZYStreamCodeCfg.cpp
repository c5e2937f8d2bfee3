/*
 * Moves the whole encoding of one stream as tags 1 to 22 in member order, with the current
 * resolution and the interval limits as nested records 11 and 20. Encoding writes every member
 * each time, while decoding sets only the members whose tags arrive. The two tag lists must
 * therefore stay the same.
 */
#include "CZYStreamCodeCfg.h"

// Values outside 0..31 are refused before the shift, which would be undefined for them. With a
// mask of 0x180, 7 and 8 give true and 9 gives false. Because & binds tighter than &&, the last
// test is the shifted bit.
bool CZYStreamCodeCfg::SupportsCompression(int compression) const
{
    return compression >= 0 && compression < 32 && (m_dwCompressionMask >> compression) & 1u;
}

void CZYStreamCodeCfg::EncodeFields(ZYFieldWriter& writer) const
{
    writer.PutBool(1, m_bSupported);
    writer.PutU32(2, m_dwCompressionMask);
    writer.PutI32(3, m_nCompression);
    writer.PutI32(4, m_nEncProfile);
    writer.PutBool(5, m_bComplexitySupported);
    writer.PutBool(6, m_bComplexityVariable);
    writer.PutBool(7, m_bVideoEnable);
    writer.PutBool(8, m_bAudioEnable);
    writer.PutBool(9, m_bVideoVariable);
    writer.PutBool(10, m_bAudioVariable);
    // The resolution is always written as a record, even when it is not valid.
    writer.BeginRecord(11);
    m_curReType.EncodeFields(writer);
    writer.EndRecord();
    writer.PutI32(12, m_nFps);
    writer.PutI32(13, m_nMaxFps);
    writer.PutI32(14, m_nBrc);
    writer.PutBool(15, m_bBrcVariable);
    writer.PutI32(16, m_nQuality);
    writer.PutI32(17, m_nBitrate);
    writer.PutI32(18, m_nGop);
    writer.PutBool(19, m_bHasAbility);
    writer.BeginRecord(20);
    m_ability.EncodeFields(writer);
    writer.EndRecord();
    writer.PutBool(21, m_bH264PlusSupported);
    writer.PutBool(22, m_bH264PlusEnable);
}

int CZYStreamCodeCfg::DecodeFields(ZYFieldReader& reader)
{
    return ZYForEachField(reader, [this](const ZYField& f) {
        switch (f.tag) {
        case 1:
            return f.GetBool(m_bSupported);
        case 2:
            return f.GetU32(m_dwCompressionMask);
        case 3:
            return f.GetInt(m_nCompression);
        case 4:
            return f.GetInt(m_nEncProfile);
        case 5:
            return f.GetBool(m_bComplexitySupported);
        case 6:
            return f.GetBool(m_bComplexityVariable);
        case 7:
            return f.GetBool(m_bVideoEnable);
        case 8:
            return f.GetBool(m_bAudioEnable);
        case 9:
            return f.GetBool(m_bVideoVariable);
        case 10:
            return f.GetBool(m_bAudioVariable);
        case 11:
            return ZYReadRecord(f, m_curReType);
        case 12:
            return f.GetInt(m_nFps);
        case 13:
            return f.GetInt(m_nMaxFps);
        case 14:
            return f.GetInt(m_nBrc);
        case 15:
            return f.GetBool(m_bBrcVariable);
        case 16:
            return f.GetInt(m_nQuality);
        case 17:
            return f.GetInt(m_nBitrate);
        case 18:
            return f.GetInt(m_nGop);
        case 19:
            return f.GetBool(m_bHasAbility);
        case 20:
            // Read whether or not tag 19 says the stream has an ability.
            return ZYReadRecord(f, m_ability);
        case 21:
            return f.GetBool(m_bH264PlusSupported);
        case 22:
            return f.GetBool(m_bH264PlusEnable);
        default:
            return 0;
        }
    });
}
