#pragma once

#include "CZYObject.h"
#include "ZYFieldReader.h"
#include "ZYFieldWriter.h"

#include <cstddef>
#include <cstdint>
#include <vector>

// Base of the configuration objects that a device session reads and writes.
//
// A body is: "ZC", format version (1 byte, 1), object type (16 bits), length of the fields
// (32 bits), then the fields (ZYFieldWriter). Decoding is all or nothing: on any error the object
// keeps what it held. Unknown fields are skipped so that a newer peer may add some.
class IZYConfig : public CZYObject
{
public:
    static constexpr std::uint8_t kFormatVersion = 1;
    static constexpr std::size_t kHeaderSize = 9;

    virtual int ObjectType() const = 0;

    // 0 with the body, or ZY_CFG_ERR_OVERSIZE when it would exceed the body limit.
    int Serialize(std::vector<std::uint8_t>& body) const;
    std::vector<std::uint8_t> Serialize() const;
    int Deserialize(const std::uint8_t* data, std::size_t size);
    int Deserialize(const std::vector<std::uint8_t>& body) { return Deserialize(body.data(), body.size()); }

    // The object type of a body, after checking its header and length; for a receiver that
    // dispatches on it.
    static int PeekObjectType(const std::uint8_t* data, std::size_t size, int& type);

    virtual void EncodeFields(ZYFieldWriter& writer) const = 0;

protected:
    // Decodes into a fresh object and takes it over only when the whole body was read.
    virtual int DecodeBody(ZYFieldReader& reader) = 0;
};

// Gives a configuration class its type number and the all-or-nothing decode.
template <typename T, int Type> class ZYConfigObject : public IZYConfig
{
public:
    static constexpr int kObjectType = Type;
    int ObjectType() const override { return Type; }

protected:
    int DecodeBody(ZYFieldReader& reader) override
    {
        T fresh;
        int rc = fresh.DecodeFields(reader);
        if (rc == ZY_CFG_OK)
            static_cast<T&>(*this) = std::move(fresh);
        return rc;
    }
};
