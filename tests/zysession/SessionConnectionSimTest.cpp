// The connections the session library holds to the simulated devices, counted in the process's
// own descriptors: one per device and login however often it is opened, none once it idles, a new
// one made in the background once the device has ended it, and calls that go on working across all
// of it, failing at once, never waiting, while the device is away.

#include "CZYChnOSDCfg.h"
#include "CZYUrl.h"
#include "DeviceConnections.h"
#include "DeviceSession.h"
#include "DeviceSessionTable.h"
#include "SimulatorFixture.h"
#include "WaitUntil.h"

#include <atomic>
#include <barrier>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using namespace std::chrono_literals;

class SessionConnectionSimTest : public SimulatorFixture
{
protected:
    void SetUp() override
    {
        SimulatorFixture::SetUp();
        // The devices of an earlier test ended with its simulator; their links close on their own.
        ASSERT_TRUE(WaitUntil([] { return Connections(kCameraIp) + Connections(kRecorderIp) == 0; }, 5s));
    }
    void TearDown() override
    {
        DeviceSession::SetIdleCloseMs(0);
        SimulatorFixture::TearDown();
    }
};

TEST_F(SessionConnectionSimTest, OpensOfOneLoginEachLogInAndShareOneConnection)
{
    DeviceSession::SetIdleCloseMs(60000);
    const ZYHANDLE first = Open(kCameraIp);
    for (int i = 0; i < 20; ++i) {
        // As the dialogs write it: with and without the stream part.
        ZYHANDLE again = 0;
        ASSERT_EQ(ZYDeviceOpen(&again, CZYUrl(Url(kCameraIp, kPassword, i % 2 ? "mode=real&idc=1&ids=1" : "")),
                               0, nullptr),
                  ZY_OK);
        EXPECT_EQ(again, first);
        EXPECT_EQ(ReadInfo(again), ZY_OK);
    }
    EXPECT_EQ(Connections(kCameraIp), 1);
    EXPECT_EQ(Device(0).loginCount, 21) << "every open has the device check its password";

    const ZYHANDLE recorder = Open(kRecorderIp);
    EXPECT_NE(recorder, first);
    EXPECT_EQ(Connections(kRecorderIp), 1);
    // A refused login leaves nothing open.
    ZYHANDLE wrong = 0;
    EXPECT_EQ(ZYDeviceOpen(&wrong, CZYUrl(Url(kCameraIp, "not-it")), 0, nullptr), ZY_ERR_LOGIN);
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(Connections(kCameraIp), 1);
}

TEST_F(SessionConnectionSimTest, AnIdleConnectionClosesAndTheNextCallMakesItAgain)
{
    DeviceSession::SetIdleCloseMs(300);
    const ZYHANDLE session = Open(kCameraIp);
    ASSERT_EQ(ReadInfo(session), ZY_OK);
    EXPECT_EQ(Connections(kCameraIp), 1);
    ASSERT_TRUE(WaitUntil([] { return Connections(kCameraIp) == 0; }, 5s)) << "the idle link stays open";

    EXPECT_EQ(ReadInfo(session), ZY_OK) << "the handle works on after the close";
    EXPECT_EQ(Connections(kCameraIp), 1);
    ASSERT_TRUE(WaitUntil([] { return Connections(kCameraIp) == 0; }, 5s));
    EXPECT_EQ(Open(kCameraIp), session);
    EXPECT_EQ(Connections(kCameraIp), 1);
    EXPECT_EQ(Device(0).loginCount, 3);
}

TEST_F(SessionConnectionSimTest, AConnectionTheDeviceEndedIsMadeAgainInTheBackground)
{
    DeviceSession::SetIdleCloseMs(60000);
    const ZYHANDLE camera = Open(kCameraIp);
    const ZYHANDLE recorder = Open(kRecorderIp);
    ASSERT_EQ(ReadInfo(camera), ZY_OK);
    const int logins = Device(0).loginCount;
    m_simulator->endSessions(0); // the camera restarts

    // Without a call, the dead link closes (no half-closed socket stays) and a new one logs in.
    // The device counts the login before the session has taken the new link: both are waited for.
    const auto session = DeviceSessionTable::Instance().Find(camera);
    ASSERT_TRUE(WaitUntil([&] { return Device(0).loginCount == logins + 1 && !session->Away(); }, 5s));
    EXPECT_TRUE(WaitUntil([] { return Connections(kCameraIp) == 1; }, 5s))
        << "left half-closed: " << CountDeviceConnections(kCameraIp, kPort).closeWait;
    EXPECT_EQ(Connections(kRecorderIp), 1) << "the other device's link stays";

    // The handle goes on without a new open, on the link made meanwhile.
    EXPECT_EQ(ReadInfo(camera), ZY_OK);
    EXPECT_EQ(Device(0).loginCount, logins + 1);
    EXPECT_EQ(ReadInfo(recorder), ZY_OK);
}

TEST_F(SessionConnectionSimTest, APollingHandleRecoversFromARestartWithoutANewOpen)
{
    // As the recorder channel page polls its channel states: a call every 100 ms, and the device
    // restarts in between.
    DeviceSession::SetIdleCloseMs(60000);
    const ZYHANDLE recorder = Open(kRecorderIp);
    ASSERT_EQ(ReadInfo(recorder), ZY_OK);
    for (int restart = 0; restart < 3; ++restart) {
        m_simulator->endSessions(1);
        // The call under way when the link ends may fail; it is not sent again. The next one works.
        int failed = 0;
        for (int i = 0; i < 5; ++i) {
            std::this_thread::sleep_for(100ms);
            const auto start = std::chrono::steady_clock::now();
            const int rc = ReadInfo(recorder);
            EXPECT_LT(std::chrono::steady_clock::now() - start, 5500ms) << "within the call's time-out";
            if (rc != ZY_OK) {
                EXPECT_EQ(rc, ZY_ERR_CONNECT);
                ++failed;
            }
        }
        EXPECT_LE(failed, 1) << "restart " << restart;
        EXPECT_EQ(Connections(kRecorderIp), 1);
    }
}

TEST_F(SessionConnectionSimTest, CallsFailAtOnceWhileTheDeviceIsAwayAndWorkOnceItIsBack)
{
    // As a rebooting or unplugged device goes away: its connections close, then its address takes
    // connections but answers nothing, so that a login would wait out its whole time-out.
    DeviceSession::SetIdleCloseMs(60000);
    const ZYHANDLE camera = Open(kCameraIp);
    ASSERT_EQ(ReadInfo(camera), ZY_OK);
    m_simulator->modify(0, [](kestrel::devsim::DeviceState& d) { d.faults.silent = true; });
    m_simulator->endSessions(0);
    ASSERT_TRUE(WaitUntil([&] { return DeviceSessionTable::Instance().Find(camera)->Away(); }, 5s));
    const int logins = Device(0).loginCount;
    for (int i = 0; i < 10; ++i) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_NE(ReadInfo(camera), ZY_OK);
        // The login's time-out is 5 s; a call waits for nothing.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 1s) << "call " << i;
        std::this_thread::sleep_for(300ms);
    }

    // Back: the background finds it within its longest pause and a login's time-out.
    m_simulator->modify(0, [](kestrel::devsim::DeviceState& d) { d.faults.silent = false; });
    const auto back = std::chrono::steady_clock::now();
    EXPECT_TRUE(WaitUntil([&] { return ReadInfo(camera) == ZY_OK; }, 15s)) << "back without a new open";
    EXPECT_LT(std::chrono::steady_clock::now() - back, 11s);
    EXPECT_EQ(Device(0).loginCount, logins + 1);
    EXPECT_EQ(Connections(kCameraIp), 1);
}

TEST_F(SessionConnectionSimTest, AFinishedUpgradeClosesItsConnectionBeforeItsHandle)
{
    const auto path = std::filesystem::temp_directory_path() /
                      ("zy-connections-" + std::to_string(::getpid()) + ".upf");
    {
        std::ofstream out(path, std::ios::binary);
        out << "KESTREL-FW V2.0.0\n" << std::string(150000, 'x');
    }
    m_simulator->modify(0, [](kestrel::devsim::DeviceState& d) { d.upgradeMs = 200; });
    const char* key = "61619090242473735858030347471212";
    ZYHANDLE upgrade = 0;
    ASSERT_EQ(ZYUpgradeOpen(&upgrade, Url(kCameraIp).c_str(), key, key, key), ZY_OK);
    ASSERT_EQ(ZYUpgradeStart(upgrade, path.c_str()), ZY_OK);
    EXPECT_EQ(Connections(kCameraIp), 1);
    ASSERT_TRUE(WaitUntil([&] { return ZYUpgradeGetStatus(upgrade) == ZY_UPGRADE_FINISHED; }));
    EXPECT_TRUE(WaitUntil([] { return Connections(kCameraIp) == 0; }, 5s))
        << "left half-closed: " << CountDeviceConnections(kCameraIp, kPort).closeWait;
    EXPECT_EQ(ZYUpgradeGetStatus(upgrade), ZY_UPGRADE_FINISHED) << "the handle still reads";
    ZYUpgradeClose(upgrade);
    std::filesystem::remove(path);
}

TEST_F(SessionConnectionSimTest, ThreadsShareTheConnectionWhileItClosesAndReopens)
{
    // The link idles out in the pauses between the bursts of calls, so opens, calls and closes cross.
    DeviceSession::SetIdleCloseMs(20);
    constexpr int kThreads = 4;
    std::barrier pause(kThreads);
    std::atomic<bool> done{false};
    std::atomic<int> most{0};
    std::thread counter([&] {
        while (!done) {
            most = std::max(most.load(), Connections(kRecorderIp));
            std::this_thread::sleep_for(2ms);
        }
    });
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&, t] {
            for (int i = 0; i < 40; ++i) {
                ZYHANDLE session = 0;
                if (ZYDeviceOpen(&session, CZYUrl(Url(kRecorderIp)), 0, nullptr) != ZY_OK) {
                    ++failures;
                    continue;
                }
                CZYChnOSDCfg osd;
                osd.m_nChannel = t;
                if (ZYDeviceIoControl(session, ZY_CMD_GET_OSD_CFG, nullptr, &osd, 5000) != ZY_OK ||
                    osd.m_nChannel != t)
                    ++failures;
                if (i % 10 == 9) {
                    pause.arrive_and_wait();
                    std::this_thread::sleep_for(std::chrono::milliseconds(kestrel::wire::LinkWatch::kTickMs + 150));
                }
            }
        });
    }
    for (auto& thread : threads)
        thread.join();
    done = true;
    counter.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(most.load(), 1) << "never more than one connection to the device";
    EXPECT_GT(Device(1).loginCount, 1) << "the link idled out between the bursts";
    EXPECT_TRUE(WaitUntil([] { return Connections(kRecorderIp) == 0; }, 5s));
}

} // namespace
