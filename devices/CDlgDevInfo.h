#pragma once

#include "CDlgPage.h"
#include "DeviceListColumns.h"
#include "DeviceLoginService.h"
#include "DeviceRecord.h"
#include "JoinedCaption.h"
#include "LoginFailure.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CMyColorListCtrlEx;
class CxSkinButton;
class QCheckBox;
class QDateTime;
class QFrame;
class QLabel;
class QLineEdit;
class QMenu;
class QPoint;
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
    // A record whose login the device has ended (a restart, a reset, an address change) counts as
    // not logged in: each login operation releases that login and logs the device in again.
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

    // Row actions: the context menu and its commands, the NET and EXPORT buttons, the double
    // click, the row click with the QR picture, and the port refresh after a batch port change.
    enum class RowCommand
    {
        None,
        Login,
        NetworkModify,
        PreviewMain,
        PreviewSub,
        OpenWeb,
        Export,
        ModifyModel,
        Copy,
        ChannelSetting,
    };
    // Stream kinds of the previews.
    static constexpr int kMainStream = 2;
    static constexpr int kSubStream = 3;
    static constexpr int kModelColumn = 8;
    static constexpr int kCloudColumn = 9;

    // Right click at a point of the list's viewport: the context menu of the row there.
    void OnNMRClickList(const QPoint& viewportPoint);
    // Fills menu with the entries that a device offers when its cell in column was clicked; each
    // action carries its RowCommand as data.
    void BuildRowMenu(QMenu& menu, const DeviceRecord& record, int column) const;
    // Runs a chosen menu command unless a batch job runs ("info.Configuring_wait").
    void RunRowCommand(RowCommand command, int row, int column);
    void OnBnClickedNet();
    void OnBnClickedExport();
    void OnNMDblclkList(int row);
    // Row click (-1: no row hit).
    void OnNMClickList(int row);
    void LoginFromMenu(int row);
    // streamKind: kMainStream or kSubStream.
    void PreviewDevice(int row, int streamKind);
    void OpenWebPage(int row);
    void ExportDeviceConfig(int row);
    void ModifyDeviceModel(int row);
    // The recorder's per-device settings window, through the workspace's hook; nothing while
    // that window does not exist.
    void OpenDevsOperation(int row);
    void RefreshPortColumns();
    void StartPreview(const std::string& ip, const std::string& user, const std::string& password,
                      int tcpPort, int streamKind);
    // Writes the QR picture of text into the per-user folder and shows it in the QR box.
    void ShowQrPicture(const std::string& text);
    // The proposed export file name: the version text before "Build:", ".", the local time stamp,
    // ".coi"; without a name before "Build:" (or without "Build:") the time stamp and ".coi".
    static QString ExportFileName(const QString& versionText, const QDateTime& now);
    const std::string& PreviewUrl() const { return m_previewUrl; }
    int PreviewPanelHandle() const { return m_previewPanel; }
    QWidget* PreviewArea() const { return m_previewArea; }
    QLabel* QrPictureLabel() const { return m_qrPictureLabel; }
    QLineEdit* GatewayEdit() const { return m_gatewayEdit; }
    QLineEdit* MaskEdit() const { return m_maskEdit; }
    QLineEdit* PrimaryDnsEdit() const { return m_primaryDnsEdit; }
    QLineEdit* SecondaryDnsEdit() const { return m_secondaryDnsEdit; }
    QLineEdit* StartAddressEdit() const { return m_startAddressEdit; }
    QLineEdit* PasswordEdit() const { return m_passwordEdit; }
    CxSkinButton* NetButton() const { return m_netButton; }
    CxSkinButton* ExportButton() const { return m_exportButton; }

    // The batch buttons. The codec button is shown; the others stay hidden and only tests press
    // them.
    void OnBnClickedCodecSetting();
    void OnBnClickedFactoryReset();
    void OnBnClickedBrowse();
    // Starts the upgrade walk over the checked rows; refused ("info.Configuring_wait") while a
    // walk runs, since that walk waits on this thread for its logins.
    void OnBnClickedUpgrade();
    // The search library's upgrade progress callback (the batch page's, through the workspace).
    using UpgradeProgress = void (*)(int upgradeHandle, int loginHandle, int total, int done, void* context);
    // The upgrade button's worker: logs in and starts an upgrade session on every device of macs
    // (the rows checked at the press). It holds copies only and finds each device's current record
    // by its MAC on the panel's thread, so a search meanwhile makes it skip what it no longer finds.
    static void UpgradeThreadProc(CDlgDevInfo* panel, std::vector<std::string> macs, std::string path,
                                  UpgradeProgress progress);
    // From the press of the upgrade button until its worker has finished.
    bool UpgradeWalking() const { return m_upgradeWalking; }
    void OnBnClickedReboot();
    void OnBnClickedPtz();
    void OnBnClickedModifyConfig();
    void OnBnClickedPointSearch();
    // The addresses of the checked rows for the encoding dialog; refused (and empty) when a row
    // is not an IP camera or of another model than the first.
    std::vector<std::string> CheckedCameraUrls(bool& refused) const;
    // The first channel's address of every checked row, for the batch channel dialog.
    std::vector<std::string> CheckedChannelUrls() const;
    QLabel* TotalValueLabel() const { return m_totalValueLabel; }
    QLabel* SuccessValueLabel() const { return m_successValueLabel; }
    QLabel* FailureValueLabel() const { return m_failureValueLabel; }
    QLineEdit* UpgradeFileEdit() const { return m_upgradeFileEdit; }
    CxSkinButton* CodecButton() const { return m_codecButton; }

    // "info.login_fail_s" with the text of the library's error number.
    static QString LoginFailureText(int error);
    void ShowLoginFailure(int error);
    // Ends every login of the list whose kept password a device of the process refused meanwhile
    // (a page, the preview or a session met the refusal): the next action asks for the password,
    // and the row says why. Run after each command that used the kept logins.
    void EndRefusedLogins();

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
    // A click on the list below its rows is a row click on no row.
    bool eventFilter(QObject* watched, QEvent* event) override;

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
    void ConnectRowActions();
    std::vector<int> CheckedRows() const;
    // The first selected row from the top; -1 for none.
    int FirstSelectedRow() const;
    // The message box of the row actions: information style, OK only.
    void ShowInformation(const char* key);
    // The device's current record and row after a modal loop, in which a search may have
    // replaced every record; null when the device is gone.
    DeviceRecord* CurrentRecord(const std::string& mac, int& row) const;
    void ClearQrPicture();
    QTreeWidgetItem* MakeRow(int number, DeviceRecord* record) const;
    // The login cell of row from its record: logged in, not, or why the last login failed.
    void SetLoginCell(int row);
    int RowOfRecord(const DeviceRecord* record) const;
    // Runs call on the panel's thread and gives its result; from a worker thread, the worker
    // waits meanwhile.
    int RunOnPanelThread(const std::function<int()>& call);
    int ApplyLoginState(const std::string& mac, int state);
    int LoginRecord(int row, DeviceRecord* record, const std::string& user, const std::string& password,
                    int& error);
    // The record of row when it still needs a login (also given through record); otherwise
    // nullptr, and result is what the login answers: 1 when it is logged in already, -1 without
    // a device. A login whose connection the device ended is released first: the device needs a
    // new one.
    DeviceRecord* RecordForLogin(int row, DeviceRecord** record, int& error, int& result);
    // On the panel's thread, after the library found the record's login ended (fault -1) or its
    // kept password refused (fault: the login error number) and released it: the record is logged
    // out, a refused password is forgotten, and the login cell shows it. Nothing when the record
    // holds another handle by now.
    void ForgetLogin(DeviceRecord& device, int handle, int fault);

    // Private message of the panel to itself: the upgrade button's worker has finished.
    static constexpr unsigned kMsgUpgradeWalkDone = platform::WM_USER + 0x301;
    // One device of the upgrade walk, as the worker knows it: copies taken on the panel's thread.
    struct UpgradeDevice
    {
        std::string mac;
        std::string ip;
        std::uint16_t tcpPort = 0;
        std::string user;
        std::string password;
        int loginHandle = 0;
        // What the record kept of its login, to see whether the device refused it meanwhile.
        LoginFailure::Credentials kept;
        // The record the session reports its progress for: a key that the progress handler looks
        // up in the device map; the worker never reads through it.
        const DeviceRecord* record = nullptr;
    };
    // From the upgrade worker: logs the device in with the panel's user name and password unless
    // it holds a login that still stands; the slow library call runs on the worker with copies. 1 with
    // loginHandle set; -1 when the login failed or the list no longer shows the device.
    int LoginUpgradeDevice(UpgradeDevice& device, int& error);
    void OnUpgradeWalkDone();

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
    // The count caption and the count read as one phrase in either direction.
    std::unique_ptr<JoinedCaption> m_countLine;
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
    // The live-video panel on the preview area (0 = none) and the address it last opened.
    int m_previewPanel = 0;
    std::string m_previewUrl;
    CxSkinButton* m_factoryResetButton = nullptr;
    QLabel* m_upgradeFileLabel = nullptr;
    QLineEdit* m_upgradeFileEdit = nullptr;
    CxSkinButton* m_browseButton = nullptr;
    CxSkinButton* m_upgradeButton = nullptr;
    CxSkinButton* m_rebootButton = nullptr;
    CxSkinButton* m_ptzButton = nullptr;
    CxSkinButton* m_modifyConfigButton = nullptr;
    CxSkinButton* m_pointSearchButton = nullptr;

    // The hidden upgrade button's walk and its worker, joined when the worker's end arrives.
    bool m_upgradeWalking = false;
    std::thread m_upgradeThread;
};
