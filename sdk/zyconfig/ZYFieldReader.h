#pragma once

#include "ZYField.h"

#include <cstddef>
#include <cstdint>

// Walks the fields of a configuration body or of one record inside it. Every length is checked
// against what is left, so a damaged body gives an error result and never a read out of bounds.
class ZYFieldReader final
{
public:
    ZYFieldReader(const std::uint8_t* data, std::size_t size, int depth = 0);

    // 1 with the next field, 0 at the end, or a ZYConfigResult error.
    int Next(ZYField& field);

    int Depth() const { return m_depth; }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_offset = 0;
    int m_depth;
};

#include "ZYConfigTypes.h"

#include <vector>

// Calls fn(field) for every field left in the reader; stops at the first error.
template <typename Fn> int ZYForEachField(ZYFieldReader& reader, Fn&& fn)
{
    ZYField field;
    int rc;
    while ((rc = reader.Next(field)) > 0) {
        int result = fn(static_cast<const ZYField&>(field));
        if (result != ZY_CFG_OK)
            return result;
    }
    return rc;
}

// Decodes a record field into a fresh value of T (which has DecodeFields).
template <typename T> int ZYReadRecord(const ZYField& field, T& value)
{
    ZYFieldReader reader(nullptr, 0);
    int rc = field.GetRecord(reader);
    if (rc != ZY_CFG_OK)
        return rc;
    T fresh;
    rc = fresh.DecodeFields(reader);
    if (rc == ZY_CFG_OK)
        value = std::move(fresh);
    return rc;
}

// Appends one record field to a list that may hold at most maxCount entries.
template <typename T> int ZYReadListEntry(const ZYField& field, std::vector<T>& list, std::size_t maxCount)
{
    if (list.size() >= maxCount)
        return ZY_CFG_ERR_OVERSIZE;
    T entry;
    int rc = ZYReadRecord(field, entry);
    if (rc == ZY_CFG_OK)
        list.push_back(std::move(entry));
    return rc;
}
