// How the device libraries find a device again after it went away, and when they must not try: a
// wrong password or user (and a locked user or a blacklisted client) stops every login the program
// makes on its own, in whichever library it was refused; busy and a repeated login only delay it.

#include "CZYUrl.h"
#include "DeviceSession.h"
#include "DeviceSessionTable.h"
#include "PlainDeviceClient.h"
#include "Scoutlink.h"
#include "SimulatorFixture.h"
#include "WaitUntil.h"
#include "ZYNetCGI.h"
#include "wire/LoginGate.h"
#include "wire/MessageTypes.h"
#include "wire/RetryPause.h"

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using kestrel::devsim::DeviceState;
namespace status = kestrel::wire::status;

class SessionRecoverySimTest : public SimulatorFixture
{
protected:
    void TearDown() override
    {
        DeviceSession::SetIdleCloseMs(0);
        SimulatorFixture::TearDown();
    }
    // Every login the device was offered with the fixture's password, refused ones too.
    int Offered(std::size_t device) const
    {
        DeviceState state = m_simulator->snapshot(device);
        return state.loginsWithPassword[kPassword];
    }
    static bool Refused(const std::string& ip, const std::string& password = kPassword)
    {
        return kestrel::wire::LoginGate::instance().refused(ip, "admin", password);
    }
    void RefuseLogins(std::size_t device, int withStatus)
    {
        m_simulator->modify(device, [withStatus](DeviceState& d) { d.faults.refuseLogin = withStatus; });
    }
};

TEST_F(SessionRecoverySimTest, OnlyAWrongPasswordOrUserStopsTheBackground)
{
    // The camera restarts and then answers every login with one status.
    struct Case
    {
        int status;
        int callsAnswer;
        bool stops;
    };
    const Case cases[] = {
        {status::WrongPassword, ZY_ERR_LOGIN, true}, {status::NoSuchUser, ZY_ERR_LOGIN, true},
        {status::UserLocked, ZY_ERR_LOGIN, true},    {status::Blacklisted, ZY_ERR_LOGIN, true},
        {status::Busy, ZY_ERR_BUSY, false},          {status::AlreadyLoggedIn, ZY_ERR_BUSY, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("status " + std::to_string(c.status));
        kestrel::wire::LoginGate::instance().forgetAll();
        const ZYHANDLE camera = Open(kCameraIp);
        ASSERT_EQ(ReadInfo(camera), ZY_OK);
        const int offered = Offered(0);
        RefuseLogins(0, c.status);
        m_simulator->endSessions(0);
        ASSERT_TRUE(WaitUntil([&] { return Offered(0) > offered; }, 5s)) << "not tried again";
        EXPECT_TRUE(WaitUntil([&] { return ReadInfo(camera) == c.callsAnswer; }, 5s));
        EXPECT_EQ(Refused(kCameraIp), c.stops);
        if (c.stops) {
            // Longer than the pause before a second try: there is none.
            std::this_thread::sleep_for(kestrel::wire::RetryPause::kFirst * 2 + 500ms);
            EXPECT_EQ(Offered(0), offered + 1) << "a refused login was sent again";
            EXPECT_EQ(ReadInfo(camera), ZY_ERR_LOGIN);
            // Only a user's action offers the password again: an open, once.
            RefuseLogins(0, 0);
            EXPECT_EQ(Offered(0), offered + 1);
            EXPECT_EQ(Open(kCameraIp), camera);
            EXPECT_EQ(Offered(0), offered + 2);
        } else {
            EXPECT_TRUE(WaitUntil([&] { return Offered(0) >= offered + 2; }, 5s)) << "busy ends the tries";
            RefuseLogins(0, 0);
            // Within the longest pause and a login, without an open.
            EXPECT_TRUE(WaitUntil([&] { return ReadInfo(camera) == ZY_OK; }, 10s));
        }
        EXPECT_FALSE(Refused(kCameraIp));
        EXPECT_EQ(ReadInfo(camera), ZY_OK) << "the handle works on";
    }
}

TEST_F(SessionRecoverySimTest, PartsPollingOneRecorderOfferARefusedPasswordOnceBetweenThem)
{
    // A recorder that locks its user after two wrong passwords in a row, polled as a page polls
    // it: its session and its web interface, each from two threads. Another client changes the
    // password, then the recorder restarts.
    m_simulator->modify(1, [](DeviceState& d) { d.lockAfter = 2; });
    const ZYHANDLE session = Open(kRecorderIp);
    ZYHANDLE web = 0;
    ASSERT_EQ(ZYCGIConfigCreate(&web, Url(kRecorderIp, kPassword, "vrncgi/passwordencryption").c_str()), ZY_OK);
    ASSERT_EQ(PlainDeviceClient::ChangePassword(kRecorderIp, kPort, "admin", kPassword, "N3w-admin"), 0);
    m_simulator->endSessions(1);

    std::atomic<bool> done{false};
    std::vector<std::thread> parts;
    for (int i = 0; i < 4; ++i) {
        parts.emplace_back([&, i] {
            char texts[4][16];
            while (!done) {
                if (i % 2 == 0)
                    ReadInfo(session);
                else
                    ZYCGIConfigGetBandwidth(web, &texts);
                std::this_thread::sleep_for(50ms);
            }
        });
    }
    std::this_thread::sleep_for(8s);
    done = true;
    for (auto& part : parts)
        part.join();

    const DeviceState recorder = m_simulator->snapshot(1);
    EXPECT_EQ(recorder.failedLogins.count("admin") ? recorder.failedLogins.at("admin") : 0, 1);
    EXPECT_EQ(PlainDeviceClient(kRecorderIp, kPort).Login("admin", "N3w-admin"), 0) << "the admin is locked";
    ZYCGIConfigDestroy(web);
}

TEST_F(SessionRecoverySimTest, ARefusalTheSearchLibraryMetStopsTheSessionsToo)
{
    // The device list logs in to the camera with the old password after another client changed
    // it: that refusal, in one library, keeps the session library from offering the same password
    // when the camera restarts.
    const ZYHANDLE camera = Open(kCameraIp);
    ASSERT_EQ(ReadInfo(camera), ZY_OK);
    ASSERT_EQ(PlainDeviceClient::ChangePassword(kCameraIp, kPort, "admin", kPassword, "N3w-admin"), 0);
    char output[64] = {};
    int error = 0;
    EXPECT_EQ(SDK_Login(kCameraIp, kPort, "admin", kPassword, output, &error, 0, 0, 0, 0), 0);
    EXPECT_EQ(error, SDK_LOGIN_WRONG_PASSWORD);
    const int offered = Offered(0);
    m_simulator->endSessions(0);
    EXPECT_TRUE(WaitUntil([&] { return ReadInfo(camera) == ZY_ERR_LOGIN; }, 5s));
    std::this_thread::sleep_for(kestrel::wire::RetryPause::kFirst * 2);
    EXPECT_EQ(Offered(0), offered) << "the session offered the refused password";
}

TEST_F(SessionRecoverySimTest, ACallThatMeetsAnotherLoginOfItsDeviceWaitsForItAndGoesOn)
{
    // The link closed for idleness; as the next call makes it again, another part of the program
    // (the device list, a live view) is logging in to the same camera and user.
    DeviceSession::SetIdleCloseMs(200);
    const ZYHANDLE camera = Open(kCameraIp);
    ASSERT_EQ(ReadInfo(camera), ZY_OK);
    ASSERT_TRUE(WaitUntil([] { return Connections(kCameraIp) == 0; }, 5s));
    kestrel::wire::LoginGate::Turn other = kestrel::wire::LoginGate::instance().take(
        kCameraIp, "admin", kPassword, kestrel::wire::LoginInitiative::User);
    ASSERT_TRUE(other);
    std::atomic<bool> ended{false};
    std::thread otherLogin([&] {
        std::this_thread::sleep_for(300ms);
        ended = true;
        other.settle(kestrel::wire::LoginOutcome::Accepted);
    });
    EXPECT_EQ(ReadInfo(camera), ZY_OK) << "failed for the other login";
    EXPECT_TRUE(ended);
    otherLogin.join();
    EXPECT_FALSE(DeviceSessionTable::Instance().Find(camera)->Away());
    EXPECT_EQ(ReadInfo(camera), ZY_OK);
}

} // namespace
