// The login connections of the search and login library, counted in the process's descriptors: a
// login that the device ends closes on this side too, without a log-out and without another call.

#include "DeviceConnections.h"
#include "DeviceOpsHandler.h"
#include "Scoutlink.h"
#include "SessionTable.h"
#include "Simulator.h"
#include "WaitUntil.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <string>
#include <unistd.h>
#include <vector>

using kestrel::devsim::DeviceState;
using kestrel::devsim::Simulator;
using kestrel::scoutlink::SessionTable;
using namespace std::chrono_literals;

namespace {

// Two devices on separate loopback addresses, so one login can be ended while a login to the other
// shows it is left alone.
constexpr const char* kIp = "127.4.1.1";
constexpr const char* kOtherIp = "127.4.1.2";

DeviceState Camera(const std::string& mac, const std::string& ip)
{
    DeviceState d;
    d.mac = mac;
    d.ip = ip;
    d.model = "IPC-2130";
    d.upgradeMs = 200;
    d.users.push_back({"admin", "zeduv", 0});
    return d;
}

// Counts this process's open TCP connections to the device's port 9600. The same call's closeWait
// count is used in a failure message below.
int Connections(const char* ip)
{
    return CountDeviceConnections(ip, 9600).open;
}

// The process id in the name keeps concurrent runs from sharing files.
std::string TempPath(const std::string& name)
{
    return "/tmp/kestrel-connection-test-" + std::to_string(::getpid()) + "-" + name;
}

// Upgrade callback: only a call with total zero counts as the end report. Its done value is stored
// into the std::atomic<int> passed as context, which the upgrade case waits to see turn non-zero
// and expects to be -1.
void Finished(int, int, int total, int done, void* context)
{
    if (total == 0)
        static_cast<std::atomic<int>*>(context)->store(done);
}

// The device's own answers to log-outs, queries, reboots and the like, counting every request that
// reaches it.
class CountedDeviceOps final : public kestrel::devsim::MessageHandler
{
public:
    std::vector<std::uint16_t> messageTypes() const override { return m_answers.messageTypes(); }
    bool needsLogin(std::uint16_t type) const override { return m_answers.needsLogin(type); }
    // Counts the request under the mutex, then releases the lock before delegating, so the answer
    // itself runs unlocked.
    kestrel::wire::Message handle(kestrel::devsim::SessionContext& context,
                                  const kestrel::wire::Message& request) override
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_requests;
        }
        return m_answers.handle(context, request);
    }
    // Locked because handle and the test can run at the same time.
    int Requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    kestrel::devsim::DeviceOpsHandler m_answers;
    mutable std::mutex m_mutex;
    int m_requests = 0;
};

class ScoutlinkConnection : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_simulator = std::make_unique<Simulator>(std::vector<DeviceState>{
            Camera("02:4B:53:00:04:01", kIp), Camera("02:4B:53:00:04:02", kOtherIp)});
        m_deviceOps = std::make_shared<CountedDeviceOps>();
        m_simulator->registerHandler(m_deviceOps);
        std::string error;
        ASSERT_TRUE(m_simulator->start(error)) << error;
        // Waits until neither device has a connection, so the per-test counts below start from
        // zero.
        ASSERT_TRUE(WaitUntil([] { return Connections(kIp) + Connections(kOtherIp) == 0; }, 5s));
    }
    void TearDown() override { m_simulator->stop(); }

    // Logs in as admin on port 9600. A zero handle fails the test with the error code, but the
    // handle is still returned to the caller.
    static int Login(const char* ip)
    {
        unsigned char output[54] = {};
        int error = 0;
        const int handle = SDK_Login(ip, 9600, "admin", "zeduv", output, &error, 0, 0, 0, 0);
        EXPECT_NE(handle, 0) << "error " << error;
        return handle;
    }

    std::unique_ptr<Simulator> m_simulator;
    std::shared_ptr<CountedDeviceOps> m_deviceOps;
};

TEST_F(ScoutlinkConnection, ALoginTheDeviceEndsClosesWithoutALogOut)
{
    // Temporary files: a configuration for the export and import case, and a firmware image made
    // of a version line followed by 100000 filler bytes.
    const std::string config = TempPath("config.coi");
    const std::string firmware = TempPath("firmware.bin");
    {
        std::ofstream out(firmware, std::ios::binary);
        out << "KESTREL-FW V3.0.0\n" << std::string(100000, 'f');
    }
    struct Case
    {
        const char* what;
        std::function<void(Simulator&, int handle)> end;
    };
    // Each case ends the login from the device side without an SDK_Logout. The last case ends
    // every session through the simulator and ignores the handle.
    const Case cases[] = {
        {"reboot", [](Simulator&, int handle) { EXPECT_EQ(SDK_Reboot(handle), 1); }},
        {"factory defaults",
         [](Simulator&, int handle) { EXPECT_EQ(SDK_RestoreDefaults(handle, SDK_RESTORE_KEEP_NETWORK), 1); }},
        {"configuration import",
         [&](Simulator&, int handle) {
             // The import needs a file, so the configuration is first exported from the same
             // device.
             ASSERT_EQ(SDK_ExportConfigFile(handle, 0, config.c_str(), 0, 0), 1);
             EXPECT_NE(SDK_ImportConfigFile(handle, config.c_str(), 0, 0, 0, 0, 1), 0);
         }},
        {"finished upgrade",
         [&](Simulator&, int handle) {
             std::atomic<int> end{0};
             const int upgrade = SDK_UpgradeOpen(handle, firmware.c_str(), Finished, &end, 0);
             ASSERT_NE(upgrade, 0);
             ASSERT_EQ(SDK_UpgradeStart(upgrade), 1);
             EXPECT_TRUE(WaitUntil([&] { return end.load() != 0; }));
             EXPECT_EQ(end.load(), -1) << "the upgrade finished";
             SDK_UpgradeClose(upgrade);
         }},
        {"restart through another session, as the firmware job's own upgrade does it",
         [](Simulator& simulator, int) { simulator.endSessions(0); }},
    };
    // A login to the other device stays open across all cases, to show that only the ended
    // connection closes.
    const int other = Login(kOtherIp);
    for (const Case& c : cases) {
        const int handle = Login(kIp);
        // Each login holds exactly one connection.
        ASSERT_EQ(Connections(kIp), 1) << c.what;
        c.end(*m_simulator, handle);
        // The library must close its own side within 5 s. On failure, closeWait shows connections
        // the device closed that this side still holds.
        EXPECT_TRUE(WaitUntil([] { return Connections(kIp) == 0; }, 5s))
            << c.what << ": left half-closed: " << CountDeviceConnections(kIp, 9600).closeWait;
        char version[64] = {};
        int length = 0;
        // A query on the ended handle fails with 0 within its 1000 ms limit.
        EXPECT_EQ(SDK_QueryDevice(handle, SDK_QUERY_VERSION, version, sizeof version, &length, 1000), 0)
            << c.what;
        // The handle stays in the table, so the log-out still succeeds and frees it.
        EXPECT_EQ(SDK_Logout(handle), 1) << c.what << ": the handle is still known";
    }
    EXPECT_EQ(Connections(kOtherIp), 1) << "the other device's login stays";
    SDK_Logout(other);
    // Unlike an ended login, a log-out closes its connection at once, with no wait.
    EXPECT_EQ(Connections(kOtherIp), 0) << "a log-out closes at once";
    std::remove(config.c_str());
    std::remove(firmware.c_str());
}

TEST_F(ScoutlinkConnection, ALoginReadsAliveUntilItsDeviceEndsIt)
{
    // Both zero and a never-issued handle read as not alive.
    EXPECT_EQ(ScoutlinkLoginAlive(0), 0) << "no handle";
    EXPECT_EQ(ScoutlinkLoginAlive(987654), 0) << "a handle never given";
    struct Case
    {
        const char* what;
        std::function<void(Simulator&)> end;
    };
    const Case cases[] = {
        {"reboot by another client",
         [](Simulator&) {
             // A reboot sent through a second login to the same device ends the test's login as
             // well.
             const int other = Login(kIp);
             EXPECT_EQ(SDK_Reboot(other), 1);
             SDK_Logout(other);
         }},
        {"the device ends its sessions", [](Simulator& simulator) { simulator.endSessions(0); }},
    };
    const int bystander = Login(kOtherIp);
    for (const Case& c : cases) {
        const int handle = Login(kIp);
        ASSERT_NE(handle, 0) << c.what;
        EXPECT_EQ(ScoutlinkLoginAlive(handle), 1) << c.what << ": a fresh login stands";
        c.end(*m_simulator);
        // Polls until the ended login reads 0.
        EXPECT_TRUE(WaitUntil([handle] { return ScoutlinkLoginAlive(handle) == 0; }, 5s)) << c.what;
        EXPECT_EQ(Connections(kIp), 0) << c.what << ": the ended connection is closed";
        EXPECT_EQ(ScoutlinkLoginAlive(bystander), 1) << c.what << ": the other device's login stands";
        // Ended, the handle is still known until the log-out frees it.
        EXPECT_EQ(SDK_Logout(handle), 1) << c.what;
        // The first log-out freed the handle, so a second one finds nothing.
        EXPECT_EQ(SDK_Logout(handle), 0) << c.what;
        EXPECT_EQ(ScoutlinkLoginAlive(handle), 0) << c.what;
    }
    // A live login that was logged out reads as ended too.
    EXPECT_EQ(SDK_Logout(bystander), 1);
    EXPECT_EQ(ScoutlinkLoginAlive(bystander), 0);
}

TEST_F(ScoutlinkConnection, AReleasedLoginIsForgottenWithoutAWordToTheDevice)
{
    struct Case
    {
        const char* what;
        std::function<void(Simulator&, int handle)> before;
    };
    const Case cases[] = {
        {"a login that stands, as when its device is about to restart", [](Simulator&, int) {}},
        {"a login its device has ended",
         [](Simulator& simulator, int handle) {
             simulator.endSessions(0);
             EXPECT_TRUE(WaitUntil([handle] { return ScoutlinkLoginAlive(handle) == 0; }, 5s));
         }},
    };
    EXPECT_EQ(ScoutlinkLoginRelease(0), 0) << "no handle";
    EXPECT_EQ(ScoutlinkLoginRelease(987654), 0) << "a handle never given";
    const int bystander = Login(kOtherIp);
    // Baseline that includes the bystander and any other login the table holds, so the checks
    // below look only at the change.
    const std::size_t held = SessionTable::instance().loginCount();
    for (const Case& c : cases) {
        const int handle = Login(kIp);
        ASSERT_NE(handle, 0) << c.what;
        EXPECT_EQ(SessionTable::instance().loginCount(), held + 1) << c.what;
        c.before(*m_simulator, handle);
        // Requests seen before the release; any increase afterwards means the release sent
        // something to the device.
        const int requests = m_deviceOps->Requests();

        // Release drops the handle from the table and closes its connection without sending a
        // log-out, whether or not the device already ended the login.
        EXPECT_EQ(ScoutlinkLoginRelease(handle), 1) << c.what;
        EXPECT_EQ(SessionTable::instance().loginCount(), held) << c.what << ": the table still holds it";
        EXPECT_EQ(ScoutlinkLoginAlive(handle), 0) << c.what;
        EXPECT_EQ(Connections(kIp), 0) << c.what << ": its connection is closed at once";
        char version[64] = {};
        int length = 0;
        // After release, every call on the handle returns 0, and a second release also returns 0.
        EXPECT_EQ(SDK_QueryDevice(handle, SDK_QUERY_VERSION, version, sizeof version, &length, 1000), 0)
            << c.what;
        EXPECT_EQ(SDK_Reboot(handle), 0) << c.what;
        EXPECT_EQ(SDK_Logout(handle), 0) << c.what << ": the handle is unknown";
        EXPECT_EQ(ScoutlinkLoginRelease(handle), 0) << c.what << ": a second release finds nothing";
        // A request sent before the close would reach the device before its end of the stream.
        EXPECT_FALSE(WaitUntil([&] { return m_deviceOps->Requests() != requests; }, 300ms))
            << c.what << ": the device got a request";
    }
    EXPECT_EQ(ScoutlinkLoginAlive(bystander), 1) << "the other device's login stands";
    // The count sees a log-out: one goes out for a log-out.
    const int requests = m_deviceOps->Requests();
    EXPECT_EQ(SDK_Logout(bystander), 1);
    // By contrast, a log-out sends exactly one request to the device.
    EXPECT_EQ(m_deviceOps->Requests(), requests + 1);
}

} // namespace
