/*
 * Drives the batch-operation page end to end against simulated devices through the
 * BatchPageFixture. Each fixture test opens the batch page, and most then check device rows, queue
 * answers for the tip boxes, and start a job by clicking a button or calling its handler. Each
 * test then reads row texts, page counters, device records and the simulated devices' state.
 * Counters such as m_prompts and the shown boxes build up within a test, so later jobs either
 * clear the messages first or take a baseline. Upgrade tests shorten or take over the poll and
 * stall timers so jobs finish inside the waits, and a last plain test checks the progress-value
 * mapping.
 */
#include "BatchPageFixture.h"
#include "CDlgConfiguration.h"
#include "CDlgDevInfo.h"
#include "CDlgLoginLocal.h"
#include "CDlgModifyPassword.h"
#include "CDlgModifyPort.h"
#include "CDlgReboot.h"
#include "CDlgTip.h"
#include "CDlgUpgrade.h"
#include "CMyColorListCtrlEx.h"
#include "ConfigHandler.h"
#include "CxSkinButton.h"
#include "Language.h"
#include "Scoutlink.h"
#include "SessionTable.h"
#include "UserMessages.h"

#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidgetItem>
#include <functional>
#include <vector>

namespace {

using BatchJobs = BatchPageFixture;

// kMacOtherPassword holds a different admin password ("other1" elsewhere in this file), so its
// login fails while kMac1 and the recorder take the change; kMac2 stays unchecked and keeps its
// bare address text.
TEST_F(BatchJobs, PortsReachEveryCheckedDeviceAndTheNextSearchFindsThem)
{
    OpenBatch();
    Check({kMac1, kMacRecorder, kMacOtherPassword});
    CDlgModifyPort* panel = Page()->PortsPanel();
    QTest::mouseClick(Page()->TabButton(CDlgOperate::kPanelPorts), Qt::LeftButton);
    panel->HttpEdit()->setText(QStringLiteral("8080"));
    panel->TcpEdit()->setText(QStringLiteral("9000"));
    panel->RtspEdit()->setText(QStringLiteral("554"));
    // Baseline taken before the job because earlier steps may already have restarted the device;
    // the port change must add exactly one reboot.
    const int reboots1 = Device(kMac1).rebootCount;
    // Answers are consumed in the order the boxes appear, so the confirmation's answer is queued
    // before the end box's.
    CDlgTip::setNextAnswer(1); // confirmation
    CDlgTip::setNextAnswer(1); // end box
    QTest::mouseClick(panel->ModifyButton(), Qt::LeftButton);

    // One prompt for the whole job: the typed password is tried on every checked device, and the
    // device it does not fit fails with Login_fail instead of prompting again.
    EXPECT_EQ(m_prompts, 1);
    EXPECT_FALSE(Page()->IsBusy());
    EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
    EXPECT_EQ(BoxesWith("msg.Ensure_modify_port"), 1);
    EXPECT_EQ(ItemText(kMac1), StatusText("127.1.0.21", "tx.success"));
    EXPECT_EQ(ItemText(kMacRecorder), StatusText("127.1.0.24", "tx.success"));
    EXPECT_EQ(ItemText(kMacOtherPassword), StatusText("127.1.0.23", "info.Login_fail"));
    EXPECT_EQ(ItemText(kMac2), QStringLiteral("127.1.0.22"));
    for (const char* mac : {kMac1, kMacRecorder}) {
        const auto device = Device(mac);
        EXPECT_EQ(device.httpPort, 8080) << mac;
        EXPECT_EQ(device.tcpPort, 9000) << mac;
        EXPECT_EQ(device.rtspPort, 554) << mac;
        // A port change leaves each changed record logged out with a zero handle, matching the
        // restart counted below.
        const DeviceRecord& record = RecordOf(ItemOf(mac));
        EXPECT_EQ(record.tcpPort, 9000);
        EXPECT_EQ(record.httpPort, 8080);
        EXPECT_EQ(record.loggedIn, 0);
        EXPECT_EQ(record.loginHandle, 0);
    }
    EXPECT_EQ(Device(kMac1).rebootCount, reboots1 + 1);
    // A recorder has no ONVIF port and keeps none.
    EXPECT_EQ(RecordOf(ItemOf(kMacRecorder)).onvifPort, 0);
    // The camera's ONVIF port follows the new HTTP port, 8080 here.
    EXPECT_EQ(RecordOf(ItemOf(kMac1)).onvifPort, 8080);
    // The device that failed its login keeps its old TCP port 9623.
    EXPECT_EQ(Device(kMacOtherPassword).tcpPort, 9623);

    // The device list shows the new ports at once.
    QCoreApplication::processEvents();
    // Looks through every column of the row from column 2 on, so the check does not depend on
    // which column holds the TCP port.
    const auto listShows = [this](const char* mac, const QString& text) {
        const int listRow = RowOfMac(mac);
        for (int column = 2; column < CDlgDevInfo::kColumnCount; ++column)
            if (Cell(listRow, column) == text)
                return true;
        return false;
    };
    EXPECT_TRUE(listShows(kMac1, QStringLiteral("9000")));
    // kMac2 took no part, so no cell of its row may show 9000.
    EXPECT_FALSE(listShows(kMac2, QStringLiteral("9000")));

    // The next search finds the devices on their new ports; the list shows them.
    Panel()->OnBnClickedSearch();
    SettleSearch();
    const DeviceRecord& found = m_window->Devices().at(kMac1);
    EXPECT_EQ(found.tcpPort, 9000);
    EXPECT_EQ(found.httpPort, 8080);
    EXPECT_TRUE(listShows(kMac1, QStringLiteral("9000")));
    EXPECT_TRUE(CanLogIn("127.1.0.21", 9000, "zeduv"));
}

// Unlike a port change, a password change leaves the record logged in, and the device with another
// password keeps it; afterwards only the new password logs in on 9621.
TEST_F(BatchJobs, PasswordChangeLeavesDevicesLoggedInAndTheNewPasswordWorks)
{
    OpenBatch();
    Check({kMac1, kMacOtherPassword});
    ChangePasswordOnPanel("zeduv", "Fresh#2026");

    EXPECT_FALSE(Page()->IsBusy());
    EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
    EXPECT_EQ(ItemText(kMac1), StatusText("127.1.0.21", "tx.success"));
    EXPECT_EQ(ItemText(kMacOtherPassword), StatusText("127.1.0.23", "info.Login_fail"));
    EXPECT_EQ(Device(kMac1).findUser("admin")->password, "Fresh#2026");
    EXPECT_EQ(Device(kMacOtherPassword).findUser("admin")->password, "other1");
    EXPECT_EQ(RecordOf(ItemOf(kMac1)).loggedIn, 1);
    EXPECT_TRUE(CanLogIn("127.1.0.21", 9621, "Fresh#2026"));
    EXPECT_FALSE(CanLogIn("127.1.0.21", 9621, "zeduv"));

    // The next job starts with plain texts.
    Check({kMac1});
    CDlgTip::setNextAnswer(1);
    CDlgTip::setNextAnswer(1);
    Page()->RebootPanel()->OnBnClickedOk();
    EXPECT_EQ(ItemText(kMacOtherPassword), StatusText("127.1.0.23", "info.Login_fail"));
    EXPECT_EQ(ItemText(kMac1), StatusText("127.1.0.21", "tx.success"));
}

TEST_F(BatchJobs, APasswordThatBreaksTheDeviceRuleEndsTheJobWithTheRuleText)
{
    // Written before OpenBatch so the page sees the rule option when it opens; the ASSERT confirms
    // the flag took effect.
    m_folder.WriteConfig("PASSWORD_RULE", "ShowPasswordRule", "1");
    OpenBatch();
    ASSERT_TRUE(Page()->m_bShowPasswordRule);
    CDlgModifyPassword* panel = Page()->PasswordPanel();
    // Each attempt clears earlier boxes, empties the rule text so a stale one cannot satisfy the
    // check, and queues the confirmation's answer.
    const auto changeTo = [&](const char* password) {
        CDlgTip::clearShownMessages();
        panel->OldEdit()->setText(QStringLiteral("zeduv"));
        panel->NewEdit()->setText(QString::fromLatin1(password));
        panel->ConfirmEdit()->setText(QString::fromLatin1(password));
        panel->SetRuleText(QString());
        CDlgTip::setNextAnswer(1);
        panel->OnBnClickedModify();
    };
    Check({kMac1, kMac2});
    // The simulated devices require 8 characters of 2 kinds.
    changeTo("abcdefg");
    // The expected text is the rule template with PT replaced by the number of kinds and PL by the
    // length, here 2 and 8.
    QString expected = CLanguage::Text("tx.PassWordRule");
    expected.replace(QStringLiteral("PT"), QStringLiteral("2"))
        .replace(QStringLiteral("PL"), QStringLiteral("8"));
    EXPECT_EQ(panel->RuleText(), expected);
    EXPECT_FALSE(Page()->IsBusy());
    // No end box, no status and an unchanged password: the rule failure ends the job before any
    // device is touched.
    EXPECT_EQ(BoxesWith("info.operate_completed"), 0);
    EXPECT_EQ(Device(kMac1).findUser("admin")->password, "zeduv");
    EXPECT_EQ(ItemText(kMac1), QStringLiteral("127.1.0.21"));

    // A device without the rule option: 8 characters of all 4 kinds.
    m_simulator->modify(m_simulator->indexOfMac(kMac1).value(),
                        [](auto& device) { device.zy.ability.SetSupportFunctionOpt(110, false); });
    // Lower case, upper case and digits make only 3 kinds, so the 4-kind rule rejects it and the
    // text reads 4 and 8.
    changeTo("abcDEF12");
    expected = CLanguage::Text("tx.PassWordRule");
    expected.replace(QStringLiteral("PT"), QStringLiteral("4"))
        .replace(QStringLiteral("PL"), QStringLiteral("8"));
    EXPECT_EQ(panel->RuleText(), expected);
    EXPECT_EQ(Device(kMac1).findUser("admin")->password, "zeduv");

    // Extra answer for the end box; changeTo itself queues only the confirmation's.
    CDlgTip::setNextAnswer(1);
    // The '+' adds the fourth kind, so both checked devices take the new password.
    changeTo("abcDEF12+");
    EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
    EXPECT_EQ(Device(kMac1).findUser("admin")->password, "abcDEF12+");
    EXPECT_EQ(Device(kMac2).findUser("admin")->password, "abcDEF12+");
}

// Reboot and defaults each show one confirmation and one end box, and each leaves the affected
// record logged out.
TEST_F(BatchJobs, RebootAndDefaultsShowAStatusPerDeviceAndOneEndBox)
{
    OpenBatch();
    Check({kMac1, kMac2, kMacOtherPassword});
    const int reboots = Device(kMac2).rebootCount;
    CDlgTip::setNextAnswer(1);
    CDlgTip::setNextAnswer(1);
    QTest::mouseClick(Page()->RebootPanel()->RebootButton(), Qt::LeftButton);
    EXPECT_EQ(m_prompts, 1);
    EXPECT_EQ(Device(kMac2).rebootCount, reboots + 1);
    EXPECT_EQ(ItemText(kMac2), StatusText("127.1.0.22", "tx.success"));
    EXPECT_EQ(ItemText(kMacOtherPassword), StatusText("127.1.0.23", "info.Login_fail"));
    EXPECT_EQ(RecordOf(ItemOf(kMac2)).loggedIn, 0);
    EXPECT_EQ(BoxesWith("info.operate_completed"), 1);

    CDlgTip::clearShownMessages();
    Check({kMac1, kMac2});
    // Unchecking kMacOtherPassword keeps it out of the defaults job, so its row stays the bare
    // address.
    ItemOf(kMacOtherPassword)->setCheckState(0, Qt::Unchecked);
    const int defaults = Device(kMac1).defaultsCount;
    CDlgTip::setNextAnswer(1);
    CDlgTip::setNextAnswer(1);
    QTest::mouseClick(Page()->ConfigurationPanel()->DefaultsButton(), Qt::LeftButton);
    EXPECT_EQ(Device(kMac1).defaultsCount, defaults + 1);
    EXPECT_EQ(ItemText(kMac1), StatusText("127.1.0.21", "tx.success"));
    EXPECT_EQ(ItemText(kMacOtherPassword), QStringLiteral("127.1.0.23"));
    EXPECT_EQ(RecordOf(ItemOf(kMac1)).loggedIn, 0);
    EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
    EXPECT_EQ(BoxesWith("msg.Ensure_default_setting"), 1);

    // The hidden factory reset does the same after its own confirmation.
    CDlgTip::clearShownMessages();
    CDlgTip::setNextAnswer(1);
    CDlgTip::setNextAnswer(1);
    // Called directly rather than through a button; it asks with its own box, raises the defaults
    // count once more, and leaves the first tab button in face mode 1.
    Page()->OnBnClickedFactoryReset();
    EXPECT_EQ(BoxesWith("msg.Ensure_factory_reset"), 1);
    EXPECT_EQ(Device(kMac1).defaultsCount, defaults + 2);
    EXPECT_EQ(Page()->TabButton(0)->faceMode(), 1);
}

// A device that restores its defaults or finishes an upgrade ends its login itself, without a
// log-out; the search library must forget each such login all the same, or every job leaves one
// behind per device for as long as the program runs.
TEST_F(BatchJobs, DefaultsAndAFinishedUpgradeLeaveNoLoginBehindInTheLibrary)
{
    OpenBatch();
    // A 20 ms poll reads upgrade progress fast enough for the 20-second wait below.
    Page()->Timers().setTimer(CDlgOperate::kPollTimerId, 20);
    QTemporaryDir folder;
    const std::string firmware = folder.filePath(QStringLiteral("fw.upf")).toStdString();
    // A 64 KiB file filled with one byte value serves as the firmware.
    WriteFile(firmware, std::string(64 * 1024, '\x5A'));
    Page()->UpgradePanel()->PathEdit()->setText(QString::fromStdString(firmware));
    // Each job carries a name for failure messages, the rows it checks, and the click that starts
    // it.
    const struct
    {
        const char* what;
        std::vector<const char*> devices;
        std::function<void()> start;
    } jobs[] = {
        {"Restore Defaults",
         {kMac1, kMac2, kMacRecorder},
         [this] { QTest::mouseClick(Page()->ConfigurationPanel()->DefaultsButton(), Qt::LeftButton); }},
        {"upgrade",
         {kMac1},
         [this] { QTest::mouseClick(Page()->UpgradePanel()->UpgradeButton(), Qt::LeftButton); }},
    };
    // The login table is one shared instance; the count taken before each job must match the count
    // after it.
    const auto& logins = kestrel::scoutlink::SessionTable::instance();
    for (const auto& job : jobs) {
        // The baseline is taken per job, so logins held before the job do not count against it.
        const std::size_t held = logins.loginCount();
        QTreeWidgetItem* root = Page()->RootItem();
        // Clears every check first so each job runs on exactly its own devices.
        for (int i = 0; i < root->childCount(); ++i)
            root->child(i)->setCheckState(0, Qt::Unchecked);
        for (const char* mac : job.devices)
            ItemOf(mac)->setCheckState(0, Qt::Checked);
        CDlgTip::setNextAnswer(1); // confirmation
        CDlgTip::setNextAnswer(1); // end box
        job.start();
        // The upgrade ends only through polled progress, so the test waits up to 20 s for the page
        // to leave its busy state.
        ASSERT_TRUE(WaitUntil([this] { return !Page()->IsBusy(); }, 20000)) << job.what;
        for (const char* mac : job.devices) {
            EXPECT_TRUE(ItemText(mac).endsWith(CLanguage::Text("tx.success"))) << job.what << " " << mac;
            EXPECT_EQ(RecordOf(ItemOf(mac)).loggedIn, 0) << job.what << " " << mac;
        }
        EXPECT_EQ(logins.loginCount(), held) << job.what << ": the library still holds the job's logins";
    }
}

// Only the confirmation's answer is queued: the cancelled prompt ends the job before any end box
// or reboot.
TEST_F(BatchJobs, ACancelledLoginPromptEndsTheJobSilently)
{
    OpenBatch();
    Check({kMac1, kMac2});
    // Run by the fixture for each login prompt; Cancel is clicked instead of entering a password.
    m_answerPrompt = [](CDlgLoginLocal* prompt) {
        QTest::mouseClick(prompt->CancelButton(), Qt::LeftButton);
    };
    const int reboots = Device(kMac1).rebootCount;
    CDlgTip::setNextAnswer(1);
    Page()->RebootPanel()->OnBnClickedOk();
    EXPECT_EQ(m_prompts, 1);
    EXPECT_FALSE(Page()->IsBusy());
    EXPECT_EQ(BoxesWith("info.operate_completed"), 0);
    EXPECT_EQ(Device(kMac1).rebootCount, reboots);

    // The same on the import and upgrade workers.
    QTemporaryDir folder;
    const std::string path = folder.filePath(QStringLiteral("a.coi")).toStdString();
    WriteFile(path, kestrel::devsim::ConfigHandler::exportText(Device(kMac1)));
    Page()->ConfigurationPanel()->PathEdit()->setText(QString::fromStdString(path));
    CDlgTip::setNextAnswer(1);
    Page()->ConfigurationPanel()->OnBnClickedImportConfig();
    // Import and upgrade run on workers, so the test waits for the page to go idle instead of
    // checking at once.
    EXPECT_TRUE(WaitUntil([this] { return !Page()->IsBusy(); }));
    Page()->UpgradePanel()->PathEdit()->setText(QString::fromStdString(path));
    CDlgTip::setNextAnswer(1);
    Page()->UpgradePanel()->OnBnClickedUpgrade();
    EXPECT_TRUE(WaitUntil([this] { return !Page()->IsBusy(); }));
    EXPECT_EQ(m_prompts, 3);
    EXPECT_EQ(BoxesWith("info.operate_completed"), 0);
    EXPECT_EQ(Device(kMac1).importCount, 0);
}

TEST_F(BatchJobs, ImportRunsOnAWorkerAndAMalformedFileFailsOnEveryDevice)
{
    OpenBatch();
    QTemporaryDir folder;
    const std::string good = folder.filePath(QStringLiteral("good.coi")).toStdString();
    const std::string bad = folder.filePath(QStringLiteral("bad.coi")).toStdString();
    auto source = Device(kMac1);
    source.model = "IPC-IMPORTED";
    WriteFile(good, kestrel::devsim::ConfigHandler::exportText(source));
    // The header is well formed but the TCP port is not a number, so the import fails on every
    // device that logs in.
    WriteFile(bad, "[kestrel-device-config]\nformat = 1\ntcp_port = banana\n");

    Check({kMac1, kMacOtherPassword});
    CDlgConfiguration* panel = Page()->ConfigurationPanel();
    panel->PathEdit()->setText(QString::fromStdString(bad));
    CDlgTip::setNextAnswer(1);
    CDlgTip::setNextAnswer(1);
    QTest::mouseClick(panel->ImportButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([this] { return !Page()->IsBusy(); }));
    // The parse failure marks kMac1 tx.fail yet leaves it logged in and unchanged; the
    // other-password device fails at login before the file matters.
    EXPECT_EQ(ItemText(kMac1), StatusText("127.1.0.21", "tx.fail"));
    EXPECT_EQ(ItemText(kMacOtherPassword), StatusText("127.1.0.23", "info.Login_fail"));
    EXPECT_EQ(Device(kMac1).importCount, 0);
    EXPECT_EQ(RecordOf(ItemOf(kMac1)).loggedIn, 1);
    EXPECT_EQ(BoxesWith("info.operate_completed"), 1);

    CDlgTip::clearShownMessages();
    panel->PathEdit()->setText(QString::fromStdString(good));
    CDlgTip::setNextAnswer(1);
    CDlgTip::setNextAnswer(1);
    QTest::mouseClick(panel->ImportButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([this] { return !Page()->IsBusy(); }));
    // The page keeps the path of the last import.
    EXPECT_EQ(Page()->m_strImportPath, good);
    EXPECT_EQ(ItemText(kMac1), StatusText("127.1.0.21", "tx.success"));
    EXPECT_EQ(Device(kMac1).importCount, 1);
    EXPECT_EQ(Device(kMac1).model, "IPC-IMPORTED");
    // A successful import leaves the record logged out.
    EXPECT_EQ(RecordOf(ItemOf(kMac1)).loggedIn, 0);
    EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
    // Only the prompt of the first job: the second found the device logged in, the third device
    // asked again.
    EXPECT_EQ(m_prompts, 2);
}

// A walk that restarts its devices lets the logins they keep go before it begins, as the restart
// would end them anyway, and logs each device in again with the credentials of the login it let go:
// the camera logged in from the device list with its own password is reached without a prompt.
TEST_F(BatchJobs, AWalkThatRestartsItsDevicesLogsThemInAgainWithTheirOwnCredentials)
{
    OpenBatch();
    // A fast poll lets the upgrade finish inside the 20-second wait.
    Page()->Timers().setTimer(CDlgOperate::kPollTimerId, 20);
    QTemporaryDir folder;
    const std::string firmware = folder.filePath(QStringLiteral("fw.upf")).toStdString();
    WriteFile(firmware, std::string(64 * 1024, '\x5A'));
    Page()->UpgradePanel()->PathEdit()->setText(QString::fromStdString(firmware));
    // The camera's own settings: the import changes nothing that the next rows need.
    const std::string config = folder.filePath(QStringLiteral("own.coi")).toStdString();
    WriteFile(config, kestrel::devsim::ConfigHandler::exportText(Device(kMacOtherPassword)));
    Page()->ConfigurationPanel()->PathEdit()->setText(QString::fromStdString(config));
    // sessions: the logins the job makes besides the walk's own (the upgrade session's).
    const struct
    {
        const char* what;
        int sessions;
        std::function<void()> start;
    } jobs[] = {
        {"import", 0,
         [this] { QTest::mouseClick(Page()->ConfigurationPanel()->ImportButton(), Qt::LeftButton); }},
        {"upgrade", 1,
         [this] { QTest::mouseClick(Page()->UpgradePanel()->UpgradeButton(), Qt::LeftButton); }},
        {"Restore Defaults", 0,
         [this] { QTest::mouseClick(Page()->ConfigurationPanel()->DefaultsButton(), Qt::LeftButton); }},
    };
    // Only the camera with its own password is checked, and that password is entered on the list
    // panel so the list login uses it.
    Check({kMacOtherPassword});
    Panel()->PasswordEdit()->setText(QStringLiteral("other1"));
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.what);
        // Logs the camera in from the list before each job; LoginDeviceAt must return 1, so the
        // walk always finds a login to let go.
        DeviceRecord* listed = &m_window->Devices().at(kMacOtherPassword);
        int error = 0;
        ASSERT_EQ(Panel()->LoginDeviceAt(RowOfMac(kMacOtherPassword), &listed, error), 1);
        // Snapshot of the simulated device's counters; the differences below count only the logins
        // made during the job.
        const kestrel::devsim::DeviceState before = Device(kMacOtherPassword);
        const int prompts = m_prompts;
        CDlgTip::clearShownMessages();
        CDlgTip::setNextAnswer(1); // confirmation
        CDlgTip::setNextAnswer(1); // end box
        job.start();
        ASSERT_TRUE(WaitUntil([this] { return !Page()->IsBusy(); }, 20000));
        EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
        EXPECT_EQ(ItemText(kMacOtherPassword), StatusText("127.1.0.23", "tx.success"));
        // No prompt: the walk logs in again with the credentials of the login it let go.
        EXPECT_EQ(m_prompts, prompts);
        const kestrel::devsim::DeviceState after = Device(kMacOtherPassword);
        // The walk's login of the camera was made again, with the camera's own password.
        EXPECT_EQ(after.loginCount, before.loginCount + 1 + job.sessions);
        EXPECT_EQ(after.loginsWithPassword.at("other1"),
                  before.loginsWithPassword.at("other1") + 1 + job.sessions);
        // All three jobs restart the camera, which is why the walk let its login go first.
        EXPECT_EQ(after.rebootCount, before.rebootCount + 1) << "not restarted";
        EXPECT_EQ(RecordOf(ItemOf(kMacOtherPassword)).loggedIn, 0);
    }
}

// Of the four devices, kMac1 succeeds, kMac2 and the recorder fail, and kMacOtherPassword fails
// login; the counters read 1 succeeded and 3 failed, so a login failure counts as failed.
TEST_F(BatchJobs, UpgradeWithAStallAndAFailureEndsOnceWithEveryFlagClear)
{
    OpenBatch();
    // Fast timers: a poll every 20 ms, a stall check every 400 ms.
    Page()->Timers().setTimer(CDlgOperate::kPollTimerId, 20);
    Page()->Timers().setTimer(CDlgOperate::kStallTimerId, 400);
    QTemporaryDir folder;
    const std::string firmware = folder.filePath(QStringLiteral("fw.upf")).toStdString();
    // 256 KiB, which the device later reports as its received firmware size.
    WriteFile(firmware, std::string(256 * 1024, '\x5A'));
    Check({kMac1, kMac2, kMacOtherPassword, kMacRecorder});
    Page()->UpgradePanel()->PathEdit()->setText(QString::fromStdString(firmware));
    CDlgTip::setNextAnswer(1); // confirmation
    CDlgTip::setNextAnswer(1); // end box
    QTest::mouseClick(Page()->UpgradePanel()->UpgradeButton(), Qt::LeftButton);
    // The upgrade flag is set as soon as the job starts.
    EXPECT_TRUE(Page()->m_bUpgradeBusy);
    // The recorder needs two stall ticks without progress.
    ASSERT_TRUE(WaitUntil([this] { return !Page()->IsBusy(); }, 20000));
    EXPECT_EQ(m_prompts, 1);
    EXPECT_EQ(ItemText(kMac1), StatusText("127.1.0.21", "tx.success"));
    EXPECT_EQ(ItemText(kMac2), StatusText("127.1.0.22", "tx.fail"));
    EXPECT_EQ(ItemText(kMacOtherPassword), StatusText("127.1.0.23", "info.Login_fail"));
    EXPECT_EQ(ItemText(kMacRecorder), StatusText("127.1.0.24", "tx.fail"));
    EXPECT_EQ(Page()->m_nSucceeded, 1);
    EXPECT_EQ(Page()->m_nFailed, 3);
    EXPECT_EQ(Device(kMac1).upgradeCount, 1);
    EXPECT_EQ(Device(kMac1).firmwareSize, 256u * 1024u);
    // Each device that got past login ends with its upgrade handle, upgrade item, login flag and
    // login handle all zero.
    for (const char* mac : {kMac1, kMac2, kMacRecorder}) {
        const DeviceRecord& record = RecordOf(ItemOf(mac));
        EXPECT_EQ(record.upgradeHandle, 0) << mac;
        EXPECT_EQ(record.upgradeItem, 0) << mac;
        EXPECT_EQ(record.loggedIn, 0) << mac;
        EXPECT_EQ(record.loginHandle, 0) << mac;
    }
    // Further polls and stall ticks count nothing twice and show no second box.
    QTest::qWait(1000);
    EXPECT_EQ(Page()->m_nSucceeded + Page()->m_nFailed, 4);
    EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
    EXPECT_FALSE(Page()->IsBusy());
}

TEST_F(BatchJobs, TwoStallTicksWithoutProgressFailAStalledUpgrade)
{
    OpenBatch();
    // The poll runs often; the stall check only when the test fires it.
    Page()->Timers().setTimer(CDlgOperate::kPollTimerId, 20);
    // Killing the stall timer leaves only the explicit fire calls below to tick it.
    Page()->Timers().killTimer(CDlgOperate::kStallTimerId);
    QTemporaryDir folder;
    const std::string firmware = folder.filePath(QStringLiteral("fw.upf")).toStdString();
    WriteFile(firmware, std::string(8192, '\x33'));
    Check({kMacRecorder});
    Page()->UpgradePanel()->PathEdit()->setText(QString::fromStdString(firmware));
    CDlgTip::setNextAnswer(1);
    Page()->UpgradePanel()->OnBnClickedUpgrade();
    // The device stalls at 30 % of its installation, the second half of the session's progress.
    const QString stalled = QStringLiteral("127.1.0.24  65%");
    ASSERT_TRUE(WaitUntil([this, &stalled] { return ItemText(kMacRecorder) == stalled; }));

    // While it runs, every other request is refused.
    CDlgTip::setNextAnswer(1);
    // The reboot is refused with the Configuring_wait box and never reaches its own confirmation.
    Page()->RebootPanel()->OnBnClickedOk();
    EXPECT_EQ(BoxesWith("info.Configuring_wait"), 1);
    EXPECT_EQ(BoxesWith("msg.Ensure_reboot"), 0);

    // One tick: still running. The second without progress fails it and ends the job.
    Page()->Timers().fire(CDlgOperate::kStallTimerId);
    EXPECT_TRUE(Page()->IsBusy());
    EXPECT_EQ(ItemText(kMacRecorder), stalled);
    // Answer for the end box that the second tick brings.
    CDlgTip::setNextAnswer(1);
    Page()->Timers().fire(CDlgOperate::kStallTimerId);
    EXPECT_EQ(ItemText(kMacRecorder), StatusText("127.1.0.24", "tx.fail"));
    EXPECT_FALSE(Page()->IsBusy());
    EXPECT_EQ(Page()->m_nFailed, 1);
    EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
    // A stalled device is logged out like any other failed one.
    EXPECT_EQ(RecordOf(ItemOf(kMacRecorder)).loggedIn, 0);
    // The upgrade handle is cleared along with the login.
    EXPECT_EQ(RecordOf(ItemOf(kMacRecorder)).upgradeHandle, 0);
    // Later ticks find nothing to fail.
    Page()->Timers().fire(CDlgOperate::kStallTimerId);
    Page()->Timers().fire(CDlgOperate::kPollTimerId);
    EXPECT_EQ(Page()->m_nFailed, 1);
    EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
}

// A missing file fails each checked device without any upgrade reaching it, yet the job still ends
// with one box.
TEST_F(BatchJobs, AMissingFirmwareFileFailsEveryDevice)
{
    OpenBatch();
    Page()->Timers().setTimer(CDlgOperate::kPollTimerId, 20);
    Check({kMac1, kMac2});
    Page()->UpgradePanel()->PathEdit()->setText(QStringLiteral("/nonexistent/fw.upf"));
    CDlgTip::setNextAnswer(1);
    CDlgTip::setNextAnswer(1);
    Page()->UpgradePanel()->OnBnClickedUpgrade();
    ASSERT_TRUE(WaitUntil([this] { return !Page()->IsBusy(); }));
    EXPECT_EQ(ItemText(kMac1), StatusText("127.1.0.21", "tx.fail"));
    EXPECT_EQ(ItemText(kMac2), StatusText("127.1.0.22", "tx.fail"));
    EXPECT_EQ(Device(kMac1).upgradeCount, 0);
    EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
}

// Neither admin password nor the fixed third string may appear in any line of the simulator log.
TEST_F(BatchJobs, NoPasswordOrUpgradeValueReachesTheSimulatorLog)
{
    OpenBatch();
    Page()->Timers().setTimer(CDlgOperate::kPollTimerId, 20);
    Check({kMac1});
    CDlgModifyPassword* panel = Page()->PasswordPanel();
    panel->OldEdit()->setText(QStringLiteral("zeduv"));
    panel->NewEdit()->setText(QStringLiteral("Hidden#77"));
    panel->ConfirmEdit()->setText(QStringLiteral("Hidden#77"));
    CDlgTip::setNextAnswer(1);
    CDlgTip::setNextAnswer(1);
    panel->OnBnClickedModify();
    // The log check only means something if the new password really reached the device.
    ASSERT_EQ(Device(kMac1).findUser("admin")->password, "Hidden#77");

    QTemporaryDir folder;
    const std::string firmware = folder.filePath(QStringLiteral("fw.upf")).toStdString();
    WriteFile(firmware, std::string(4096, '\x11'));
    Page()->UpgradePanel()->PathEdit()->setText(QString::fromStdString(firmware));
    CDlgTip::setNextAnswer(1);
    CDlgTip::setNextAnswer(1);
    Page()->UpgradePanel()->OnBnClickedUpgrade();
    ASSERT_TRUE(WaitUntil([this] { return !Page()->IsBusy(); }));
    EXPECT_EQ(ItemText(kMac1), StatusText("127.1.0.21", "tx.success"));

    const std::vector<std::string> log = SimulatorLog();
    // An empty log would pass the absence check trivially, so it must hold lines.
    EXPECT_FALSE(log.empty());
    for (const std::string& line : log) {
        for (const char* secret : {"zeduv", "Hidden#77", "61619090242473735858030347471212"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
    }
}

TEST_F(BatchJobs, SearchLibraryProgressReportsCountOnceAndEndTheLogin)
{
    OpenBatch();
    DeviceRecord& record = m_window->Devices().at(kMac1);
    DeviceRecord* listed = &record;
    int error = 0;
    ASSERT_EQ(Panel()->LoginDeviceAt(RowOfMac(kMac1), &listed, error), 1);
    // A non-zero item ties the record to its row; the end report must clear it to 0.
    record.upgradeItem = RowOfMac(kMac1) + 1;
    // The callback only posts; the page takes the value on its own thread.
    CDlgOperate::UpgradeProgressCallback(0, record.loginHandle, 1000, 500, &record);
    EXPECT_EQ(record.upgradeProgress, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(record.upgradeProgress, 25);
    // Total 0 and done -1 map to -1, the end report: the page counts one success, clears the item
    // and logs the record out.
    CDlgOperate::UpgradeProgressCallback(0, record.loginHandle, 0, -1, &record);
    QCoreApplication::processEvents();
    EXPECT_EQ(Page()->m_nSucceeded, 1);
    EXPECT_EQ(record.upgradeItem, 0);
    EXPECT_EQ(record.loggedIn, 0);
    EXPECT_EQ(record.loginHandle, 0);
    // A repeated end and a record the map does not hold change nothing.
    platform::SendMessage(Page(), WM_USER_UPGRADE_PROGRESS, reinterpret_cast<platform::WPARAM>(&record),
                          static_cast<platform::LPARAM>(-1));
    DeviceRecord stranger;
    // A record the page's map does not hold gets -1 back and changes no counter.
    EXPECT_EQ(platform::SendMessage(Page(), WM_USER_UPGRADE_PROGRESS,
                                    reinterpret_cast<platform::WPARAM>(&stranger),
                                    static_cast<platform::LPARAM>(-2)),
              -1);
    EXPECT_EQ(Page()->m_nSucceeded, 1);
    EXPECT_EQ(Page()->m_nFailed, 0);
}

// With a positive total, done/total covers 0 to 50 (1 of 3 gives 16 after truncation); with total
// -1, 50 plus half of done, capped at 100 (37 gives 68, 120 gives 100); with total 0, a negative
// done passes through unchanged.
TEST(BatchUpgradeValues, TheSearchLibraryProgressMapsToHalves)
{
    const struct
    {
        int total;
        int done;
        int value;
    } cases[] = {{1000, 0, 0},   {1000, 500, 25}, {1000, 1000, 50}, {-1, 0, 50}, {-1, 37, 68},
                 {-1, 100, 100}, {-1, 120, 100},  {0, -1, -1},      {0, -2, -2}, {3, 1, 16}};
    for (const auto& c : cases)
        EXPECT_EQ(CDlgOperate::UpgradeProgressValue(c.total, c.done), c.value) << c.total << " " << c.done;
}

} // namespace
