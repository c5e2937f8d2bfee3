/*
 * Carries the rule's enable bits, minimum length and class count as single-byte tags 1 to 3, each
 * read into the member with the same tag.
 */
#include "CZYPasswordRule.h"

void CZYPasswordRule::EncodeFields(ZYFieldWriter& writer) const
{
    writer.PutU8(1, m_byEnable);
    writer.PutU8(2, m_byMinLength);
    writer.PutU8(3, m_byClassCount);
}

int CZYPasswordRule::DecodeFields(ZYFieldReader& reader)
{
    return ZYForEachField(reader, [this](const ZYField& f) {
        switch (f.tag) {
        case 1:
            return f.GetU8(m_byEnable);
        case 2:
            return f.GetU8(m_byMinLength);
        case 3:
            return f.GetU8(m_byClassCount);
        default:
            return 0;
        }
    });
}
