/*
 * Appends fields to one byte vector in the layout ZYFieldReader walks: a 7-byte header of tag,
 * kind and length, then the value. A record is written with a zero length that EndRecord patches,
 * so BeginRecord and EndRecord calls must pair up in nested order.
 */
#include "ZYFieldWriter.h"

#include <cassert>

void ZYFieldWriter::PutBigEndian(std::uint64_t value, int bytes)
{
    // Emits the low bytes most significant first, so PutBigEndian(0x0102, 2) appends 0x01 then
    // 0x02.
    for (int shift = (bytes - 1) * 8; shift >= 0; shift -= 8)
        m_bytes.push_back(static_cast<std::uint8_t>(value >> shift));
}

void ZYFieldWriter::PutHeader(std::uint16_t tag, Kind kind, std::uint32_t length)
{
    PutBigEndian(tag, 2);
    m_bytes.push_back(kind);
    PutBigEndian(length, 4);
}

void ZYFieldWriter::PutU8(std::uint16_t tag, std::uint8_t value)
{
    PutHeader(tag, kU8, 1);
    m_bytes.push_back(value);
}

void ZYFieldWriter::PutU16(std::uint16_t tag, std::uint16_t value)
{
    PutHeader(tag, kU16, 2);
    PutBigEndian(value, 2);
}

void ZYFieldWriter::PutU32(std::uint16_t tag, std::uint32_t value)
{
    PutHeader(tag, kU32, 4);
    PutBigEndian(value, 4);
}

void ZYFieldWriter::PutI32(std::uint16_t tag, std::int32_t value)
{
    PutHeader(tag, kI32, 4);
    PutBigEndian(static_cast<std::uint32_t>(value), 4);
}

void ZYFieldWriter::PutText(std::uint16_t tag, std::string_view text)
{
    PutHeader(tag, kText, static_cast<std::uint32_t>(text.size()));
    m_bytes.insert(m_bytes.end(), text.begin(), text.end());
}

void ZYFieldWriter::BeginRecord(std::uint16_t tag)
{
    PutHeader(tag, kRecord, 0);
    // The length word is the last 4 header bytes, so its offset is the size minus 4.
    m_openRecords.push_back(m_bytes.size() - 4);
}

void ZYFieldWriter::EndRecord()
{
    assert(!m_openRecords.empty());
    std::size_t at = m_openRecords.back();
    m_openRecords.pop_back();
    // The length counts everything after the length word; a record holding one U8 field gets 7 + 1
    // = 8.
    auto length = static_cast<std::uint32_t>(m_bytes.size() - at - 4);
    for (int i = 0; i < 4; ++i)
        m_bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(length >> (24 - 8 * i));
}
