#pragma once

#include "DeviceListColumns.h"
#include "DeviceLoginService.h"
#include "DeviceRecord.h"
#include "CDlgPage.h"

#include <array>
#include <cstdint>
#include <functional>
#include <string>

class CMyColorListCtrlEx;
class CxSkinButton;
class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QTreeWidgetItem;
class Workspace;

// The state of one device-list column: its header key, width in pixels and the direction of its
// next sort (1 ascending, 2 descending). What the column shows is in DeviceListColumns().
struct DeviceListColumn
{
    int index;
    const char* key;
    int width;
    int sortState;
};

// The device-list panel (page id 0, the page shown at start-up): every device of the last LAN
// search as a row of a 14-column list, sorting by any column, a find text, the Search button and
// the device count; on the right the login password and the network-change fields. It also logs
// devices in for the row actions and, as the device login service, for the other pages.
class CDlgDevInfo final : public CDlgPage, public DeviceLoginService
{
public:
    static constexpr std::uint32_t kDefaultColumnMask = 0x23FF;
    static constexpr int kColumnCount = kDeviceListColumnCount;
    static constexpr int kLoginStateColumn = kDeviceListLoginColumn;
    // Error number of a login that found the device logged in already.
    static constexpr int kAlreadyLoggedIn = -10;

    // workspace: the device map, configuration and links of the main window's pages.
    CDlgDevInfo(QWidget* parent, Workspace& workspace);
    ~CDlgDevInfo() override;

    platform::LRESULT handleMessage(unsigned message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    // The Search button: asks the main window for a search unless an operation is busy. A call
    // made by the periodic timer (periodic tick set) consumes the tick and is refused silently.
    void OnBnClickedSearch();
    void OnBnClickedFind();
    void OnBnClickedAll();
    // Column click: 0 checks or clears every row, any other column sorts by it.
    void OnLvnColumnclickList(int column);
    // Whether a header drag of the column is refused (hidden columns).
    bool OnHdnBegindrag(int column) const;

    void FillDeviceList(CMyColorListCtrlEx* list, DeviceMap& map);
    void AddDeviceRow(CMyColorListCtrlEx* list, DeviceRecord* record);
    // Rebuilds the list with the records that show needle in a shown column; -1 when the map or
    // the needle is empty (the list is left alone), else 1.
    int FindDevices(DeviceMap& map, const std::string& needle);
    void ApplyColumnMask(std::uint32_t mask);
    void UpdateLanguage();
    void PresetFields();
    void LayoutControls();

    // Login of devices. EnsureDeviceLogin and UpdateLoginState may be called from worker threads.
    int EnsureDeviceLogin(bool& askFirst, DeviceRecord** record, int& error, std::string& user,
                          std::string& password) override;
    int UpdateLoginState(std::string mac, int state) override;
    int ResetDeviceLogin(DeviceRecord** record, int row);
    int LoginDeviceAt(int row, DeviceRecord** record, int& error);
    int LoginDeviceAsk(int row, DeviceRecord** record, int& error);
    // Network change over the LAN configuration protocol: one row through the network dialog,
    // or every checked row with consecutive addresses from the panel's fields.
    void ModifyDeviceNetwork(int row);
    void OnBnClickedBatchModifyIp();
    // mask in host order.
    static bool IsValidNetmask(std::uint32_t mask);
    void CopyCellToClipboard(int row, int column);
    void OnBnClickedSelectAll();

    // "info.login_fail_s" with the text of the library's error number.
    static QString LoginFailureText(int error);
    void ShowLoginFailure(int error);

    std::uint32_t ColumnMask() const { return m_columnMask; }
    // The configured mask, handed in by the main window before the page is shown.
    void SetColumnMask(std::uint32_t mask);
    bool ModelMode() const { return m_modelMode; }
    void SetModelMode(bool on) { m_modelMode = on; }
    bool ShowingAll() const { return m_showingAll; }
    const DeviceListColumn& Column(int index) const { return m_columns.at(static_cast<std::size_t>(index)); }
    CMyColorListCtrlEx* DeviceList() const { return m_deviceList; }
    // The record a row shows; null for no such row.
    DeviceRecord* RecordAt(int row) const;
    static QString CellText(const DeviceRecord& record, int column);

    bool m_periodicTick = false;
    bool m_networkChanging = false;
    bool m_menuOpen = false;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void CreateControls();
    void InitSkin();
    void InitListColumns();
    void OnColumnsChanged(std::uint32_t mask);
    void OnSearchBegin();
    platform::LRESULT OnSearchEnd();
    void OnRelayout();
    // WM_USER_PORTS_CHANGED: the rows show their records' ports again.
    void OnPortsChanged();
    void UpdateHeaderTexts();
    QTreeWidgetItem* MakeRow(int number, DeviceRecord* record) const;
    void SetLoginCell(int row, bool loggedIn);
    int RowOfRecord(const DeviceRecord* record) const;
    // Runs call on the panel's thread and gives its result; from a worker thread, the worker
    // waits meanwhile.
    int RunOnPanelThread(const std::function<int()>& call);
    int ApplyLoginState(const std::string& mac, int state);
    int LoginRecord(int row, DeviceRecord* record, const std::string& user, const std::string& password,
                    int& error);
    // The record of row when it still needs a login (also given through record); otherwise
    // nullptr, and result is what the login answers: 1 when it is logged in already, -1 without
    // a device.
    DeviceRecord* RecordForLogin(int row, DeviceRecord** record, int& error, int& result) const;

    Workspace& m_workspace;
    std::array<DeviceListColumn, kColumnCount> m_columns{};
    std::uint32_t m_columnMask = kDefaultColumnMask;
    bool m_modelMode = true;
    bool m_showingAll = false;
    // Between the search's begin and end notifications the device map is being rebuilt, so FIND
    // and ALL leave it alone.
    bool m_searchRunning = false;

    QLineEdit* m_findEdit = nullptr;
    CxSkinButton* m_findButton = nullptr;
    CxSkinButton* m_allButton = nullptr;
    QFrame* m_findSeparator = nullptr;
    CxSkinButton* m_netButton = nullptr;
    QFrame* m_netSeparator = nullptr;
    CxSkinButton* m_exportButton = nullptr;
    CxSkinButton* m_searchButton = nullptr;
    QLabel* m_countCaptionLabel = nullptr;
    QLabel* m_countValueLabel = nullptr;
    QLabel* m_qrPictureLabel = nullptr;
    QCheckBox* m_selectAllCheck = nullptr;
    CMyColorListCtrlEx* m_deviceList = nullptr;

    QLabel* m_userNameLabel = nullptr;
    QLineEdit* m_userNameEdit = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QLabel* m_startAddressLabel = nullptr;
    QLineEdit* m_startAddressEdit = nullptr;
    QLabel* m_maskLabel = nullptr;
    QLineEdit* m_maskEdit = nullptr;
    QLabel* m_gatewayLabel = nullptr;
    QLineEdit* m_gatewayEdit = nullptr;
    QLabel* m_primaryDnsLabel = nullptr;
    QLineEdit* m_primaryDnsEdit = nullptr;
    QLabel* m_secondaryDnsLabel = nullptr;
    QLineEdit* m_secondaryDnsEdit = nullptr;
    CxSkinButton* m_modifyIpButton = nullptr;
    CxSkinButton* m_codecButton = nullptr;
    QLabel* m_successLabel = nullptr;
    QLabel* m_successValueLabel = nullptr;
    QLabel* m_failureLabel = nullptr;
    QLabel* m_failureValueLabel = nullptr;
    QLabel* m_totalLabel = nullptr;
    QLabel* m_totalValueLabel = nullptr;

    // Kept hidden: the preview area and the batch controls of the template.
    QWidget* m_previewArea = nullptr;
    // The live-video panel on the preview area (0 = none).
    int m_previewPanel = 0;
    CxSkinButton* m_factoryResetButton = nullptr;
    QLabel* m_upgradeFileLabel = nullptr;
    QLineEdit* m_upgradeFileEdit = nullptr;
    CxSkinButton* m_browseButton = nullptr;
    CxSkinButton* m_upgradeButton = nullptr;
    CxSkinButton* m_rebootButton = nullptr;
    CxSkinButton* m_ptzButton = nullptr;
    CxSkinButton* m_modifyConfigButton = nullptr;
    CxSkinButton* m_pointSearchButton = nullptr;
};
