#pragma once

#include "wire/WireFormat.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace kestrel::wire {

// One framed message: header values and a list of typed fields.
class Message final
{
public:
    struct Field
    {
        std::uint16_t tag = 0;
        FieldKind kind = FieldKind::Bytes;
        std::vector<std::uint8_t> value;
    };

    Message() = default;
    Message(std::uint16_t type, std::uint32_t requestId, bool response = false);

    std::uint16_t type() const { return m_type; }
    std::uint32_t requestId() const { return m_requestId; }
    bool isResponse() const { return m_response; }
    void setType(std::uint16_t type) { m_type = type; }
    void setRequestId(std::uint32_t id) { m_requestId = id; }
    void setResponse(bool response) { m_response = response; }

    // The response to this request, with the same type and request id and the given status.
    Message makeResponse(std::int32_t status) const;

    void addInt32(std::uint16_t tag, std::int32_t value);
    void addInt64(std::uint16_t tag, std::int64_t value);
    void addText(std::uint16_t tag, std::string_view text);
    void addBytes(std::uint16_t tag, std::span<const std::uint8_t> bytes);

    // First field with the tag and the right kind.
    std::optional<std::int32_t> int32(std::uint16_t tag) const;
    std::optional<std::int64_t> int64(std::uint16_t tag) const;
    std::optional<std::string> text(std::uint16_t tag) const;
    std::optional<std::vector<std::uint8_t>> bytes(std::uint16_t tag) const;
    // Every text field with the tag, in order.
    std::vector<std::string> texts(std::uint16_t tag) const;
    std::vector<std::int32_t> int32s(std::uint16_t tag) const;
    // The status of a response; a response without one reads as BadRequest.
    std::int32_t status() const;

    const std::vector<Field>& fields() const { return m_fields; }

    std::vector<std::uint8_t> encode() const;
    std::size_t bodySize() const;

    struct Header
    {
        std::uint16_t type = 0;
        std::uint32_t requestId = 0;
        std::uint32_t bodySize = 0;
        bool response = false;
    };
    // Checks magic and version; a body length above the limit is refused.
    static std::optional<Header> decodeHeader(std::span<const std::uint8_t> bytes,
                                              std::uint32_t maxBody = kMaxBodySize);
    // Parses a body; every field must be well-formed and the fields must fill it exactly.
    static std::optional<Message> decodeBody(const Header& header, std::span<const std::uint8_t> body);
    // A whole frame that fills the bytes exactly (as a datagram does).
    static std::optional<Message> decode(std::span<const std::uint8_t> bytes,
                                         std::uint32_t maxBody = kMaxBodySize);

private:
    const Field* find(std::uint16_t tag, FieldKind kind) const;

    std::uint16_t m_type = 0;
    std::uint32_t m_requestId = 0;
    bool m_response = false;
    std::vector<Field> m_fields;
};

} // namespace kestrel::wire
