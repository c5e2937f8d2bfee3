// The device-list panel's network change of one device or a range over the LAN configuration
// protocol, and the small list operations of the same area.
#include "CDlgDevInfo.h"
#include "BusyScope.h"
#include "CDlgModifyNetworkNew.h"
#include "CDlgTip.h"
#include "CMyColorListCtrlEx.h"
#include "CxSkinButton.h"
#include "IpAddressField.h"
#include "LanConfigClient.h"
#include "Language.h"
#include "NetworkAddressRule.h"
#include "Tool.h"
#include "Workspace.h"

#include <QCheckBox>
#include <QClipboard>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTreeWidgetItem>

namespace {

constexpr std::uint8_t kFlagVersion3 = 0x08;

// Bit 0x08 of the flags picks the packet: flags 0x0C select version 3, while flags 0x04 select
// version 2.
bool TakesVersion3(const DeviceRecord& device)
{
    return (device.flags & kFlagVersion3) != 0;
}

void ShowWarning(QWidget* parent, const char* key)
{
    CDlgTip::ShowMessage(parent, CLanguage::Text(key), CDlgTip::kStyleWarning);
}

LanConfigClient::Options ClientOptions(const Workspace& workspace)
{
    // Each send builds a new client from these options; the only option set here is the
    // workspace's point-search setting.
    LanConfigClient::Options options;
    options.pointSearch = workspace.PointSearch();
    return options;
}

// Sends the new settings by the packet the device takes; the protocol's result.
int SendNetworkChange(const Workspace& workspace, const DeviceRecord& working, const DeviceRecord& device)
{
    LanConfigClient client(ClientOptions(workspace));
    // The version comes from the stored device, not from the working copy. Callers read 1 as
    // success and -3 as a timeout.
    return TakesVersion3(device) ? client.UdpModifyNetworkV3(working, device)
                                 : client.UdpModifyNetworkV2(working, device);
}

// The device takes what it confirmed: the addresses always, DNS and DHCP only by version 3.
void ApplyChange(DeviceRecord& device, const DeviceRecord& working)
{
    // ip, netmask and gateway are copied for every device.
    device.ip = working.ip;
    device.netmask = working.netmask;
    device.gateway = working.gateway;
    if (TakesVersion3(device)) {
        device.dns1 = working.dns1;
        device.dns2 = working.dns2;
        device.dhcp = working.dhcp;
    }
}

} // namespace

bool CDlgDevInfo::IsValidNetmask(std::uint32_t mask)
{
    return NetworkAddressRule::IsValidNetmask(mask);
}

void CDlgDevInfo::ModifyDeviceNetwork(int row)
{
    DeviceRecord* device = RecordAt(row);
    if (device == nullptr) {
        ShowWarning(this, "info.operate_fail");
        return;
    }
    // No search may replace the record while the dialog is open.
    BusyScope busy(m_networkChanging);
    CDlgModifyNetworkNew dialog(this);
    // The dialog edits a copy, so the stored record stays unchanged until the device confirms the
    // change.
    dialog.record.ip = device->ip;
    dialog.record.mac = device->mac;
    dialog.record.netmask = device->netmask;
    dialog.record.gateway = device->gateway;
    dialog.record.dns1 = device->dns1;
    dialog.record.dns2 = device->dns2;
    dialog.record.dhcp = device->dhcp;
    dialog.record.flags = device->flags;
    if (dialog.exec() != CDlgPopupBase::kResultOk)
        return;
    // The dialog ran its own event loop: go on with the device's current record and row.
    DeviceMap& devices = m_workspace.Devices();
    // While a search runs the lookup is skipped, and the change ends with operate_fail instead of
    // acting on a record the search may replace. Otherwise the record is found again by the MAC
    // the dialog kept, and its row is looked up again.
    const auto found = m_searchRunning ? devices.end() : devices.find(dialog.record.mac);
    device = found != devices.end() ? &found->second : nullptr;
    row = device != nullptr ? RowOfRecord(device) : -1;
    if (row < 0) {
        ShowWarning(this, "info.operate_fail");
        return;
    }
    const int result = SendNetworkChange(m_workspace, dialog.record, *device);
    if (result == 1) {
        // The record takes the new values only on result 1, and its login is then reset with the
        // row just found.
        ApplyChange(*device, dialog.record);
        ResetDeviceLogin(&device, row);
        ShowWarning(this, "info.operate_success");
    } else if (result == -3) {
        ShowWarning(this, "info.operate_timeout");
    } else {
        ShowWarning(this, "info.operate_fail");
    }
}

void CDlgDevInfo::OnBnClickedBatchModifyIp()
{
    const int rows = m_deviceList->topLevelItemCount();
    int checked = 0;
    for (int row = 0; row < rows; ++row) {
        if (m_deviceList->topLevelItem(row)->checkState(0) == Qt::Checked)
            ++checked;
    }
    // The count is taken first because it sets the size of the address range.
    if (rows == 0 || checked == 0) {
        ShowWarning(this, "msg.Sel_one_dev_first");
        return;
    }
    BusyScope busy(m_networkChanging);

    std::uint32_t start = 0;
    std::uint32_t mask = 0;
    std::uint32_t gateway = 0;
    std::uint32_t dns = 0;
    // Every field must parse; && stops at the first field that fails and leaves readable false.
    const bool readable = IpAddressField::Read(m_startAddressEdit->text(), start) &&
                          IpAddressField::Read(m_maskEdit->text(), mask) &&
                          IpAddressField::Read(m_gatewayEdit->text(), gateway) &&
                          IpAddressField::Read(m_primaryDnsEdit->text(), dns) &&
                          IpAddressField::Read(m_secondaryDnsEdit->text(), dns);
    const std::uint32_t last = start + static_cast<std::uint32_t>(checked) - 1u;
    // Every address handed out must pass the rule: the first and the last of the range (the
    // subnet lies between them), and the range may not run past the last octet, which counts up
    // without a carry.
    const bool rangeValid = readable && (start & 0xFFu) + static_cast<std::uint32_t>(checked) - 1u <= 0xFFu &&
                            NetworkAddressRule::Accepts(start, mask, gateway) &&
                            NetworkAddressRule::Accepts(last, mask, gateway);

    DeviceRecord working;
    working.netmask = IpAddressField::StoredText(m_maskEdit->text());
    working.gateway = IpAddressField::StoredText(m_gatewayEdit->text());
    working.dns1 = IpAddressField::StoredText(m_primaryDnsEdit->text());
    working.dns2 = IpAddressField::StoredText(m_secondaryDnsEdit->text());
    std::string password;
    Tool::WideToUtf8(m_passwordEdit->text(), password);

    int successes = 0;
    int failures = 0;
    int k = 0;
    for (int row = 0; row < rows; ++row) {
        if (m_deviceList->topLevelItem(row)->checkState(0) != Qt::Checked)
            continue;
        DeviceRecord* device = RecordAt(row);
        if (device == nullptr) {
            ShowWarning(this, "info.operate_fail");
            return;
        }
        // The range is tested inside the loop, after the record check, so it stops at the first
        // checked row before anything is sent. A missing record on a later row returns after
        // earlier sends, without updating the count labels.
        if (!rangeValid) {
            ShowWarning(this, "info.IP_set_error");
            return;
        }
        // k counts only checked rows, and the top three octets always come from start. Example:
        // start .250 with k=3 gives .253.
        const std::uint32_t address =
            (start & 0xFFFFFF00u) | ((start + static_cast<std::uint32_t>(k)) & 0xFFu);
        ++k;
        working.ip = IpAddressField::Dotted(address).toStdString();
        working.mac = device->mac;
        working.dhcp = device->dhcp;
        working.flags = device->flags;
        // Only version-3 devices are sent the panel's password; version-2 devices get an empty
        // one.
        working.password = TakesVersion3(*device) ? password : std::string();
        if (SendNetworkChange(m_workspace, working, *device) == 1) {
            ++successes;
            ApplyChange(*device, working);
            ResetDeviceLogin(&device, row);
        } else {
            ++failures;
        }
    }
    m_totalValueLabel->setText(QString::number(checked));
    m_successValueLabel->setText(QString::number(successes));
    m_failureValueLabel->setText(QString::number(failures));
    // An all-failed or all-succeeded walk gets its own message, and any mix is reported as
    // completed.
    if (failures == checked)
        ShowWarning(this, "BatchModifyIP Fail");
    else if (successes == checked)
        ShowWarning(this, "BatchModifyIP Success");
    else
        ShowWarning(this, "BatchModifyIP Completed");
}

void CDlgDevInfo::CopyCellToClipboard(int row, int column)
{
    const QTreeWidgetItem* item = m_deviceList->topLevelItem(row);
    QClipboard* clipboard = QGuiApplication::clipboard();
    // A row outside the list gives a null item, and nothing is copied.
    if (item == nullptr || clipboard == nullptr)
        return;
    // The clipboard carries the text as UTF-8.
    clipboard->setText(item->text(column));
}

void CDlgDevInfo::OnBnClickedSelectAll()
{
    m_deviceList->SetAllChecked(m_selectAllCheck->isChecked());
}
