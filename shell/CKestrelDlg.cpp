/*
 * Runs the program's frameless main window. It loads Config.ini, applies the stored language and
 * skins, lays out a title band, and creates the child pages, which reach one another through the
 * workspace's links. It then starts a first search and a timer that repeats the search while
 * periodic search is on. The settings window and the pages reach it through handleMessage, which
 * stores new language, column and search settings, writes them to Config.ini and warns when a
 * write fails. One instance is reachable process-wide through MainWindow().
 */
#include "CKestrelDlg.h"

#include "BitmapResources.h"
#include "CDlgCapacityCalculator.h"
#include "CDlgCodecSetting.h"
#include "CDlgDevInfo.h"
#include "CDlgDevsOperation.h"
#include "CDlgHelp.h"
#include "CDlgMainMenu.h"
#include "CDlgMsg.h"
#include "CDlgOperate.h"
#include "CDlgPreview.h"
#include "CDlgSetting.h"
#include "CDlgTip.h"
#include "CDlgTransparent.h"
#include "CModifyConfigDlg.h"
#include "CountFont.h"
#include "CxSkinButton.h"
#include "DialogKeys.h"
#include "DlgmModifyConfig.h"
#include "Language.h"
#include "MainWindowPictures.h"
#include "QtCatalogue.h"
#include "Scoutlink.h"
#include "TextDirectionStyle.h"
#include "Tool.h"
#include "UserMessages.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <algorithm>
#include <climits>

namespace {

// Set by the constructor and cleared by the destructor only if it still points at that instance.
CKestrelDlg* g_mainWindow = nullptr;

} // namespace

// The timer helper calls OnTimer with the id of each timer that fires; timing supplies
// periodMinuteMs, the length in milliseconds of one period minute.
CKestrelDlg::CKestrelDlg(const std::string& programFolder, SearchTiming timing)
    : QDialog(nullptr,
              Qt::Dialog | Qt::FramelessWindowHint | Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint),
      m_workspace(programFolder), m_timing(timing), m_timers(this, [this](unsigned id) { OnTimer(id); })
{
    setObjectName(QStringLiteral("CKestrelDlg"));
    // The program runs this window modally; blocking only its (absent) parents keeps the settings
    // window, a window of its own, usable during that run.
    setWindowModality(Qt::WindowModal);
    // The search library learns its main window once; the result is of no use here.
    SDK_Init(0, this);
    g_mainWindow = this;
    // The workspace's links learn the main window before the pages that use them exist.
    m_workspace.PageLinks().mainWindow = this;

    setAutoFillBackground(true);
    QPalette band = palette();
    // The whole window is filled with m_backgroundBrush, and static texts take m_textColor.
    band.setBrush(QPalette::Window, m_backgroundBrush);
    band.setColor(QPalette::WindowText, m_textColor);
    setPalette(band);

    // Title band, right to left as LayoutTitleBar places it.
    m_logoLabel = new QLabel(this);
    m_logoLabel->setObjectName(QStringLiteral("logoLabel"));
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    TextDirectionStyle::KeepBesideLeftNeighbour(m_titleLabel);
    m_helpButton = new CxSkinButton(this);
    m_helpButton->setObjectName(QStringLiteral("helpButton"));
    m_minimizeButton = new CxSkinButton(this);
    m_minimizeButton->setObjectName(QStringLiteral("minimizeButton"));
    m_maximizeButton = new CxSkinButton(this);
    m_maximizeButton->setObjectName(QStringLiteral("maximizeButton"));
    m_closeButton = new CxSkinButton(this);
    m_closeButton->setObjectName(QStringLiteral("closeButton"));
    // The search button, the count labels and the separator are created and laid out but kept
    // hidden, as the loop below ensures.
    m_searchButton = new CxSkinButton(this);
    m_searchButton->setObjectName(QStringLiteral("hiddenSearchButton"));
    m_countLabel = new QLabel(this);
    m_countLabel->setObjectName(QStringLiteral("hiddenCountLabel"));
    m_countCaptionLabel = new QLabel(this);
    m_countCaptionLabel->setObjectName(QStringLiteral("hiddenCountCaptionLabel"));
    m_separatorLine = new QFrame(this);
    m_separatorLine->setFrameShape(QFrame::VLine);
    for (QWidget* hidden :
         {static_cast<QWidget*>(m_searchButton), static_cast<QWidget*>(m_countLabel),
          static_cast<QWidget*>(m_countCaptionLabel), static_cast<QWidget*>(m_separatorLine)})
        hidden->hide();

    // These band buttons stand in for the system frame's buttons, which FramelessWindowHint
    // removes.
    connect(m_closeButton, &QAbstractButton::clicked, this, [this] { OnBnClickedClose(); });
    connect(m_minimizeButton, &QAbstractButton::clicked, this, [this] { OnBnClickedMinimize(); });
    connect(m_maximizeButton, &QAbstractButton::clicked, this, [this] { OnBnClickedMaximize(); });
    connect(m_helpButton, &QAbstractButton::clicked, this, [this] { OnBnClickedHelp(); });

    // Enter and Escape never close this window, whichever of its controls has the focus.
    qApp->installEventFilter(this);

    OnInitDialog();
}

CKestrelDlg::~CKestrelDlg()
{
    StopSearchWorker();
    // The batch page's workers are joined while the device map and the device list still exist;
    // a worker waiting on the device list's thread for a login is let go first.
    platform::DetachMessageTarget(m_devInfo);
    delete m_operate;
    m_operate = nullptr;
    // Clearing these links leaves no pointer to the deleted batch page in the workspace.
    m_workspace.PageLinks().batchPage = nullptr;
    m_workspace.PageLinks().batchBusy = nullptr;
    // The periodic search timer is stopped so it cannot fire during teardown.
    m_timers.killTimer(kSearchTimerId);
    // The application-wide filter installed by the constructor has to be removed, since qApp
    // outlives this window.
    qApp->removeEventFilter(this);
    if (g_mainWindow == this)
        g_mainWindow = nullptr;
}

CKestrelDlg* CKestrelDlg::MainWindow()
{
    return g_mainWindow;
}

void CKestrelDlg::OnInitDialog()
{
    // Config.ini is loaded before any value is read from it; each setting is then copied into a
    // member that later messages update.
    Config().LoadConfig();
    m_languageIndex = Config().LanguageIndex();
    m_columnMask = Config().ColumnMask();
    m_periodicSearch = Config().PeriodicSearch();
    m_periodMinutes = Config().PeriodMinutes();

    if (!Config().WindowIcon().isNull())
        setWindowIcon(QIcon(QPixmap::fromImage(Config().WindowIcon())));
    InitSkin();
    // SetLanguage runs before any text is set and before the pages exist, so the pages are created
    // with the right texts and direction; its write result is not checked here.
    SetLanguage(m_languageIndex);

    m_countLabel->setText(QString::number(m_deviceCount));
    m_titleLabel->setText(Config().WindowTitle());
    setWindowTitle(Config().WindowTitle());

    resize(kWidth, kHeight);
    // The window opens centred on the primary screen's available area; without a primary screen it
    // stays where Qt places it.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(kWidth / 2, kHeight / 2));
    LayoutTitleBar(geometry());

    // The pages, the settings window among them, read the members set above, so they must be
    // created after those members are set.
    CreateChildPages();

    m_picturePanel = std::make_unique<CDlgMsg>();
    m_picturePanel->hide();

    // A first search runs at once, before the periodic timer starts counting.
    m_devInfo->OnBnClickedSearch();
    RestartSearchTimer();
    m_workspace.SetPointSearch(false);
}

void CKestrelDlg::InitSkin()
{
    using Pictures = MainWindowPictures;
    // Title buttons use generated pictures, and the normal face also serves as the disabled face.
    const auto titleSkin = [](CxSkinButton* button, Pictures::Glyph glyph) {
        const QImage normal = Pictures::TitleButton(glyph, Pictures::Face::Normal);
        button->SetSkin(normal, Pictures::TitleButton(glyph, Pictures::Face::Pressed),
                        Pictures::TitleButton(glyph, Pictures::Face::Hover), normal);
    };
    m_closeButton->SetSkin(BitmapResources::kCloseNormal, BitmapResources::kClosePressed,
                           BitmapResources::kCloseHover, BitmapResources::kCloseNormal);
    titleSkin(m_maximizeButton, Pictures::Glyph::Maximize);
    titleSkin(m_minimizeButton, Pictures::Glyph::Minimize);
    titleSkin(m_helpButton, Pictures::Glyph::Help);
    m_searchButton->SetSkin(BitmapResources::kStandardNormal, BitmapResources::kStandardPressed,
                            BitmapResources::kStandardHover, BitmapResources::kStandardDisabled);
    m_countLabel->setFont(CountFont());
    if (!Config().LogoPicture().isNull())
        m_logoLabel->setPixmap(QPixmap::fromImage(Config().LogoPicture()));
    // The help button is shown only when Config.ini asks for it.
    m_helpButton->setVisible(Config().ShowHelp());
}

bool CKestrelDlg::SetLanguage(int index)
{
    Tool::LoadLanguage(index, QString::fromStdString(Config().ProgramFolder()));
    // Texts run in the direction of the file loaded, which falls back to English when the
    // language's own file is missing.
    TextDirectionStyle::Apply(CLanguage::Direction());
    // Qt's own texts (file dialogs, standard buttons) follow the same file.
    QtCatalogue::Install(CLanguage::QtLocaleName());
    UpdateLanguage();
    // The language is applied even if writing it fails; the return value tells the caller whether
    // Config.ini now holds it.
    return Config().WriteLanguage(index);
}

void CKestrelDlg::ReportUnsavedSetting(bool saved)
{
    // The change holds while the program runs, but the next start would not know it.
    if (!saved)
        CDlgTip::ShowMessage(this, CLanguage::Text("info.Setting_save_fail"), CDlgTip::kStyleWarning);
}

void CKestrelDlg::UpdateLanguage()
{
    m_searchButton->SetCaption(CLanguage::Text("tx.Search"));
    m_countCaptionLabel->setText(CLanguage::Text("tx.dev_num_descri"));
}

void CKestrelDlg::LayoutTitleBar(const QRect& windowRect)
{
    // Client coordinates: the window has no frame, so the client is the window rectangle.
    const int right = windowRect.width();
    // Buttons are placed right to left from the window's width only, ignoring the rectangle's
    // position: close at right - 24, maximize at right - 46, minimize at right - 68 and, after a
    // 4-pixel gap, help at right - 92.
    int x = right - 24;
    m_closeButton->setGeometry(x, 6, 20, 20);
    x -= 2 + 20;
    m_maximizeButton->setGeometry(x, 6, 20, 20);
    x -= 2 + 20;
    m_minimizeButton->setGeometry(x, 6, 20, 20);
    x -= 4 + 20;
    m_helpButton->setGeometry(x, 6, 20, 20);
    // Hidden controls keep their places left of the help button.
    x -= 62;
    m_countLabel->setGeometry(x, 12, 62, 36);
    // Continuing leftwards, the count label sits at right - 154, its caption at right - 334, the
    // separator at right - 340 and the search button at right - 380.
    x -= 180;
    m_countCaptionLabel->setGeometry(x, 18, 180, 24);
    x -= 2 + 4;
    m_separatorLine->setGeometry(x, 20, 2, 20);
    x -= 36 + 4;
    m_searchButton->setGeometry(x, 12, 36, 36);

    // Without a logo the label shrinks to 0 x 0 and the title starts at x 20.
    const QSize logoSize = Config().LogoPicture().isNull() ? QSize(0, 0) : Config().LogoPicture().size();
    const int logoTop = (kTitleBandHeight - logoSize.height()) / 2;
    m_logoLabel->setGeometry(10, logoTop, logoSize.width(), logoSize.height());
    // The title's 20-pixel height is centred on the logo's middle, hence logoMiddle - 10.
    const int logoMiddle = logoTop + logoSize.height() / 2;
    m_titleLabel->setGeometry(10 + logoSize.width() + 10, logoMiddle - 10, 300, 20);
}

void CKestrelDlg::CreateChildPages()
{
    // Every page starts hidden; only the menu and the device list are shown at the end.
    m_backdrop = new CDlgTransparent(this);
    m_backdrop->hide();
    m_calculator = new CDlgCapacityCalculator(this);
    m_calculator->hide();
    m_operate = new CDlgOperate(this, m_workspace);
    m_operate->hide();
    m_mainMenu = new CDlgMainMenu(this);
    m_mainMenu->hide();
    m_devInfo = new CDlgDevInfo(this, m_workspace);
    m_devInfo->hide();
    m_devInfo->SetModelMode(Config().ModelMode());
    m_devInfo->SetColumnMask(m_columnMask);

    // The pages reach one another only through the workspace.
    Workspace::Links& links = m_workspace.PageLinks();
    links.deviceList = m_devInfo;
    links.batchPage = m_operate;
    links.batchBusy = m_operate;
    links.deviceLogin = m_devInfo;
    links.preview = this;
    links.upgradeProgress = &CDlgOperate::UpgradeProgressCallback;
    links.openCodecSetting = [](QWidget* parent, const std::vector<std::string>& deviceUrls, int& successes,
                                int& failures) {
        // The device URLs are turned into CZYUrl values for the codec dialog, which runs modally;
        // its counts are written back even when it is cancelled, and the return value says whether
        // it was accepted.
        std::vector<CZYUrl> urls(deviceUrls.begin(), deviceUrls.end());
        CDlgCodecSetting dialog(parent, &urls);
        const bool accepted = dialog.exec() == QDialog::Accepted;
        successes = dialog.SuccessCount();
        failures = dialog.FailureCount();
        return accepted;
    };
    links.openDeviceSettings = [this](DeviceRecord& device) {
        // Runs modally, with the device record and the device list passed to the dialog for a
        // single device.
        CDlgDevsOperation window(this, &device, m_devInfo);
        window.exec();
    };
    links.openBatchChannelConfig = [](QWidget* parent, const std::vector<std::string>& channelUrls) {
        QStringList urls;
        for (const std::string& url : channelUrls)
            urls << QString::fromStdString(url);
        DlgmModifyConfig dialog(parent, urls);
        dialog.exec();
    };

    // The settings window is built only now, because its constructor reads the language index,
    // column mask and search settings loaded in OnInitDialog.
    m_setting = std::make_unique<CDlgSetting>(this);
    m_setting->hide();
    m_modifyConfig = std::make_unique<CModifyConfigDlg>(this);

    // The device list is the page shown at start; SetCurrentPage records later page switches.
    m_currentPageId = kPageDevInfo;
    m_currentPage = m_devInfo;
    m_mainMenu->show();
    m_devInfo->show();
}

void CKestrelDlg::SetCurrentPage(int pageId, QWidget* page)
{
    m_currentPageId = pageId;
    m_currentPage = page;
}

platform::LRESULT CKestrelDlg::handleMessage(unsigned message, platform::WPARAM wParam,
                                             platform::LPARAM lParam)
{
    switch (message) {
    case WM_USER_LANGUAGE:
        return OnLanguageChanged(wParam, lParam);
    case WM_USER_COLUMNS:
        return OnColumnsChanged(wParam);
    case WM_USER_START_SEARCH:
        return OnStartSearch();
    case WM_USER_SEARCH_PARAM:
        return OnSearchParam(wParam);
    case WM_USER_HIDE_BACKDROP:
        return OnHideBackdrop();
    case kMsgSearchWorkerBegin:
    case kMsgSearchFinished:
    case kMsgSearchWorkerDone:
        // The three search-worker messages share one handler, which tells them apart by the
        // message id.
        return OnSearchWorkerMessage(message, wParam);
    default:
        // Unknown messages return 0, meaning they were not handled.
        return 0;
    }
}

platform::LRESULT CKestrelDlg::OnLanguageChanged(platform::WPARAM wParam, platform::LPARAM lParam)
{
    // wParam holds the language-table row chosen in the settings window.
    m_languageIndex = static_cast<int>(wParam);
    const bool saved = SetLanguage(m_languageIndex);
    // Every page re-texts itself, hidden or not.
    for (QObject* page : {static_cast<QObject*>(m_mainMenu), static_cast<QObject*>(m_devInfo),
                          static_cast<QObject*>(m_operate), static_cast<QObject*>(m_calculator),
                          static_cast<QObject*>(m_setting.get())})
        platform::PostMessage(page, WM_USER_LANGUAGE, wParam, lParam);
    // The warning comes only after every page has been posted its language message.
    ReportUnsavedSetting(saved);
    return 1;
}

platform::LRESULT CKestrelDlg::OnColumnsChanged(platform::WPARAM wParam)
{
    // The settings window tells the device list about the mask directly; here the mask is only
    // stored and written.
    m_columnMask = static_cast<std::uint32_t>(wParam);
    ReportUnsavedSetting(Config().WriteColumnMask(m_columnMask));
    return 1;
}

platform::LRESULT CKestrelDlg::OnStartSearch()
{
    // One search at a time: a request during a search runs once that search has ended.
    if (m_searching) {
        m_searchRequestPending = true;
        return 1;
    }
    // The timer is stopped before the search starts and restarted after it, so the next periodic
    // search comes a full period after this one.
    m_timers.killTimer(kSearchTimerId);
    StartSearch();
    RestartSearchTimer();
    return 1;
}

platform::LRESULT CKestrelDlg::OnSearchParam(platform::WPARAM wParam)
{
    // wParam carries the address of a SearchParam, as the settings window sends it; a null pointer
    // is refused with 0.
    const auto* param = reinterpret_cast<const SearchParam*>(wParam);
    if (param == nullptr)
        return 0;
    // Only a low byte of 1 turns periodic search on.
    m_periodicSearch = (param->periodic & 0xFF) == 1;
    m_periodMinutes = param->minutes;
    m_timers.killTimer(kSearchTimerId);
    // Because the timer is killed first, turning periodic search off leaves no timer running:
    // RestartSearchTimer then returns without setting one.
    RestartSearchTimer();
    ReportUnsavedSetting(Config().WriteSearchParam(param->periodic, param->minutes));
    return 1;
}

QRect CKestrelDlg::PreviewRect(const QRect& windowRect)
{
    // Insets of 30 on the left and right, 20 at the top and 15 at the bottom: an 800 x 600 window
    // at (0, 0) yields (30, 20) with size 740 x 565.
    return windowRect.adjusted(30, 20, -30, -15);
}

void CKestrelDlg::ShowPreview(int, const QString& ip, const QString& user, const QString& password,
                              int tcpPort, int, int streamKind)
{
    const QRect window = frameGeometry();
    // The backdrop covers the whole window frame while the preview runs; this method does not hide
    // it, and OnHideBackdrop does so on WM_USER_HIDE_BACKDROP.
    m_backdrop->SetStoredRect(window);
    m_backdrop->show();
    CDlgPreview preview(this);
    preview.streamKind = streamKind;
    preview.userName = user;
    preview.password = password;
    preview.hostText = ip;
    preview.tcpPort = tcpPort;
    preview.windowRect = PreviewRect(window);
    preview.logo = Config().LogoPicture();
    preview.exec();
}

platform::LRESULT CKestrelDlg::OnHideBackdrop()
{
    m_backdrop->hide();
    return 1;
}

void CKestrelDlg::RestartSearchTimer()
{
    // A zero period would make the timer fire continuously, and a huge one overflow the timer's
    // milliseconds; the search page offers only the periods of Config.ini, so such values can
    // only come from a hand-edited file.
    if (!m_periodicSearch || m_periodMinutes <= 0)
        return;
    // The product is formed in long long so it cannot overflow int on the way; if periodMinuteMs
    // were 60000, the 50-minute default would give 3,000,000 ms, and anything above INT_MAX (about
    // 35,791 such minutes) is cut to INT_MAX.
    const long long milliseconds = static_cast<long long>(m_periodMinutes) * m_timing.periodMinuteMs;
    m_timers.setTimer(kSearchTimerId, static_cast<int>(std::min<long long>(milliseconds, INT_MAX)));
}

void CKestrelDlg::OnTimer(unsigned id)
{
    if (id != kSearchTimerId)
        return;
    // The device list's m_periodicTick is set before calling the same search entry that
    // OnInitDialog uses for the first search.
    m_devInfo->m_periodicTick = true;
    m_devInfo->OnBnClickedSearch();
}

void CKestrelDlg::OnBnClickedClose()
{
    // Closing is refused while a search runs, while the batch page is busy or while the device
    // list is changing a network setting; each case shows a tip and returns.
    if (m_searching) {
        CDlgTip::ShowMessage(this, CLanguage::Text("info.Searching_wait"), CDlgTip::kStyleInformation);
        return;
    }
    if (m_operate->IsBusy() || m_devInfo->m_networkChanging) {
        CDlgTip::ShowMessage(this, CLanguage::Text("info.Configuring_wait"), CDlgTip::kStyleInformation);
        return;
    }
    // The window closes only when the question's answer is 1.
    if (CDlgTip::ShowMessage(this, CLanguage::Text("msg.Exit"), CDlgTip::kStyleQuestion) == 1)
        close();
}

void CKestrelDlg::OnBnClickedMinimize()
{
    showMinimized();
}

void CKestrelDlg::OnBnClickedMaximize()
{
    if (m_maximized) {
        // Restores the geometry saved when the window was maximized.
        setGeometry(m_savedRect);
        m_maximized = false;
    } else {
        // The screen under the mouse is filled, falling back to the primary screen; with no screen
        // at all, nothing changes.
        QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
        if (screen == nullptr)
            screen = QGuiApplication::primaryScreen();
        if (screen == nullptr)
            return;
        m_savedRect = geometry();
        setGeometry(screen->availableGeometry());
        m_maximized = true;
    }
    // Each page is posted WM_USER_RELAYOUT so it fits the new size; the settings window is not
    // among them.
    for (QObject* page : {static_cast<QObject*>(m_mainMenu), static_cast<QObject*>(m_devInfo),
                          static_cast<QObject*>(m_operate), static_cast<QObject*>(m_calculator)})
        platform::PostMessage(page, WM_USER_RELAYOUT, 0, 0);
    LayoutTitleBar(geometry());
}

void CKestrelDlg::OnBnClickedHelp()
{
    CDlgHelp help(Config().LogoPicture(), Config().HelpPicture());
    help.exec();
}

bool CKestrelDlg::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    // ShortcutOverride is filtered too, so no shortcut can claim Enter or Escape before the key
    // events are dropped.
    if ((type == QEvent::KeyPress || type == QEvent::KeyRelease || type == QEvent::ShortcutOverride) &&
        watched->isWidgetType()) {
        const auto* widget = static_cast<QWidget*>(watched);
        // Only widgets whose top-level window is this one are affected, so separate windows such
        // as the settings window keep their keys; returning true consumes the event.
        if (widget->window() == this && IsEnterOrEscape(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void CKestrelDlg::mouseDoubleClickEvent(QMouseEvent* event)
{
    // A left double-click in the title band toggles maximization, as on a system title bar.
    if (event->button() == Qt::LeftButton && event->position().y() <= kTitleBandHeight) {
        OnBnClickedMaximize();
        return;
    }
    QDialog::mouseDoubleClickEvent(event);
}

void CKestrelDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The title band is laid out again after every resize, including resizes made by the window
    // system.
    LayoutTitleBar(geometry());
}
