#pragma once

#include "IZYConfig.h"

#include <cstdint>

// The device's password rule (ZY_CMD_GET_PASSWORD_RULE).
class CZYPasswordRule final : public ZYConfigObject<CZYPasswordRule, ZY_OBJ_PASSWORD_RULE>
{
public:
    void EncodeFields(ZYFieldWriter& writer) const override;
    int DecodeFields(ZYFieldReader& reader);

    std::uint8_t m_byEnable = 0;     // bit 0 set: a rule is in force
    std::uint8_t m_byMinLength = 0;  // minimum password length
    std::uint8_t m_byClassCount = 0; // character classes required (digits, lower, upper, other)
};
