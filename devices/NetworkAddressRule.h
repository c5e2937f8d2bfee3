#pragma once

#include <cstdint>

// The checks that an address, mask and gateway must pass before a network change is sent. Values
// are in host order (first octet in the top byte), as IpAddressField reads them.
class NetworkAddressRule final
{
public:
    // Every bit above the lowest set one is set; a mask without set bits passes.
    static bool IsValidNetmask(std::uint32_t mask);
    // None is 0, the address does not end in 255, the mask is valid and the gateway lies in the
    // address's subnet.
    static bool Accepts(std::uint32_t address, std::uint32_t mask, std::uint32_t gateway);
};
