// The device list's batch buttons: the visible codec button and the hidden ones (factory reset,
// upgrade, reboot, PTZ, channel name and resolution, point search).
#include "CDlgDevInfo.h"
#include "CDlgPTZControl.h"
#include "CDlgTip.h"
#include "CMyColorListCtrlEx.h"
#include "CxSkinButton.h"
#include "DlgPointSearch.h"
#include "Language.h"
#include "Scoutlink.h"
#include "Tool.h"
#include "Workspace.h"
#include "ZYCore.h"

#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidgetItem>
#include <algorithm>

namespace {

constexpr int kIpColumn = 1;
constexpr int kTcpPortColumn = 6;
// The user name that the login prompt presets, for devices logged in without one.
constexpr const char* kDefaultUserName = "admin";

// A password as the device addresses carry it: every "@" doubled.
std::string EscapePassword(const std::string& password)
{
    // Reserving the input's size covers a password without "@"; each "@" adds one more character,
    // so "a@b" becomes "a@@b" and the string grows past the reserve.
    std::string escaped;
    escaped.reserve(password.size());
    for (char c : password) {
        escaped.push_back(c);
        if (c == '@')
            escaped.push_back('@');
    }
    return escaped;
}

// The plain box of the hidden controls: no language key, the exclamation picture.
void ShowPlainWarning(QWidget* parent, const char* utf8Text)
{
    // The text is read as UTF-8 bytes, so callers can pass literals in any script, and the title
    // is a fixed string rather than a language lookup.
    CDlgTip box(parent);
    box.SetMessage(QString::fromUtf8(utf8Text), QStringLiteral("Kestrel"), false, true,
                   CDlgTip::kStyleWarning);
    box.exec();
}

} // namespace

// Collects the top-level rows whose first-column box is fully checked, in ascending order; a
// partly checked item does not count, and an empty list gives an empty vector.
std::vector<int> CDlgDevInfo::CheckedRows() const
{
    std::vector<int> rows;
    for (int row = 0; row < m_deviceList->topLevelItemCount(); ++row) {
        if (m_deviceList->topLevelItem(row)->checkState(0) == Qt::Checked)
            rows.push_back(row);
    }
    return rows;
}

// Builds one URL per checked row that has a record, in row order. The first such record is the
// reference: any checked device that is not an IPC, or whose model differs from the first, sets
// refused and throws away every URL built so far. Callers therefore get either a list for one
// camera model or nothing. Rows without a record are skipped and never become the reference.
std::vector<std::string> CDlgDevInfo::CheckedCameraUrls(bool& refused) const
{
    refused = false;
    std::vector<std::string> urls;
    const DeviceRecord* reference = nullptr;
    std::string panelPassword;
    Tool::WideToUtf8(m_passwordEdit->text(), panelPassword);
    for (int row : CheckedRows()) {
        const DeviceRecord* record = RecordAt(row);
        if (record == nullptr)
            continue;
        if (reference == nullptr)
            reference = record;
        if (record->isIpc == 0 || record->model != reference->model) {
            refused = true;
            return {};
        }
        // A record's own user name and password win; when they are empty, the preset user name and
        // the panel's password field are used instead.
        const std::string user = record->userName.empty() ? std::string(kDefaultUserName) : record->userName;
        const std::string password =
            EscapePassword(record->password.empty() ? panelPassword : record->password);
        const std::string host = record->ip + ":" + std::to_string(record->tcpPort) + "/";
        urls.push_back(password.empty() ? "zoxa://" + user + "@" + host
                                        : "zoxa://" + user + ":" + password + "@" + host);
    }
    return urls;
}

void CDlgDevInfo::OnBnClickedCodecSetting()
{
    // A kept password that a device refused is not offered again: the panel's own is used.
    EndRefusedLogins();
    bool refused = false;
    const std::vector<std::string> urls = CheckedCameraUrls(refused);
    // Refusal is tested before emptiness, so a mixed selection gets the IPC-only warning and not
    // the select-one prompt.
    if (refused) {
        CDlgTip::ShowMessage(this, CLanguage::Text("OnlySupportIPC"), CDlgTip::kStyleWarning);
        return;
    }
    if (urls.empty()) {
        CDlgTip::ShowMessage(this, CLanguage::Text("msg.Sel_one_dev_first"), CDlgTip::kStyleWarning);
        return;
    }
    const auto& open = m_workspace.PageLinks().openCodecSetting;
    // An unset page link makes the click do nothing, with no message.
    if (!open)
        return;
    int successes = 0;
    int failures = 0;
    // The opener fills both counts through references and returns whether it ran to its end.
    // Refused logins are ended again afterwards in either case, so logins refused during the
    // session are dropped as well.
    const bool ended = open(this, urls, successes, failures);
    EndRefusedLogins();
    if (!ended)
        return;
    // Negative counts are shown as zero, and the total shown is the sum of the two clamped values.
    successes = std::max(successes, 0);
    failures = std::max(failures, 0);
    m_totalValueLabel->setText(QString::number(successes + failures));
    m_successValueLabel->setText(QString::number(successes));
    m_failureValueLabel->setText(QString::number(failures));
}

void CDlgDevInfo::OnBnClickedFactoryReset()
{
    // Logs in each checked device in turn and sends the restore request on its login handle. A row
    // whose login gives no record is skipped, and neither the login error nor the restore result
    // reaches the user.
    for (int row : CheckedRows()) {
        DeviceRecord* record = nullptr;
        int error = 0;
        LoginDeviceAt(row, &record, error);
        if (record != nullptr)
            SDK_RestoreDefaults(record->loginHandle, 0x80000000u);
    }
}

void CDlgDevInfo::OnBnClickedBrowse()
{
    const QString current = m_upgradeFileEdit->text();
    // lastIndexOf gives -1 when a separator is absent, and the larger of the two results finds the
    // last separator of either kind.
    const int slash = static_cast<int>(
        std::max(current.lastIndexOf(QLatin1Char('/')), current.lastIndexOf(QLatin1Char('\\'))));
    // A folder is kept only when the last separator lies past index 1. "C:/fw/a.bin" gives slash 5
    // and folder "C:/fw"; "/a.bin" or a bare name gives no folder, so the dialog opens at its
    // default place.
    const QString folder = slash > 1 ? current.left(slash) : QString();
    const QString path = QFileDialog::getOpenFileName(
        this, QString(), folder, QStringLiteral("Upgrade files (*.upf);;bin files (*.bin);;All files (*.*)"));
    if (!path.isEmpty())
        m_upgradeFileEdit->setText(path);
}

void CDlgDevInfo::OnBnClickedUpgrade()
{
    std::string path;
    // The path is converted with WideToAnsi, not the UTF-8 conversion the URLs use, and is handed
    // to the SDK as a char path.
    Tool::WideToAnsi(m_upgradeFileEdit->text(), path);
    if (path.empty()) {
        CDlgTip::ShowMessage(this, CLanguage::Text("info.select_upgrade_file"), CDlgTip::kStyleInformation);
        return;
    }
    // One walk at a time. The running walk waits on this thread for its logins and records, so
    // this thread never waits for it.
    if (m_upgradeWalking) {
        CDlgTip::ShowMessage(this, CLanguage::Text("info.Configuring_wait"), CDlgTip::kStyleInformation);
        return;
    }
    // MACs rather than rows or record pointers go to the worker, which looks each record up again
    // by MAC on the panel thread.
    std::vector<std::string> macs;
    for (int row : CheckedRows()) {
        if (const DeviceRecord* record = RecordAt(row))
            macs.push_back(record->mac);
    }
    // The flag is set before the thread starts and is cleared only in OnUpgradeWalkDone after the
    // join. Assigning to a std::thread that is still joinable would terminate the program, and the
    // flag rules that out.
    m_upgradeWalking = true;
    m_upgradeThread = std::thread(&CDlgDevInfo::UpgradeThreadProc, this, std::move(macs), std::move(path),
                                  m_workspace.PageLinks().upgradeProgress);
}

void CDlgDevInfo::UpgradeThreadProc(CDlgDevInfo* panel, std::vector<std::string> macs, std::string path,
                                    UpgradeProgress progress)
{
    // For each MAC the worker logs in, opens a session with the record as the progress context,
    // starts it, and hands it to the record on the panel thread. A login result other than 1, or a
    // zero session, skips that device.
    for (std::string& mac : macs) {
        UpgradeDevice device;
        device.mac = std::move(mac);
        int error = 0;
        if (panel->LoginUpgradeDevice(device, error) != 1)
            continue;
        const int session = SDK_UpgradeOpen(device.loginHandle, path.c_str(), progress,
                                            const_cast<DeviceRecord*>(device.record), 0);
        if (session == 0)
            continue;
        // Only the record the session reports its progress for follows it; the progress messages
        // read it on the panel's thread.
        const auto keep = [panel, &device, session] {
            int row = -1;
            DeviceRecord* record = panel->CurrentRecord(device.mac, row);
            if (record == nullptr || record != device.record)
                return 0;
            record->upgradeHandle = session;
            // The row counted from 1: the progress handler takes 0 for a device nobody follows.
            record->upgradeItem = row + 1;
            return 1;
        };
        // When the start fails, keep never runs because of the short-circuit. Either failure
        // closes the session, so no started or opened session is left without a record holding its
        // handle.
        if (SDK_UpgradeStart(session) == 0 || panel->RunOnPanelThread(keep) != 1)
            SDK_UpgradeClose(session);
    }
    // Posted after every MAC has been tried, whatever the outcomes.
    platform::PostMessage(panel, kMsgUpgradeWalkDone);
}

void CDlgDevInfo::OnUpgradeWalkDone()
{
    // The worker's last act was to post this: the join returns at once.
    if (m_upgradeThread.joinable())
        m_upgradeThread.join();
    // Only from here on can another upgrade walk start.
    m_upgradeWalking = false;
}

void CDlgDevInfo::OnBnClickedReboot()
{
    for (int row : CheckedRows()) {
        DeviceRecord* record = nullptr;
        int error = 0;
        // A login result of -1 ends the whole walk and leaves later checked rows untouched. A row
        // that only lacks a record is skipped.
        if (LoginDeviceAt(row, &record, error) == -1)
            return;
        if (record == nullptr)
            continue;
        QTreeWidgetItem* item = m_deviceList->topLevelItem(row);
        const QString ip = QString::fromStdString(record->ip);
        // On success the session is logged out, the record is marked logged out with a zero
        // handle, and the login state is updated by MAC. In both branches the IP cell shows the
        // address followed by one of two fixed result texts.
        if (SDK_Reboot(record->loginHandle) == 1) {
            SDK_Logout(record->loginHandle);
            item->setText(kIpColumn, QStringLiteral("%1  %2").arg(ip, QStringLiteral("成功")));
            record->loggedIn = 0;
            record->loginHandle = 0;
            UpdateLoginState(record->mac, 0);
        } else {
            item->setText(kIpColumn, QStringLiteral("%1  %2").arg(ip, QStringLiteral("失败")));
        }
    }
}

void CDlgDevInfo::OnBnClickedPtz()
{
    // PTZ works from the preview URL of an earlier login and opens a session of its own from it.
    if (m_previewUrl.empty()) {
        ShowPlainWarning(this, "请登录设备!");
        return;
    }
    ZYHANDLE session = 0;
    const CZYUrl url(m_previewUrl);
    const int opened = ZYDeviceOpen(&session, url, 0, nullptr);
    if (opened != ZY_OK) {
        // A dialog whose commands cannot reach the camera would answer every button with silence.
        const LoginFailure::Credentials used{url.GetHost(), url.GetUser(), url.GetPassword()};
        ShowLoginFailure(LoginFailure::ErrorOfSessionResult(opened, true, used));
        EndRefusedLogins();
        return;
    }
    CDlgPTZControl dialog(this, session);
    dialog.exec();
}

// Unlike CheckedCameraUrls, this takes the user and password from the panel fields for every row
// and reads address and port from the list's cells, not the records. Every checked row yields a
// URL, whatever its device kind or model, and each URL ends in the same fixed query tail.
std::vector<std::string> CDlgDevInfo::CheckedChannelUrls() const
{
    std::string user;
    std::string password;
    Tool::WideToUtf8(m_userNameEdit->text(), user);
    Tool::WideToUtf8(m_passwordEdit->text(), password);
    password = EscapePassword(password);
    std::vector<std::string> urls;
    for (int row : CheckedRows()) {
        const QTreeWidgetItem* item = m_deviceList->topLevelItem(row);
        std::string ip;
        std::string port;
        Tool::WideToUtf8(item->text(kIpColumn), ip);
        Tool::WideToUtf8(item->text(kTcpPortColumn), port);
        const std::string tail = ip + ":" + port + "/mode=real&idc=1&ids=1";
        urls.push_back(password.empty() ? "zoxa://" + user + "@" + tail
                                        : "zoxa://" + user + ":" + password + "@" + tail);
    }
    return urls;
}

void CDlgDevInfo::OnBnClickedModifyConfig()
{
    const std::vector<std::string> urls = CheckedChannelUrls();
    // An empty selection still reaches the opener, as an empty list.
    if (const auto& open = m_workspace.PageLinks().openBatchChannelConfig)
        open(this, urls);
}

void CDlgDevInfo::OnBnClickedPointSearch()
{
    // The dialog gets the workspace, whose point-search setting is the one ClientOptions passes to
    // the network client.
    DlgPointSearch dialog(this, m_workspace);
    dialog.exec();
}
