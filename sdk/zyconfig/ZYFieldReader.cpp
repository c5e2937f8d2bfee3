#include "ZYFieldReader.h"

#include "ZYConfigTypes.h"

ZYFieldReader::ZYFieldReader(const std::uint8_t* data, std::size_t size, int depth)
    : m_data(data), m_size(data ? size : 0), m_depth(depth)
{}

int ZYFieldReader::Next(ZYField& field)
{
    // Ending exactly at m_size is the only clean end; a partial header left over is
    // ZY_CFG_ERR_TRUNCATED.
    if (m_offset == m_size)
        return 0;
    constexpr std::size_t kHeader = 7;
    if (m_size - m_offset < kHeader)
        return ZY_CFG_ERR_TRUNCATED;
    const std::uint8_t* p = m_data + m_offset;
    field.tag = static_cast<std::uint16_t>((p[0] << 8) | p[1]);
    field.kind = p[2];
    std::uint32_t length = (static_cast<std::uint32_t>(p[3]) << 24) |
                           (static_cast<std::uint32_t>(p[4]) << 16) |
                           (static_cast<std::uint32_t>(p[5]) << 8) | static_cast<std::uint32_t>(p[6]);
    // The length is compared against the remainder instead of being added to m_offset, so a length
    // near 2^32 cannot overflow the sum.
    if (length > m_size - m_offset - kHeader)
        return ZY_CFG_ERR_TRUNCATED;
    field.data = p + kHeader;
    field.size = length;
    field.depth = m_depth;
    m_offset += kHeader + length;
    return 1;
}
