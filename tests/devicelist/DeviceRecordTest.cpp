/*
 * Checks how DeviceRecord reads one raw search entry, and how the device map orders records and
 * filters them by customer code. Entry builds an entry byte by byte at the SDK_ENTRY_* offsets in
 * a zeroed buffer of SDK_SEARCH_ENTRY_SIZE. Camera gives a fully filled camera entry that the
 * other tests take and overwrite field by field. InsertDevice and FilterByCustomer are tested on
 * small maps keyed by MAC text.
 */
#include "DeviceRecord.h"

#include "Scoutlink.h"

#include <array>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace {

// One search entry as the library writes it.
class Entry
{
public:
    // Zero-filling makes unset texts read as empty and unset numbers read as 0.
    Entry() { m_bytes.fill(0); }

    // Copies exactly text.size() bytes with no terminator. A text ends where it does only because
    // the bytes after it are still zero. Overwriting a longer text leaves its tail, which is why
    // the model is cleared with eight zero bytes further down.
    Entry& Text(int offset, const std::string& text)
    {
        std::memcpy(m_bytes.data() + offset, text.data(), text.size());
        return *this;
    }
    // Little-endian, low byte first: 9600 (0x2580) is stored as 0x80, 0x25.
    Entry& U16(int offset, unsigned value)
    {
        m_bytes[static_cast<std::size_t>(offset)] = static_cast<std::uint8_t>(value & 0xFF);
        m_bytes[static_cast<std::size_t>(offset) + 1] = static_cast<std::uint8_t>(value >> 8);
        return *this;
    }
    // Little-endian over four bytes: 0x00010000 | 8080 is 0x00011F90, stored as 0x90, 0x1F, 0x01,
    // 0x00.
    Entry& I32(int offset, std::uint32_t value)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes[static_cast<std::size_t>(offset + i)] = static_cast<std::uint8_t>(value >> (8 * i));
        return *this;
    }
    Entry& Byte(int offset, std::uint8_t value)
    {
        m_bytes[static_cast<std::size_t>(offset)] = value;
        return *this;
    }
    const std::uint8_t* Data() const { return m_bytes.data(); }

private:
    std::array<std::uint8_t, SDK_SEARCH_ENTRY_SIZE> m_bytes;
};

// Device class 0 together with an ONVIF value whose high half is set, so the camera rule and the
// 16-bit cut are both exercised.
Entry Camera()
{
    Entry entry;
    entry.Text(SDK_ENTRY_IP, "192.168.1.9")
        .U16(SDK_ENTRY_TCP_PORT, 9600)
        .Text(SDK_ENTRY_NETMASK, "255.255.255.0")
        .Text(SDK_ENTRY_GATEWAY, "192.168.1.1")
        .Text(SDK_ENTRY_MAC, "02:4B:44:00:00:09")
        .Text(SDK_ENTRY_TYPE, "IPC")
        .Text(SDK_ENTRY_CUSTOMER, "C1234")
        .Byte(SDK_ENTRY_FLAGS, 0x09)
        .Text(SDK_ENTRY_DNS1, "8.8.8.8")
        .Text(SDK_ENTRY_DNS2, "8.8.4.4")
        .Text(SDK_ENTRY_MODEL, "IPC-5120")
        .Text(SDK_ENTRY_CLOUD_ID, "KS0001")
        .Text(SDK_ENTRY_VERSION, "V5.2.7")
        .I32(SDK_ENTRY_DEVICE_CLASS, 0)
        .Text(SDK_ENTRY_DEVICE_TIME, "2026-12-12 10:00:00")
        .Text(SDK_ENTRY_RELEASE_TIME, "2026-02-03")
        .Text(SDK_ENTRY_START_TIME, "2026-12-01 08:00:00")
        .Byte(SDK_ENTRY_DHCP, 2)
        .U16(SDK_ENTRY_HTTP_PORT, 8081)
        .I32(SDK_ENTRY_ONVIF_PORT, 0x00010000u | 8080u)
        .Text(SDK_ENTRY_LOCAL_ADDRESS, "192.168.1.100");
    return entry;
}

TEST(DeviceRecordTest, NewRecordIsEmpty)
{
    const DeviceRecord record;
    EXPECT_TRUE(record.mac.empty());
    EXPECT_TRUE(record.model.empty());
    EXPECT_EQ(record.tcpPort, 0);
    EXPECT_EQ(record.loginHandle, 0);
    EXPECT_EQ(record.loggedIn, 0);
    EXPECT_EQ(record.flags, 0);
}

// isIpc comes from device class 0. The ONVIF port keeps only the low half of 0x00011F90, which
// gives 8080. Login fields stay empty because a search entry carries none.
TEST(DeviceRecordTest, FillsEveryFieldFromACameraEntry)
{
    const DeviceRecord record = DeviceRecord::FromSearchEntry(Camera().Data());
    EXPECT_EQ(record.ip, "192.168.1.9");
    EXPECT_EQ(record.tcpPort, 9600);
    EXPECT_EQ(record.netmask, "255.255.255.0");
    EXPECT_EQ(record.gateway, "192.168.1.1");
    EXPECT_EQ(record.mac, "02:4B:44:00:00:09");
    EXPECT_EQ(record.type, "IPC");
    EXPECT_EQ(record.customerCode, "C1234");
    EXPECT_EQ(record.flags, 0x09);
    EXPECT_EQ(record.dns1, "8.8.8.8");
    EXPECT_EQ(record.dns2, "8.8.4.4");
    EXPECT_EQ(record.model, "IPC-5120");
    EXPECT_EQ(record.cloudId, "KS0001");
    EXPECT_EQ(record.version, "V5.2.7");
    EXPECT_EQ(record.devTime, "2026-12-12 10:00:00");
    EXPECT_EQ(record.releaseTime, "2026-02-03");
    EXPECT_EQ(record.startTime, "2026-12-01 08:00:00");
    EXPECT_EQ(record.dhcp, 2);
    EXPECT_EQ(record.httpPort, 8081);
    EXPECT_EQ(record.isIpc, 1);
    EXPECT_EQ(record.onvifPort, 8080); // low 16 bits only
    EXPECT_EQ(record.extraAddress, "192.168.1.100");
    EXPECT_EQ(record.loggedIn, 0);
    EXPECT_EQ(record.loginHandle, 0);
    EXPECT_TRUE(record.userName.empty());
    EXPECT_TRUE(record.password.empty());
}

TEST(DeviceRecordTest, CameraRuleAndEmptyModel)
{
    struct Case
    {
        const char* name;
        std::int32_t deviceClass;
        std::uint32_t onvif;
        std::uint8_t isIpc;
        std::uint16_t expectedOnvif;
    };
    // A camera whose ONVIF value has zero low 16 bits falls back to the web port 8081, including
    // 0x00050000. Any other class gets isIpc 0 and port 0 even when the entry gives one.
    const Case cases[] = {
        {"camera with its own ONVIF port", 0, 8080, 1, 8080},
        {"camera without ONVIF port serves it on the web port", 0, 0, 1, 8081},
        {"camera whose low 16 bits are zero", 0, 0x00050000u, 1, 8081},
        {"recorder", 1, 8080, 0, 0},
        {"other class", 7, 0, 0, 0},
    };
    for (const Case& c : cases) {
        Entry entry = Camera();
        entry.I32(SDK_ENTRY_DEVICE_CLASS, static_cast<std::uint32_t>(c.deviceClass))
            .I32(SDK_ENTRY_ONVIF_PORT, c.onvif);
        const DeviceRecord record = DeviceRecord::FromSearchEntry(entry.Data());
        EXPECT_EQ(record.isIpc, c.isIpc) << c.name;
        EXPECT_EQ(record.onvifPort, c.expectedOnvif) << c.name;
    }

    Entry noModel = Camera();
    noModel.Text(SDK_ENTRY_MODEL, std::string(8, '\0'));
    // An all-zero model field reads as "-- --".
    EXPECT_EQ(DeviceRecord::FromSearchEntry(noModel.Data()).model, "-- --");
}

TEST(DeviceRecordTest, TextsStopAtTheirSpanWithoutTerminator)
{
    Entry entry = Camera();
    // An IP field filled to its last byte and a customer code of all eight bytes.
    entry.Text(SDK_ENTRY_IP, "1234567890123456").Text(SDK_ENTRY_CUSTOMER, "ABCDEFGH");
    const DeviceRecord record = DeviceRecord::FromSearchEntry(entry.Data());
    EXPECT_EQ(record.ip, "1234567890123456");
    EXPECT_EQ(record.customerCode, "ABCDEFGH");
    EXPECT_EQ(record.netmask, "255.255.255.0");
}

TEST(DeviceRecordTest, MapKeepsTheFirstRecordOfAMacAndOrdersByBytes)
{
    DeviceMap map;
    DeviceRecord first;
    first.mac = "02:4B:44:00:00:0A";
    first.ip = "first";
    DeviceRecord second = first;
    second.ip = "second";
    DeviceRecord lower;
    lower.mac = "02:4B:44:00:00:09";
    // A second record with the same MAC is refused and the first one is kept. "…:09" sorts before
    // "…:0A" because '9' (0x39) is below 'A' (0x41).
    EXPECT_TRUE(InsertDevice(map, first));
    EXPECT_FALSE(InsertDevice(map, second));
    EXPECT_TRUE(InsertDevice(map, lower));
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at("02:4B:44:00:00:0A").ip, "first");
    EXPECT_EQ(map.begin()->first, "02:4B:44:00:00:09");

    // Byte-wise: 'a' (0x61) after 'F' (0x46), a high byte after both.
    DeviceRecord small;
    small.mac = "a";
    DeviceRecord high;
    high.mac = "\xC3";
    InsertDevice(map, high);
    InsertDevice(map, small);
    // "\xC3" sorts last, so keys compare as unsigned bytes and not as signed chars.
    EXPECT_EQ(std::prev(map.end())->first, "\xC3");
}

TEST(DeviceRecordTest, CustomerFilter)
{
    // Each record's MAC is its index, so every record is kept and the map orders them as given
    // (single digits). The result lists the customer codes that survive the filter.
    const auto keep = [](const std::string& id, const std::vector<std::string>& codes) {
        DeviceMap map;
        for (std::size_t i = 0; i < codes.size(); ++i) {
            DeviceRecord record;
            record.mac = std::to_string(i);
            record.customerCode = codes[i];
            InsertDevice(map, record);
        }
        FilterByCustomer(map, id);
        std::vector<std::string> kept;
        for (const auto& [mac, record] : map)
            kept.push_back(record.customerCode);
        return kept;
    };
    using List = std::vector<std::string>;
    // No id: only the common code and empty codes remain.
    EXPECT_EQ(keep("", {"C0000", "", "C1111", "c0000"}), (List{"C0000", ""}));
    // "C0000" anywhere in the id keeps everyone; case counts.
    EXPECT_EQ(keep("XXC0000YY", {"C1111", "Z9"}), (List{"C1111", "Z9"}));
    EXPECT_EQ(keep("c0000", {"C1111", "C0000"}), (List{"C0000"}));
    // Two codes written together keep either code, a straddling substring, the common code and
    // an empty code, and drop a third code.
    EXPECT_EQ(keep("C1111C2222", {"C1111", "C2222", "11C22", "C0000", "", "C3333"}),
              (List{"C1111", "C2222", "11C22", "C0000", ""}));
}

} // namespace
