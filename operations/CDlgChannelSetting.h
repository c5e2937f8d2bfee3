#pragma once

#include "CZYChannelSetting.h"
#include "CZYChannelsState.h"
#include "CZYDeviceInfo.h"
#include "CZYSearchIPCInfo.h"
#include "LoginFailure.h"
#include "TimerSet.h"
#include "ZYCore.h"

#include <QWidget>
#include <array>
#include <string>

class CMyColorListCtrlEx;
class CxSkinButton;
class DeviceLoginService;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
struct DeviceRecord;

// The channel page of a recorder's settings window: which camera each digital channel records.
// It reads and writes the recorder's channel table over one device session, asks the recorder to
// search its LAN for cameras, and shows the chosen channel's state and the recorder's bandwidth,
// refreshed every second.
class CDlgChannelSetting final : public QWidget
{
public:
    static constexpr unsigned kStateTimerId = 1;
    static constexpr unsigned kBandwidthTimerId = 2;
    static constexpr int kTimerPeriodMs = 1000;
    static constexpr int kTimeoutMs = 5000;
    // The range of a camera port that the user types.
    static constexpr int kMinPort = 1;
    static constexpr int kMaxPort = 65535;

    // login: the device list's login service; null logs in nothing (the record is used as it is).
    CDlgChannelSetting(QWidget* parent, DeviceRecord* device, DeviceLoginService* login);
    ~CDlgChannelSetting() override;

    // False once the device could not be opened (no record, login cancelled or refused).
    bool DeviceOpened() const { return m_deviceOpened; }
    ZYHANDLE Session() const { return m_session; }
    platform::TimerSet& Timers() { return m_timers; }

    // The actions of the page's buttons, callable by the owner and by tests.
    void OnSelectChannel();
    void OnRefresh();
    void OnSearch();
    void OnAdd();
    void OnSave();
    void OnClearAll();
    void OnDelete();
    void OnQuickSet();
    void OnStateTimer();
    void OnBandwidthTimer();
    // Column 0's header: checks every row when one is unchecked, else unchecks every row.
    void OnCheckAllHeader();

    CMyColorListCtrlEx* ResultList() const { return m_resultList; }
    QComboBox* ChannelCombo() const { return m_channelCombo; }
    QString StatusText() const;

private:
    void OnInitDialog(DeviceLoginService* login);
    bool OpenDevice(DeviceLoginService* login);
    void CreateControls();
    void SetCaptions();
    // Reads the table and shows the chosen channel; usersButton: a failure is told (Refresh).
    void LoadChannel(bool usersButton);
    void ShowEntry(const CZYSingleChnSetting& entry);
    // The hidden controls alone.
    void ShowHiddenEntry(const CZYSingleChnSetting& entry);
    // Writes the table as it stands and tells the user which of the two messages applies.
    void WriteTable(const char* successKey, const char* failKey);
    // Reads the table; on failure the table is emptied so that nothing stale is ever written back.
    // The library's result.
    int ReadTable();
    // ReadTable for a button's work: a failure is told with failKey (or why the login failed).
    bool ReadTableFor(const char* failKey);
    // The chosen channel's entry for a button that changes it, the table read first when the
    // last read failed; null (and failKey told) when there is none.
    CZYSingleChnSetting* TableEntryFor(const char* failKey);
    void ShowInfo(const char* key);
    void ShowText(const QString& text);
    // The credentials of the page's session, to name what the recorder refused.
    LoginFailure::Credentials SessionCredentials() const;
    // Tells the user once the recorder refused the page's password (the device libraries then stop
    // offering it); true for such a result.
    bool ReportRefusal(int result, bool usersAction);
    // A button's work failed: why the login failed, or failKey.
    void ReportFailure(int result, const char* failKey);
    int CurrentChannelIndex() const;
    QString ProtocolName(int type) const;
    std::string UrlForPath(const char* path, int port) const;

    DeviceRecord* m_device;
    bool m_deviceOpened = true;
    bool m_refusalShown = false;
    ZYHANDLE m_session = 0;
    ZYHANDLE m_webHandle = 0;
    int m_currentChannel = -1;
    CZYChannelSetting m_table;
    bool m_tableRead = false;
    CZYSearchIPCInfo m_searchResult;
    CZYChannelsState m_states;
    std::array<std::array<char, 16>, 4> m_bandwidth{};
    CZYDeviceInfo m_deviceInfo;
    platform::TimerSet m_timers;

    QLabel* m_bandwidthInLabel = nullptr;
    QLabel* m_bandwidthInValue = nullptr;
    QLabel* m_bandwidthOutLabel = nullptr;
    QLabel* m_bandwidthOutValue = nullptr;
    QLabel* m_channelLabel = nullptr;
    QComboBox* m_channelCombo = nullptr;
    QLabel* m_ipLabel = nullptr;
    QLineEdit* m_ipEdit = nullptr;
    QLabel* m_portLabel = nullptr;
    QLineEdit* m_portEdit = nullptr;
    QLabel* m_userLabel = nullptr;
    QLineEdit* m_userEdit = nullptr;
    QLabel* m_passwordLabel = nullptr;
    QLineEdit* m_passwordEdit = nullptr;
    QLabel* m_statusLabel = nullptr;
    QLabel* m_statusValue = nullptr;
    CxSkinButton* m_searchButton = nullptr;
    CMyColorListCtrlEx* m_resultList = nullptr;
    CxSkinButton* m_quickSetButton = nullptr;
    CxSkinButton* m_addButton = nullptr;
    CxSkinButton* m_clearAllButton = nullptr;
    CxSkinButton* m_deleteButton = nullptr;
    CxSkinButton* m_saveButton = nullptr;
    CxSkinButton* m_refreshButton = nullptr;

    // Template controls the user never sees; filled and read as the channel entry says.
    QCheckBox* m_typeEnableCheck = nullptr;
    QComboBox* m_typeCombo = nullptr;
    QComboBox* m_protocolCombo = nullptr;
    QComboBox* m_syncCombo = nullptr;
    QLineEdit* m_channelIdEdit = nullptr;
    QLineEdit* m_mainStreamEdit = nullptr;
    QLineEdit* m_subStreamEdit = nullptr;
    QComboBox* m_protocolFilterCombo = nullptr;
    CxSkinButton* m_autoIpButton = nullptr;
    CxSkinButton* m_copyButton = nullptr;
};
