#pragma once

#include "CZYOSDElement.h"
#include "IZYConfig.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

// On-screen display of one channel (ZY_CMD_GET_OSD_CFG / ZY_CMD_SET_OSD_CFG).
// The three flags say which parts the device lets a caller change: the name, the first display
// element and the second display element.
class CZYChnOSDCfg final : public ZYConfigObject<CZYChnOSDCfg, ZY_OBJ_CHN_OSD_CFG>
{
public:
    // Takes length bytes of text (UTF-8); a longer name than the device holds is cut at a
    // character boundary.
    void SetOSDName(const char* text, int length);
    const std::string& GetOSDName() const { return m_strName; }

    void EncodeFields(ZYFieldWriter& writer) const override;
    int DecodeFields(ZYFieldReader& reader);

    std::int32_t m_nChannel = 0;
    std::int32_t m_nOsdMode = 0; // 0: the device lays the elements out itself
    bool m_bNameValid = false;
    bool m_bElement1Valid = false;
    bool m_bElement2Valid = false;
    std::array<CZYOSDElement, 2> m_elements;

private:
    std::string m_strName;
};
