/*
 * Drives the device SDK's login, session, configuration, user, import/export and firmware upgrade
 * calls against a Simulator that serves fake devices on loopback addresses. Each test builds
 * DeviceState records and starts a Simulator with them. It then makes SDK_ calls as a client would
 * and reads the simulator's snapshot of a device to see what each call changed on the device side.
 * The ScoutlinkSession fixture starts a fleet of two cameras and a recorder before each of its
 * tests, while the other tests build their own fleets. The upgrade tests pass progress from the
 * SDK's callback thread to the test through a mutex-guarded log that the test waits on.
 */
#include "FleetFile.h"
#include "Scoutlink.h"
#include "Simulator.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <gtest/gtest.h>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

using kestrel::devsim::DeviceClass;
using kestrel::devsim::DeviceState;
using kestrel::devsim::FleetFile;
using kestrel::devsim::Simulator;

namespace {

// Builds a device record with a fixed model, flags 0x01 and two users: admin with password zeduv,
// then viewer. Ports and other fields keep DeviceState's defaults. The port test expects those
// defaults to read back as HTTP 80, TCP 9600 and RTSP 554.
DeviceState device(const std::string& mac, const std::string& ip)
{
    DeviceState d;
    d.mac = mac;
    d.ip = ip;
    d.model = "IPC-2130";
    // The model-block test depends on this value: the fixture's recorder has flags 0 and its model
    // change is refused.
    d.flags = 0x01;
    // The order matters: the user-list test expects admin in the first table entry and viewer in
    // the second.
    d.users.push_back({"admin", "zeduv", 0});
    d.users.push_back({"viewer", "look1", 1});
    return d;
}

// Logs in at the record's own IP and TCP port and returns the SDK handle, or 0 on failure with the
// reason in *error. *error is cleared first so that a value left from an earlier call cannot
// satisfy a check. The 54-byte output area is zeroed and then discarded.
int login(const DeviceState& d, const char* user, const char* password, int* error)
{
    unsigned char output[54] = {};
    *error = 0;
    return SDK_Login(d.ip.c_str(), d.tcpPort, user, password, output, error, 0, 0, 0, 0);
}

// The process id keeps files from separate test processes apart, since they all share /tmp.
std::string tempPath(const std::string& name)
{
    return "/tmp/kestrel-sim-test-" + std::to_string(::getpid()) + "-" + name;
}

std::string readWhole(const std::string& path)
{
    // Opened in binary mode so that the text compares byte for byte with the simulator's
    // importedConfig.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// Each test gets a fresh simulator with three devices. Index 0 and index 2 are cameras and index 1
// is a recorder, and the tests address devices by these indexes.
class ScoutlinkSession : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<DeviceState> fleet;
        fleet.push_back(device("02:4B:53:00:03:01", "127.4.0.1")); // 0: well-behaved camera
        auto recorder = device("02:4B:53:00:03:02", "127.4.0.2");  // 1: recorder
        recorder.deviceClass = DeviceClass::Recorder;
        // With no ONVIF port and flags 0, the recorder differs from the cameras. Tests rely on it
        // to refuse a model change and a camera's configuration file.
        recorder.onvifPort = 0;
        recorder.flags = 0;
        fleet.push_back(recorder);
        fleet.push_back(device("02:4B:53:00:03:03", "127.4.0.3")); // 2: second camera
        // m_fleet keeps the records as they were at start-up. Later changes appear only in the
        // simulator's snapshots, so a test that moves a device must build its own record with the
        // new port.
        m_fleet = fleet;
        m_simulator = std::make_unique<Simulator>(fleet);
        std::string error;
        // A failed start stops the test here, before any SDK call is made against a fleet that is
        // not there.
        ASSERT_TRUE(m_simulator->start(error)) << error;
    }

    // Logs in as admin with the fixture password. On failure it records the SDK error but still
    // returns the 0 handle, so the caller's later calls fail rather than crash.
    int loginOk(std::size_t index)
    {
        int error = 0;
        const int handle = login(m_fleet[index], "admin", "zeduv", &error);
        EXPECT_NE(handle, 0) << "error " << error;
        return handle;
    }

    std::vector<DeviceState> m_fleet;
    std::unique_ptr<Simulator> m_simulator;
};

} // namespace

// Each fault setting on a device must come back as its own SDK error number. The cases run in
// order against shared devices, so the lock case depends on the two wrong passwords before it.
TEST(ScoutlinkLogin, ErrorNumbersFollowTheDevice)
{
    std::vector<DeviceState> fleet;
    fleet.push_back(device("02:4B:53:00:04:01", "127.5.0.1"));
    auto busy = device("02:4B:53:00:04:02", "127.5.0.2");
    busy.faults.refuseLogin = 7;
    fleet.push_back(busy);
    auto blacklist = device("02:4B:53:00:04:03", "127.5.0.3");
    blacklist.faults.refuseLogin = 6;
    fleet.push_back(blacklist);
    auto repeat = device("02:4B:53:00:04:04", "127.5.0.4");
    repeat.faults.refuseLogin = 4;
    fleet.push_back(repeat);
    auto locking = device("02:4B:53:00:04:05", "127.5.0.5");
    // With lockAfter 2, the two wrong passwords in the table lock admin, so the third attempt is
    // refused as locked even though the password is right.
    locking.lockAfter = 2;
    fleet.push_back(locking);
    auto garbage = device("02:4B:53:00:04:06", "127.5.0.6");
    garbage.faults.garbage = true;
    fleet.push_back(garbage);
    Simulator simulator(fleet);
    std::string error;
    ASSERT_TRUE(simulator.start(error)) << error;

    // This record is never given to the simulator, so nothing listens at its address and the login
    // cannot connect.
    DeviceState absent = device("02:4B:53:00:04:99", "127.5.0.99");
    struct Case
    {
        const char* name;
        // A reference into fleet. This holds because fleet is not resized after the simulator is
        // built.
        const DeviceState& target;
        const char* user;
        const char* password;
        int expected; // 0 = logged in
    };
    const Case cases[] = {
        {"right credentials", fleet[0], "admin", "zeduv", 0},
        {"wrong password", fleet[0], "admin", "nope", SDK_LOGIN_WRONG_PASSWORD},
        {"password is case-sensitive", fleet[0], "admin", "ZEDUV", SDK_LOGIN_WRONG_PASSWORD},
        {"unknown user", fleet[0], "root", "zeduv", SDK_LOGIN_NO_SUCH_USER},
        {"busy device", fleet[1], "admin", "zeduv", SDK_LOGIN_BUSY},
        {"blacklisted", fleet[2], "admin", "zeduv", SDK_LOGIN_BLACKLISTED},
        {"already logged in", fleet[3], "admin", "zeduv", SDK_LOGIN_ALREADY_LOGGED_IN},
        {"first wrong password", fleet[4], "admin", "x", SDK_LOGIN_WRONG_PASSWORD},
        {"second wrong password", fleet[4], "admin", "y", SDK_LOGIN_WRONG_PASSWORD},
        {"locked even with the right one", fleet[4], "admin", "zeduv", SDK_LOGIN_USER_LOCKED},
        {"garbage answers", fleet[5], "admin", "zeduv", SDK_LOGIN_OTHER},
        {"nobody at the address", absent, "admin", "zeduv", SDK_LOGIN_CANNOT_CONNECT},
    };
    for (const auto& c : cases) {
        // Starts at -99 so that a failing call that never writes the error number is caught.
        int err = -99;
        const int handle = login(c.target, c.user, c.password, &err);
        if (c.expected == 0) {
            EXPECT_GT(handle, 0) << c.name;
            EXPECT_EQ(SDK_Logout(handle), 1) << c.name;
        } else {
            EXPECT_EQ(handle, 0) << c.name;
            EXPECT_EQ(err, c.expected) << c.name;
        }
    }
    // Only the single successful login on device 0 counts here. The refused attempts at wrong
    // passwords and the unknown user do not raise loginCount.
    EXPECT_EQ(simulator.snapshot(0).loginCount, 1);

    int err = 0;
    unsigned char output[54] = {};
    // An address that cannot be parsed gives SDK_LOGIN_OTHER, not a connect failure.
    EXPECT_EQ(SDK_Login("not-an-ip", 9600, "admin", "zeduv", output, &err, 0, 0, 0, 0), 0);
    EXPECT_EQ(err, SDK_LOGIN_OTHER);
    // Port 0 cannot be connected to and is reported as SDK_LOGIN_CANNOT_CONNECT.
    EXPECT_EQ(SDK_Login("127.5.0.1", 0, "admin", "zeduv", output, &err, 0, 0, 0, 0), 0);
    EXPECT_EQ(err, SDK_LOGIN_CANNOT_CONNECT);
    // The output area is not written.
    for (unsigned char b : output)
        EXPECT_EQ(b, 0);
    // A handle that was never issued cannot be logged out.
    EXPECT_EQ(SDK_Logout(12345678), 0);
}

TEST(ScoutlinkLogin, SilentDeviceTimesOut)
{
    auto silent = device("02:4B:53:00:05:01", "127.6.0.1");
    silent.faults.silent = true;
    Simulator simulator({silent});
    std::string error;
    ASSERT_TRUE(simulator.start(error)) << error;
    int err = 0;
    const auto started = std::chrono::steady_clock::now();
    EXPECT_EQ(login(silent, "admin", "zeduv", &err), 0);
    EXPECT_EQ(err, SDK_LOGIN_TIMEOUT);
    // The bound is eight seconds, so the SDK's own timeout must end the login well before it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(8));
}

// The SDK refuses calls on handles that were never issued and on handles already logged out. No
// such call may reach the device, which the rebootCount of 0 shows.
TEST_F(ScoutlinkSession, CallsNeedALiveHandle)
{
    std::vector<std::uint8_t> block(SDK_BLOCK_PORTS_SIZE);
    int size = 0;
    EXPECT_EQ(
        SDK_GetConfig(999999, SDK_BLOCK_PORTS, -1, block.data(), SDK_BLOCK_PORTS_SIZE, &size, -1, 0, nullptr),
        0);
    EXPECT_EQ(SDK_Reboot(999999), 0);
    const int handle = loginOk(0);
    ASSERT_EQ(SDK_Logout(handle), 1);
    EXPECT_EQ(SDK_Reboot(handle), 0);
    EXPECT_EQ(SDK_Logout(handle), 0);
    EXPECT_EQ(m_simulator->snapshot(0).rebootCount, 0);
}

TEST_F(ScoutlinkSession, QueryGivesTheVersionWithBuild)
{
    const int handle = loginOk(0);
    char text[64];
    // The buffer is filled with 'x' so that a missing terminator would show as trailing garbage in
    // EXPECT_STREQ.
    std::memset(text, 'x', sizeof text);
    int length = 0;
    ASSERT_EQ(SDK_QueryDevice(handle, SDK_QUERY_VERSION, text, 64, &length, 1000), 1);
    EXPECT_STREQ(text, "V1.0.0 Build:20260101");
    EXPECT_EQ(length, static_cast<int>(std::strlen(text)));
    // A small buffer gets a cut, terminated text.
    char small[8];
    // With 8 bytes, the version is cut to its first 7 characters plus the terminator.
    ASSERT_EQ(SDK_QueryDevice(handle, SDK_QUERY_VERSION, small, 8, &length, 1000), 1);
    EXPECT_STREQ(small, "V1.0.0 ");
    // A query code the SDK does not serve gives 0.
    EXPECT_EQ(SDK_QueryDevice(handle, 51, text, 64, &length, 1000), 0);
    SDK_Logout(handle);
}

TEST_F(ScoutlinkSession, UserListAndPasswordChange)
{
    const int handle = loginOk(0);
    std::vector<std::uint8_t> list(SDK_USER_LIST_SIZE, 0);
    ASSERT_EQ(SDK_GetUserList(handle, list.data(), 30000), 1);
    const std::uint8_t* table = list.data() + SDK_USER_TABLE_OFFSET;
    EXPECT_STREQ(reinterpret_cast<const char*>(table + SDK_USER_ENTRY_NAME), "admin");
    EXPECT_STREQ(reinterpret_cast<const char*>(table + SDK_USER_ENTRY_SIZE + SDK_USER_ENTRY_NAME), "viewer");
    // An empty name in the third entry marks the end of the table after the two users.
    EXPECT_EQ(table[2 * SDK_USER_ENTRY_SIZE + SDK_USER_ENTRY_NAME], 0);
    // Stored passwords are never handed out.
    for (int i = 0; i < SDK_USER_FIELD_SIZE; ++i)
        ASSERT_EQ(table[SDK_USER_ENTRY_PASSWORD + i], 0);

    // As the password job does it: two copies of the user's entry.
    std::vector<std::uint8_t> entryNew(table, table + SDK_USER_ENTRY_SIZE);
    std::vector<std::uint8_t> entryOld(table, table + SDK_USER_ENTRY_SIZE);
    std::strcpy(reinterpret_cast<char*>(entryNew.data() + SDK_USER_ENTRY_PASSWORD), "Str0ng#Pass");
    std::strcpy(reinterpret_cast<char*>(entryOld.data() + SDK_USER_ENTRY_PASSWORD), "wrong-old");
    // The old password in entryOld is wrong, so the change is refused and the snapshot still holds
    // zeduv.
    EXPECT_EQ(SDK_ModifyUser(handle, SDK_USER_CHANGE_PASSWORD, entryNew.data(), entryOld.data(), 1000), 0);
    EXPECT_EQ(m_simulator->snapshot(0).findUser("admin")->password, "zeduv");
    std::strcpy(reinterpret_cast<char*>(entryOld.data() + SDK_USER_ENTRY_PASSWORD), "zeduv");
    // The old password is right now, but change code 5 is still refused. Only
    // SDK_USER_CHANGE_PASSWORD is accepted.
    EXPECT_EQ(SDK_ModifyUser(handle, 5, entryNew.data(), entryOld.data(), 1000), 0);
    ASSERT_EQ(SDK_ModifyUser(handle, SDK_USER_CHANGE_PASSWORD, entryNew.data(), entryOld.data(), 1000), 1);
    EXPECT_EQ(m_simulator->snapshot(0).findUser("admin")->password, "Str0ng#Pass");
    // The session stays usable after the change; the old password no longer logs in.
    EXPECT_EQ(SDK_GetUserList(handle, list.data(), 30000), 1);
    int err = 0;
    EXPECT_EQ(login(m_fleet[0], "admin", "zeduv", &err), 0);
    EXPECT_EQ(err, SDK_LOGIN_WRONG_PASSWORD);
    const int again = login(m_fleet[0], "admin", "Str0ng#Pass", &err);
    EXPECT_GT(again, 0);
    SDK_Logout(again);
    SDK_Logout(handle);
}

// Reads the two port blocks, changes the HTTP, TCP and RTSP ports in them and writes them back. It
// then checks the device, the read-back and the refusals. Finally it reboots and reaches the
// device on its new TCP port.
TEST_F(ScoutlinkSession, PortBlocksAsThePortsJobUsesThem)
{
    const int handle = loginOk(0);
    std::vector<std::uint8_t> b81(SDK_BLOCK_PORTS_SIZE, 0);
    std::vector<std::uint8_t> b155(SDK_BLOCK_RTSP_SIZE, 0);
    int size = 0;
    ASSERT_EQ(
        SDK_GetConfig(handle, SDK_BLOCK_PORTS, -1, b81.data(), SDK_BLOCK_PORTS_SIZE, &size, -1, 0, nullptr),
        1);
    EXPECT_EQ(size, SDK_BLOCK_PORTS_SIZE);
    std::uint32_t http = 0;
    std::uint32_t tcp = 0;
    // The 32-bit ports are copied in host byte order, as the SDK block stores them.
    std::memcpy(&http, b81.data() + SDK_BLOCK_PORTS_HTTP, 4);
    std::memcpy(&tcp, b81.data() + SDK_BLOCK_PORTS_TCP, 4);
    EXPECT_EQ(http, 80u);
    EXPECT_EQ(tcp, 9600u);
    ASSERT_EQ(
        SDK_GetConfig(handle, SDK_BLOCK_RTSP, -1, b155.data(), SDK_BLOCK_RTSP_SIZE, &size, -1, 0, nullptr),
        1);
    EXPECT_EQ(size, SDK_BLOCK_RTSP_SIZE);
    // The RTSP port is 16-bit little-endian at offset 0. For 554 the block holds 0x2A then 0x02,
    // and 0x2A | (0x02 << 8) gives 554.
    EXPECT_EQ(b155[0] | (b155[1] << 8), 554);

    // This byte is outside the port fields. The later equality with a fresh read shows that the
    // simulator keeps such bytes as written.
    b81[100] = 0x5A; // a byte the job writes back as read
    const std::uint32_t newHttp = 8080;
    const std::uint32_t newTcp = 9000;
    std::memcpy(b81.data() + SDK_BLOCK_PORTS_HTTP, &newHttp, 4);
    std::memcpy(b81.data() + SDK_BLOCK_PORTS_TCP, &newTcp, 4);
    // 1554 is 0x0612, so the bytes are 0x12 then 0x06.
    b155[0] = static_cast<std::uint8_t>(1554 & 0xFF);
    b155[1] = static_cast<std::uint8_t>(1554 >> 8);
    ASSERT_EQ(SDK_SetConfig(handle, SDK_BLOCK_PORTS, -1, b81.data(), SDK_BLOCK_PORTS_SIZE, -1), 1);
    ASSERT_EQ(SDK_SetConfig(handle, SDK_BLOCK_RTSP, -1, b155.data(), SDK_BLOCK_RTSP_SIZE, -1), 1);
    const DeviceState after = m_simulator->snapshot(0);
    EXPECT_EQ(after.httpPort, 8080);
    // On this camera the ONVIF port follows the HTTP port written in the block.
    EXPECT_EQ(after.onvifPort, 8080);
    EXPECT_EQ(after.tcpPort, 9000);
    EXPECT_EQ(after.rtspPort, 1554);
    std::vector<std::uint8_t> again(SDK_BLOCK_PORTS_SIZE, 0);
    ASSERT_EQ(
        SDK_GetConfig(handle, SDK_BLOCK_PORTS, -1, again.data(), SDK_BLOCK_PORTS_SIZE, &size, -1, 0, nullptr),
        1);
    EXPECT_EQ(again, b81);

    // Wrong sizes, unknown blocks and zero ports are refused; a small buffer is not overrun.
    EXPECT_EQ(SDK_SetConfig(handle, SDK_BLOCK_PORTS, -1, b81.data(), 100, -1), 0);
    EXPECT_EQ(SDK_SetConfig(handle, 77, -1, b81.data(), SDK_BLOCK_PORTS_SIZE, -1), 0);
    std::vector<std::uint8_t> zero(SDK_BLOCK_RTSP_SIZE, 0);
    EXPECT_EQ(SDK_SetConfig(handle, SDK_BLOCK_RTSP, -1, zero.data(), SDK_BLOCK_RTSP_SIZE, -1), 0);
    std::vector<std::uint8_t> small(100, 0xEE);
    // A buffer that is too small is refused without being written, but size still reports the
    // length the block needs.
    EXPECT_EQ(SDK_GetConfig(handle, SDK_BLOCK_PORTS, -1, small.data(), 100, &size, -1, 0, nullptr), 0);
    EXPECT_EQ(size, SDK_BLOCK_PORTS_SIZE);
    for (auto b : small)
        ASSERT_EQ(b, 0xEE);

    // After the reboot the device answers on its new TCP port.
    EXPECT_EQ(SDK_Reboot(handle), 1);
    SDK_Logout(handle);
    DeviceState moved = m_fleet[0];
    moved.tcpPort = 9000;
    int err = 0;
    int next = 0;
    // The device may not yet listen on its new port right after the reboot call. The loop retries
    // up to 20 times, 100 ms apart, so for about two seconds.
    for (int i = 0; i < 20 && next == 0; ++i) {
        next = login(moved, "admin", "zeduv", &err);
        if (next == 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    EXPECT_GT(next, 0) << err;
    SDK_Logout(next);
}

TEST_F(ScoutlinkSession, ModelBlockWritesAndReadsBack)
{
    const int handle = loginOk(0);
    std::vector<std::uint8_t> block(SDK_BLOCK_MODEL_SIZE, 0);
    // Bit 0 of the first byte is read back below as the flag of this block, and the model name
    // starts at offset 4.
    block[0] = 1;
    // Eight characters go into a zeroed block, so the name stays terminated.
    std::memcpy(block.data() + 4, "IPC-2000", 8);
    ASSERT_EQ(SDK_SetConfig(handle, SDK_BLOCK_MODEL, -1, block.data(), SDK_BLOCK_MODEL_SIZE, -1), 1);
    std::vector<std::uint8_t> back(SDK_BLOCK_MODEL_SIZE, 0);
    int size = 0;
    ASSERT_EQ(
        SDK_GetConfig(handle, SDK_BLOCK_MODEL, -1, back.data(), SDK_BLOCK_MODEL_SIZE, &size, -1, 0, nullptr),
        1);
    EXPECT_EQ(back[0] & 1, 1);
    EXPECT_STREQ(reinterpret_cast<const char*>(back.data() + 4), "IPC-2000");
    EXPECT_EQ(m_simulator->snapshot(0).model, "IPC-2000");
    SDK_Logout(handle);

    // A device whose flags do not allow a model change refuses it.
    const int recorder = loginOk(1);
    EXPECT_EQ(SDK_SetConfig(recorder, SDK_BLOCK_MODEL, -1, block.data(), SDK_BLOCK_MODEL_SIZE, -1), 0);
    // The refused write leaves the recorder with its default model.
    EXPECT_EQ(m_simulator->snapshot(1).model, "IPC-2130");
    SDK_Logout(recorder);
}

TEST_F(ScoutlinkSession, RebootAndDefaults)
{
    int handle = loginOk(0);
    ASSERT_EQ(SDK_Reboot(handle), 1);
    // The reboot call is counted on the device at once.
    EXPECT_EQ(m_simulator->snapshot(0).rebootCount, 1);
    // The reboot ended the session.
    EXPECT_EQ(SDK_Reboot(handle), 0);
    // The reboot ended the session on the device, yet the handle is still accepted by Logout.
    EXPECT_EQ(SDK_Logout(handle), 1);
    EXPECT_EQ(m_simulator->snapshot(0).rebootCount, 1);

    handle = loginOk(0);
    // modify changes the device state directly, without going through the SDK. Restoring defaults
    // must then undo both this change and the HTTP port written below.
    m_simulator->modify(0, [](DeviceState& d) {
        d.findUser("admin")->password = "changed1";
        d.model = "CUSTOM";
    });
    std::vector<std::uint8_t> b81(SDK_BLOCK_PORTS_SIZE, 0);
    int size = 0;
    ASSERT_EQ(
        SDK_GetConfig(handle, SDK_BLOCK_PORTS, -1, b81.data(), SDK_BLOCK_PORTS_SIZE, &size, -1, 0, nullptr),
        1);
    const std::uint32_t http = 8088;
    std::memcpy(b81.data() + SDK_BLOCK_PORTS_HTTP, &http, 4);
    ASSERT_EQ(SDK_SetConfig(handle, SDK_BLOCK_PORTS, -1, b81.data(), SDK_BLOCK_PORTS_SIZE, -1), 1);
    // KEEP_NETWORK resets the password, model and HTTP port to their start-up values but keeps the
    // IP. The restore also reboots, so rebootCount rises from 1 to 2.
    EXPECT_EQ(SDK_RestoreDefaults(handle, SDK_RESTORE_KEEP_NETWORK), 1);
    const DeviceState after = m_simulator->snapshot(0);
    EXPECT_EQ(after.findUser("admin")->password, "zeduv");
    EXPECT_EQ(after.model, "IPC-2130");
    EXPECT_EQ(after.httpPort, 80);
    EXPECT_EQ(after.ip, "127.4.0.1");
    EXPECT_EQ(after.defaultsCount, 1);
    EXPECT_EQ(after.rebootCount, 2);
    SDK_Logout(handle);
}

TEST_F(ScoutlinkSession, ALateUserChangeAnswerAndARefusedDefaultsRequest)
{
    const int handle = loginOk(0);
    m_simulator->modify(0, [](DeviceState& d) {
        // lateMs of 1500 exceeds the 500 ms timeout given to SDK_ModifyUser below. The change is
        // therefore applied on the device while the call reports failure.
        d.faults.lateType = 0x0209;
        d.faults.lateMs = 1500;
        d.faults.defaultsFail = true;
    });
    std::vector<std::uint8_t> list(SDK_USER_LIST_SIZE, 0);
    ASSERT_EQ(SDK_GetUserList(handle, list.data(), 30000), 1);
    const std::uint8_t* table = list.data() + SDK_USER_TABLE_OFFSET;
    std::vector<std::uint8_t> entryNew(table, table + SDK_USER_ENTRY_SIZE);
    std::vector<std::uint8_t> entryOld(table, table + SDK_USER_ENTRY_SIZE);
    std::strcpy(reinterpret_cast<char*>(entryNew.data() + SDK_USER_ENTRY_PASSWORD), "Str0ng#Pass");
    std::strcpy(reinterpret_cast<char*>(entryOld.data() + SDK_USER_ENTRY_PASSWORD), "zeduv");

    // The change is made at once; its answer comes after the call gave up.
    EXPECT_EQ(SDK_ModifyUser(handle, SDK_USER_CHANGE_PASSWORD, entryNew.data(), entryOld.data(), 500), 0);
    EXPECT_EQ(m_simulator->snapshot(0).findUser("admin")->password, "Str0ng#Pass");
    // Only that message type is late: another client's login is answered at once.
    int err = 0;
    const int other = login(m_fleet[0], "admin", "Str0ng#Pass", &err);
    ASSERT_GT(other, 0) << "error " << err;

    // A refused defaults request leaves the device's settings and the session as they were.
    EXPECT_EQ(SDK_RestoreDefaults(other, SDK_RESTORE_KEEP_NETWORK), 0);
    const DeviceState after = m_simulator->snapshot(0);
    EXPECT_EQ(after.defaultsCount, 0);
    EXPECT_EQ(after.findUser("admin")->password, "Str0ng#Pass");
    EXPECT_EQ(ScoutlinkLoginAlive(other), 1);
    // Every login offered is counted by its password.
    EXPECT_EQ(after.loginsWithPassword.at("zeduv"), 1);
    EXPECT_EQ(after.loginsWithPassword.at("Str0ng#Pass"), 1);
    SDK_Logout(other);
    SDK_Logout(handle);
}

TEST_F(ScoutlinkSession, ExportAndImportAConfigurationFile)
{
    const std::string path = tempPath("export.coi");
    int handle = loginOk(0);
    m_simulator->modify(0, [](DeviceState& d) {
        d.httpPort = 8181;
        d.rtspPort = 1555;
        d.model = "IPC-EXPORTED";
    });
    ASSERT_EQ(SDK_ExportConfigFile(handle, 0, path.c_str(), 0, 0), 1);
    SDK_Logout(handle);
    const std::string text = readWhole(path);
    EXPECT_NE(text.find("http_port = 8181"), std::string::npos) << text;
    // The fixture password must not appear anywhere in the exported text.
    EXPECT_EQ(text.find("zeduv"), std::string::npos) << "no password in an exported file";
    EXPECT_EQ(m_simulator->snapshot(0).exportCount, 1);

    // Into another camera: its ports and model follow, and it restarts.
    handle = loginOk(2);
    // Import gives a nonzero result on success. It is compared with 0 rather than with 1.
    ASSERT_NE(SDK_ImportConfigFile(handle, path.c_str(), 0, 0, 0, 0, 1), 0);
    SDK_Logout(handle);
    DeviceState other = m_simulator->snapshot(2);
    EXPECT_EQ(other.httpPort, 8181);
    EXPECT_EQ(other.rtspPort, 1555);
    EXPECT_EQ(other.model, "IPC-EXPORTED");
    EXPECT_EQ(other.importCount, 1);
    EXPECT_EQ(other.rebootCount, 1);
    // The device stores the imported file exactly as exported.
    EXPECT_EQ(other.importedConfig, text);

    // A recorder refuses a camera's file; garbage and missing files are refused.
    handle = loginOk(1);
    EXPECT_EQ(SDK_ImportConfigFile(handle, path.c_str(), 0, 0, 0, 0, 1), 0);
    const std::string junk = tempPath("junk.coi");
    {
        std::ofstream out(junk);
        out << "not a configuration\n";
    }
    EXPECT_EQ(SDK_ImportConfigFile(handle, junk.c_str(), 0, 0, 0, 0, 1), 0);
    EXPECT_EQ(SDK_ImportConfigFile(handle, tempPath("missing.coi").c_str(), 0, 0, 0, 0, 1), 0);
    // Export to a folder that does not exist fails.
    EXPECT_EQ(SDK_ExportConfigFile(handle, 0, "/nonexistent-folder/x.coi", 0, 0), 0);
    // None of the refused imports is counted on the recorder.
    EXPECT_EQ(m_simulator->snapshot(1).importCount, 0);
    SDK_Logout(handle);
    std::remove(path.c_str());
    std::remove(junk.c_str());
}

namespace {

// Shared between the SDK's progress callback thread and the test thread. Reports hold (total,
// done) pairs: a positive total gives bytes sent, -1 gives the device's percentage, and 0 ends the
// job. finished is set on the last report, and changed wakes waiters.
struct ProgressLog
{
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<int, int>> reports; // (total, done)
    bool finished = false;
};

// The first two arguments are ignored. Each report is appended under the lock, and then all
// waiters are woken so that their predicate is checked again.
void recordProgress(int, int, int total, int done, void* context)
{
    auto* log = static_cast<ProgressLog*>(context);
    std::lock_guard lock(log->mutex);
    log->reports.emplace_back(total, done);
    if (total == 0)
        log->finished = true;
    log->changed.notify_all();
}

// Writes a version header line, then pads the image with 0x5A up to size bytes. The upgrade test
// expects the device to take its version from that header.
std::string writeFirmware(const std::string& name, std::size_t size)
{
    const std::string path = tempPath(name);
    std::ofstream out(path, std::ios::binary);
    std::string image = "KESTREL-FW V9.1.0\n";
    image.resize(size, '\x5A');
    out << image;
    return path;
}

} // namespace

TEST_F(ScoutlinkSession, UpgradeReportsTransferThenInstallThenSuccess)
{
    m_simulator->modify(0, [](DeviceState& d) { d.upgradeMs = 600; });
    const std::string firmware = writeFirmware("fw.bin", 300 * 1024);
    const int handle = loginOk(0);
    ProgressLog log;
    // A firmware file that does not exist gives no upgrade handle.
    EXPECT_EQ(SDK_UpgradeOpen(handle, tempPath("absent.bin").c_str(), recordProgress, &log, 0), 0);
    const int upgrade = SDK_UpgradeOpen(handle, firmware.c_str(), recordProgress, &log, 0);
    ASSERT_GT(upgrade, 0);
    ASSERT_EQ(SDK_UpgradeStart(upgrade), 1);
    EXPECT_EQ(SDK_UpgradeStart(upgrade), 0); // once only
    {
        std::unique_lock lock(log.mutex);
        // Waits up to 20 seconds for the final report. The predicate guards against spurious
        // wakeups and against a report that came before the wait began.
        ASSERT_TRUE(log.changed.wait_for(lock, std::chrono::seconds(20), [&] { return log.finished; }));
    }
    // The second close fails because the handle is gone after the first one.
    EXPECT_EQ(SDK_UpgradeClose(upgrade), 1);
    EXPECT_EQ(SDK_UpgradeClose(upgrade), 0);

    // Transfer reports climb to the image size, then the device's own percentages climb, then success.
    int lastDone = 0;
    int lastPercent = -1;
    bool sawTransferEnd = false;
    bool sawInstall = false;
    // Checks the order of the reports. Byte counts rise strictly and all come before any
    // percentage, and percentages rise strictly up to 100.
    for (const auto& [total, done] : log.reports) {
        if (total > 0) {
            EXPECT_EQ(total, 300 * 1024);
            EXPECT_GT(done, lastDone);
            EXPECT_FALSE(sawInstall);
            lastDone = done;
            sawTransferEnd = done == total;
        } else if (total == -1) {
            sawInstall = true;
            EXPECT_GT(done, lastPercent);
            EXPECT_LE(done, 100);
            lastPercent = done;
        }
    }
    EXPECT_TRUE(sawTransferEnd);
    EXPECT_TRUE(sawInstall);
    // The job ends with total 0 and done -1, which is the success form of the final report.
    EXPECT_EQ(log.reports.back(), std::make_pair(0, -1));
    const DeviceState after = m_simulator->snapshot(0);
    EXPECT_EQ(after.version, "V9.1.0");
    EXPECT_EQ(after.upgradeCount, 1);
    EXPECT_EQ(after.firmwareSize, 300u * 1024u);
    EXPECT_EQ(after.rebootCount, 1);
    SDK_Logout(handle);
    std::remove(firmware.c_str());
}

TEST_F(ScoutlinkSession, UpgradeThatFailsOrStalls)
{
    m_simulator->modify(0, [](DeviceState& d) {
        d.upgradeMs = 400;
        // The upgrade on device 0 fails at 30% and ends with the report (0, -2). Device 2 stalls
        // at 40% and never ends.
        d.faults.upgradeFailAt = 30;
    });
    m_simulator->modify(2, [](DeviceState& d) {
        d.upgradeMs = 400;
        d.faults.upgradeStallAt = 40;
    });
    const std::string firmware = writeFirmware("fw2.bin", 10 * 1024);
    const int failing = loginOk(0);
    const int stalling = loginOk(2);
    ProgressLog failLog;
    ProgressLog stallLog;
    const int u1 = SDK_UpgradeOpen(failing, firmware.c_str(), recordProgress, &failLog, 0);
    const int u2 = SDK_UpgradeOpen(stalling, firmware.c_str(), recordProgress, &stallLog, 0);
    ASSERT_GT(u1, 0);
    ASSERT_GT(u2, 0);
    ASSERT_EQ(SDK_UpgradeStart(u1), 1);
    ASSERT_EQ(SDK_UpgradeStart(u2), 1);
    {
        std::unique_lock lock(failLog.mutex);
        ASSERT_TRUE(
            failLog.changed.wait_for(lock, std::chrono::seconds(20), [&] { return failLog.finished; }));
        EXPECT_EQ(failLog.reports.back(), std::make_pair(0, -2));
    }
    // The stalled device stops at 40% and reports nothing more.
    {
        std::unique_lock lock(stallLog.mutex);
        ASSERT_TRUE(stallLog.changed.wait_for(lock, std::chrono::seconds(20), [&] {
            // The wait ends once the newest report is the stall point (-1, 40).
            return !stallLog.reports.empty() && stallLog.reports.back() == std::make_pair(-1, 40);
        }));
    }
    // If a report arrived during these 800 ms, the checks below would catch it.
    std::this_thread::sleep_for(std::chrono::milliseconds(800)); // a window in which nothing may come
    {
        std::lock_guard lock(stallLog.mutex);
        EXPECT_EQ(stallLog.reports.back(), std::make_pair(-1, 40));
        EXPECT_FALSE(stallLog.finished);
    }
    EXPECT_EQ(SDK_UpgradeClose(u1), 1);
    EXPECT_EQ(SDK_UpgradeClose(u2), 1);
    // Neither a failed nor a stalled upgrade counts as an upgrade, and the failed device keeps its
    // old version.
    EXPECT_EQ(m_simulator->snapshot(0).upgradeCount, 0);
    EXPECT_EQ(m_simulator->snapshot(2).upgradeCount, 0);
    EXPECT_EQ(m_simulator->snapshot(0).version, "V1.0.0");
    SDK_Logout(failing);
    SDK_Logout(stalling);
    std::remove(firmware.c_str());
}

namespace {
// Atomic because the callback thread writes it while the test thread polls it.
std::atomic<int> g_closedFromCallback{0};
// Closes the upgrade from inside its own callback on the final report, when total is 0, and stores
// the result of the close.
void closeFromCallback(int upgradeHandle, int, int total, int, void*)
{
    if (total == 0)
        g_closedFromCallback = SDK_UpgradeClose(upgradeHandle);
}
} // namespace

TEST_F(ScoutlinkSession, UpgradeMayBeClosedFromItsOwnCallback)
{
    m_simulator->modify(0, [](DeviceState& d) { d.upgradeMs = 100; });
    const std::string firmware = writeFirmware("fw3.bin", 4096);
    const int handle = loginOk(0);
    const int upgrade = SDK_UpgradeOpen(handle, firmware.c_str(), closeFromCallback, nullptr, 0);
    ASSERT_GT(upgrade, 0);
    ASSERT_EQ(SDK_UpgradeStart(upgrade), 1);
    // Polls for up to 100 × 50 ms, so for about five seconds.
    for (int i = 0; i < 100 && g_closedFromCallback == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(g_closedFromCallback, 1);
    // The job's thread still unwinds after the callback; give a fault there the time to show in
    // this test. Nothing below relies on it having ended.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    SDK_Logout(handle);
    std::remove(firmware.c_str());
}

// No line the simulator logs may contain any password offered or set: not the old one, not a wrong
// guess and not the new one.
TEST(ScoutlinkSimulatorLog, NeverShowsAPassword)
{
    auto d = device("02:4B:53:00:06:01", "127.6.1.1");
    d.users[0].password = "Secret#Old1";
    Simulator simulator({d});
    std::mutex mutex;
    std::vector<std::string> lines;
    simulator.setLogger([&](const std::string& line) {
        std::lock_guard lock(mutex);
        lines.push_back(line);
    });
    std::string error;
    ASSERT_TRUE(simulator.start(error)) << error;

    int err = 0;
    EXPECT_EQ(login(d, "admin", "Wrong#Guess9", &err), 0);
    const int handle = login(d, "admin", "Secret#Old1", &err);
    ASSERT_GT(handle, 0);
    std::vector<std::uint8_t> list(SDK_USER_LIST_SIZE, 0);
    ASSERT_EQ(SDK_GetUserList(handle, list.data(), 30000), 1);
    std::vector<std::uint8_t> entryNew(list.begin() + SDK_USER_TABLE_OFFSET,
                                       list.begin() + SDK_USER_TABLE_OFFSET + SDK_USER_ENTRY_SIZE);
    std::vector<std::uint8_t> entryOld = entryNew;
    std::strcpy(reinterpret_cast<char*>(entryNew.data() + SDK_USER_ENTRY_PASSWORD), "Secret#New2");
    std::strcpy(reinterpret_cast<char*>(entryOld.data() + SDK_USER_ENTRY_PASSWORD), "Secret#Old1");
    ASSERT_EQ(SDK_ModifyUser(handle, SDK_USER_CHANGE_PASSWORD, entryNew.data(), entryOld.data(), 1000), 1);
    SDK_Logout(handle);
    // Stopping the simulator before reading the lines means no log callback can still add to them.
    simulator.stop();

    std::lock_guard lock(mutex);
    // At least three lines are expected: the refused login, the good login and the password
    // change.
    ASSERT_GE(lines.size(), 3u); // the refusal, the login and the change are logged
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("Secret#"), std::string::npos) << line;
        EXPECT_EQ(line.find("Wrong#Guess9"), std::string::npos) << line;
    }
}
