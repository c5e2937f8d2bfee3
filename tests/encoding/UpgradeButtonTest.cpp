// The device list's hidden upgrade button against simulated cameras: its walk logs in and starts
// an upgrade session on every checked camera on a worker thread, refuses a second start while it
// runs, and reaches records only through the device map, so a search meanwhile frees nothing it
// still uses.
#include "CDlgOperate.h"
#include "CDlgTip.h"
#include "CMyColorListCtrlEx.h"
#include "DeadlockWatchdog.h"
#include "DeviceConnections.h"
#include "DeviceListTestFixture.h"
#include "Language.h"
#include "Workspace.h"

#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <atomic>
#include <chrono>
#include <string>

namespace {

const char* const kUpgradeFleet = R"(
[device]
class = camera
mac = 02:4B:46:00:00:01
ip = 127.1.3.1
tcp_port = 9661
user = admin zeduv
upgrade_ms = 300
[device]
class = camera
mac = 02:4B:46:00:00:02
ip = 127.1.3.2
tcp_port = 9662
user = admin zeduv
upgrade_ms = 300
[device]
class = camera
mac = 02:4B:46:00:00:03
ip = 127.1.3.3
tcp_port = 9663
user = admin zeduv
upgrade_ms = 300
)";
constexpr const char* kCameraA = "02:4B:46:00:00:01";
constexpr const char* kCameraB = "02:4B:46:00:00:02";
constexpr const char* kCameraC = "02:4B:46:00:00:03";

// How long the slow camera takes to answer each request: its login outlasts the test's presses
// and a whole search.
constexpr int kSlowAnswerMs = 2500;
constexpr int kWalkLimitMs = 30000;

// Progress reports of the search library's upgrade, as the batch page's callback would get them.
std::atomic<int> g_progressReports{0};
void CountProgress(int, int, int, int, void*)
{
    ++g_progressReports;
}

class UpgradeButton : public DeviceListFixture
{
protected:
    void SetUp() override
    {
        DeviceListFixture::SetUp();
        Open(kUpgradeFleet);
        ASSERT_EQ(List()->topLevelItemCount(), 3);
        CDlgTip::clearShownMessages();
        CDlgTip::clearNextAnswers();
        ASSERT_TRUE(m_folder.isValid());
        m_firmware = m_folder.filePath(QStringLiteral("fw.upf"));
        QFile file(m_firmware);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(4096, '\x11'));
        file.close();
        g_progressReports = 0;
        m_window->SharedWorkspace().PageLinks().upgradeProgress = &CountProgress;
    }

    void Check(std::initializer_list<const char*> macs)
    {
        for (const char* mac : macs)
            List()->topLevelItem(RowOfMac(mac))->setCheckState(0, Qt::Checked);
    }
    // From now on the camera answers every request late.
    void SlowDown(const char* mac)
    {
        m_simulator->modify(m_simulator->indexOfMac(mac).value(), [](kestrel::devsim::DeviceState& device) {
            device.faults.slowMs = kSlowAnswerMs;
        });
    }
    const DeviceRecord* Record(const char* mac) const
    {
        const int row = RowOfMac(mac);
        return row >= 0 ? Panel()->RecordAt(row) : nullptr;
    }
    bool SessionStarted(const char* mac) const
    {
        const DeviceRecord* record = Record(mac);
        return record != nullptr && record->upgradeHandle != 0;
    }
    bool WaitForTheWalkToEnd()
    {
        return QTest::qWaitFor([this] { return !Panel()->UpgradeWalking(); }, kWalkLimitMs);
    }

    QTemporaryDir m_folder;
    QString m_firmware;
};

TEST_F(UpgradeButton, WithoutAFileItAsksForOne)
{
    Check({kCameraB});
    CDlgTip::setNextAnswer(1);
    Panel()->OnBnClickedUpgrade();
    const auto shown = CDlgTip::shownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, CLanguage::Text("info.select_upgrade_file"));
    EXPECT_EQ(shown[0].style, CDlgTip::kStyleInformation);
    EXPECT_FALSE(Panel()->UpgradeWalking());
}

TEST_F(UpgradeButton, StartsASessionOnEveryCheckedDevice)
{
    Check({kCameraA, kCameraB});
    Panel()->UpgradeFileEdit()->setText(m_firmware);
    Panel()->OnBnClickedUpgrade();
    ASSERT_TRUE(WaitForTheWalkToEnd());
    ASSERT_TRUE(SessionStarted(kCameraA));
    ASSERT_TRUE(SessionStarted(kCameraB));
    // The row counted from 1.
    EXPECT_EQ(Record(kCameraB)->upgradeItem, RowOfMac(kCameraB) + 1);
    EXPECT_EQ(Record(kCameraB)->loggedIn, 1);
    EXPECT_EQ(Cell(RowOfMac(kCameraB), CDlgDevInfo::kLoginStateColumn), CLanguage::Text("tx.Logined"));
    EXPECT_FALSE(SessionStarted(kCameraC)) << "not checked";
    EXPECT_TRUE(QTest::qWaitFor([] { return g_progressReports > 0; }, kWalkLimitMs))
        << "progress reaches the batch page's callback";
    EXPECT_TRUE(CDlgTip::shownMessages().isEmpty());
}

// With the batch page's own progress callback, as the program hands it to the walk: the page
// finishes the device of the first row like any other, through the progress messages the callback
// posts to it.
TEST_F(UpgradeButton, TheDeviceInTheFirstRowIsFinishedThroughThePagesProgressHandler)
{
    m_window->SharedWorkspace().PageLinks().upgradeProgress = &CDlgOperate::UpgradeProgressCallback;
    const DeviceRecord* first = Panel()->RecordAt(0);
    ASSERT_NE(first, nullptr);
    const std::string mac = first->mac;
    const std::string ip = first->ip;
    const int port = first->tcpPort;
    Check({mac.c_str()});
    Panel()->UpgradeFileEdit()->setText(m_firmware);
    Panel()->OnBnClickedUpgrade();
    ASSERT_TRUE(WaitForTheWalkToEnd());
    const std::size_t device = m_simulator->indexOfMac(mac).value();
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return m_simulator->snapshot(device).upgradeCount == 1; }, kWalkLimitMs));

    // The end of the upgrade reaches the page, which closes the session and ends the login.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const DeviceRecord* record = Record(mac.c_str());
            return record != nullptr && record->upgradeHandle == 0;
        },
        kWalkLimitMs));
    const DeviceRecord* record = Record(mac.c_str());
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(RowOfMac(mac), 0);
    EXPECT_EQ(record->upgradeItem, 0);
    EXPECT_EQ(record->loggedIn, 0);
    EXPECT_EQ(record->loginHandle, 0);
    EXPECT_EQ(Cell(0, CDlgDevInfo::kLoginStateColumn), CLanguage::Text("tx.unLogin"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return CountDeviceConnections(ip, port).open == 0; }, 5000))
        << CountDeviceConnections(ip, port).open << " connections to the device";
    EXPECT_TRUE(CDlgTip::shownMessages().isEmpty());
}

TEST_F(UpgradeButton, ASecondPressWhileTheWalkLogsInIsRefused)
{
    SlowDown(kCameraA);
    Check({kCameraA, kCameraB});
    Panel()->UpgradeFileEdit()->setText(m_firmware);
    Panel()->OnBnClickedUpgrade();
    EXPECT_TRUE(Panel()->UpgradeWalking());
    // The walk is in camera A's slow login now.
    QTest::qWait(300);
    CDlgTip::setNextAnswer(1);
    {
        const DeadlockWatchdog watchdog("the second press of the upgrade button", std::chrono::seconds(30));
        Panel()->OnBnClickedUpgrade();
    }
    auto shown = CDlgTip::shownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, CLanguage::Text("info.Configuring_wait"));
    EXPECT_EQ(shown[0].style, CDlgTip::kStyleInformation);

    // The first walk goes on to its end and starts both sessions.
    ASSERT_TRUE(WaitForTheWalkToEnd());
    EXPECT_TRUE(SessionStarted(kCameraA));
    EXPECT_TRUE(SessionStarted(kCameraB));

    // Once it has ended, the button starts again (with nothing checked, a walk over nothing).
    for (const char* mac : {kCameraA, kCameraB})
        List()->topLevelItem(RowOfMac(mac))->setCheckState(0, Qt::Unchecked);
    Panel()->OnBnClickedUpgrade();
    EXPECT_TRUE(Panel()->UpgradeWalking());
    ASSERT_TRUE(WaitForTheWalkToEnd());
    EXPECT_EQ(CDlgTip::shownMessages().size(), 1);
}

TEST_F(UpgradeButton, ASearchDuringTheWalkLeavesItNoRecordToReach)
{
    SlowDown(kCameraA);
    Check({kCameraA, kCameraB});
    Panel()->UpgradeFileEdit()->setText(m_firmware);
    Panel()->OnBnClickedUpgrade();
    // While the walk is in camera A's slow login, a search replaces every record; camera A
    // answers it too late to be listed again.
    QTest::qWait(300);
    Panel()->OnBnClickedSearch();
    SettleSearch();
    ASSERT_EQ(RowOfMac(kCameraA), -1);
    ASSERT_TRUE(WaitForTheWalkToEnd());

    // Camera B, found again, is reached through its new record and row.
    ASSERT_TRUE(SessionStarted(kCameraB));
    // The row counted from 1.
    EXPECT_EQ(Record(kCameraB)->upgradeItem, RowOfMac(kCameraB) + 1);
    EXPECT_EQ(Record(kCameraB)->loggedIn, 1);
    // Camera A's login, made for a record that is gone, is logged out at the next search.
    EXPECT_EQ(m_window->PendingLogouts().size(), 1u);
    for (int row = 0; row < List()->topLevelItemCount(); ++row) {
        const DeviceRecord* record = Panel()->RecordAt(row);
        ASSERT_NE(record, nullptr);
        if (record->upgradeHandle != 0) {
            EXPECT_EQ(record->upgradeItem, row + 1) << record->mac;
        }
    }
}

} // namespace
