// The batch jobs that run on worker threads: configuration import and firmware upgrade, with the
// two timers that follow the upgrade sessions and the search library's progress reports.
//
// A worker never touches a widget or a DeviceRecord itself: it reads and writes them through
// RunOnPageThread (a blocking send to the page) or a post, and runs only the slow device calls
// on its own thread with copies.
#include "CDlgConfiguration.h"
#include "CDlgOperate.h"
#include "CDlgTip.h"
#include "CDlgUpgrade.h"
#include "CMyTreeCtrl.h"
#include "CZYUrl.h"
#include "DeviceLoginService.h"
#include "Language.h"
#include "Scoutlink.h"
#include "SecretWipe.h"
#include "Tool.h"
#include "UpgradeDescriptorGate.h"
#include "UserMessages.h"
#include "Workspace.h"
#include "ZYCore.h"
#include "ZYPrintf.h"

#include <QTreeWidgetItem>
#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// The value the device's upgrade service expects three times when a session opens. It is a
// fixed value of the upgrade protocol, not a user's secret; it is never printed.
constexpr char kUpgradeValue[33] = "61619090242473735858030347471212";

// The page the search library's progress callback reports to.
std::atomic<CDlgOperate*> g_operatePage{nullptr};

int IgnoreUpgradeEvent(CZYObject*, ZYHANDLE, int, int)
{
    return 0;
}

} // namespace

// ---- Configuration import

platform::LRESULT CDlgOperate::OnImportConfig()
{
    if (!BeginJob(m_bImportBusy))
        return -1;
    m_strImportPath = ConfigurationPanel()->ImportPath();
    std::vector<JobDevice> devices = CheckedDevices();
    ReleaseIdleLogins(devices);
    if (m_importThread.joinable())
        m_importThread.join();
    m_importThread =
        std::thread(&CDlgOperate::ImportConfigThreadProc, this, std::move(devices), m_strImportPath);
    return 1;
}

void CDlgOperate::ImportConfigThreadProc(std::vector<JobDevice> devices, std::string path)
{
    DeviceLoginService* login = nullptr;
    RunOnPageThread([&] {
        login = SharedWorkspace().PageLinks().deviceLogin;
        return 1;
    });
    bool askFirst = true;
    std::string user;
    std::string password;
    for (const JobDevice& device : devices) {
        if (m_closing)
            break;
        int error = 0;
        const int result = LogInForWalk(login, device, askFirst, error, user, password);
        if (result == -2) {
            RunOnPageThread([&] {
                m_bImportBusy = false;
                return 1;
            });
            WipeText(password);
            return;
        }
        int handle = 0;
        RunOnPageThread([&] {
            device.record->statusTextChanged = 1;
            if (result != 1)
                SetItemStatus(device.item, LoginFailureKey(error));
            handle = device.record->loginHandle;
            return 1;
        });
        if (result != 1 || m_closing)
            continue;
        const bool imported = SDK_ImportConfigFile(handle, path.c_str(), 0, 0, 0, 0, 1) != 0;
        if (imported)
            SDK_Logout(handle);
        RunOnPageThread([&] {
            if (imported)
                DropLogin(*device.record, false);
            SetItemStatus(device.item, imported ? "tx.success" : "tx.fail");
            return 1;
        });
    }
    WipeText(password);
    RunOnPageThread([&] {
        ShowInfo("info.operate_completed", CDlgTip::kStyleInformation);
        m_bImportBusy = false;
        return 1;
    });
}

// ---- Firmware upgrade

platform::LRESULT CDlgOperate::OnStartUpgrade()
{
    Tool::CountCheckedTreeItems(Tree(), m_nSelected);
    if (m_nSelected == 0) {
        ShowInfo("msg.Sel_dev_first", CDlgTip::kStyleInformation);
        return -1;
    }
    if (RootItem() == nullptr)
        return -1;
    m_upgradeTotal = m_nSelected;
    m_bUpgradeBusy = true;
    ResetItemTexts();
    {
        const std::lock_guard<std::mutex> lock(m_csCounters);
        m_nSucceeded = 0;
        m_nFailed = 0;
    }
    m_strFirmwarePath = UpgradePanel()->FirmwarePath();
    m_upgradeWalkDone = false;
    m_upgradeCompleted = false;
    m_upgradeCancelled = false;
    std::vector<JobDevice> devices = CheckedDevices();
    ReleaseIdleLogins(devices);
    if (m_upgradeThread.joinable())
        m_upgradeThread.join();
    m_upgradeThread =
        std::thread(&CDlgOperate::UpgradeThreadProc, this, std::move(devices), m_strFirmwarePath);
    return 1;
}

void CDlgOperate::UpgradeThreadProc(std::vector<JobDevice> devices, std::string firmwarePath)
{
    DeviceLoginService* login = nullptr;
    RunOnPageThread([&] {
        login = SharedWorkspace().PageLinks().deviceLogin;
        return 1;
    });
    bool askFirst = true;
    std::string user;
    std::string password;
    int walked = 0;
    const UpgradeDescriptorGate gate(kUpgradeDescriptorsPerDevice + kUpgradeDescriptorReserve);
    bool noRoom = false;
    for (const JobDevice& device : devices) {
        if (m_closing)
            break;
        if (!noRoom) {
            UpgradeDescriptorGate::Result room = gate.Wait(m_closing, m_upgradeSessionCount);
            // The logins released for the walk free their descriptors as their log-outs end:
            // room may still come while any is under way.
            while (room == UpgradeDescriptorGate::Result::Exhausted && WaitForBackgroundLogouts())
                room = gate.Wait(m_closing, m_upgradeSessionCount);
            if (room == UpgradeDescriptorGate::Result::Closing)
                break;
            // Nothing of the walk runs and no descriptor came free: none will for the devices
            // after this one either, so they are given up on at once instead of each waiting.
            noRoom = room == UpgradeDescriptorGate::Result::Exhausted;
        }
        if (noRoom) {
            ++walked;
            RunOnPageThread([&] {
                CountWalkFailure(device.item, *device.record, "info.Connection_limit");
                return 1;
            });
            continue;
        }
        int error = 0;
        const int result = LogInForWalk(login, device, askFirst, error, user, password);
        if (result == -2) {
            // The devices walked so far still finish; the job ends with the last of them.
            RunOnPageThread([&] {
                m_upgradeCancelled = true;
                m_upgradeTotal = walked;
                return 1;
            });
            break;
        }
        ++walked;
        std::string url;
        int loginHandle = 0;
        RunOnPageThread([&] {
            DeviceRecord& target = *device.record;
            if (result != 1) {
                CountWalkFailure(device.item, target, LoginFailureKey(error));
                return 1;
            }
            target.statusTextChanged = 1;
            url = CZYUrl::Compose(target.userName, target.password, target.ip, target.tcpPort, "");
            loginHandle = target.loginHandle;
            return 1;
        });
        if (result != 1 || url.empty())
            continue;

        ZYHANDLE session = 0;
        bool attached = false;
        if (ZYUpgradeOpen(&session, url.c_str(), kUpgradeValue, kUpgradeValue, kUpgradeValue) == 0 &&
            ZYUpgradeStart(session, firmwarePath.c_str()) == 0 &&
            ZYUpgradeAttach(session, this, &IgnoreUpgradeEvent) == 0)
            attached = true;
        WipeText(url);
        if (!attached) {
            // A session that did not start is released, not only stopped. The device is given
            // up on, so its login ends too, here rather than on the page's thread: a log-out waits
            // for the device's answer.
            ZYUpgradeStop(session);
            ZYUpgradeClose(session);
            session = 0;
            SDK_Logout(loginHandle);
        }
        const int row = static_cast<int>(&device - devices.data());
        const int published = RunOnPageThread([&] {
            DeviceRecord& target = *device.record;
            if (!attached) {
                DropLogin(target, false);
                CountWalkFailure(device.item, target, "tx.fail");
                return 1;
            }
            target.upgradeHandle = session;
            target.upgradeItem = row + 1;
            target.upgradeProgress = 0;
            target.upgradeStallTicks = 0;
            m_upgradeSessions.insert(&target);
            m_upgradeSessionCount = m_upgradeSessions.size();
            return 1;
        });
        // The page is going away: nobody will follow this session.
        if (attached && published == 0)
            ZYUpgradeClose(session);
    }
    WipeText(password);
    platform::PostMessage(this, kMsgUpgradeWalkDone, 0, 0);
}

void CDlgOperate::CountWalkFailure(QTreeWidgetItem* item, DeviceRecord& record, const char* statusKey)
{
    {
        const std::lock_guard<std::mutex> lock(m_csCounters);
        ++m_nFailed;
    }
    record.statusTextChanged = 1;
    SetItemStatus(item, statusKey);
}

void CDlgOperate::FinishUpgradeDevice(QTreeWidgetItem* item, DeviceRecord& record, bool succeeded)
{
    {
        const std::lock_guard<std::mutex> lock(m_csCounters);
        if (succeeded)
            ++m_nSucceeded;
        else
            ++m_nFailed;
    }
    ZYUpgradeClose(record.upgradeHandle);
    m_upgradeSessions.erase(&record);
    m_upgradeSessionCount = m_upgradeSessions.size();
    m_upgradeRestarting.erase(&record);
    record.upgradeHandle = 0;
    record.upgradeItem = 0;
    record.upgradeProgress = 0;
    record.upgradeStallTicks = 0;
    record.statusTextChanged = 1;
    SetItemStatus(item, succeeded ? "tx.success" : "tx.fail");
    Tree()->viewport()->update();
}

void CDlgOperate::PollUpgradeProgress()
{
    QTreeWidgetItem* root = RootItem();
    if (root == nullptr || m_upgradeSessions.empty()) {
        CompleteUpgradeIfDone();
        return;
    }
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* item = root->child(i);
        DeviceRecord* record = RecordOfItem(item);
        if (record == nullptr || record->upgradeHandle == 0 || m_upgradeSessions.count(record) == 0)
            continue;
        const int progress = ZYUpgradeGetProgress(record->upgradeHandle);
        const int status = ZYUpgradeGetStatus(record->upgradeHandle);
        ZYPrintf("============>progress:%d", progress);
        ZYPrintf("============>status:%d", status);
        // An end state is taken at once even when the progress repeats.
        const bool ended = status == ZY_UPGRADE_FINISHED || status == ZY_UPGRADE_FAILED;
        if (progress == record->upgradeProgress && progress < 99 && !ended)
            continue;
        record->upgradeStallTicks = 0;
        record->upgradeProgress = progress;
        if (status == ZY_UPGRADE_TRANSFERRING || status == ZY_UPGRADE_APPLYING) {
            if (progress >= 99)
                m_upgradeRestarting.try_emplace(record, std::chrono::steady_clock::now());
            else
                m_upgradeRestarting.erase(record);
            record->statusTextChanged = 1;
            const QSignalBlocker blocker(Tree());
            item->setText(0, ItemProgressText(*record, progress));
        } else if (status == ZY_UPGRADE_FINISHED) {
            // The device restarts with the new firmware: its login ended without a log-out.
            FinishUpgradeDevice(item, *record, true);
            DropLogin(*record, false);
        } else if (status == ZY_UPGRADE_FAILED) {
            FinishUpgradeDevice(item, *record, false);
            DropLoginInBackground(*record);
        }
    }
    CompleteUpgradeIfDone();
}

void CDlgOperate::CheckUpgradeStalls()
{
    QTreeWidgetItem* root = RootItem();
    if (!m_bUpgradeBusy || root == nullptr)
        return;
    const auto now = std::chrono::steady_clock::now();
    for (int i = 0; i < root->childCount(); ++i) {
        QTreeWidgetItem* item = root->child(i);
        DeviceRecord* record = RecordOfItem(item);
        if (record == nullptr || record->upgradeHandle == 0 || m_upgradeSessions.count(record) == 0)
            continue;
        // At 99 or 100 % the poll resets the ticks at every read while the device restarts; one
        // that stays there beyond the restart bound hangs and fails like a stalled one.
        const auto restarting = m_upgradeRestarting.find(record);
        const bool hung = restarting != m_upgradeRestarting.end() &&
                          now - restarting->second >= std::chrono::milliseconds(m_timing.restartBoundMs);
        if (++record->upgradeStallTicks > 1 || hung) {
            // A device given up on would keep its login connection open: it is logged out as
            // after any other failure.
            FinishUpgradeDevice(item, *record, false);
            DropLoginInBackground(*record);
        }
    }
    CompleteUpgradeIfDone();
}

void CDlgOperate::CompleteUpgradeIfDone()
{
    // Only this function ends a job, on this thread, once: the walk must be done and every
    // device it walked counted.
    if (m_upgradeCompleted || !m_upgradeWalkDone)
        return;
    int counted = 0;
    {
        const std::lock_guard<std::mutex> lock(m_csCounters);
        counted = m_nSucceeded + m_nFailed;
    }
    if (counted < m_upgradeTotal)
        return;
    m_upgradeCompleted = true;
    if (!m_upgradeCancelled)
        ShowInfo("info.operate_completed", CDlgTip::kStyleInformation);
    m_bUpgradeBusy = false;
}

void CDlgOperate::OnTimer(unsigned id)
{
    if (id == kPollTimerId)
        PollUpgradeProgress();
    else if (id == kStallTimerId)
        CheckUpgradeStalls();
}

// ---- The search library's upgrade path

void CDlgOperate::SetProgressPage(CDlgOperate* page)
{
    g_operatePage = page;
}

int CDlgOperate::UpgradeProgressValue(int total, int done)
{
    if (total == 0)
        return done;
    if (total == -1)
        return std::min(done / 2 + 50, 100);
    return static_cast<int>(static_cast<float>(done) / static_cast<float>(total) * 50.0f);
}

void CDlgOperate::UpgradeProgressCallback(int, int, int total, int done, void* context)
{
    // The record is written on the page's thread only; this thread just reports.
    CDlgOperate* page = g_operatePage.load();
    if (page != nullptr && context != nullptr)
        platform::PostMessage(page, WM_USER_UPGRADE_PROGRESS, reinterpret_cast<platform::WPARAM>(context),
                              UpgradeProgressValue(total, done));
}

platform::LRESULT CDlgOperate::OnUpgradeProgress(DeviceRecord* record, int value)
{
    // A report for a record the map no longer holds is dropped.
    const auto& devices = SharedWorkspace().Devices();
    const bool known = std::any_of(devices.begin(), devices.end(),
                                   [record](const auto& entry) { return &entry.second == record; });
    if (!known)
        return -1;
    record->upgradeStallTicks = 0;
    if (value == record->upgradeProgress)
        return 1;
    record->upgradeProgress = value;
    if (record->upgradeItem != 0 && (value == -1 || value == -2)) {
        const bool succeeded = value == -1;
        {
            const std::lock_guard<std::mutex> lock(m_csCounters);
            if (succeeded)
                ++m_nSucceeded;
            else
                ++m_nFailed;
        }
        SDK_UpgradeClose(record->upgradeHandle);
        record->upgradeHandle = 0;
        record->upgradeItem = 0;
        record->upgradeProgress = 0;
        record->upgradeStallTicks = 0;
        // A finished device restarted, which ended its login; a failed one is logged out.
        if (succeeded)
            DropLogin(*record, false);
        else
            DropLoginInBackground(*record);
    }
    CompleteUpgradeIfDone();
    return 1;
}
