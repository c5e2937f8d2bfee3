// Every open of a device session has the device check its user name and password, also while a
// session of the same device, user name and password stands: a password that another client
// changed is refused at once, user names and passwords never stand in for each other, and an open
// that fails keeps nothing of what it was given.

#include "CZYUrl.h"
#include "DeviceSession.h"
#include "DeviceSessionTable.h"
#include "PlainDeviceClient.h"
#include "SimulatorFixture.h"
#include "WaitUntil.h"

#include <barrier>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;
using kestrel::devsim::DeviceState;

class SessionLoginSimTest : public SimulatorFixture
{
protected:
    void SetUp() override
    {
        SimulatorFixture::SetUp();
        // The links stand through a whole test, so that every open meets a standing one.
        DeviceSession::SetIdleCloseMs(60000);
        ASSERT_TRUE(WaitUntil([] { return Connections(kCameraIp) + Connections(kRecorderIp) == 0; }, 5s));
    }
    void TearDown() override
    {
        DeviceSession::SetIdleCloseMs(0);
        SimulatorFixture::TearDown();
    }

    static int OpenUrl(const std::string& url, ZYHANDLE& session)
    {
        session = 7; // an open that fails must clear it
        return ZYDeviceOpen(&session, CZYUrl(url), 0, nullptr);
    }
    static DeviceSessionTable& Table() { return DeviceSessionTable::Instance(); }
    void SetPassword(std::size_t device, const std::string& password)
    {
        m_simulator->modify(device, [&](DeviceState& d) { d.findUser("admin")->password = password; });
    }
};

TEST_F(SessionLoginSimTest, APasswordChangedByAnotherClientIsRefusedAtTheNextOpen)
{
    const ZYHANDLE session = Open(kCameraIp);
    ASSERT_EQ(ReadInfo(session), ZY_OK);
    ASSERT_EQ(Connections(kCameraIp), 1) << "the link stands while the password changes";
    const std::weak_ptr<DeviceSession> standing = Table().Find(session);
    ASSERT_FALSE(standing.expired());
    const std::size_t listed = Table().Size();

    ASSERT_EQ(PlainDeviceClient::ChangePassword(kCameraIp, kPort, "admin", kPassword, "n3w:pass"), 0);
    ZYHANDLE again = 0;
    EXPECT_EQ(OpenUrl(Url(kCameraIp), again), ZY_ERR_LOGIN) << "the old password";
    EXPECT_EQ(again, 0);
    EXPECT_EQ(Device(0).failedLogins.at("admin"), 1) << "the device was asked";
    // The password is no longer good: neither it nor its session is kept.
    EXPECT_EQ(Table().Lookup(CZYUrl(Url(kCameraIp))), 0);
    EXPECT_EQ(Table().Size(), listed - 1);
    EXPECT_TRUE(standing.expired());
    EXPECT_EQ(ReadInfo(session), ZY_ERR_INVALID_HANDLE);
    EXPECT_EQ(Connections(kCameraIp), 0) << "the device keeps no link of the old password";

    ZYHANDLE fresh = 0;
    ASSERT_EQ(OpenUrl(Url(kCameraIp, "n3w:pass"), fresh), ZY_OK);
    EXPECT_NE(fresh, 0);
    EXPECT_EQ(ReadInfo(fresh), ZY_OK);
    EXPECT_EQ(Connections(kCameraIp), 1);
    EXPECT_EQ(Table().Lookup(CZYUrl(Url(kCameraIp, "n3w:pass"))), fresh);
}

TEST_F(SessionLoginSimTest, UserNamesAndPasswordsNeverStandInForEachOther)
{
    // The camera's admin has the password "q\npw"; user "admin\nq" with "pw" is another login,
    // which the device does not know. Each order of the two opens: the right one opens, the other
    // is refused by the device.
    SetPassword(0, "q\npw");
    const std::string right = CZYUrl::Compose("admin", "q\npw", kCameraIp, kPort, "");
    const std::string other = CZYUrl::Compose("admin\nq", "pw", kCameraIp, kPort, "");
    for (const bool rightFirst : {true, false}) {
        SCOPED_TRACE(rightFirst ? "the right login first" : "the other login first");
        ZYHANDLE opened = 0;
        ZYHANDLE refused = 0;
        if (rightFirst) {
            ASSERT_EQ(OpenUrl(right, opened), ZY_OK);
        }
        EXPECT_EQ(OpenUrl(other, refused), ZY_ERR_LOGIN);
        EXPECT_EQ(refused, 0);
        if (!rightFirst) {
            ASSERT_EQ(OpenUrl(right, opened), ZY_OK);
        }
        EXPECT_EQ(ReadInfo(opened), ZY_OK);
        EXPECT_EQ(Table().Lookup(CZYUrl(other)), 0);
    }
    EXPECT_EQ(Device(0).loginCount, 2);

    // Once the device has such a user, both open: each on a session and a connection of its own.
    m_simulator->modify(0, [](DeviceState& d) { d.users.push_back({"admin\nq", "pw", 1}); });
    ZYHANDLE admin = 0;
    ZYHANDLE user = 0;
    ASSERT_EQ(OpenUrl(right, admin), ZY_OK);
    ASSERT_EQ(OpenUrl(other, user), ZY_OK);
    EXPECT_NE(admin, user);
    EXPECT_EQ(ReadInfo(admin), ZY_OK);
    EXPECT_EQ(ReadInfo(user), ZY_OK);
    EXPECT_EQ(Connections(kCameraIp), 2);
    EXPECT_EQ(Device(0).loginCount, 4);
}

TEST_F(SessionLoginSimTest, AFailedOpenKeepsNothing)
{
    struct Case
    {
        std::string url;
        int expected;
        const char* what;
    };
    const Case cases[] = {
        {Url(kCameraIp, "not-it"), ZY_ERR_LOGIN, "a wrong password"},
        {CZYUrl::Compose("nobody", kPassword, kCameraIp, kPort, ""), ZY_ERR_LOGIN, "no such user"},
        {CZYUrl::Compose("admin", kPassword, kCameraIp, 9700, ""), ZY_ERR_CONNECT, "nothing listens"},
    };
    const std::size_t listed = Table().Size();
    for (const Case& c : cases) {
        for (int attempt = 0; attempt < 2; ++attempt) {
            ZYHANDLE session = 0;
            EXPECT_EQ(OpenUrl(c.url, session), c.expected) << c.what;
            EXPECT_EQ(session, 0) << c.what;
            EXPECT_EQ(Table().Lookup(CZYUrl(c.url)), 0) << c.what;
            EXPECT_EQ(Table().Size(), listed) << c.what;
            EXPECT_EQ(Connections(kCameraIp), 0) << c.what << ": a socket stays";
        }
    }
    EXPECT_EQ(Device(0).failedLogins.at("admin"), 2) << "each wrong password reached the device";
    EXPECT_EQ(Device(0).loginCount, 0);
}

TEST_F(SessionLoginSimTest, OpensOfANewLoginAtOnceShareOneHandleThatStays)
{
    // Each round the recorder's password changes. Two threads open with the new one at the same
    // moment, two with the one before: the new login gets one handle that stays listed and works,
    // the old one is refused and leaves nothing.
    constexpr std::size_t kThreads = 4;
    std::string previous = kPassword;
    for (int round = 0; round < 8; ++round) {
        const std::string password = "round-" + std::to_string(round);
        SetPassword(1, password);
        std::vector<ZYHANDLE> handles(kThreads, 0);
        std::vector<int> results(kThreads, 0);
        std::barrier start(static_cast<std::ptrdiff_t>(kThreads));
        std::vector<std::thread> threads;
        for (std::size_t t = 0; t < kThreads; ++t) {
            threads.emplace_back([&, t] {
                const std::string url = Url(kRecorderIp, t % 2 == 0 ? password : previous);
                start.arrive_and_wait();
                results[t] = ZYDeviceOpen(&handles[t], CZYUrl(url), 0, nullptr);
            });
        }
        for (auto& thread : threads)
            thread.join();
        SCOPED_TRACE("round " + std::to_string(round));
        EXPECT_EQ(results[0], ZY_OK);
        EXPECT_EQ(results[2], ZY_OK);
        EXPECT_NE(handles[0], 0);
        EXPECT_EQ(handles[2], handles[0]);
        EXPECT_EQ(results[1], ZY_ERR_LOGIN);
        EXPECT_EQ(results[3], ZY_ERR_LOGIN);
        EXPECT_EQ(handles[1] + handles[3], 0);
        EXPECT_EQ(Table().Lookup(CZYUrl(Url(kRecorderIp, password))), handles[0]);
        EXPECT_EQ(Table().Lookup(CZYUrl(Url(kRecorderIp, previous))), 0);
        EXPECT_EQ(ReadInfo(handles[0]), ZY_OK);
        EXPECT_EQ(Connections(kRecorderIp), 1);
        previous = password;
    }
}

} // namespace

TEST_F(SessionLoginSimTest, ACallWhosePasswordWasChangedMeanwhileLogsInOnceAndLocksNobodyOut)
{
    // A device that locks its user after two wrong passwords, and a page that polls its session.
    m_simulator->modify(0, [](DeviceState& d) { d.lockAfter = 2; });
    DeviceSession::SetIdleCloseMs(100);
    const ZYHANDLE session = Open(kCameraIp);
    ASSERT_EQ(ReadInfo(session), ZY_OK);
    ASSERT_TRUE(WaitUntil([] { return Connections(kCameraIp) == 0; }, 5s)) << "the link idles out";

    ASSERT_EQ(PlainDeviceClient::ChangePassword(kCameraIp, kPort, "admin", kPassword, "n3w:pass"), 0);
    for (int poll = 0; poll < 5; ++poll)
        EXPECT_EQ(ReadInfo(session), ZY_ERR_LOGIN) << "poll " << poll;
    EXPECT_EQ(Device(0).failedLogins.at("admin"), 1) << "only the first call asked the device";
    EXPECT_EQ(Connections(kCameraIp), 0);

    // The user is not locked: the new password opens, and the old one is refused at its open.
    ZYHANDLE fresh = 0;
    ASSERT_EQ(OpenUrl(Url(kCameraIp, "n3w:pass"), fresh), ZY_OK);
    EXPECT_EQ(ReadInfo(fresh), ZY_OK);
    ZYHANDLE old = 0;
    EXPECT_EQ(OpenUrl(Url(kCameraIp), old), ZY_ERR_LOGIN);
    EXPECT_EQ(ReadInfo(session), ZY_ERR_INVALID_HANDLE) << "the refused open ended the old session";
}
