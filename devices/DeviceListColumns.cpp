#include "DeviceListColumns.h"

#include "CodePage.h"
#include "DeviceRecord.h"
#include "Language.h"
#include "LoginFailure.h"

#include <arpa/inet.h>

namespace {

// Record texts keep the bytes the search library gave; they are shown through the ANSI code page.
QString Narrow(const std::string& text)
{
    const std::u16string wide = platform::AnsiToUtf16(text);
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

// Dotted IPv4 text to a host-order number; text that does not parse sorts as 255.255.255.255.
std::uint32_t IpValue(const std::string& ip)
{
    in_addr address{};
    if (inet_pton(AF_INET, ip.c_str(), &address) != 1)
        return 0xFFFFFFFFu;
    return ntohl(address.s_addr);
}

template <typename T> int Compare3(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// Unsigned byte-wise comparison of narrow texts.
int CompareBytes(const std::string& a, const std::string& b)
{
    const int result = a.compare(b);
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

// A column that shows, sorts and finds one narrow text field of the record.
template <std::string DeviceRecord::*Field> constexpr DeviceListColumnSpec TextColumn(const char* key, int width)
{
    return {key, width, [](const DeviceRecord& r) { return Narrow(r.*Field); },
            [](const DeviceRecord& a, const DeviceRecord& b) { return CompareBytes(a.*Field, b.*Field); },
            [](const DeviceRecord& r) { return r.*Field; }};
}

// A column that shows, sorts and finds a port number.
template <std::uint16_t DeviceRecord::*Port> constexpr DeviceListColumnSpec PortColumn(const char* key, int width)
{
    return {key, width, [](const DeviceRecord& r) { return QString::number(r.*Port); },
            [](const DeviceRecord& a, const DeviceRecord& b) { return Compare3(a.*Port, b.*Port); },
            [](const DeviceRecord& r) { return std::to_string(r.*Port); }};
}

const std::array<DeviceListColumnSpec, kDeviceListColumnCount> kColumns{{
    // Wider than the 40 pixels the layout was drawn with: beside the check box, 40 pixels cut the
    // row number from 999 on.
    {"ck.NO", 54, nullptr, nullptr, nullptr},
    {"ck.IP", 150, [](const DeviceRecord& r) { return Narrow(r.ip); },
     [](const DeviceRecord& a, const DeviceRecord& b) { return Compare3(IpValue(a.ip), IpValue(b.ip)); },
     [](const DeviceRecord& r) { return r.ip; }},
    TextColumn<&DeviceRecord::mac>("ck.MAC", 120),
    TextColumn<&DeviceRecord::type>("ck.Type", 70),
    TextColumn<&DeviceRecord::version>("ck.Version", 180),
    PortColumn<&DeviceRecord::httpPort>("ck.HTTP_port", 70),
    PortColumn<&DeviceRecord::tcpPort>("ck.TCP_port", 70),
    {"ck.Onvif_port", 70,
     [](const DeviceRecord& r) { return r.onvifPort == 0 ? QStringLiteral("--") : QString::number(r.onvifPort); },
     [](const DeviceRecord& a, const DeviceRecord& b) { return Compare3(a.onvifPort, b.onvifPort); },
     // The ONVIF column of a camera is searched by its web port number; a recorder's never.
     [](const DeviceRecord& r) { return r.isIpc != 0 ? std::to_string(r.httpPort) : std::string(); }},
    TextColumn<&DeviceRecord::model>("ck.Model", 90),
    TextColumn<&DeviceRecord::cloudId>("ck.Cloud", 90),
    TextColumn<&DeviceRecord::devTime>("ck.Dev_time", 105),
    TextColumn<&DeviceRecord::startTime>("ck.Dev_start_time", 125),
    TextColumn<&DeviceRecord::releaseTime>("ck.Release_time", 120),
    {"ck.Login_state", 100,
     [](const DeviceRecord& r) {
         // A login that failed or ended says why, in the texts of the login failure box.
         if (r.loggedIn != 1 && r.loginError > 0) {
             const QString reason = LoginFailure::Reason(r.loginError);
             if (!reason.isEmpty())
                 return reason;
         }
         return CLanguage::Text(r.loggedIn == 1 ? "tx.Logined" : "tx.unLogin");
     },
     [](const DeviceRecord& a, const DeviceRecord& b) { return Compare3(a.loggedIn, b.loggedIn); },
     // The login state is a translated text of ours, not the device's: FIND leaves it alone.
     nullptr},
}};

} // namespace

const std::array<DeviceListColumnSpec, kDeviceListColumnCount>& DeviceListColumns()
{
    return kColumns;
}
