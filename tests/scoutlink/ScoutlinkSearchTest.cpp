/*
 * Runs the search functions against a simulated fleet over loopback and reads the results from the
 * flat buffer. Each entry is SDK_SEARCH_ENTRY_SIZE bytes; text fields are zero-terminated within a
 * fixed span, and numbers are little-endian. The helpers text and number decode one field at a
 * given offset, and SearchResult finds entries by MAC. Each test starts its own Simulator before
 * searching. The tests cover field placement, a large fleet, faulty answers, buffer limits, point
 * searches over an address range, address changes and the cap on entries.
 */
#include "FleetFile.h"
#include "Scoutlink.h"
#include "Simulator.h"

#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <set>
#include <string>
#include <vector>

using kestrel::devsim::DeviceClass;
using kestrel::devsim::DeviceState;
using kestrel::devsim::FleetFile;
using kestrel::devsim::Simulator;

namespace {

// Reads text of at most span bytes. A field with no terminator inside its span fails the check but
// still returns the first span bytes.
std::string text(const std::uint8_t* entry, std::size_t offset, std::size_t span)
{
    const char* p = reinterpret_cast<const char*>(entry + offset);
    EXPECT_LT(strnlen(p, span), span) << "text at " << offset << " is not terminated within its span";
    return std::string(p, strnlen(p, span));
}

// Assembles a little-endian number from width bytes: 0x80 then 0x25 gives 0x2580, which is 9600.
std::uint32_t number(const std::uint8_t* entry, std::size_t offset, int width)
{
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i)
        v |= static_cast<std::uint32_t>(entry[offset + static_cast<std::size_t>(i)]) << (8 * i);
    return v;
}

struct SearchResult
{
    int result = 0;
    int count = 0;
    std::vector<std::uint8_t> buffer;
    const std::uint8_t* entry(int i) const
    {
        return buffer.data() + static_cast<std::size_t>(i) * SDK_SEARCH_ENTRY_SIZE;
    }
    // Linear scan of the reported entries with an exact, case-sensitive compare; returns nullptr
    // when no entry matches.
    const std::uint8_t* byMac(const std::string& mac) const
    {
        for (int i = 0; i < count; ++i) {
            if (text(entry(i), SDK_ENTRY_MAC, 40) == mac)
                return entry(i);
        }
        return nullptr;
    }
};

// The vector always holds SDK_SEARCH_BUFFER_SIZE zero bytes, while bufferSize is only what the
// library is told it may use.
SearchResult searchAll(int timeoutMs, int bufferSize = SDK_SEARCH_BUFFER_SIZE)
{
    SearchResult r;
    r.buffer.assign(SDK_SEARCH_BUFFER_SIZE, 0);
    r.result = SDK_SearchDevices_v1_v3_MultiEth(r.buffer.data(), bufferSize, &r.count, 2, timeoutMs);
    return r;
}

DeviceState device(const std::string& mac, const std::string& ip)
{
    DeviceState d;
    d.mac = mac;
    d.ip = ip;
    d.model = "IPC-2130";
    d.users.push_back({"admin", "zeduv", 0});
    return d;
}

// Starts the simulator, failing with its error text if it cannot start.
void startOrFail(Simulator& simulator)
{
    std::string error;
    ASSERT_TRUE(simulator.start(error)) << error;
}

} // namespace

TEST(ScoutlinkSearch, FillsEveryFieldAtItsOffset)
{
    DeviceState camera = device("02:4B:53:00:01:01", "127.1.1.1");
    camera.netmask = "255.255.0.0";
    camera.gateway = "127.1.0.254";
    camera.dns1 = "127.0.0.53";
    camera.dns2 = "127.0.0.54";
    camera.dhcp = 1;
    camera.tcpPort = 9601;
    camera.httpPort = 8081;
    camera.onvifPort = 8899;
    camera.type = "IPC";
    camera.model = "IPC-5120-Z";
    camera.cloudId = "KS0000001234";
    camera.version = "V5.2.7";
    camera.releaseTime = "2026-02-03";
    camera.deviceTime = "2026-12-12 10:11:12";
    camera.startTime = "2026-12-01 08:00:00";
    camera.customerCode = "C0042";
    camera.flags = 0x09;
    DeviceState recorder = device("02:4B:53:00:01:02", "127.1.1.2");
    recorder.deviceClass = DeviceClass::Recorder;
    recorder.type = "NVR";
    recorder.model.clear();
    recorder.onvifPort = 0;
    recorder.flags = 0;
    // The camera sets every field, while the recorder clears its model, ONVIF port and flags to
    // show how empty values land.
    Simulator simulator({camera, recorder});
    startOrFail(simulator);

    const auto r = searchAll(800);
    ASSERT_EQ(r.result, 1);
    ASSERT_EQ(r.count, 2);
    const std::uint8_t* e = r.byMac(camera.mac);
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(text(e, SDK_ENTRY_IP, 16), "127.1.1.1");
    // Two-byte little-endian field, so 9601 reads back from exactly its two bytes.
    EXPECT_EQ(number(e, SDK_ENTRY_TCP_PORT, 2), 9601u);
    EXPECT_EQ(text(e, SDK_ENTRY_NETMASK, 16), "255.255.0.0");
    EXPECT_EQ(text(e, SDK_ENTRY_GATEWAY, 16), "127.1.0.254");
    EXPECT_EQ(text(e, SDK_ENTRY_TYPE, 32), "IPC");
    EXPECT_EQ(text(e, SDK_ENTRY_CUSTOMER, 8), "C0042");
    EXPECT_EQ(e[SDK_ENTRY_FLAGS], 0x09);
    EXPECT_EQ(text(e, SDK_ENTRY_DNS1, 16), "127.0.0.53");
    EXPECT_EQ(text(e, SDK_ENTRY_DNS2, 16), "127.0.0.54");
    EXPECT_EQ(text(e, SDK_ENTRY_MODEL, 128), "IPC-5120-Z");
    EXPECT_EQ(text(e, SDK_ENTRY_CLOUD_ID, 64), "KS0000001234");
    EXPECT_EQ(text(e, SDK_ENTRY_VERSION, 32), "V5.2.7");
    // The camera's class field reads 0 and the recorder's reads 1, both read four bytes wide.
    EXPECT_EQ(number(e, SDK_ENTRY_DEVICE_CLASS, 4), 0u);
    EXPECT_EQ(text(e, SDK_ENTRY_DEVICE_TIME, 32), "2026-12-12 10:11:12");
    EXPECT_EQ(text(e, SDK_ENTRY_RELEASE_TIME, 32), "2026-02-03");
    EXPECT_EQ(text(e, SDK_ENTRY_START_TIME, 32), "2026-12-01 08:00:00");
    EXPECT_EQ(e[SDK_ENTRY_DHCP], 1);
    EXPECT_EQ(number(e, SDK_ENTRY_HTTP_PORT, 2), 8081u);
    EXPECT_EQ(number(e, SDK_ENTRY_ONVIF_PORT, 4), 8899u);
    // The devices were reached over loopback, so the recorded local address is 127.0.0.1.
    EXPECT_EQ(text(e, SDK_ENTRY_LOCAL_ADDRESS, 16), "127.0.0.1");

    const std::uint8_t* n = r.byMac(recorder.mac);
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(number(n, SDK_ENTRY_DEVICE_CLASS, 4), 1u);
    EXPECT_EQ(text(n, SDK_ENTRY_TYPE, 32), "NVR");
    EXPECT_EQ(text(n, SDK_ENTRY_MODEL, 128), "");
    // The recorder never sets dhcp, and its entry byte reads 2.
    EXPECT_EQ(n[SDK_ENTRY_DHCP], 2);
    EXPECT_EQ(number(n, SDK_ENTRY_ONVIF_PORT, 4), 0u);
    // Times the fleet leaves open come from the simulator's clock.
    EXPECT_EQ(text(n, SDK_ENTRY_DEVICE_TIME, 32).size(), 19u);
    // Nothing is written past the entries reported.
    for (std::size_t i = 2 * SDK_SEARCH_ENTRY_SIZE; i < 3 * SDK_SEARCH_ENTRY_SIZE; ++i)
        ASSERT_EQ(r.buffer[i], 0) << i;
}

TEST(ScoutlinkSearch, FindsAWholeFleetOf1024)
{
    const auto fleet = FleetFile::generate(1024);
    Simulator simulator(fleet);
    startOrFail(simulator);
    const auto started = std::chrono::steady_clock::now();
    const auto r = searchAll(3000);
    const auto took = std::chrono::steady_clock::now() - started;
    ASSERT_EQ(r.result, 1);
    ASSERT_EQ(r.count, 1024);
    // The search waits out its whole 3000 ms even after all 1024 devices have answered.
    EXPECT_GE(took, std::chrono::milliseconds(3000));
    std::set<std::string> macs;
    for (int i = 0; i < r.count; ++i)
        macs.insert(text(r.entry(i), SDK_ENTRY_MAC, 40));
    // 1024 distinct MACs mean no device fills two entries.
    ASSERT_EQ(macs.size(), 1024u);
    for (const auto& d : fleet) {
        const std::uint8_t* e = r.byMac(d.mac);
        ASSERT_NE(e, nullptr) << d.mac;
        EXPECT_EQ(text(e, SDK_ENTRY_IP, 16), d.ip);
        EXPECT_EQ(text(e, SDK_ENTRY_MODEL, 128), d.model);
        EXPECT_EQ(number(e, SDK_ENTRY_DEVICE_CLASS, 4), static_cast<std::uint32_t>(d.deviceClass));
    }
}

TEST(ScoutlinkSearch, FaultyAnswersNeverShowAsDevices)
{
    std::vector<DeviceState> fleet;
    fleet.push_back(device("02:4B:53:00:02:01", "127.2.0.1")); // answers
    auto silent = device("02:4B:53:00:02:02", "127.2.0.2");
    silent.faults.silent = true;
    fleet.push_back(silent);
    // Five garbage devices give one broken answer of each shape.
    for (int i = 0; i < 5; ++i) {
        // Five garbage devices with addresses ending .10 to .14.
        auto garbage = device("02:4B:53:00:02:1" + std::to_string(i), "127.2.0." + std::to_string(10 + i));
        garbage.faults.garbage = true;
        fleet.push_back(garbage);
    }
    auto twice = device("02:4B:53:00:02:03", "127.2.0.3");
    twice.faults.duplicate = true;
    fleet.push_back(twice);
    auto slow = device("02:4B:53:00:02:04", "127.2.0.4");
    slow.faults.slowMs = 300;
    fleet.push_back(slow);
    auto late = device("02:4B:53:00:02:05", "127.2.0.5");
    // A 3000 ms delay outlasts the 1000 ms search, so this answer never arrives in time.
    late.faults.slowMs = 3000;
    fleet.push_back(late);
    // Two devices with one MAC: the first answer is kept.
    fleet.push_back(device("02:4B:53:00:02:06", "127.2.0.6"));
    // This MAC differs only in letter case, so it counts as the same device. The earlier address,
    // .6, is the one expected to be kept.
    fleet.push_back(device("02:4b:53:00:02:06", "127.2.0.7"));
    Simulator simulator(fleet);
    startOrFail(simulator);

    // Silent, garbage and late devices are absent. The duplicate sender and the case-differing MAC
    // add no second entry, leaving four.
    const auto r = searchAll(1000);
    ASSERT_EQ(r.result, 1);
    std::set<std::string> found;
    for (int i = 0; i < r.count; ++i)
        found.insert(text(r.entry(i), SDK_ENTRY_MAC, 40));
    EXPECT_EQ(found, (std::set<std::string>{"02:4B:53:00:02:01", "02:4B:53:00:02:03", "02:4B:53:00:02:04",
                                            "02:4B:53:00:02:06"}));
    EXPECT_EQ(r.count, 4);
    const std::uint8_t* dup = r.byMac("02:4B:53:00:02:06");
    ASSERT_NE(dup, nullptr);
    EXPECT_EQ(text(dup, SDK_ENTRY_IP, 16), "127.2.0.6");
}

TEST(ScoutlinkSearch, NeverWritesBeyondTheBuffer)
{
    Simulator simulator(FleetFile::generate(5));
    startOrFail(simulator);
    // The buffer has room for three entries of 0xCD, but the library is told two entries plus 100
    // bytes, which is not enough for a third.
    std::vector<std::uint8_t> buffer(3 * SDK_SEARCH_ENTRY_SIZE, 0xCD);
    int count = -1;
    // Room for two entries: two are filled, the third stays untouched.
    ASSERT_EQ(
        SDK_SearchDevices_v1_v3_MultiEth(buffer.data(), 2 * SDK_SEARCH_ENTRY_SIZE + 100, &count, 2, 500), 1);
    EXPECT_EQ(count, 2);
    for (std::size_t i = 2 * SDK_SEARCH_ENTRY_SIZE; i < buffer.size(); ++i)
        ASSERT_EQ(buffer[i], 0xCD) << i;

    // Each of these returns 0: room for less than one entry, a null buffer, or a null count.
    EXPECT_EQ(SDK_SearchDevices_v1_v3_MultiEth(buffer.data(), SDK_SEARCH_ENTRY_SIZE - 1, &count, 2, 100), 0);
    EXPECT_EQ(SDK_SearchDevices_v1_v3_MultiEth(nullptr, SDK_SEARCH_BUFFER_SIZE, &count, 2, 100), 0);
    EXPECT_EQ(SDK_SearchDevices_v1_v3_MultiEth(buffer.data(), SDK_SEARCH_BUFFER_SIZE, nullptr, 2, 100), 0);
}

TEST(ScoutlinkSearch, PointSearchAsksOnlyTheRange)
{
    Simulator simulator(FleetFile::generate(6)); // 127.1.0.1 .. 127.1.0.6
    startOrFail(simulator);
    std::vector<std::uint8_t> buffer(SDK_SEARCH_BUFFER_SIZE, 0);
    int count = 0;
    ASSERT_EQ(
        SDK_SearchDevices_v4(buffer.data(), SDK_SEARCH_BUFFER_SIZE, &count, 2, 600, "127.1.0.2", "127.1.0.4"),
        1);
    ASSERT_EQ(count, 3);
    std::set<std::string> ips;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* e = buffer.data() + static_cast<std::size_t>(i) * SDK_SEARCH_ENTRY_SIZE;
        ips.insert(text(e, SDK_ENTRY_IP, 16));
        EXPECT_EQ(text(e, SDK_ENTRY_LOCAL_ADDRESS, 16), "127.0.0.1");
    }
    EXPECT_EQ(ips, (std::set<std::string>{"127.1.0.2", "127.1.0.3", "127.1.0.4"}));

    struct Range
    {
        const char* start;
        const char* end;
    };
    const Range bad[] = {{"127.1.0.4", "127.1.0.2"},
                         {"127.1.0", "127.1.0.9"},
                         {"", "127.1.0.9"},
                         {"127.0.0.0", "127.255.255.255"}};
    for (const auto& b : bad)
        EXPECT_EQ(SDK_SearchDevices_v4(buffer.data(), SDK_SEARCH_BUFFER_SIZE, &count, 2, 100, b.start, b.end),
                  0)
            << b.start << " - " << b.end;
    // A null start address is refused as well.
    EXPECT_EQ(
        SDK_SearchDevices_v4(buffer.data(), SDK_SEARCH_BUFFER_SIZE, &count, 2, 100, nullptr, "127.1.0.1"), 0);
}

TEST(ScoutlinkSearch, FindsADeviceAtItsNewAddressAfterAChange)
{
    Simulator simulator(FleetFile::generate(1));
    startOrFail(simulator);
    // Changes the address while the simulator runs; the search then reports the new one.
    simulator.modify(0, [](DeviceState& d) { d.ip = "127.3.0.9"; });
    const auto r = searchAll(500);
    ASSERT_EQ(r.count, 1);
    EXPECT_EQ(text(r.entry(0), SDK_ENTRY_IP, 16), "127.3.0.9");
}

TEST(ScoutlinkSearch, KeepsAtMost1024EvenWhenMoreAnswer)
{
    Simulator simulator(FleetFile::generate(1100));
    startOrFail(simulator);
    // The caller claims room for more: the library still stops at 1024 and leaves the rest alone.
    const std::size_t room = SDK_SEARCH_BUFFER_SIZE + 20 * SDK_SEARCH_ENTRY_SIZE;
    std::vector<std::uint8_t> buffer(room, 0xCD);
    int count = 0;
    ASSERT_EQ(SDK_SearchDevices_v1_v3_MultiEth(buffer.data(), static_cast<int>(room), &count, 2, 1500), 1);
    // The count stops at SDK_MAX_SEARCH_ENTRIES even though 1100 devices answer and the caller
    // claimed room for 20 more.
    EXPECT_EQ(count, SDK_MAX_SEARCH_ENTRIES);
    for (std::size_t i = SDK_SEARCH_BUFFER_SIZE; i < room; ++i)
        ASSERT_EQ(buffer[i], 0xCD) << i;
    std::set<std::string> macs;
    for (int i = 0; i < count; ++i)
        macs.insert(
            text(buffer.data() + static_cast<std::size_t>(i) * SDK_SEARCH_ENTRY_SIZE, SDK_ENTRY_MAC, 40));
    // Every kept entry is a different device.
    EXPECT_EQ(macs.size(), static_cast<std::size_t>(SDK_MAX_SEARCH_ENTRIES));
}
