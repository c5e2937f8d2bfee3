/*
 * Builds, for each test, an in-process simulator holding one camera and one recorder, and tears it
 * down afterwards. SetUp first clears the process-wide session table and login refusals. It then
 * parses the fleet text, lets a derived fixture add handlers through BeforeStart, and starts the
 * simulator; TearDown stops it. The helpers compose session URLs, open sessions through
 * ZYDeviceOpen, return a device snapshot with its configuration objects prepared, count open
 * connections to a device, and make one device-info call.
 */
#include "SimulatorFixture.h"

#include "CZYDeviceInfo.h"
#include "CZYUrl.h"
#include "DeviceConnections.h"
#include "DeviceSessionTable.h"
#include "FleetFile.h"
#include "wire/LoginGate.h"

using kestrel::devsim::FleetFile;
using kestrel::devsim::Simulator;

void SimulatorFixture::SetUp()
{
    // Nothing of an earlier test's sessions and refusals reaches this test's devices.
    DeviceSessionTable::Instance().ForgetAll();
    kestrel::wire::LoginGate::instance().forgetAll();
    // ExtraFleet() is appended after each device's block, so whatever lines a derived fixture
    // returns land in both [device] sections, the camera's and the recorder's alike.
    const std::string fleet =
        std::string("[device]\nclass = camera\nmac = 02:00:00:20:00:01\nip = ") + kCameraIp +
        "\nmodel = IPC-T1\nuser = admin " + kPassword + " 0\n" + ExtraFleet() +
        "\n[device]\nclass = recorder\ntype = NVR\nmac = 02:00:00:20:00:02\nip = " + kRecorderIp +
        "\nchannels = 4\nuser = admin " + kPassword + " 0\n" + ExtraFleet();
    std::vector<kestrel::devsim::DeviceState> devices;
    std::string error;
    // ASSERT_TRUE returns from SetUp on failure, before m_simulator is set.
    ASSERT_TRUE(FleetFile::parse(fleet, devices, error)) << error;
    Simulator::Options options;
    options.configProtocol = false;
    options.searchPort = 19610; // not used here; keeps clear of anything else in the namespace
    m_simulator = std::make_unique<Simulator>(std::move(devices), options);
    // Runs after construction but before start, so handlers added here are in place before any
    // device is reachable.
    BeforeStart(*m_simulator);
    ASSERT_TRUE(m_simulator->start(error)) << error;
}

void SimulatorFixture::TearDown()
{
    // The check covers a SetUp that stopped at a failed assertion before the simulator was
    // created.
    if (m_simulator)
        m_simulator->stop();
}

std::string SimulatorFixture::Url(const std::string& ip, const std::string& password, const std::string& path)
{
    // The user is always "admin", as in the fleet's user lines; the password defaults to kPassword
    // and the port is always kPort.
    return CZYUrl::Compose("admin", password, ip, kPort, path);
}

ZYHANDLE SimulatorFixture::Open(const std::string& ip)
{
    ZYHANDLE session = 0;
    // EXPECT rather than ASSERT: on failure the test goes on, and the returned handle is 0.
    EXPECT_EQ(ZYDeviceOpen(&session, CZYUrl(Url(ip)), 0, nullptr), ZY_OK);
    EXPECT_NE(session, 0);
    return session;
}

kestrel::devsim::DeviceState SimulatorFixture::Device(std::size_t index) const
{
    // The snapshot is a copy, and prepare runs on that copy, so reading it never touches the
    // running simulator's state.
    kestrel::devsim::DeviceState state = m_simulator->snapshot(index);
    state.zy.prepare(state);
    return state;
}

int SimulatorFixture::Connections(const std::string& ip)
{
    // Only the count of open connections is used from the result.
    return CountDeviceConnections(ip, kPort).open;
}

int SimulatorFixture::ReadInfo(ZYHANDLE session)
{
    CZYDeviceInfo info;
    // Returns the call's result code; the filled device information is discarded.
    return ZYDeviceIoControl(session, ZY_CMD_GET_DEVICE_INFO, nullptr, &info, 5000);
}
