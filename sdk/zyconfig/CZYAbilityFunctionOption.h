#pragma once

#include "IZYConfig.h"

#include <array>
#include <cstdint>

// Function options a device offers (ZY_CMD_GET_ABILITY), one bit per option number 0..255.
enum ZYFunctionOption
{
    ZY_FUNC_PASSWORD_RULE = 110,
};

class CZYAbilityFunctionOption final
    : public ZYConfigObject<CZYAbilityFunctionOption, ZY_OBJ_ABILITY_FUNCTION_OPTION>
{
public:
    static constexpr int kOptionCount = 256;

    bool IsSupportFunctionOpt(int option) const;
    void SetSupportFunctionOpt(int option, bool supported);

    void EncodeFields(ZYFieldWriter& writer) const override;
    int DecodeFields(ZYFieldReader& reader);

private:
    std::array<std::uint8_t, kOptionCount / 8> m_options{};
};
