// The batch page's upgrade under a hard descriptor limit that the program cannot raise: the
// devices take turns and every one is upgraded, the walk never waits for descriptors that cannot
// come free, and it stops waiting when the page goes. The limit is lowered for good, so these
// tests have a program of their own.
#include "CDlgLoginLocal.h"
#include "CDlgTip.h"
#include "ChildFleetBatchFixture.h"
#include "DeadlockWatchdog.h"
#include "DeviceConnections.h"
#include "OpenDescriptors.h"
#include "UpgradeDescriptorGate.h"

#include <QTest>
#include <QThreadPool>
#include <atomic>
#include <chrono>
#include <memory>
#include <sys/resource.h>
#include <thread>

namespace {

// Low enough that the fleet's two connections per device cannot all be open at once; the
// installations take long enough that, started all at once, they would all hold them together.
constexpr long kHardLimit = 256;
constexpr int kDevices = 160;
// A device whose installation stops at 30 %; its MAC sorts before the others, so a walk reaches
// it first.
constexpr const char* kStalledMac = "02:4B:52:00:00:01";
constexpr const char* kStalledIp = "127.63.200.1";

class BatchUpgradeQueue : public ChildFleetBatchFixture
{
public:
    static void SetUpTestSuite()
    {
        auto devices = Devices(kDevices, "127.63.0.1", 4000);
        kestrel::devsim::DeviceState stalled = devices.front();
        stalled.mac = kStalledMac;
        stalled.ip = kStalledIp;
        stalled.faults.upgradeStallAt = 30;
        devices.push_back(stalled);
        // The child plays the fleet with the limits this program had at its start.
        s_fleet = std::make_unique<ChildFleet>();
        if (!s_fleet->Start(devices, s_error))
            return;
        const rlimit low{kHardLimit, kHardLimit};
        if (::setrlimit(RLIMIT_NOFILE, &low) != 0)
            s_error = "cannot lower the descriptor limit";
    }
    static void TearDownTestSuite() { s_fleet.reset(); }

protected:
    void SetUp() override
    {
        ChildFleetBatchFixture::SetUp();
        ASSERT_TRUE(s_error.empty()) << s_error;
        ASSERT_NO_FATAL_FAILURE(OpenOnChildFleet());
        ASSERT_EQ(Page()->RootItem()->childCount(), kDevices + 1);
    }

    // The devices that upgrade to the end, in the tree's order.
    std::vector<std::string> HealthyMacs() const
    {
        std::vector<std::string> macs;
        for (int i = 0; i < Page()->RootItem()->childCount(); ++i) {
            const std::string mac = RecordOf(Page()->RootItem()->child(i)).mac;
            if (mac != kStalledMac)
                macs.push_back(mac);
        }
        return macs;
    }

    static std::unique_ptr<ChildFleet> s_fleet;
    static std::string s_error;
};

std::unique_ptr<ChildFleet> BatchUpgradeQueue::s_fleet;
std::string BatchUpgradeQueue::s_error;

TEST_F(BatchUpgradeQueue, EveryDeviceUpgradesInTurnsBelowTheHardLimit)
{
    const std::vector<std::string> macs = HealthyMacs();
    ASSERT_GT(CountOpenDescriptors().open + 2 * static_cast<int>(macs.size()), kHardLimit)
        << "the devices would all fit at once";
    CheckOnly(macs);
    DescriptorPeak peak(std::chrono::milliseconds(2));
    peak.Start();
    ASSERT_TRUE(UpgradeChecked(WriteFirmware("V7.1.0"), 180000));
    const OpenDescriptors most = peak.Stop();

    EXPECT_EQ(ItemsWithStatus(macs, "tx.success"), kDevices);
    EXPECT_EQ(Page()->m_nFailed, 0);
    EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
    // The limit was never reached: no socket of the job was refused.
    EXPECT_LT(most.open, kHardLimit) << most.sockets << " of them sockets";
    EXPECT_TRUE(WaitUntil([] { return CountDeviceConnections("", 9600).open == 0; }, 10000));
    EXPECT_EQ(DevicesAtVersion(macs, "V7.1.0"), kDevices);
}

// With no descriptor to spare and nothing of the walk running, waiting would be for ever: the walk
// gives up on every device, naming the cause, and the job ends with its box. Once no room came for
// the first device, the others fail at once instead of each waiting the walk's settle again.
TEST_F(BatchUpgradeQueue, WithNoDescriptorToSpareEveryDeviceFailsNamingTheCause)
{
    constexpr int kGivenUp = 20;
    std::vector<std::string> macs = HealthyMacs();
    macs.resize(kGivenUp);
    CheckOnly(macs);
    const std::string firmware = WriteFirmware("V7.2.0");
    {
        const ScopedSoftDescriptorLimit exhausted(CountOpenDescriptors().open + 10);
        ASSERT_TRUE(exhausted.IsSet());
        // Half of what a settle per device would take.
        constexpr int kBoundMs = kGivenUp * static_cast<int>(UpgradeDescriptorGate::kSettle.count()) / 2;
        ASSERT_TRUE(UpgradeChecked(firmware, kBoundMs)) << "the devices each waited for room";
    }
    for (const std::string& mac : macs) {
        const DeviceRecord& record = RecordOf(ItemOf(mac));
        EXPECT_EQ(ItemText(mac), StatusText(record.ip.c_str(), "info.Connection_limit"));
        EXPECT_EQ(record.loggedIn, 0) << mac;
    }
    EXPECT_EQ(Page()->m_nFailed, kGivenUp);
    EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
    EXPECT_EQ(m_prompts, 0) << "no device was logged in";
    EXPECT_EQ(DevicesAtVersion(macs, "V7.2.0"), 0);
}

// The toolkit draws large areas on the threads of its global pool, and each of those threads holds
// a descriptor (its event loop's) from its start to its expiry. All of them are started now and
// kept, so that none comes or goes while a test counts descriptors. The tasks read only these
// atomics: the pool's hand-over of a task is invisible to the thread checker.
std::atomic<int> g_poolThreads{0};
std::atomic<int> g_poolStarted{0};
std::atomic<int> g_poolFinished{0};

void StartEveryPoolThread()
{
    constexpr int kWaitMs = 10000;
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    g_poolThreads = pool->maxThreadCount();
    g_poolStarted = 0;
    g_poolFinished = 0;
    for (int i = 0; i < g_poolThreads; ++i)
        pool->start([] {
            // Each task holds its thread until every one runs, so that each runs on its own.
            ++g_poolStarted;
            for (int waited = 0; g_poolStarted < g_poolThreads && waited < kWaitMs; ++waited)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ++g_poolFinished;
        });
    for (int waited = 0; g_poolFinished < g_poolThreads && waited < kWaitMs; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

// The stalled device holds its two connections and the room for one more device is not there: the
// walk waits before the second device for as long as the stalled one runs, and stops waiting when
// the page goes. (It leaves the stalled device's login open, so it runs last.)
TEST_F(BatchUpgradeQueue, AWalkWaitingForDescriptorsStopsWhenThePageCloses)
{
    const std::string second = HealthyMacs().front();
    ASSERT_LT(Page()->RootItem()->indexOfChild(ItemOf(kStalledMac)),
              Page()->RootItem()->indexOfChild(ItemOf(second)));
    CheckOnly({kStalledMac, second});
    StartEveryPoolThread();
    // The limit is set at the job's login prompt: the walk has let the stalled device through and
    // opened nothing for it yet. Room for its two connections and one descriptor more, not for the
    // next device's; counted there, nothing opened or closed meanwhile can take the spare.
    std::unique_ptr<ScopedSoftDescriptorLimit> room;
    const auto answer = m_answerPrompt;
    m_answerPrompt = [&room, &answer](CDlgLoginLocal* prompt) {
        room = std::make_unique<ScopedSoftDescriptorLimit>(CountOpenDescriptors().open +
                                                           CDlgOperate::kUpgradeDescriptorReserve +
                                                           CDlgOperate::kUpgradeDescriptorsPerDevice + 1);
        answer(prompt);
    };
    StartUpgrade(WriteFirmware("V7.3.0"));
    ASSERT_TRUE(WaitUntil([&room] { return room != nullptr; }, 30000)) << "no login prompt";
    ASSERT_TRUE(room->IsSet());
    const QString installing = QString::fromLatin1(kStalledIp) + QStringLiteral("  65%");
    ASSERT_TRUE(WaitUntil([this, &installing] { return ItemText(kStalledMac) == installing; }, 30000))
        << ItemText(kStalledMac).toStdString();
    // Longer than the walk waits for descriptors when nothing of it runs.
    QTest::qWait(3000);
    EXPECT_EQ(ItemText(second), QString::fromStdString(RecordOf(ItemOf(second)).ip)) << "not started";
    EXPECT_EQ(RecordOf(ItemOf(second)).loggedIn, 0);
    EXPECT_TRUE(Page()->IsBusy());
    {
        const DeadlockWatchdog watchdog("closing the window while the upgrade walk waits",
                                        std::chrono::seconds(30));
        m_window.reset();
    }
    EXPECT_EQ(m_prompts, 1);
}

} // namespace
