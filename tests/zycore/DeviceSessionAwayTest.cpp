// A session whose device went away, behind the transport seam: its calls never make the link on
// the caller's thread, and the background stops making it once the calls have stopped for the hold.

#include "DeviceSession.h"
#include "WaitUntil.h"
#include "ZYCore.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

// A device that can go away: its links end, and new ones cannot be made. It records the thread of
// every attempt to make a link.
class AwayDevice final
{
public:
    DeviceTransportFactory Factory()
    {
        return [this](const CZYUrl&, int, kestrel::wire::LoginInitiative,
                      std::unique_ptr<DeviceTransport>& transport) {
            std::lock_guard lock(m_mutex);
            m_attempts.push_back(std::this_thread::get_id());
            if (m_away)
                return static_cast<int>(ZY_ERR_CONNECT);
            transport = std::make_unique<Link>(m_up);
            return static_cast<int>(ZY_OK);
        };
    }
    void GoAway()
    {
        std::lock_guard lock(m_mutex);
        m_away = true;
        *m_up = false;
    }
    // Attempts made on that thread, and on any other.
    int AttemptsOn(std::thread::id thread)
    {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(std::count(m_attempts.begin(), m_attempts.end(), thread));
    }
    int AttemptsElsewhere(std::thread::id thread)
    {
        const int on = AttemptsOn(thread);
        std::lock_guard lock(m_mutex);
        return static_cast<int>(m_attempts.size()) - on;
    }

private:
    class Link final : public DeviceTransport
    {
    public:
        explicit Link(std::shared_ptr<std::atomic<bool>> up) : m_up(std::move(up)) {}
        int Request(std::uint32_t, const std::vector<std::uint8_t>&, std::vector<std::uint8_t>& answer,
                    int) override
        {
            answer.clear();
            return *m_up ? ZY_OK : ZY_ERR_CONNECT;
        }
        bool IsOpen() override { return *m_up; }
        bool Ended() const override { return !*m_up; }

    private:
        std::shared_ptr<std::atomic<bool>> m_up;
    };

    std::mutex m_mutex;
    bool m_away = false;
    std::shared_ptr<std::atomic<bool>> m_up = std::make_shared<std::atomic<bool>>(true);
    std::vector<std::thread::id> m_attempts;
};

class DeviceSessionAwayTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ZYSetDeviceTransportFactory(m_device.Factory());
        const CZYUrl url(CZYUrl::Compose("admin", "pw", "127.0.0.9", 34567, ""));
        m_session = std::make_shared<DeviceSession>(url);
        ASSERT_EQ(m_session->Open(1000), ZY_OK);
        m_device.GoAway();
    }
    void TearDown() override
    {
        DeviceSession::SetRecoveryHoldMs(0);
        ZYSetDeviceTransportFactory({});
    }
    int Call()
    {
        std::vector<std::uint8_t> answer;
        return m_session->Request(1, {}, answer, 1000);
    }

    const std::thread::id m_caller = std::this_thread::get_id();
    AwayDevice m_device;
    std::shared_ptr<DeviceSession> m_session;
};

TEST_F(DeviceSessionAwayTest, CallsWhileAwayNeverMakeTheLinkOnTheCallersThread)
{
    // Calls keep coming while the background tries, and each fails at once.
    ASSERT_TRUE(WaitUntil([&] {
        EXPECT_EQ(Call(), ZY_ERR_CONNECT);
        return m_device.AttemptsElsewhere(m_caller) >= 2;
    }, 20s)) << "the background never tried";
    EXPECT_TRUE(m_session->Away());
    EXPECT_EQ(m_device.AttemptsOn(m_caller), 1) << "only the open made a link on the caller's thread";
}

TEST_F(DeviceSessionAwayTest, TheBackgroundRestsOnceCallsStopForTheHoldAndTheNextCallWakesIt)
{
    DeviceSession::SetRecoveryHoldMs(200);
    EXPECT_EQ(Call(), ZY_ERR_CONNECT);
    // Within the hold it tries at once; its next try, a pause later, finds the calls stopped.
    ASSERT_TRUE(WaitUntil([&] { return !m_session->Retrying(); }, 20s)) << "the background never rests";
    const int tries = m_device.AttemptsElsewhere(m_caller);
    EXPECT_LE(tries, 1);
    EXPECT_TRUE(m_session->Away());

    EXPECT_EQ(Call(), ZY_ERR_CONNECT);
    EXPECT_TRUE(WaitUntil([&] { return m_device.AttemptsElsewhere(m_caller) > tries; }, 20s))
        << "a call does not wake the resting background";
    EXPECT_EQ(m_device.AttemptsOn(m_caller), 1);
}

} // namespace
