#pragma once

#include "BackgroundLogouts.h"
#include "BatchRequests.h"
#include "BusyState.h"
#include "CDlgPage.h"
#include "CZYObject.h"
#include "DeviceRecord.h"
#include "TimerSet.h"
#include "wire/DescriptorReserve.h"

#include <QRect>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

class CDlgConfiguration;
class CDlgModifyPassword;
class CDlgModifyPort;
class CDlgReboot;
class CDlgUpgrade;
class CMyTreeCtrl;
class CxSkinButton;
class DeviceLoginService;
class QLabel;
class QLineEdit;
class QTreeWidgetItem;
class Workspace;

// The intervals of the page's two timers, the upgrade's restart bound and how long the password
// job waits for a device's answer. The program keeps the defaults; tests shorten them (SetTiming)
// or fire the timers by hand through Timers().
struct BatchTiming
{
    int stallCheckMs = 30000; // timer 1: fails upgrades whose progress stopped
    int pollMs = 1000;        // timer 2: reads the progress of every running upgrade
    // How long a session may stand at 99 or 100 %, counted from the poll that first saw it there.
    // The device writes its flash and restarts in that phase without reporting progress, which a
    // camera does in one to three minutes and a recorder in a few; a device still there after five
    // minutes hangs, and the stall check (timer 1) fails it.
    int restartBoundMs = 5 * 60 * 1000;
    // The password job's user-list read and user change: the device's answer decides the change,
    // so a slow device gets as long to give it as to list its users; no answer in this time fails
    // the device.
    int userCallMs = 30000;
};

// The batch-operation page (page id 3): every found device as a check-box item of a device tree
// on the left, five panels on the right (upgrade, configuration, password, ports, reboot) that
// check their input and ask the page to run a job on every checked device. The jobs of reboot,
// defaults, ports and password run on the user-interface thread inside the panel's synchronous
// request; configuration import and firmware upgrade run on worker threads that touch the tree,
// the records, the login prompt and the boxes only through the user-interface thread.
//
// While any busy flag is set the device map is never rebuilt: Find, All, the device list's search
// and the main window's own search start refuse, so every record and tree item a job holds lives
// until the job ends.
class CDlgOperate final : public CDlgPage, public BusyState, public CZYObject
{
public:
    static constexpr int kPanelPassword = 7;
    static constexpr int kPanelPorts = 8;
    static constexpr int kPanelUpgrade = 9;
    static constexpr int kPanelConfiguration = 10;
    static constexpr int kPanelReboot = 11;
    static constexpr unsigned kStallTimerId = 1;
    static constexpr unsigned kPollTimerId = 2;
    // An upgrade starts a device only while the process has the descriptors of its two connections
    // (its login and its upgrade session) free beside a reserve for the rest of the program:
    // searches, live video, the other windows' sessions, files and the toolkit's own. It stands a
    // little above the reserve that every device connection keeps, so that the walk waits for
    // room itself instead of meeting a refused connection when a file or a thread of the program
    // takes a descriptor between the walk's count and its connections.
    static constexpr long kUpgradeDescriptorsPerDevice = 2;
    static constexpr long kUpgradeDescriptorReserve = kestrel::wire::DescriptorReserve::kReserve + 16;

    CDlgOperate(QWidget* parent, Workspace& workspace, BatchTiming timing = BatchTiming());
    ~CDlgOperate() override;

    platform::LRESULT handleMessage(unsigned message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    // True while any of the six batch jobs runs.
    bool IsBusy() const override;
    // Moves a panel into the page's panel rectangle.
    void PlacePanel(QWidget* panel) const;
    // Item text = IP, two blanks, the translated status.
    void SetItemStatus(QTreeWidgetItem* item, const char* statusKey);
    // The status of a device whose login failed with the login library's error number: the
    // descriptor reserve names itself, every other failure is a failed login.
    static const char* LoginFailureKey(int error);
    // Plain IP text back on every item that showed a status.
    void ResetItemTexts();

    // Tab buttons, Find and All.
    void OnBnClickedUpgrade();
    void OnBnClickedConfig();
    void OnBnClickedPassword();
    void OnBnClickedPorts();
    void OnBnClickedReboot();
    void OnBnClickedFactoryReset();
    void OnBnClickedFind();
    void OnBnClickedAllShow();

    void FillDeviceTree(DeviceMap& map);
    void FilterDeviceTree(const std::string& filterUtf8, DeviceMap& map);

    // 1 both blocks written, 2 only the port block, 3 only the RTSP block, -1 nothing written.
    int ModifyDevicePorts(DeviceRecord& record, const PortChangeRequest& request);
    // The result of the library's user change (1 = changed), or -1.
    int ChangeUserPassword(DeviceRecord& record, const std::string& oldPassword,
                           const std::string& newPassword, std::vector<std::uint8_t>& userList);

    // Progress of the search library's upgrade session; context is the DeviceRecord. Runs on the
    // library's thread and only posts WM_USER_UPGRADE_PROGRESS to the page.
    static void UpgradeProgressCallback(int upgradeHandle, int loginHandle, int total, int done,
                                        void* context);
    // The value the callback posts for (total, done).
    static int UpgradeProgressValue(int total, int done);

    // Timers 1 and 2.
    void OnTimer(unsigned id);
    platform::TimerSet& Timers() { return m_timers; }
    // New intervals for both timers and a new restart bound.
    void SetTiming(const BatchTiming& timing);

    // What tests and the panels read.
    CMyTreeCtrl* Tree() const { return m_tree; }
    QTreeWidgetItem* RootItem() const { return m_hRootItem; }
    QLineEdit* FindEdit() const { return m_findEdit; }
    CxSkinButton* FindButton() const { return m_findButton; }
    CxSkinButton* AllButton() const { return m_allButton; }
    // The tab button of a panel id, or of the factory reset (id 0).
    CxSkinButton* TabButton(int panelId) const;
    int CurrentPanelId() const { return m_currentPanelId; }
    QWidget* CurrentPanel() const { return m_currentPanel; }
    CDlgModifyPassword* PasswordPanel() const { return m_passwordPanel; }
    CDlgModifyPort* PortsPanel() const { return m_portsPanel; }
    CDlgUpgrade* UpgradePanel() const { return m_upgradePanel; }
    CDlgConfiguration* ConfigurationPanel() const { return m_configurationPanel; }
    CDlgReboot* RebootPanel() const { return m_rebootPanel; }
    Workspace& SharedWorkspace() const { return m_workspace; }
    bool AllShown() const { return m_bAllShown; }
    QRect PanelRect() const { return m_panelRect; }
    static QString ItemText(const DeviceRecord& record);
    // IP, two blanks, then the suffix: a status, or an upgrade's percentage ("127.1.0.21  70%").
    static QString ItemText(const DeviceRecord& record, const QString& suffix);
    static QString ItemProgressText(const DeviceRecord& record, int progress);
    // The record a device item stands for; null for the root.
    static DeviceRecord* RecordOfItem(const QTreeWidgetItem* item);

    std::string m_strFirmwarePath; // UTF-8
    std::string m_strImportPath;   // UTF-8
    int m_nSelected = 0;
    int m_nSucceeded = 0;
    int m_nFailed = 0;
    std::mutex m_csCounters;
    bool m_bAllShown = true;
    // The six busy flags: reboot, factory reset and defaults, password, ports, upgrade, import.
    std::atomic<bool> m_bRebootBusy{false};
    std::atomic<bool> m_bDefaultBusy{false};
    std::atomic<bool> m_bPasswordBusy{false};
    std::atomic<bool> m_bPortBusy{false};
    std::atomic<bool> m_bUpgradeBusy{false};
    std::atomic<bool> m_bImportBusy{false};
    int m_hRuleSession = 0;
    bool m_bShowPasswordRule = false;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // One checked device of a job: its tree item and record, taken on the UI thread.
    struct JobDevice
    {
        QTreeWidgetItem* item;
        DeviceRecord* record;
        // The walk released the device's login before it began (ReleaseIdleLogins).
        bool loginReleased = false;
    };
    enum class DeviceStep
    {
        Defaults,
        Reboot,
        Ports,
        Password
    };

    void CreateControls();
    void InitSkins();
    void CreatePanels();
    void InitTree();
    void LayoutControls();
    void UpdateLanguage();
    void ShowPanel(int panelId);
    void HighlightTab(int panelId);
    void OnTreeItemChanged(QTreeWidgetItem* item);
    QTreeWidgetItem* AddDeviceItem(DeviceRecord* record);
    void ClearTree();
    std::vector<JobDevice> CheckedDevices() const;
    int ShowInfo(const char* key, int style);
    // Start of a job: count, root test, busy flag, plain texts. False when refused.
    bool BeginJob(std::atomic<bool>& busyFlag);

    platform::LRESULT OnSearchBegin();
    platform::LRESULT OnSearchEnd();
    platform::LRESULT OnDeviceLoggedOut(platform::WPARAM wParam);
    platform::LRESULT OnLanguageChanged();
    platform::LRESULT OnRelayout();

    // Jobs on the user-interface thread.
    platform::LRESULT OnFactoryDefault();
    platform::LRESULT OnReboot();
    platform::LRESULT OnModifyPort(const PortChangeRequest* request);
    platform::LRESULT OnModifyPassword(const PasswordChangeRequest* request);
    void RunDeviceWalk(std::atomic<bool>& busyFlag, DeviceStep step, const PortChangeRequest* ports,
                       const PasswordChangeRequest* password);
    // The status key of one device step; "" ends the job (a password-rule violation).
    const char* RunDeviceStep(DeviceStep step, DeviceRecord& record, const PortChangeRequest* ports,
                              const PasswordChangeRequest* password);
    // Marks a device logged out after a step that ended its login; logout: send a log-out first,
    // otherwise the library forgets the handle without sending anything.
    void DropLogin(DeviceRecord& record, bool logout);
    // Marks a device given up on logged out at once and leaves its log-out to a thread of its
    // own: the device may not answer, and the timers and progress reports run on the window's
    // thread.
    void DropLoginInBackground(DeviceRecord& record);
    // The record and the device list's login column, once the library's handle is dealt with.
    void ForgetLogin(DeviceRecord& record);
    // Before a walk that restarts its devices (upgrade, import, defaults): the logins that these
    // devices keep and that nothing else uses are logged out in the background. The restart would
    // end them anyway, and until the walk reaches their devices they would hold descriptors that
    // the walk needs for the devices before them.
    void ReleaseIdleLogins(std::vector<JobDevice>& devices);
    // A walk's login of one device, from any thread. A device whose login the walk released logs
    // in again with the credentials of that login and without a prompt; any other one as
    // EnsureDeviceLogin does, with the walk's prompt flag and credentials. A login refused for
    // want of descriptors while released logins are still being logged out is tried again once
    // they have ended.
    int LogInForWalk(DeviceLoginService* login, const JobDevice& device, bool& askFirst, int& error,
                     std::string& user, std::string& password);
    // Waits, within a bound, until the page's background log-outs have ended; false when none was
    // under way.
    bool WaitForBackgroundLogouts();
    // True when the new password passes the device's rule; otherwise the rule text is in ruleText.
    bool CheckPasswordRule(const DeviceRecord& record, const std::string& newPassword, QString& ruleText);

    // Configuration import on a worker thread.
    platform::LRESULT OnImportConfig();
    void ImportConfigThreadProc(std::vector<JobDevice> devices, std::string path);

    // Firmware upgrade.
    platform::LRESULT OnStartUpgrade();
    void UpgradeThreadProc(std::vector<JobDevice> devices, std::string firmwarePath);
    // A device the walk could not start: counted as failed, with its status.
    void CountWalkFailure(QTreeWidgetItem* item, DeviceRecord& record, const char* statusKey);
    void PollUpgradeProgress();
    void CheckUpgradeStalls();
    void FinishUpgradeDevice(QTreeWidgetItem* item, DeviceRecord& record, bool succeeded);
    void CompleteUpgradeIfDone();
    platform::LRESULT OnUpgradeProgress(DeviceRecord* record, int value);

    // The page that the search library's progress callback reports to (null: none).
    static void SetProgressPage(CDlgOperate* page);

    // Private messages: a call run on the page's thread, the end of the upgrade worker's walk.
    static constexpr unsigned kMsgRunOnPageThread = platform::WM_USER + 0x320;
    static constexpr unsigned kMsgUpgradeWalkDone = platform::WM_USER + 0x321;

    // Runs call on the page's thread; a worker waits meanwhile. 0 once the page is going away.
    int RunOnPageThread(const std::function<int()>& call);
    void JoinWorkers();

    Workspace& m_workspace;
    platform::TimerSet m_timers;
    BatchTiming m_timing;
    QRect m_panelRect;
    QRect m_leftFrame;
    QRect m_rightFrame;
    QRect m_separator;

    CMyTreeCtrl* m_tree = nullptr;
    QTreeWidgetItem* m_hRootItem = nullptr;
    bool m_updatingChecks = false;
    QLineEdit* m_findEdit = nullptr;
    CxSkinButton* m_findButton = nullptr;
    CxSkinButton* m_allButton = nullptr;
    QLabel* m_accentBar = nullptr;
    QLabel* m_titleLabel = nullptr;
    CxSkinButton* m_rebootButton = nullptr;
    CxSkinButton* m_factoryResetButton = nullptr;
    CxSkinButton* m_passwordButton = nullptr;
    CxSkinButton* m_portsButton = nullptr;
    CxSkinButton* m_upgradeButton = nullptr;
    CxSkinButton* m_configButton = nullptr;

    int m_currentPanelId = kPanelUpgrade;
    QWidget* m_currentPanel = nullptr;
    CDlgModifyPort* m_portsPanel = nullptr;
    CDlgModifyPassword* m_passwordPanel = nullptr;
    CDlgUpgrade* m_upgradePanel = nullptr;
    CDlgConfiguration* m_configurationPanel = nullptr;
    CDlgReboot* m_rebootPanel = nullptr;

    // Upgrade job state, user-interface thread only.
    std::set<DeviceRecord*> m_upgradeSessions; // records holding a session this page attached
    // Its size, for the upgrade worker, which waits for descriptors while sessions run.
    std::atomic<std::size_t> m_upgradeSessionCount{0};
    // The sessions standing at 99 or 100 %, with the time the poll first saw them there.
    std::map<DeviceRecord*, std::chrono::steady_clock::time_point> m_upgradeRestarting;
    // The devices the running upgrade counts to. The job keeps its own: every other request
    // recounts m_nSelected, also one that is then refused.
    int m_upgradeTotal = 0;
    bool m_upgradeWalkDone = false;
    bool m_upgradeCompleted = true;
    bool m_upgradeCancelled = false;

    std::thread m_importThread;
    std::thread m_upgradeThread;
    // The log-outs of upgrades given up on; the page's end waits for those under way.
    BackgroundLogouts m_logouts;
    std::atomic<bool> m_closing{false};
};
