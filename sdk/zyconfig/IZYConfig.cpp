/*
 * Wraps a config object's fields in a fixed header: the bytes 'Z' and 'C', the format version, the
 * object type as 16 bits and the field length as 32 bits, both big-endian. Serialize gets the
 * fields from the object's EncodeFields. Deserialize checks the header through PeekObjectType and
 * the type against ObjectType before DecodeBody reads the fields.
 */
#include "IZYConfig.h"

#include "ZYConfigTypes.h"

int IZYConfig::Serialize(std::vector<std::uint8_t>& body) const
{
    ZYFieldWriter writer;
    EncodeFields(writer);
    const std::vector<std::uint8_t>& fields = writer.Bytes();
    // Subtracting rather than adding keeps this test from overflowing.
    if (fields.size() > zylimits::kMaxBodySize - kHeaderSize)
        return ZY_CFG_ERR_OVERSIZE;
    body.clear();
    body.reserve(kHeaderSize + fields.size());
    body.push_back('Z');
    body.push_back('C');
    body.push_back(kFormatVersion);
    auto type = static_cast<std::uint16_t>(ObjectType());
    body.push_back(static_cast<std::uint8_t>(type >> 8));
    body.push_back(static_cast<std::uint8_t>(type));
    // For 300 bytes of fields, the length bytes are 00 00 01 2C.
    auto length = static_cast<std::uint32_t>(fields.size());
    for (int shift = 24; shift >= 0; shift -= 8)
        body.push_back(static_cast<std::uint8_t>(length >> shift));
    body.insert(body.end(), fields.begin(), fields.end());
    return ZY_CFG_OK;
}

std::vector<std::uint8_t> IZYConfig::Serialize() const
{
    std::vector<std::uint8_t> body;
    // The error code is dropped; an oversized object gives an empty vector, since body is only
    // filled on success.
    Serialize(body);
    return body;
}

int IZYConfig::PeekObjectType(const std::uint8_t* data, std::size_t size, int& type)
{
    if (!data || size < kHeaderSize)
        return ZY_CFG_ERR_TRUNCATED;
    if (size > zylimits::kMaxBodySize)
        return ZY_CFG_ERR_OVERSIZE;
    if (data[0] != 'Z' || data[1] != 'C')
        return ZY_CFG_ERR_WRONG_TYPE;
    if (data[2] != kFormatVersion)
        return ZY_CFG_ERR_VERSION;
    std::uint32_t length = (static_cast<std::uint32_t>(data[5]) << 24) |
                           (static_cast<std::uint32_t>(data[6]) << 16) |
                           (static_cast<std::uint32_t>(data[7]) << 8) | static_cast<std::uint32_t>(data[8]);
    // A length past the end of the buffer means truncated data; a shorter length leaves extra
    // bytes and counts as a bad field.
    if (length != size - kHeaderSize)
        return length > size - kHeaderSize ? ZY_CFG_ERR_TRUNCATED : ZY_CFG_ERR_BAD_FIELD;
    type = (data[3] << 8) | data[4];
    return ZY_CFG_OK;
}

int IZYConfig::Deserialize(const std::uint8_t* data, std::size_t size)
{
    int type = 0;
    int rc = PeekObjectType(data, size, type);
    if (rc != ZY_CFG_OK)
        return rc;
    if (type != ObjectType())
        return ZY_CFG_ERR_WRONG_TYPE;
    ZYFieldReader reader(data + kHeaderSize, size - kHeaderSize);
    return DecodeBody(reader);
}
