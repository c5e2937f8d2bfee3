#pragma once

#include <QString>
#include <cstdint>
#include <string>

// The checks that an address, mask and gateway must pass before a network change is sent, and
// the reading of an address field. Values are in host order (first octet in the top byte).
class NetworkAddressRule final
{
public:
    // Every bit above the lowest set one is set; a mask without set bits passes.
    static bool IsValidNetmask(std::uint32_t mask);
    // None is 0, the address does not end in 255, the mask is valid and the gateway lies in the
    // address's subnet.
    static bool Accepts(std::uint32_t address, std::uint32_t mask, std::uint32_t gateway);
    // An address field's value: a blank field reads as 0; false for text that is not a dotted
    // IPv4 address.
    static bool ReadField(const QString& text, std::uint32_t& value);
    static QString Dotted(std::uint32_t value);
    // The UTF-8 text to store for a field that ReadField accepted: its address in plain dotted
    // form (no leading zeros), or empty for a blank field.
    static std::string FieldText(const QString& text);
};
