#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

class ZYFieldReader;

// One field as ZYFieldReader found it. The getters check the field's kind and size and return
// 0 or a ZYConfigResult error; the output is only written on success.
struct ZYField
{
    std::uint16_t tag = 0;
    std::uint8_t kind = 0;
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    int depth = 0;

    int GetU8(std::uint8_t& value) const;
    int GetU16(std::uint16_t& value) const;
    int GetU32(std::uint32_t& value) const;
    int GetI32(std::int32_t& value) const;
    int GetInt(int& value) const { return GetI32(value); }
    int GetBool(bool& value) const;
    // A text of at most maxLength bytes; a longer one is ZY_CFG_ERR_OVERSIZE.
    int GetText(std::string& value, std::size_t maxLength) const;
    // A reader over the fields of a record, one level deeper.
    int GetRecord(ZYFieldReader& reader) const;
};
