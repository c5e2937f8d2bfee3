#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

// Writes the typed fields of a configuration body: each field is a 16-bit tag, a one-byte kind,
// a 32-bit length and the value, integers big-endian. A record holds further fields.
class ZYFieldWriter final
{
public:
    enum Kind : std::uint8_t
    {
        kU8 = 1,
        kU16 = 2,
        kU32 = 3,
        kI32 = 4,
        kText = 5,
        kRecord = 6,
    };

    void PutU8(std::uint16_t tag, std::uint8_t value);
    void PutU16(std::uint16_t tag, std::uint16_t value);
    void PutU32(std::uint16_t tag, std::uint32_t value);
    void PutI32(std::uint16_t tag, std::int32_t value);
    void PutBool(std::uint16_t tag, bool value) { PutU8(tag, value ? 1 : 0); }
    void PutText(std::uint16_t tag, std::string_view text);

    // Fields written between these two go into one record field.
    void BeginRecord(std::uint16_t tag);
    void EndRecord();

    const std::vector<std::uint8_t>& Bytes() const { return m_bytes; }

private:
    void PutHeader(std::uint16_t tag, Kind kind, std::uint32_t length);
    void PutBigEndian(std::uint64_t value, int bytes);

    std::vector<std::uint8_t> m_bytes;
    std::vector<std::size_t> m_openRecords; // offsets of the length words still to patch
};
