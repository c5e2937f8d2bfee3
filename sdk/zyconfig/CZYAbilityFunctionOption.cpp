#include "CZYAbilityFunctionOption.h"

#include <string>
#include <string_view>

bool CZYAbilityFunctionOption::IsSupportFunctionOpt(int option) const
{
    if (option < 0 || option >= kOptionCount)
        return false;
    return (m_options[static_cast<std::size_t>(option / 8)] >> (option % 8)) & 1;
}

void CZYAbilityFunctionOption::SetSupportFunctionOpt(int option, bool supported)
{
    if (option < 0 || option >= kOptionCount)
        return;
    auto& byte = m_options[static_cast<std::size_t>(option / 8)];
    auto bit = static_cast<std::uint8_t>(1u << (option % 8));
    byte = supported ? static_cast<std::uint8_t>(byte | bit) : static_cast<std::uint8_t>(byte & ~bit);
}

void CZYAbilityFunctionOption::EncodeFields(ZYFieldWriter& writer) const
{
    writer.PutText(1, std::string_view(reinterpret_cast<const char*>(m_options.data()), m_options.size()));
}

int CZYAbilityFunctionOption::DecodeFields(ZYFieldReader& reader)
{
    return ZYForEachField(reader, [this](const ZYField& f) {
        if (f.tag != 1)
            return 0;
        std::string bits;
        int rc = f.GetText(bits, m_options.size());
        if (rc != ZY_CFG_OK)
            return rc;
        // A shorter mask from an older device leaves the higher options unsupported.
        m_options.fill(0);
        for (std::size_t i = 0; i < bits.size(); ++i)
            m_options[i] = static_cast<std::uint8_t>(bits[i]);
        return 0;
    });
}
