#pragma once

#include <cstdint>
#include <string>

class CDlgModifyPassword;

// What the password panel asks of the batch page (WM_USER_MODIFY_PASSWORD). It lives on the
// panel's stack for one synchronous send only.
struct PasswordChangeRequest
{
    std::string oldPassword; // UTF-8
    std::string newPassword; // UTF-8
    // The panel whose rule text shows a device's password rule when the new password breaks it.
    CDlgModifyPassword* sender = nullptr;
};

// What the ports panel asks of the batch page (WM_USER_MODIFY_PORT). The two 32-bit values go
// into 32-bit fields of the port block, the RTSP port into a 16-bit field of the RTSP block.
struct PortChangeRequest
{
    std::int32_t httpPort = 0; // HTTP and ONVIF
    std::int32_t tcpPort = 0;
    std::uint16_t rtspPort = 0;
};
