/*
 * Interprets one field that ZYFieldReader found. Each getter checks the kind byte written by
 * ZYFieldWriter, and for integers the exact size, before decoding the big-endian bytes. GetRecord
 * hands back a reader over the record's bytes, one level deeper.
 */
#include "ZYField.h"

#include "ZYConfigTypes.h"
#include "ZYFieldReader.h"
#include "ZYFieldWriter.h"

namespace {

// Folds the bytes most significant first, so {0x01, 0x02} gives 0x0102 = 258.
std::uint32_t BigEndian(const std::uint8_t* p, std::size_t bytes)
{
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < bytes; ++i)
        value = (value << 8) | p[i];
    return value;
}

} // namespace

int ZYField::GetU8(std::uint8_t& value) const
{
    if (kind != ZYFieldWriter::kU8 || size != 1)
        return ZY_CFG_ERR_WRONG_TYPE;
    value = data[0];
    return ZY_CFG_OK;
}

int ZYField::GetU16(std::uint16_t& value) const
{
    if (kind != ZYFieldWriter::kU16 || size != 2)
        return ZY_CFG_ERR_WRONG_TYPE;
    value = static_cast<std::uint16_t>(BigEndian(data, 2));
    return ZY_CFG_OK;
}

int ZYField::GetU32(std::uint32_t& value) const
{
    if (kind != ZYFieldWriter::kU32 || size != 4)
        return ZY_CFG_ERR_WRONG_TYPE;
    value = BigEndian(data, 4);
    return ZY_CFG_OK;
}

int ZYField::GetI32(std::int32_t& value) const
{
    if (kind != ZYFieldWriter::kI32 || size != 4)
        return ZY_CFG_ERR_WRONG_TYPE;
    // The unsigned word is reinterpreted, the reverse of PutI32, so 0xFFFFFFFF reads as -1.
    value = static_cast<std::int32_t>(BigEndian(data, 4));
    return ZY_CFG_OK;
}

int ZYField::GetBool(bool& value) const
{
    std::uint8_t raw = 0;
    int rc = GetU8(raw);
    if (rc != ZY_CFG_OK)
        return rc;
    // Only 0 and 1 are booleans; any other byte is refused rather than read as true.
    if (raw > 1)
        return ZY_CFG_ERR_BAD_FIELD;
    value = raw == 1;
    return ZY_CFG_OK;
}

int ZYField::GetText(std::string& value, std::size_t maxLength) const
{
    if (kind != ZYFieldWriter::kText)
        return ZY_CFG_ERR_WRONG_TYPE;
    if (size > maxLength)
        return ZY_CFG_ERR_OVERSIZE;
    value.assign(reinterpret_cast<const char*>(data), size);
    return ZY_CFG_OK;
}

int ZYField::GetRecord(ZYFieldReader& reader) const
{
    if (kind != ZYFieldWriter::kRecord)
        return ZY_CFG_ERR_WRONG_TYPE;
    // A top-level reader has depth 0, so records nest at most kMaxDepth (8) levels; a field of a
    // depth-8 reader is refused.
    if (depth + 1 > zylimits::kMaxDepth)
        return ZY_CFG_ERR_DEPTH;
    reader = ZYFieldReader(data, size, depth + 1);
    return ZY_CFG_OK;
}
