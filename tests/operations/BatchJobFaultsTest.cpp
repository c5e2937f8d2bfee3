// Batch jobs against faults: requests refused while an upgrade runs, a device that hangs at the
// end of its installation, a stalled device that answers its log-out late, devices that answer
// the password change late, and the passwords a job copies.
#include "BatchPageFixture.h"
#include "CDlgLoginLocal.h"
#include "CDlgModifyPort.h"
#include "CDlgTip.h"
#include "CDlgUpgrade.h"
#include "CxSkinButton.h"
#include "Language.h"
#include "SecretWipe.h"

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>

namespace {

// Three cameras whose installation takes 4 s, and one that stands at 99 % of its installation
// for ever (its session then reports 99 %).
const char* const kLongInstallFleet = R"(
[device]
mac = 02:4B:44:00:02:01
ip = 127.1.0.41
tcp_port = 9641
user = admin zeduv
upgrade_ms = 4000

[device]
mac = 02:4B:44:00:02:02
ip = 127.1.0.42
tcp_port = 9642
user = admin zeduv
upgrade_ms = 4000

[device]
mac = 02:4B:44:00:02:03
ip = 127.1.0.43
tcp_port = 9643
user = admin zeduv
upgrade_ms = 4000

[device]
mac = 02:4B:44:00:02:04
ip = 127.1.0.44
tcp_port = 9644
user = admin zeduv
upgrade_ms = 300
fault = upgrade-stall 99
)";
constexpr const char* kCamA = "02:4B:44:00:02:01";
constexpr const char* kCamB = "02:4B:44:00:02:02";
constexpr const char* kCamC = "02:4B:44:00:02:03";
constexpr const char* kCamHangs = "02:4B:44:00:02:04";

// Two cameras answer every request 1.5 s late, one at once; two more hold another password than
// the one the job names as the old one, one of them slow.
const char* const kSlowFleet = R"(
[device]
mac = 02:4B:44:00:03:01
ip = 127.1.0.51
tcp_port = 9651
user = admin zeduv
fault = slow 1500

[device]
mac = 02:4B:44:00:03:02
ip = 127.1.0.52
tcp_port = 9652
user = admin zeduv

[device]
mac = 02:4B:44:00:03:03
ip = 127.1.0.53
tcp_port = 9653
user = admin zeduv
fault = slow 1500

[device]
mac = 02:4B:44:00:03:04
ip = 127.1.0.54
tcp_port = 9654
user = admin other1
fault = slow 1500

[device]
mac = 02:4B:44:00:03:05
ip = 127.1.0.55
tcp_port = 9655
user = admin other1
)";
constexpr const char* kSlow1 = "02:4B:44:00:03:01";
constexpr const char* kFast = "02:4B:44:00:03:02";
constexpr const char* kSlow2 = "02:4B:44:00:03:03";
constexpr const char* kSlowRefuses = "02:4B:44:00:03:04";
constexpr const char* kFastRefuses = "02:4B:44:00:03:05";

// The slow devices answer the search 1.5 s late too.
constexpr SearchTiming kSlowSearch{2500, 60000};

// A camera whose installation stops at 30 % and which answers a log-out only after 3 s, longer
// than the search library waits for that answer.
const char* const kStallsLogoutLateFleet = R"(
[device]
mac = 02:4B:44:00:04:01
ip = 127.1.0.71
tcp_port = 9671
user = admin zeduv
upgrade_ms = 300
fault = upgrade-stall 30
fault = late 0x0202 3000
)";
constexpr const char* kStallsLogoutLate = "02:4B:44:00:04:01";

class BatchJobFaults : public BatchPageFixture
{
protected:
    // Upgrades the checked devices through the upgrade panel; the confirmation and the end box
    // are answered.
    void StartUpgrade()
    {
        const std::string firmware = m_firmwareFolder.filePath(QStringLiteral("fw.upf")).toStdString();
        WriteFile(firmware, std::string(8192, '\x5A'));
        QTest::mouseClick(Page()->TabButton(CDlgOperate::kPanelUpgrade), Qt::LeftButton);
        Page()->UpgradePanel()->PathEdit()->setText(QString::fromStdString(firmware));
        CDlgTip::setNextAnswer(1); // confirmation
        CDlgTip::setNextAnswer(1); // end box
        QTest::mouseClick(Page()->UpgradePanel()->UpgradeButton(), Qt::LeftButton);
    }

    // The device's item shows the progress of its installation (the second half of the session).
    bool Installing(const char* mac) const
    {
        const QString text = ItemText(mac);
        if (!text.endsWith(QLatin1Char('%')))
            return false;
        return text.section(QStringLiteral("  "), 1).chopped(1).toInt() >= 50;
    }

    // The page takes requests again: Find filters the tree, All brings every device back.
    void ExpectPageAnswers()
    {
        const int refusals = BoxesWith("info.Configuring_wait");
        Page()->FindEdit()->setText(QStringLiteral("127.1.0.41"));
        QTest::mouseClick(Page()->FindButton(), Qt::LeftButton);
        EXPECT_EQ(Page()->RootItem()->childCount(), 1);
        QTest::mouseClick(Page()->AllButton(), Qt::LeftButton);
        EXPECT_EQ(Page()->RootItem()->childCount(), 4);
        EXPECT_EQ(BoxesWith("info.Configuring_wait"), refusals);
    }

    // A ports job over one device runs to its end: the busy rules let the next job start.
    void ExpectLaterPortsChangeWorks(const char* mac, const char* ip, int httpPort)
    {
        for (int i = 0; i < Page()->RootItem()->childCount(); ++i)
            Page()->RootItem()->child(i)->setCheckState(0, Qt::Unchecked);
        Check({mac});
        QTest::mouseClick(Page()->TabButton(CDlgOperate::kPanelPorts), Qt::LeftButton);
        CDlgModifyPort* panel = Page()->PortsPanel();
        panel->HttpEdit()->setText(QString::number(httpPort));
        panel->TcpEdit()->setText(QString::number(Device(mac).tcpPort));
        panel->RtspEdit()->setText(QStringLiteral("554"));
        const int completed = BoxesWith("info.operate_completed");
        CDlgTip::setNextAnswer(1); // confirmation
        CDlgTip::setNextAnswer(1); // end box
        QTest::mouseClick(panel->ModifyButton(), Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([this] { return !Page()->IsBusy(); }));
        EXPECT_EQ(BoxesWith("info.operate_completed"), completed + 1);
        EXPECT_EQ(Device(mac).httpPort, httpPort) << mac;
        EXPECT_EQ(ItemText(mac), StatusText(ip, "tx.success"));
    }

    QTemporaryDir m_firmwareFolder;
};

TEST_F(BatchJobFaults, ADefaultsRequestRefusedDuringAnUpgradeLeavesItsEndAsItWas)
{
    OpenBatch(kLongInstallFleet);
    Page()->Timers().setTimer(CDlgOperate::kPollTimerId, 20);
    for (const DefaultsRequest& request : DefaultsRequests()) {
        SCOPED_TRACE(request.name);
        CDlgTip::clearShownMessages();
        const int defaultsB = Device(kCamB).defaultsCount;
        const int defaultsC = Device(kCamC).defaultsCount;
        Check({kCamA});
        StartUpgrade();
        ASSERT_TRUE(WaitUntil([this] { return Installing(kCamA); }));

        // Two more devices ticked: the request counts three, and is refused.
        Check({kCamB, kCamC});
        CDlgTip::setNextAnswer(1);
        request.press(Page());
        EXPECT_EQ(BoxesWith("info.Configuring_wait"), 1);
        EXPECT_EQ(BoxesWith("msg.Ensure_default_setting") + BoxesWith("msg.Ensure_factory_reset"), 0);

        // The upgrade of its one device ends the job with its box.
        ASSERT_TRUE(WaitUntil([this] { return !Page()->IsBusy(); }, 20000));
        EXPECT_EQ(ItemText(kCamA), StatusText("127.1.0.41", "tx.success"));
        EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
        EXPECT_EQ(Device(kCamB).defaultsCount, defaultsB);
        EXPECT_EQ(Device(kCamC).defaultsCount, defaultsC);
        ExpectPageAnswers();
    }
    EXPECT_EQ(Device(kCamA).upgradeCount, 2);
    ExpectLaterPortsChangeWorks(kCamB, "127.1.0.42", 8081);
    EXPECT_EQ(CDlgTip::pendingAnswerCount(), 0);
}

TEST_F(BatchJobFaults, ADefaultsRequestWithNothingCheckedDuringAnUpgradeKeepsThePageBusy)
{
    OpenBatch(kLongInstallFleet);
    Page()->Timers().setTimer(CDlgOperate::kPollTimerId, 20);
    for (const DefaultsRequest& request : DefaultsRequests()) {
        SCOPED_TRACE(request.name);
        CDlgTip::clearShownMessages();
        Check({kCamA, kCamB});
        StartUpgrade();
        ASSERT_TRUE(WaitUntil([this] { return Installing(kCamA) && Installing(kCamB); }));

        // Both unticked: the request counts none.
        ItemOf(kCamA)->setCheckState(0, Qt::Unchecked);
        ItemOf(kCamB)->setCheckState(0, Qt::Unchecked);
        CDlgTip::setNextAnswer(1);
        request.press(Page());
        EXPECT_EQ(BoxesWith("msg.Sel_dev_first"), 1);
        QTest::qWait(100); // polls run
        EXPECT_TRUE(Page()->IsBusy());
        EXPECT_EQ(BoxesWith("info.operate_completed"), 0);

        // The sessions still hold their records: no search may replace them.
        CDlgTip::setNextAnswer(1);
        Panel()->OnBnClickedSearch();
        EXPECT_FALSE(m_window->IsSearching());
        EXPECT_EQ(BoxesWith("info.Configuring_wait"), 1);

        ASSERT_TRUE(WaitUntil([this] { return !Page()->IsBusy(); }, 20000));
        EXPECT_EQ(ItemText(kCamA), StatusText("127.1.0.41", "tx.success"));
        EXPECT_EQ(ItemText(kCamB), StatusText("127.1.0.42", "tx.success"));
        EXPECT_EQ(Page()->m_nSucceeded, 2);
        EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
        ExpectPageAnswers();
    }
    ExpectLaterPortsChangeWorks(kCamC, "127.1.0.43", 8082);
    EXPECT_EQ(CDlgTip::pendingAnswerCount(), 0);
}

TEST_F(BatchJobFaults, ADeviceThatHangsAtTheEndOfItsInstallationFailsAfterTheRestartBound)
{
    OpenBatch(kLongInstallFleet);
    constexpr int kBoundMs = 3000;
    BatchTiming timing;
    timing.pollMs = 20;
    timing.stallCheckMs = 600000; // fired by hand below
    timing.restartBoundMs = kBoundMs;
    Page()->SetTiming(timing);
    Check({kCamHangs});
    StartUpgrade();
    ASSERT_TRUE(WaitUntil([this] { return ItemText(kCamHangs) == QStringLiteral("127.1.0.44  99%"); }));

    // Stall ticks come every 200 ms; the poll reads 99 % every 20 ms between them, so only the
    // bound can end the session.
    QElapsedTimer since;
    since.start();
    QElapsedTimer sinceTick;
    sinceTick.start();
    qint64 failedAfter = -1;
    ASSERT_TRUE(WaitUntil(
        [&] {
            if (sinceTick.elapsed() >= 200) {
                sinceTick.restart();
                Page()->Timers().fire(CDlgOperate::kStallTimerId);
            }
            if (ItemText(kCamHangs) != StatusText("127.1.0.44", "tx.fail"))
                return false;
            failedAfter = since.elapsed();
            return true;
        },
        20000));
    // The page's clock started at the poll that first showed 99 %, a little before this one.
    EXPECT_GE(failedAfter, kBoundMs - 500);
    EXPECT_FALSE(Page()->IsBusy());
    EXPECT_EQ(Page()->m_nFailed, 1);
    EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
    const DeviceRecord& record = RecordOf(ItemOf(kCamHangs));
    EXPECT_EQ(record.upgradeHandle, 0);
    EXPECT_EQ(record.loggedIn, 0);
    EXPECT_EQ(record.loginHandle, 0);
    ExpectPageAnswers();
}

TEST_F(BatchJobFaults, AStalledDeviceIsLoggedOutOffTheWindowsThread)
{
    OpenBatch(kStallsLogoutLateFleet);
    BatchTiming timing;
    timing.pollMs = 20;
    timing.stallCheckMs = 600000; // fired by hand below
    Page()->SetTiming(timing);
    Check({kStallsLogoutLate});
    StartUpgrade();
    const QString stalled = QStringLiteral("127.1.0.71  65%");
    ASSERT_TRUE(WaitUntil([this, &stalled] { return ItemText(kStallsLogoutLate) == stalled; }));
    const std::size_t device = m_simulator->indexOfMac(kStallsLogoutLate).value();
    ASSERT_EQ(m_simulator->openSessions(device), 2) << "its login and its upgrade session";

    // The second tick without progress gives the device up. The window's thread marks it logged
    // out and goes on; the log-out, which waits for an answer that comes late, is not its to wait.
    Page()->Timers().fire(CDlgOperate::kStallTimerId);
    QElapsedTimer check;
    check.start();
    Page()->Timers().fire(CDlgOperate::kStallTimerId);
    const qint64 checkMs = check.elapsed();
    EXPECT_LT(checkMs, 1000) << "the stall check waited for the log-out's answer";
    EXPECT_EQ(ItemText(kStallsLogoutLate), StatusText("127.1.0.71", "tx.fail"));
    EXPECT_FALSE(Page()->IsBusy());
    const DeviceRecord& record = RecordOf(ItemOf(kStallsLogoutLate));
    EXPECT_EQ(record.loggedIn, 0);
    EXPECT_EQ(record.loginHandle, 0);
    EXPECT_EQ(Cell(RowOfMac(kStallsLogoutLate), CDlgDevInfo::kLoginStateColumn),
              CLanguage::Text("tx.unLogin"));

    // The device was logged out all the same: none of its sessions is left.
    EXPECT_TRUE(WaitUntil([&] { return m_simulator->openSessions(device) == 0; }, 10000))
        << m_simulator->openSessions(device) << " sessions left";
    EXPECT_EQ(Page()->m_nFailed, 1);
    EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
}

TEST_F(BatchJobFaults, APasswordChangeAnsweredLateKeepsTheDevicesAnswer)
{
    OpenBatch(kSlowFleet, kSlowSearch);
    ASSERT_EQ(Page()->RootItem()->childCount(), 5);
    // The two devices of the other password are logged in with it beforehand, so that the job
    // reaches them and their change is refused: the old password it names is not theirs.
    const auto answer = m_answerPrompt;
    m_answerPrompt = [](CDlgLoginLocal* prompt) {
        prompt->PasswordEdit()->clear();
        QTest::keyClicks(prompt->PasswordEdit(), QStringLiteral("other1"));
        QTest::mouseClick(prompt->OkButton(), Qt::LeftButton);
    };
    for (const char* mac : {kSlowRefuses, kFastRefuses}) {
        DeviceRecord* record = &m_window->Devices().at(mac);
        int error = 0;
        ASSERT_EQ(Panel()->LoginDeviceAsk(RowOfMac(mac), &record, error), 1) << mac;
    }
    m_answerPrompt = answer;

    Check({kSlow1, kFast, kSlow2, kSlowRefuses, kFastRefuses});
    ChangePasswordOnPanel("zeduv", "Fresh#2026");
    EXPECT_FALSE(Page()->IsBusy());
    EXPECT_EQ(BoxesWith("info.operate_completed"), 1);

    const struct
    {
        const char* mac;
        const char* ip;
        int port;
        const char* status;
        const char* password;
    } cases[] = {
        {kSlow1, "127.1.0.51", 9651, "tx.success", "Fresh#2026"},
        {kFast, "127.1.0.52", 9652, "tx.success", "Fresh#2026"},
        {kSlow2, "127.1.0.53", 9653, "tx.success", "Fresh#2026"},
        {kSlowRefuses, "127.1.0.54", 9654, "tx.fail", "other1"},
        {kFastRefuses, "127.1.0.55", 9655, "tx.fail", "other1"},
    };
    // A late answer is the device's answer all the same: no change was confirmed with a login, so
    // neither refusing device saw a login with the password it refused.
    EXPECT_EQ(Device(kSlowRefuses).failedLogins["admin"], 0);
    EXPECT_EQ(Device(kFastRefuses).failedLogins["admin"], 0);
    for (const char* mac : {kSlow1, kSlow2, kSlowRefuses})
        EXPECT_EQ(Device(mac).loginsWithPassword.count("Fresh#2026"), 0u) << mac;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.ip);
        EXPECT_EQ(ItemText(c.mac), StatusText(c.ip, c.status));
        EXPECT_EQ(Device(c.mac).findUser("admin")->password, c.password);
        EXPECT_EQ(RecordOf(ItemOf(c.mac)).password, c.password);
        EXPECT_EQ(RecordOf(ItemOf(c.mac)).loggedIn, 1);
        // A client of its own finds the password the item names.
        EXPECT_TRUE(CanLogIn(c.ip, c.port, c.password));
    }
}

TEST(SecretWipe, ATextIsOverwrittenUpToItsCapacity)
{
    std::string text(100, 'p');
    // Shortened: the bytes beyond the new size are still in the buffer.
    text.resize(10);
    const char* bytes = text.data();
    const std::size_t capacity = text.capacity();
    WipeText(text);
    EXPECT_TRUE(text.empty());
    ASSERT_EQ(text.data(), bytes);
    EXPECT_TRUE(std::all_of(bytes, bytes + capacity, [](char c) { return c == '\0'; }));
}

TEST(SecretWipe, WipeOnExitWipesOnEveryWayOut)
{
    std::string first(40, 'a');
    std::string second(40, 'b');
    const auto wipedOnThrow = [&] {
        try {
            const WipeOnExit wipe{&first, &second};
            throw 1;
        } catch (int) {
        }
        return first.empty() && second.empty();
    };
    EXPECT_TRUE(wipedOnThrow());
    const char* bytes = first.data();
    EXPECT_TRUE(std::all_of(bytes, bytes + first.capacity(), [](char c) { return c == '\0'; }));
}

} // namespace
