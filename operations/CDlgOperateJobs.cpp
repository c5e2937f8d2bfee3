// The batch jobs that run on the user-interface thread inside the panel's request: factory reset,
// defaults, reboot, ports and password, with the password-rule check.
#include "BidiText.h"
#include "CDlgModifyPassword.h"
#include "CDlgOperate.h"
#include "CDlgTip.h"
#include "CMyTreeCtrl.h"
#include "CZYAbilityFunctionOption.h"
#include "CZYPasswordRule.h"
#include "CZYUrl.h"
#include "DeviceLoginService.h"
#include "Language.h"
#include "Scoutlink.h"
#include "SecretWipe.h"
#include "Tool.h"
#include "UserMessages.h"
#include "Workspace.h"
#include "ZYCore.h"

#include <QTreeWidgetItem>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <thread>

namespace {

constexpr std::uint32_t kRestoreMask = 0x80000000u;
constexpr int kRuleQueryTimeoutMs = 5000;

template <typename T> void StoreField(std::vector<std::uint8_t>& block, std::size_t offset, T value)
{
    std::memcpy(block.data() + offset, &value, sizeof(value));
}

} // namespace

bool CDlgOperate::BeginJob(std::atomic<bool>& busyFlag)
{
    QTreeWidget* tree = Tree();
    Tool::CountCheckedTreeItems(tree, m_nSelected);
    if (m_nSelected == 0) {
        ShowInfo("msg.Sel_dev_first", CDlgTip::kStyleInformation);
        return false;
    }
    if (RootItem() == nullptr)
        return false;
    busyFlag = true;
    ResetItemTexts();
    return true;
}

void CDlgOperate::OnBnClickedFactoryReset()
{
    HighlightTab(0);
    // Counted into a local: a refused request leaves the count to the job that runs.
    int selected = 0;
    Tool::CountCheckedTreeItems(Tree(), selected);
    if (selected == 0) {
        ShowInfo("msg.Sel_dev_first", CDlgTip::kStyleInformation);
        return;
    }
    if (m_bRebootBusy || m_bPasswordBusy || m_bPortBusy || m_bUpgradeBusy || m_bImportBusy) {
        ShowInfo("info.Configuring_wait", CDlgTip::kStyleInformation);
        return;
    }
    m_nSelected = selected;
    if (ShowInfo("msg.Ensure_factory_reset", CDlgTip::kStyleQuestion) != 1)
        return;
    m_bDefaultBusy = true;
    ResetItemTexts();
    if (RootItem() == nullptr) {
        m_bDefaultBusy = false;
        return;
    }
    RunDeviceWalk(m_bDefaultBusy, DeviceStep::Defaults, nullptr, nullptr);
}

platform::LRESULT CDlgOperate::OnFactoryDefault()
{
    if (!BeginJob(m_bDefaultBusy))
        return -1;
    RunDeviceWalk(m_bDefaultBusy, DeviceStep::Defaults, nullptr, nullptr);
    return 1;
}

platform::LRESULT CDlgOperate::OnReboot()
{
    if (!BeginJob(m_bRebootBusy))
        return -1;
    RunDeviceWalk(m_bRebootBusy, DeviceStep::Reboot, nullptr, nullptr);
    return 1;
}

platform::LRESULT CDlgOperate::OnModifyPort(const PortChangeRequest* request)
{
    if (request == nullptr || !BeginJob(m_bPortBusy))
        return -1;
    RunDeviceWalk(m_bPortBusy, DeviceStep::Ports, request, nullptr);
    return 1;
}

platform::LRESULT CDlgOperate::OnModifyPassword(const PasswordChangeRequest* request)
{
    if (request == nullptr || !BeginJob(m_bPasswordBusy))
        return -1;
    // The texts are copied: the request lives only for the send.
    PasswordChangeRequest copy = *request;
    const WipeOnExit wipe{&copy.oldPassword, &copy.newPassword};
    RunDeviceWalk(m_bPasswordBusy, DeviceStep::Password, nullptr, &copy);
    return 1;
}

void CDlgOperate::RunDeviceWalk(std::atomic<bool>& busyFlag, DeviceStep step, const PortChangeRequest* ports,
                                const PasswordChangeRequest* password)
{
    DeviceLoginService* login = SharedWorkspace().PageLinks().deviceLogin;
    bool askFirst = true;
    std::string user;
    std::string loginPassword;
    const WipeOnExit wipe{&loginPassword};
    std::vector<JobDevice> devices = CheckedDevices();
    if (step == DeviceStep::Defaults)
        ReleaseIdleLogins(devices);
    for (const JobDevice& device : devices) {
        int error = 0;
        const int result = LogInForWalk(login, device, askFirst, error, user, loginPassword);
        if (result == -2) {
            busyFlag = false;
            return;
        }
        device.record->statusTextChanged = 1;
        if (result != 1) {
            SetItemStatus(device.item, LoginFailureKey(error));
            continue;
        }
        const char* status = RunDeviceStep(step, *device.record, ports, password);
        if (*status == '\0') {
            busyFlag = false;
            return;
        }
        SetItemStatus(device.item, status);
        Tree()->viewport()->update();
    }
    if (step == DeviceStep::Ports)
        platform::PostMessage(SharedWorkspace().PageLinks().deviceList, WM_USER_PORTS_CHANGED, 0, 0);
    ShowInfo("info.operate_completed", CDlgTip::kStyleInformation);
    busyFlag = false;
}

const char* CDlgOperate::LoginFailureKey(int error)
{
    return error == SDK_LOGIN_CONNECTION_LIMIT ? "info.Connection_limit" : "info.Login_fail";
}

void CDlgOperate::DropLogin(DeviceRecord& record, bool logout)
{
    // Without a log-out the device has ended the login or is about to; the library still holds the
    // handle until it is told, so it is released without a word. A handle a worker has logged out
    // already is unknown by now, and handles never repeat: the release then finds nothing.
    if (logout)
        SDK_Logout(record.loginHandle);
    else
        ScoutlinkLoginRelease(record.loginHandle);
    ForgetLogin(record);
}

void CDlgOperate::DropLoginInBackground(DeviceRecord& record)
{
    // The worker's log-out alone ends the handle: a release here would race it and send nothing.
    m_logouts.Logout(record.loginHandle);
    ForgetLogin(record);
}

void CDlgOperate::ForgetLogin(DeviceRecord& record)
{
    record.loggedIn = 0;
    record.loginHandle = 0;
    if (DeviceLoginService* login = SharedWorkspace().PageLinks().deviceLogin)
        login->UpdateLoginState(record.mac, 0);
}

void CDlgOperate::ReleaseIdleLogins(std::vector<JobDevice>& devices)
{
    for (JobDevice& device : devices) {
        DeviceRecord& record = *device.record;
        // A login that an upgrade session of the device list works through is in use. One whose
        // connection the device ended, or whose password a device refused meanwhile, is left to
        // the walk's login, which forgets it and takes the device as one not logged in: a refused
        // password is not offered again without the user.
        if (record.loggedIn != 1 || record.loginHandle == 0 || record.upgradeHandle != 0 ||
            ScoutlinkLoginAlive(record.loginHandle) != 1 ||
            ScoutlinkCredentialsRefused(record.ip.c_str(), record.userName.c_str(), record.password.c_str()) != 0)
            continue;
        DropLoginInBackground(record);
        device.loginReleased = true;
    }
}

int CDlgOperate::LogInForWalk(DeviceLoginService* login, const JobDevice& device, bool& askFirst, int& error,
                              std::string& user, std::string& password)
{
    if (login == nullptr)
        return -1;
    DeviceRecord* record = device.record;
    const auto logIn = [&] {
        if (!device.loginReleased)
            return login->EnsureDeviceLogin(askFirst, &record, error, user, password);
        // The credentials the device accepted for the login the walk released; the record is
        // read on the page's thread.
        std::string ownUser;
        std::string ownPassword;
        const WipeOnExit wipeOwn{&ownPassword};
        RunOnPageThread([&] {
            ownUser = device.record->userName;
            ownPassword = device.record->password;
            return 1;
        });
        bool noPrompt = false;
        return login->EnsureDeviceLogin(noPrompt, &record, error, ownUser, ownPassword);
    };
    int result = logIn();
    // The released logins free their descriptors as their log-outs end; nothing was sent.
    if (result == -1 && error == SDK_LOGIN_CONNECTION_LIMIT && WaitForBackgroundLogouts())
        result = logIn();
    return result;
}

bool CDlgOperate::WaitForBackgroundLogouts()
{
    if (m_logouts.UnderWay() == 0)
        return false;
    // A log-out waits at most a second for its device's answer, so this wait is short. It only
    // happens at the descriptor limit, and on the window's thread only in the walks that run there.
    constexpr auto kBound = std::chrono::seconds(5);
    const auto until = std::chrono::steady_clock::now() + kBound;
    while (m_logouts.UnderWay() > 0 && !m_closing && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return true;
}

const char* CDlgOperate::RunDeviceStep(DeviceStep step, DeviceRecord& record, const PortChangeRequest* ports,
                                       const PasswordChangeRequest* password)
{
    switch (step) {
    case DeviceStep::Defaults:
        // A refused request leaves the device as it was, logged in. An accepted one restarts it
        // with its defaults, which ends the login without a log-out.
        if (SDK_RestoreDefaults(record.loginHandle, kRestoreMask) != 1)
            return "tx.fail";
        DropLogin(record, false);
        return "tx.success";
    case DeviceStep::Reboot:
        if (SDK_Reboot(record.loginHandle) != 1)
            return "tx.fail";
        DropLogin(record, true);
        return "tx.success";
    case DeviceStep::Ports:
        if (ModifyDevicePorts(record, *ports) == -1)
            return "tx.fail";
        DropLogin(record, true);
        return "tx.success";
    case DeviceStep::Password: {
        if (m_bShowPasswordRule) {
            QString ruleText;
            if (!CheckPasswordRule(record, password->newPassword, ruleText)) {
                if (password->sender != nullptr)
                    password->sender->SetRuleText(ruleText);
                return "";
            }
        }
        std::vector<std::uint8_t> userList(SDK_USER_LIST_SIZE);
        const int changed =
            ChangeUserPassword(record, password->oldPassword, password->newPassword, userList);
        WipeBytes(userList);
        if (changed != 1)
            return "tx.fail";
        // The record's user now has the new password; later sessions (upgrade, rule check) log in
        // with it.
        record.password = password->newPassword;
        return "tx.success";
    }
    }
    return "tx.fail";
}

int CDlgOperate::ModifyDevicePorts(DeviceRecord& record, const PortChangeRequest& request)
{
    std::vector<std::uint8_t> portBlock(SDK_BLOCK_PORTS_SIZE, 0);
    int returned = 0;
    if (SDK_GetConfig(record.loginHandle, SDK_BLOCK_PORTS, -1, portBlock.data(), SDK_BLOCK_PORTS_SIZE,
                      &returned, -1, 0, nullptr) != 1)
        return -1;
    std::vector<std::uint8_t> rtspBlock(SDK_BLOCK_RTSP_SIZE, 0);
    if (SDK_GetConfig(record.loginHandle, SDK_BLOCK_RTSP, -1, rtspBlock.data(), SDK_BLOCK_RTSP_SIZE,
                      &returned, -1, 0, nullptr) != 1)
        return -1;
    StoreField<std::int32_t>(portBlock, SDK_BLOCK_PORTS_HTTP, request.httpPort);
    StoreField<std::int32_t>(portBlock, SDK_BLOCK_PORTS_TCP, request.tcpPort);
    StoreField<std::uint16_t>(rtspBlock, 0, request.rtspPort);
    const bool portsWritten = SDK_SetConfig(record.loginHandle, SDK_BLOCK_PORTS, -1, portBlock.data(),
                                            SDK_BLOCK_PORTS_SIZE, -1) == 1;
    if (portsWritten) {
        record.httpPort = static_cast<std::uint16_t>(request.httpPort);
        record.tcpPort = static_cast<std::uint16_t>(request.tcpPort);
        if (record.onvifPort != 0)
            record.onvifPort = static_cast<std::uint16_t>(request.httpPort);
    }
    const bool rtspWritten =
        SDK_SetConfig(record.loginHandle, SDK_BLOCK_RTSP, -1, rtspBlock.data(), SDK_BLOCK_RTSP_SIZE, -1) == 1;
    if (!portsWritten && !rtspWritten)
        return -1;
    SDK_Reboot(record.loginHandle);
    return portsWritten ? (rtspWritten ? 1 : 2) : 3;
}

int CDlgOperate::ChangeUserPassword(DeviceRecord& record, const std::string& oldPassword,
                                    const std::string& newPassword, std::vector<std::uint8_t>& userList)
{
    if (userList.size() < SDK_USER_LIST_SIZE)
        return -1;
    std::fill(userList.begin(), userList.end(), std::uint8_t{0});
    if (SDK_GetUserList(record.loginHandle, userList.data(), m_timing.userCallMs) != 1)
        return -1;
    for (int index = 0; index < SDK_USER_MAX; ++index) {
        const std::uint8_t* entry =
            userList.data() + SDK_USER_TABLE_OFFSET + static_cast<std::size_t>(index) * SDK_USER_ENTRY_SIZE;
        const auto* name = reinterpret_cast<const char*>(entry + SDK_USER_ENTRY_NAME);
        const std::size_t nameLength = strnlen(name, SDK_USER_FIELD_SIZE);
        if (std::string(name, nameLength) != record.userName)
            continue;
        // Two copies of the user's entry: one with the new password, one with the old.
        const auto withPassword = [entry](const std::string& password) {
            std::vector<std::uint8_t> copy(entry, entry + SDK_USER_ENTRY_SIZE);
            std::fill_n(copy.begin() + SDK_USER_ENTRY_PASSWORD, SDK_USER_FIELD_SIZE, std::uint8_t{0});
            std::copy_n(password.begin(), std::min<std::size_t>(password.size(), SDK_USER_FIELD_SIZE - 1),
                        copy.begin() + SDK_USER_ENTRY_PASSWORD);
            return copy;
        };
        std::vector<std::uint8_t> newEntry = withPassword(newPassword);
        std::vector<std::uint8_t> oldEntry = withPassword(oldPassword);
        // The device's answer alone decides: no login ever checks which password it holds, since
        // the device counts a login with a password it refused against the user. A change left
        // unanswered fails, whatever the device made of it.
        const int result = SDK_ModifyUser(record.loginHandle, SDK_USER_CHANGE_PASSWORD, newEntry.data(),
                                          oldEntry.data(), m_timing.userCallMs);
        WipeBytes(newEntry);
        WipeBytes(oldEntry);
        return result;
    }
    return -1;
}

bool CDlgOperate::CheckPasswordRule(const DeviceRecord& record, const std::string& newPassword,
                                    QString& ruleText)
{
    const CZYUrl url(CZYUrl::Compose(record.userName, record.password, record.ip, record.tcpPort,
                                     "mode=real&idc=1&ids=1"));
    if (!record.userName.empty())
        ZYDeviceOpen(&m_hRuleSession, url, 0, nullptr);
    CZYAbilityFunctionOption ability;
    ZYDeviceIoControl(m_hRuleSession, ZY_CMD_GET_ABILITY, nullptr, &ability, kRuleQueryTimeoutMs);
    int minLength = 8;
    int classCount = 4;
    if (ability.IsSupportFunctionOpt(ZY_FUNC_PASSWORD_RULE)) {
        CZYPasswordRule rule;
        ZYDeviceIoControl(m_hRuleSession, ZY_CMD_GET_PASSWORD_RULE, nullptr, &rule, kRuleQueryTimeoutMs);
        if ((rule.m_byEnable & 1u) == 0)
            return true;
        minLength = rule.m_byMinLength;
        classCount = rule.m_byClassCount;
    }
    ruleText = CLanguage::Text("tx.PassWordRule");
    ruleText.replace(QStringLiteral("PT"), BidiText::Value(QString::number(classCount)));
    ruleText.replace(QStringLiteral("PL"), BidiText::Value(QString::number(minLength)));

    QString wide;
    Tool::Utf8ToWide(wide, newPassword);
    bool digit = false;
    bool lower = false;
    bool upper = false;
    bool other = false;
    for (const QChar c : wide) {
        const char16_t u = c.unicode();
        if (u >= u'0' && u <= u'9')
            digit = true;
        else if (u >= u'a' && u <= u'z')
            lower = true;
        else if (u >= u'A' && u <= u'Z')
            upper = true;
        else
            other = true;
    }
    const int classes = int{digit} + int{lower} + int{upper} + int{other};
    return wide.size() >= minLength && classes >= classCount;
}
