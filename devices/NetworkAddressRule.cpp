#include "NetworkAddressRule.h"

bool NetworkAddressRule::IsValidNetmask(std::uint32_t mask)
{
    if (mask == 0)
        return true;
    const std::uint32_t lowest = mask & (~mask + 1u);
    // Setting every bit from the lowest set one up must leave the mask as it is.
    const std::uint32_t filled = ~(lowest - 1u);
    return mask == filled;
}

bool NetworkAddressRule::Accepts(std::uint32_t address, std::uint32_t mask, std::uint32_t gateway)
{
    if (address == 0 || mask == 0 || gateway == 0)
        return false;
    if ((address & 0xFFu) == 0xFFu)
        return false;
    if (!IsValidNetmask(mask))
        return false;
    return (address & mask) == (gateway & mask);
}
