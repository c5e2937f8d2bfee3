// The recorder channel set-up left open while its recorder goes through what an installer's day
// brings: a restart with a password changed meanwhile, a spell of answering "busy", and a time away
// during which its address answers nothing. The page's timers run for real, as the window's do.

#include "ChannelSettingFixture.h"
#include "LoginFailure.h"
#include "Scoutlink.h"
#include "wire/MessageTypes.h"

#include <QElapsedTimer>
#include <QTimer>
#include <chrono>

namespace {

using namespace channel_setting_fixture;
using namespace std::chrono_literals;
using kestrel::devsim::DeviceState;

// The longest the window's event loop went without running its own timer: what a clipboard read,
// which that loop answers, would have waited meanwhile.
class EventLoopGap final
{
public:
    EventLoopGap()
    {
        m_timer.setInterval(20);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            m_longest = std::max(m_longest, m_sinceLast.restart());
        });
        m_sinceLast.start();
        m_timer.start();
    }
    std::chrono::milliseconds Longest() const { return std::chrono::milliseconds(m_longest); }

private:
    QTimer m_timer;
    QElapsedTimer m_sinceLast;
    qint64 m_longest = 0;
};

class ChannelSettingRecoveryTest : public ChannelSettingTest
{
protected:
    int RefusedLogins() const
    {
        const DeviceState state = m_simulator->snapshot(0);
        const auto it = state.failedLogins.find("admin");
        return it == state.failedLogins.end() ? 0 : it->second;
    }
    // Saves a camera into channel 4 and reads the recorder's table back through another client.
    void SaveReachesTheRecorder(const char* ip)
    {
        SelectChannel(3);
        Edit("ipEdit")->setText(QString::fromLatin1(ip));
        Click("saveButton");
        EXPECT_EQ(TakeMessages(), Texts({"SaveSuccess"}));
        EXPECT_EQ(FreshTable().GetChnSetting(3)->m_strIp, ip);
    }
};

TEST_F(ChannelSettingRecoveryTest, APasswordChangedDuringARestartIsOfferedOnceAndToldOnce)
{
    // A recorder that locks its user after two wrong passwords in a row. It ends, and comes back
    // 4 s later holding an admin password that another client set meanwhile; the page polls its
    // states and its bandwidth, each through a library of its own, every second throughout.
    StartFleet("lock_after = 2\n");
    OpenWindow();
    SelectChannel(3);
    m_simulator->stop();
    QTest::qWait(4000);
    m_simulator->modify(0, [](DeviceState& d) { d.findUser("admin")->password = "N3w-admin"; });
    std::string error;
    ASSERT_TRUE(m_simulator->start(error)) << error;
    QTest::qWait(16000);

    EXPECT_LE(RefusedLogins(), 1) << "the refused password was offered again";
    EXPECT_EQ(PlainDeviceClient(kRecorderIp, 9600).Login("admin", "N3w-admin"), 0) << "the admin is locked";
    const QString refused = LoginFailure::Text(SDK_LOGIN_WRONG_PASSWORD);
    EXPECT_EQ(TakeMessages(), QStringList{refused}) << "told once, not at every poll";
    EXPECT_EQ(Page()->StatusText(), CLanguage::Text("Unknown"));

    // A button pressed afterwards hears why it did nothing, and still sends no password.
    Click("saveButton");
    Click("refreshButton");
    EXPECT_EQ(TakeMessages(), (QStringList{refused, refused}));
    EXPECT_LE(RefusedLogins(), 1);
}

TEST_F(ChannelSettingRecoveryTest, ABusyRecorderIsNotAWrongPassword)
{
    // The recorder restarts and answers every login "busy" for 6 s, then restarts as it was.
    StartFleet();
    OpenWindow();
    SelectChannel(3);
    m_simulator->modify(0, [](DeviceState& d) { d.faults.refuseLogin = kestrel::wire::status::Busy; });
    m_simulator->endSessions(0);
    QTest::qWait(6000);
    EXPECT_GT(m_simulator->snapshot(0).loginsWithPassword["admin123"], 1) << "tried again while busy";
    m_simulator->modify(0, [](DeviceState& d) { d.faults.refuseLogin = 0; });
    m_simulator->endSessions(0);
    QTest::qWait(12000);

    EXPECT_EQ(TakeMessages(), QStringList()) << "a busy recorder was taken for a wrong password";
    SaveReachesTheRecorder("127.0.9.1");
    EXPECT_EQ(kestrel::wire::LoginGate::instance().refusedCount(), 0u);
}

TEST_F(ChannelSettingRecoveryTest, ARecorderThatIsAwayNeverHoldsTheWindow)
{
    // The recorder goes away as a rebooting or unplugged one does: its connections close, then its
    // address takes connections but answers nothing, so that every login waits out its time-out.
    StartFleet();
    OpenWindow();
    SelectChannel(3);
    {
        const EventLoopGap gap;
        m_simulator->modify(0, [](DeviceState& d) { d.faults.silent = true; });
        m_simulator->endSessions(0);
        QTest::qWait(20000);
        EXPECT_LT(gap.Longest(), 1000ms) << "the window waited for the recorder";
    }
    EXPECT_EQ(Page()->StatusText(), CLanguage::Text("Unknown"));

    m_simulator->modify(0, [](DeviceState& d) { d.faults.silent = false; });
    QTest::qWait(12000);
    SaveReachesTheRecorder("127.0.9.2");
    EXPECT_EQ(TakeMessages(), QStringList());
}

} // namespace
