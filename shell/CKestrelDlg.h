#pragma once

#include "CaptionDrag.h"
#include "PreviewHost.h"
#include "SearchParam.h"
#include "TimerSet.h"
#include "WindowMessages.h"
#include "Workspace.h"

#include <QBrush>
#include <QColor>
#include <QDialog>
#include <QRect>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

class CDlgCapacityCalculator;
class CDlgDevInfo;
class CDlgMainMenu;
class CDlgMsg;
class CDlgOperate;
class CDlgSetting;
class CModifyConfigDlg;
class CDlgTransparent;
class CxSkinButton;
class QFrame;
class QEventLoop;
class QLabel;

// How long a LAN search listens for answers, and the length of the "minute" of the periodic
// search; tests shorten both.
struct SearchTiming
{
    int windowMs = 3000;
    int periodMinuteMs = 60000;
};

// The program's one top-level window: 1211 x 700 pixels without a system caption, a dark title
// band of its own, and the pages as child windows. It owns the workspace the pages share (the
// settings, the device map), runs the LAN search, relays the program-wide notifications
// (language, columns, search parameters, layout) between the pages and repeats the search on
// timer 101.
class CKestrelDlg final : public QDialog, public platform::MessageTarget, public PreviewHost
{
public:
    static constexpr int kWidth = 1211;
    static constexpr int kHeight = 700;
    // A press in the top band of this height drags the window.
    static constexpr int kTitleBandHeight = 60;
    static constexpr unsigned kSearchTimerId = 101;
    // Page ids of the main menu.
    static constexpr int kPageDevInfo = 0;
    static constexpr int kPageOperate = 3;
    static constexpr int kPageSetting = 4;
    static constexpr int kPageCapacity = 14;

    // programFolder: the folder of the program, ending with "/"; every path starts there.
    explicit CKestrelDlg(const std::string& programFolder, SearchTiming timing = {});
    ~CKestrelDlg() override;

    // The process-wide main window; null before the first and after the last one.
    static CKestrelDlg* MainWindow();

    platform::LRESULT handleMessage(unsigned message, platform::WPARAM wParam,
                                    platform::LPARAM lParam) override;

    // Runs the live preview of a device over this window: inset 30 pixels left and right, 20 at
    // the top and 15 at the bottom, with the dimming backdrop behind it until it closes.
    void ShowPreview(int loginHandle, const QString& ip, const QString& user, const QString& password,
                     int tcpPort, int reserved, int streamKind) override;
    // The preview's place for a main window at windowRect.
    static QRect PreviewRect(const QRect& windowRect);

    // Title-band buttons.
    void OnBnClickedClose();
    void OnBnClickedMinimize();
    void OnBnClickedMaximize();
    void OnBnClickedHelp();

    // Applies a language row: loads its file, re-texts this window and writes it to Config.ini;
    // false when the file could not be written.
    bool SetLanguage(int index);
    void LayoutTitleBar(const QRect& windowRect);

    KestrelConfig& Config() { return m_workspace.Config(); }
    const KestrelConfig& Config() const { return m_workspace.Config(); }
    Workspace& SharedWorkspace() { return m_workspace; }
    int LanguageIndex() const { return m_languageIndex; }
    std::uint32_t ColumnMask() const { return m_columnMask; }
    bool PeriodicSearch() const { return m_periodicSearch; }
    int PeriodMinutes() const { return m_periodMinutes; }

    CDlgMainMenu* MainMenu() const { return m_mainMenu; }
    CDlgDevInfo* DevInfo() const { return m_devInfo; }
    CDlgOperate* Operate() const { return m_operate; }
    CDlgCapacityCalculator* Calculator() const { return m_calculator; }
    CDlgSetting* Setting() const { return m_setting.get(); }
    // The quick set-up dialog the window keeps; nothing opens it.
    CModifyConfigDlg* ModifyConfig() const { return m_modifyConfig.get(); }
    CDlgTransparent* Backdrop() const { return m_backdrop; }
    CDlgMsg* PicturePanel() const { return m_picturePanel.get(); }

    // The page shown, as the main menu switches it.
    int CurrentPageId() const { return m_currentPageId; }
    QWidget* CurrentPage() const { return m_currentPage; }
    void SetCurrentPage(int pageId, QWidget* page);

    // Set while a LAN search runs; the close button refuses meanwhile.
    bool IsSearching() const { return m_searching != 0; }
    void SetSearching(bool searching) { m_searching = searching ? 1 : 0; }

    // The device map and the LAN search (CKestrelDlgSearch.cpp). The search worker builds a new
    // map aside; this window's thread swaps it in before the end notifications.
    DeviceMap& Devices() { return m_workspace.Devices(); }
    PendingLogoutList& PendingLogouts() { return m_workspace.PendingLogouts(); }
    int SearchEntryCount() const { return m_workspace.SearchEntryCount(); }
    int DeviceCount() const { return m_deviceCount; }
    bool PointSearch() const { return m_workspace.PointSearch(); }
    void SetPointSearch(bool on, const std::string& startIp = {}, const std::string& endIp = {})
    {
        m_workspace.SetPointSearch(on, startIp, endIp);
    }
    // Handles events until no search runs; false when timeoutMs passed first (negative: no limit).
    bool WaitForSearchEnd(int timeoutMs);
    bool IsMaximized() const { return m_maximized; }
    const QColor& TextColor() const { return m_textColor; }
    const QColor& BackgroundColor() const { return m_backgroundColor; }

    platform::TimerSet& Timers() { return m_timers; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void OnInitDialog();
    void InitSkin();
    void UpdateLanguage();
    void CreateChildPages();
    void StartSearch();
    void LogoutAll();
    struct SearchRequest;
    struct SearchResult;
    void SearchThreadProc(SearchRequest request);
    void NotifySearchFinished(SearchResult& result);
    platform::LRESULT OnSearchWorkerMessage(unsigned message, platform::WPARAM wParam);
    void JoinSearchWorker();
    // Ends a running search early and joins its worker; for the window's end.
    void StopSearchWorker();

    // The search worker's requests to this window's thread.
    static constexpr unsigned kMsgSearchWorkerBegin = platform::WM_USER + 0x200;
    static constexpr unsigned kMsgSearchFinished = platform::WM_USER + 0x201;
    static constexpr unsigned kMsgSearchWorkerDone = platform::WM_USER + 0x202;
    void OnTimer(unsigned id);
    void RestartSearchTimer();
    // Tells the user that a changed setting could not be written to Config.ini.
    void ReportUnsavedSetting(bool saved);

    platform::LRESULT OnLanguageChanged(platform::WPARAM wParam, platform::LPARAM lParam);
    platform::LRESULT OnColumnsChanged(platform::WPARAM wParam);
    platform::LRESULT OnStartSearch();
    platform::LRESULT OnSearchParam(platform::WPARAM wParam);
    platform::LRESULT OnHideBackdrop();

    Workspace m_workspace;
    SearchTiming m_timing;
    platform::TimerSet m_timers;

    // Pages and windows; the child widgets are owned by this window through Qt.
    CDlgMainMenu* m_mainMenu = nullptr;
    CDlgDevInfo* m_devInfo = nullptr;
    CDlgOperate* m_operate = nullptr;
    CDlgCapacityCalculator* m_calculator = nullptr;
    // A window of its own, so that disabling this window leaves it usable.
    std::unique_ptr<CDlgSetting> m_setting;
    std::unique_ptr<CModifyConfigDlg> m_modifyConfig;
    CDlgTransparent* m_backdrop = nullptr;
    std::unique_ptr<CDlgMsg> m_picturePanel;

    // Title band.
    QLabel* m_logoLabel = nullptr;
    QLabel* m_titleLabel = nullptr;
    CxSkinButton* m_helpButton = nullptr;
    CxSkinButton* m_minimizeButton = nullptr;
    CxSkinButton* m_maximizeButton = nullptr;
    CxSkinButton* m_closeButton = nullptr;
    // Kept hidden: the visible Search button and count belong to the device-list panel, but the
    // search still updates these.
    CxSkinButton* m_searchButton = nullptr;
    QLabel* m_countLabel = nullptr;
    QLabel* m_countCaptionLabel = nullptr;
    QFrame* m_separatorLine = nullptr;

    // Settings that change while the program runs.
    int m_languageIndex = 0;
    std::uint32_t m_columnMask = KestrelConfig::kDefaultColumnMask;
    bool m_periodicSearch = false;
    int m_periodMinutes = 0;

    // Display state.
    int m_deviceCount = 0;
    bool m_maximized = false;
    QRect m_savedRect;
    int m_currentPageId = kPageDevInfo;
    QWidget* m_currentPage = nullptr;
    std::uint8_t m_searching = 0;

    // LAN search. The entry buffer is the worker's alone while it searches.
    std::vector<std::uint8_t> m_searchBuffer;
    std::thread m_searchThread;
    // A request that came while a search ran; it starts when that search has ended.
    bool m_searchRequestPending = false;
    // The loop of WaitForSearchEnd, woken when a search ends.
    QEventLoop* m_searchEndLoop = nullptr;

    // Drags the window by a press in the title band (client y 60 or less).
    CaptionDrag* m_captionDrag = new CaptionDrag(this, kTitleBandHeight + 1);

    QColor m_textColor{255, 255, 255};
    QColor m_backgroundColor{0x31, 0x31, 0x31};
    QBrush m_backgroundBrush{m_backgroundColor};
};
