/*
 * Builds, encodes and decodes the session protocol's messages: a fixed header carrying type,
 * request id, a response flag and the body size, then a body of tagged fields, each with a
 * one-byte kind and a length-prefixed value. Every number on the wire is little-endian. The add
 * methods append fields in order and the getters search them linearly. decodeHeader lets a reader
 * check and size the header before reading the body, decodeBody checks that body field by field,
 * and decode does both on one buffer.
 */
#include "wire/Message.h"

#include <cstring>

namespace kestrel::wire {

namespace {

// Low byte first: 0x1234 is written as 0x34 then 0x12.
void putU16(std::vector<std::uint8_t>& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

void putU32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF));
}

std::uint16_t getU16(const std::uint8_t* p)
{
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Each byte is widened to 32 bits before shifting, so the top byte's shift by 24 is done on an
// unsigned value.
std::uint32_t getU32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | (static_cast<std::uint32_t>(p[1]) << 8) |
           (static_cast<std::uint32_t>(p[2]) << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}

std::uint64_t getU64(const std::uint8_t* p)
{
    // Low word first: bytes 02 00 00 00 01 00 00 00 read as 0x0000000100000002.
    return static_cast<std::uint64_t>(getU32(p)) | (static_cast<std::uint64_t>(getU32(p + 4)) << 32);
}

} // namespace

Message::Message(std::uint16_t type, std::uint32_t requestId, bool response)
    : m_type(type), m_requestId(requestId), m_response(response)
{}

Message Message::makeResponse(std::int32_t status) const
{
    Message response(m_type, m_requestId, true);
    response.addInt32(kTagStatus, status);
    return response;
}

void Message::addInt32(std::uint16_t tag, std::int32_t value)
{
    Field f{tag, FieldKind::Int32, {}};
    putU32(f.value, static_cast<std::uint32_t>(value));
    m_fields.push_back(std::move(f));
}

void Message::addInt64(std::uint16_t tag, std::int64_t value)
{
    Field f{tag, FieldKind::Int64, {}};
    // Going through the unsigned form keeps a negative value's bit pattern: -1 becomes eight 0xFF
    // bytes.
    const auto u = static_cast<std::uint64_t>(value);
    putU32(f.value, static_cast<std::uint32_t>(u & 0xFFFFFFFFu));
    putU32(f.value, static_cast<std::uint32_t>(u >> 32));
    m_fields.push_back(std::move(f));
}

void Message::addText(std::uint16_t tag, std::string_view text)
{
    Field f{tag, FieldKind::Text, std::vector<std::uint8_t>(text.begin(), text.end())};
    m_fields.push_back(std::move(f));
}

void Message::addBytes(std::uint16_t tag, std::span<const std::uint8_t> bytes)
{
    Field f{tag, FieldKind::Bytes, std::vector<std::uint8_t>(bytes.begin(), bytes.end())};
    m_fields.push_back(std::move(f));
}

// Returns the first field with both tag and kind; a field of the same tag but another kind is
// skipped, and later duplicates are seen only through texts() and int32s().
const Message::Field* Message::find(std::uint16_t tag, FieldKind kind) const
{
    for (const auto& f : m_fields) {
        if (f.tag == tag && f.kind == kind)
            return &f;
    }
    return nullptr;
}

std::optional<std::int32_t> Message::int32(std::uint16_t tag) const
{
    const Field* f = find(tag, FieldKind::Int32);
    if (!f)
        return std::nullopt;
    // Reading four bytes stays in bounds because addInt32 writes exactly four and decodeBody
    // rejects an Int32 field of any other length.
    return static_cast<std::int32_t>(getU32(f->value.data()));
}

std::optional<std::int64_t> Message::int64(std::uint16_t tag) const
{
    const Field* f = find(tag, FieldKind::Int64);
    if (!f)
        return std::nullopt;
    return static_cast<std::int64_t>(getU64(f->value.data()));
}

std::optional<std::string> Message::text(std::uint16_t tag) const
{
    const Field* f = find(tag, FieldKind::Text);
    if (!f)
        return std::nullopt;
    return std::string(f->value.begin(), f->value.end());
}

std::optional<std::vector<std::uint8_t>> Message::bytes(std::uint16_t tag) const
{
    const Field* f = find(tag, FieldKind::Bytes);
    if (!f)
        return std::nullopt;
    return f->value;
}

std::vector<std::string> Message::texts(std::uint16_t tag) const
{
    std::vector<std::string> out;
    for (const auto& f : m_fields) {
        if (f.tag == tag && f.kind == FieldKind::Text)
            out.emplace_back(f.value.begin(), f.value.end());
    }
    return out;
}

std::vector<std::int32_t> Message::int32s(std::uint16_t tag) const
{
    std::vector<std::int32_t> out;
    for (const auto& f : m_fields) {
        if (f.tag == tag && f.kind == FieldKind::Int32)
            out.push_back(static_cast<std::int32_t>(getU32(f.value.data())));
    }
    return out;
}

std::int32_t Message::status() const
{
    return int32(kTagStatus).value_or(22);
}

std::size_t Message::bodySize() const
{
    std::size_t size = 0;
    // Each field costs its header plus its value; encode writes this sum into the header, and
    // decodeBody requires the body to match it exactly.
    for (const auto& f : m_fields)
        size += kFieldHeaderSize + f.value.size();
    return size;
}

std::vector<std::uint8_t> Message::encode() const
{
    std::vector<std::uint8_t> out;
    out.reserve(kHeaderSize + bodySize());
    out.insert(out.end(), std::begin(kMagic), std::end(kMagic));
    out.push_back(kVersion);
    out.push_back(m_response ? kFlagResponse : 0);
    putU16(out, m_type);
    putU32(out, m_requestId);
    putU32(out, static_cast<std::uint32_t>(bodySize()));
    // Each field goes out as tag (2 bytes), kind (1), value length (4), then the value, so an
    // Int32 field takes 11 bytes.
    for (const auto& f : m_fields) {
        putU16(out, f.tag);
        out.push_back(static_cast<std::uint8_t>(f.kind));
        putU32(out, static_cast<std::uint32_t>(f.value.size()));
        out.insert(out.end(), f.value.begin(), f.value.end());
    }
    return out;
}

std::optional<Message::Header> Message::decodeHeader(std::span<const std::uint8_t> bytes,
                                                     std::uint32_t maxBody)
{
    if (bytes.size() < kHeaderSize)
        return std::nullopt;
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0 || bytes[4] != kVersion)
        return std::nullopt;
    // Any flag bit besides the response bit rejects the header, so unknown flags are never
    // silently ignored.
    if ((bytes[5] & ~kFlagResponse) != 0)
        return std::nullopt;
    // Offsets read below: flags at 5, type at 6, request id at 8, body size at 12.
    Header h;
    h.response = (bytes[5] & kFlagResponse) != 0;
    h.type = getU16(bytes.data() + 6);
    h.requestId = getU32(bytes.data() + 8);
    h.bodySize = getU32(bytes.data() + 12);
    // Checked from the header alone, so a reader can refuse an oversized body before reading any
    // of it.
    if (h.bodySize > maxBody)
        return std::nullopt;
    return h;
}

std::optional<Message> Message::decodeBody(const Header& header, std::span<const std::uint8_t> body)
{
    if (body.size() != header.bodySize)
        return std::nullopt;
    Message m(header.type, header.requestId, header.response);
    std::size_t pos = 0;
    while (pos < body.size()) {
        // A trailing fragment shorter than a field header fails the whole message rather than
        // being dropped.
        if (body.size() - pos < kFieldHeaderSize)
            return std::nullopt;
        const std::uint8_t* p = body.data() + pos;
        Field f;
        f.tag = getU16(p);
        const std::uint8_t kind = p[2];
        const std::uint32_t len = getU32(p + 3);
        pos += kFieldHeaderSize;
        // Compared against the remaining space so pos + len can never overflow; a 10-byte body
        // whose first field header takes 7 leaves 3, so a length of 4 is rejected.
        if (len > body.size() - pos)
            return std::nullopt;
        // Fixed-width kinds must carry exactly their width, which lets int32() and int64() read
        // without a length check; an unknown kind fails the message.
        switch (kind) {
        case static_cast<std::uint8_t>(FieldKind::Int32):
            if (len != 4)
                return std::nullopt;
            break;
        case static_cast<std::uint8_t>(FieldKind::Int64):
            if (len != 8)
                return std::nullopt;
            break;
        case static_cast<std::uint8_t>(FieldKind::Text):
        case static_cast<std::uint8_t>(FieldKind::Bytes):
            break;
        default:
            return std::nullopt;
        }
        f.kind = static_cast<FieldKind>(kind);
        f.value.assign(body.begin() + static_cast<std::ptrdiff_t>(pos),
                       body.begin() + static_cast<std::ptrdiff_t>(pos + len));
        pos += len;
        m.m_fields.push_back(std::move(f));
    }
    return m;
}

std::optional<Message> Message::decode(std::span<const std::uint8_t> bytes, std::uint32_t maxBody)
{
    const auto header = decodeHeader(bytes, maxBody);
    // The buffer must hold exactly one message, header plus body, with no bytes left over.
    if (!header || bytes.size() != kHeaderSize + header->bodySize)
        return std::nullopt;
    return decodeBody(*header, bytes.subspan(kHeaderSize));
}

} // namespace kestrel::wire
