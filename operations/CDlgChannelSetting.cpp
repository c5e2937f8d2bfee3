/*
 * A page that edits a recorder's table of network-camera channels. It logs the device in, opens a
 * session, lists the digital channels and shows one channel's entry from the table read back.
 * ReadTable keeps m_table and m_tableRead in step, so a failed read leaves an empty table rather
 * than an old one. Save, Delete, Clear All and Quick Set edit m_table, reading it first where
 * needed, then WriteTable sends the whole table and reloads the shown channel. A camera search
 * fills a checkable list whose rows point into m_searchResult. Two timers poll channel state and
 * bandwidth; a login refusal is told on every button press but only once from the timers.
 */
#include "CDlgChannelSetting.h"

#include "BidiText.h"
#include "BitmapResources.h"
#include "CDlgTip.h"
#include "CMyColorListCtrlEx.h"
#include "CZYUrl.h"
#include "CxSkinButton.h"
#include "DeviceLoginService.h"
#include "LoginFailure.h"
#include "DeviceRecord.h"
#include "DialogUnits.h"
#include "IpAddressField.h"
#include "Language.h"
#include "TextDirectionStyle.h"
#include "Tool.h"
#include "ZYNetCGI.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <algorithm>
#include <map>
#include <set>

namespace {

// Widths of the seven result columns, in the order of kColumnKeys. The two arrays must keep the
// same length: CreateControls sizes the list from this one and SetCaptions builds the headings
// from the other.
constexpr int kColumnWidths[] = {40, 120, 120, 120, 120, 120, 110};
constexpr const char* kColumnKeys[] = {"ck.NO", "Name", "potocolSrh", "IP", "Port", "-", "FishEye"};
// Filter value for "no protocol restriction". It is both the data of the filter combo's last item
// and what an empty selection means.
constexpr int kAllProtocols = -1;

QString Narrow(const std::string& text)
{
    // Addresses and host names come in the thread's code page.
    return QString::fromLocal8Bit(text.c_str());
}

// Interface label of a found camera. The WLAN value gives "WLAN1"; any other number n gives LAN
// n+1, so 0 gives "LAN1" and 1 gives "LAN2".
QString InterfaceName(int nInterface)
{
    if (nInterface == CZYSearchIPCEntry::kWlanInterface)
        return QStringLiteral("WLAN%1").arg(1);
    return QStringLiteral("LAN%1").arg(nInterface + 1);
}

// Maps a channel state to a language key. A null state and any value not listed both give
// "Unknown".
const char* StateKey(const CZYChannelState* state)
{
    if (state == nullptr)
        return "Unknown";
    switch (state->m_nState) {
    case CZYChannelState::kNoConfig:
        return "NoConfig";
    case CZYChannelState::kDisabled:
        return "Disable";
    case CZYChannelState::kConnecting:
        return "Connecting";
    case CZYChannelState::kUnauthorized:
        return "Unauthorized";
    case CZYChannelState::kConnected:
        return "connected";
    default:
        return "Unknown";
    }
}

} // namespace

CDlgChannelSetting::CDlgChannelSetting(QWidget* parent, DeviceRecord* device, DeviceLoginService* login)
    : QWidget(parent), m_device(device), m_timers(this, [this](unsigned id) {
          if (id == kStateTimerId)
              OnStateTimer();
          else if (id == kBandwidthTimerId)
              OnBandwidthTimer();
      })
{
    setObjectName(QStringLiteral("CDlgChannelSetting"));
    setAutoFillBackground(true);
    QPalette palette = this->palette();
    palette.setColor(QPalette::Window, Qt::white);
    setPalette(palette);
    // The page's size is given in dialog units of an 8-point shell font and turned into pixels. It
    // must be set before CreateControls, which places controls at offsets from width() and
    // height().
    const QRect size = DialogUnits::ToPixels(QRect(0, 0, 576, 365), DialogUnits::kShellDlg8);
    resize(size.size());
    CreateControls();
    // Runs last, so every control it fills already exists.
    OnInitDialog(login);
}

CDlgChannelSetting::~CDlgChannelSetting()
{
    // The web-interface handle and its connection are the page's; the device session is shared by
    // every open of the recorder and closes itself once idle.
    if (m_webHandle != 0)
        ZYCGIConfigDestroy(m_webHandle);
}

// Builds every control at fixed pixel positions. The group made at the end has no real geometry
// and stays hidden, but the load and save paths still fill and read it, so each object must exist.
void CDlgChannelSetting::CreateControls()
{
    auto label = [this](const char* name, int x, int y, int w) {
        auto* l = new QLabel(this);
        l->setObjectName(QString::fromLatin1(name));
        l->setGeometry(x, y, w, 22);
        return l;
    };
    auto edit = [this](const char* name, int x, int y, int w) {
        auto* e = new QLineEdit(this);
        e->setObjectName(QString::fromLatin1(name));
        e->setGeometry(x, y, w, 24);
        return e;
    };
    // Each button gets the standard four-state skin and a fixed 110x28 size. slot is any callable,
    // connected to clicked.
    auto button = [this](const char* name, int x, int y, auto slot) {
        auto* b = new CxSkinButton(this);
        b->setObjectName(QString::fromLatin1(name));
        b->SetSkin(BitmapResources::kStandardNormal, BitmapResources::kStandardPressed,
                   BitmapResources::kStandardHover, BitmapResources::kStandardDisabled);
        b->setGeometry(x, y, 110, 28);
        connect(b, &QAbstractButton::clicked, this, slot);
        return b;
    };

    m_bandwidthInLabel = label("bandwidthInLabel", 20, 14, 150);
    m_bandwidthInValue = label("bandwidthInValue", 175, 14, 220);
    m_bandwidthOutLabel = label("bandwidthOutLabel", 420, 14, 150);
    m_bandwidthOutValue = label("bandwidthOutValue", 575, 14, 220);

    m_channelLabel = label("channelLabel", 20, 50, 90);
    m_channelCombo = new QComboBox(this);
    m_channelCombo->setObjectName(QStringLiteral("channelCombo"));
    m_channelCombo->setGeometry(115, 49, 170, 24);
    connect(m_channelCombo, &QComboBox::activated, this, [this] { OnSelectChannel(); });
    m_ipLabel = label("ipLabel", 310, 50, 70);
    m_ipEdit = edit("ipEdit", 385, 49, 150);
    IpAddressField::Install(m_ipEdit);
    m_portLabel = label("portLabel", 560, 50, 70);
    m_portEdit = edit("portEdit", 635, 49, 90);
    // Only what the user types is clamped: a port read from the recorder is shown as it is.
    connect(m_portEdit, &QLineEdit::textEdited, this,
            [this] { Tool::ClampEditNumber(m_portEdit, kMinPort, kMaxPort); });
    m_userLabel = label("userLabel", 20, 86, 90);
    m_userEdit = edit("userEdit", 115, 85, 170);
    m_passwordLabel = label("passwordLabel", 310, 86, 70);
    m_passwordEdit = edit("passwordEdit", 385, 85, 150);
    m_passwordEdit->setEchoMode(QLineEdit::Password);
    m_statusLabel = label("statusLabel", 560, 86, 70);
    m_statusValue = label("statusValue", 635, 86, 200);
    // A value reads with the label on its left in either direction: aligned to its far side in
    // a right-to-left language, the incoming figure would stand beside the outgoing label.
    for (QLabel* value : {m_bandwidthInValue, m_bandwidthOutValue, m_statusValue})
        TextDirectionStyle::KeepBesideLeftNeighbour(value);

    m_searchButton = button("searchButton", 20, 124, [this] { OnSearch(); });

    m_resultList = new CMyColorListCtrlEx(this);
    m_resultList->setObjectName(QStringLiteral("resultList"));
    // The list spans the width less 20-pixel margins, from y 160 down to 60 pixels above the
    // bottom.
    m_resultList->setGeometry(20, 160, width() - 40, height() - 160 - 60);
    m_resultList->setRootIsDecorated(false);
    m_resultList->setColumnCount(static_cast<int>(std::size(kColumnWidths)));
    for (int i = 0; i < static_cast<int>(std::size(kColumnWidths)); ++i) {
        m_resultList->setColumnWidth(i, kColumnWidths[i]);
        m_resultList->SetColumnAlignment(i, Qt::AlignCenter);
    }
    // Column 0's header toggles the checks by this page's rule, not the list's own box state.
    m_resultList->checkAllHeader = false;
    m_resultList->header()->setSectionsClickable(true);
    connect(m_resultList->header(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section == 0)
            OnCheckAllHeader();
    });

    // Bottom row: two buttons from the left, and four right-aligned at 120-pixel steps, e.g.
    // Refresh at width()-120 and Clear All at width()-480.
    const int bottom = height() - 44;
    m_quickSetButton = button("quickSetButton", 20, bottom, [this] { OnQuickSet(); });
    m_addButton = button("addButton", 140, bottom, [this] { OnAdd(); });
    m_clearAllButton = button("clearAllButton", width() - 480, bottom, [this] { OnClearAll(); });
    m_deleteButton = button("deleteButton", width() - 360, bottom, [this] { OnDelete(); });
    m_saveButton = button("saveButton", width() - 240, bottom, [this] { OnSave(); });
    m_refreshButton = button("refreshButton", width() - 120, bottom, [this] { OnRefresh(); });

    m_typeEnableCheck = new QCheckBox(this);
    m_typeEnableCheck->setObjectName(QStringLiteral("typeEnableCheck"));
    m_typeCombo = new QComboBox(this);
    m_typeCombo->setObjectName(QStringLiteral("typeCombo"));
    m_protocolCombo = new QComboBox(this);
    m_protocolCombo->setObjectName(QStringLiteral("protocolCombo"));
    m_syncCombo = new QComboBox(this);
    m_syncCombo->setObjectName(QStringLiteral("syncCombo"));
    m_channelIdEdit = edit("channelIdEdit", 0, 0, 10);
    m_mainStreamEdit = edit("mainStreamEdit", 0, 0, 10);
    m_subStreamEdit = edit("subStreamEdit", 0, 0, 10);
    m_protocolFilterCombo = new QComboBox(this);
    m_protocolFilterCombo->setObjectName(QStringLiteral("protocolFilterCombo"));
    m_autoIpButton = button("autoIpButton", 0, 0, [] {});
    m_copyButton = button("copyButton", 0, 0, [] {});
}

void CDlgChannelSetting::OnInitDialog(DeviceLoginService* login)
{
    // Without a device record no login is made and no timer starts.
    if (m_device == nullptr) {
        m_deviceOpened = false;
        return;
    }
    // A failed or cancelled login stops here, before captions are set and the timers start.
    if (!OpenDevice(login))
        return;

    // A record with no user name opens no session here. The request paths test m_session for 0 and
    // use ZY_ERR_INVALID_HANDLE in that case.
    if (!m_device->userName.empty()) {
        // The session URL carries the record's credentials and address, its TCP port and an empty
        // path.
        const CZYUrl url(UrlForPath("", m_device->tcpPort));
        // A recorder that cannot be opened, or whose channel count cannot be read, would leave a
        // blank page: the window says why and closes, as after a failed login.
        int rc = ZYDeviceOpen(&m_session, url, 0, nullptr);
        if (rc == ZY_OK)
            rc = ZYDeviceIoControl(m_session, ZY_CMD_GET_DEVICE_INFO, nullptr, &m_deviceInfo, kTimeoutMs);
        if (rc != ZY_OK) {
            ShowText(LoginFailure::Text(LoginFailure::ErrorOfSessionResult(rc, true, SessionCredentials())));
            m_deviceOpened = false;
            return;
        }
        const QString suffix = CLanguage::Text("info_chtype.net");
        // One item per digital channel, shown 1-based but carrying the 0-based index as data. With
        // 4 channels the items read 1 to 4 and hold 0 to 3.
        for (int i = 0; i < m_deviceInfo.m_wDigitChannelCount; ++i)
            m_channelCombo->addItem(BidiText::Join(QString::number(i + 1), QStringLiteral("-"), suffix), i);
        // With no channels the combo has no selection, and CurrentChannelIndex then gives -1.
        m_channelCombo->setCurrentIndex(m_channelCombo->count() > 0 ? 0 : -1);
        LoadChannel(false);
    }

    SetCaptions();
    // The bandwidth labels start hidden until OnBandwidthTimer has a good read. The others are not
    // shown anywhere on this page, so OnSave's isVisible tests leave the type fields as read.
    for (QWidget* w : std::initializer_list<QWidget*>{
             m_bandwidthInLabel, m_bandwidthInValue, m_bandwidthOutLabel, m_bandwidthOutValue,
             m_typeEnableCheck, m_typeCombo, m_protocolCombo, m_syncCombo, m_channelIdEdit, m_mainStreamEdit,
             m_subStreamEdit, m_protocolFilterCombo, m_autoIpButton, m_copyButton})
        w->hide();
    // Both timers share one period and start only after the session attempt.
    m_timers.setTimer(kStateTimerId, kTimerPeriodMs);
    m_timers.setTimer(kBandwidthTimerId, kTimerPeriodMs);
}

bool CDlgChannelSetting::OpenDevice(DeviceLoginService* login)
{
    // With no login service, the record is used as it stands.
    if (login == nullptr)
        return true;
    // A device not logged in yet asks for its credentials first, as the device list does.
    bool askFirst = true;
    DeviceRecord* record = m_device;
    int error = 0;
    std::string user = m_device->userName;
    std::string password = m_device->password;
    // askFirst, record, error, user and password are passed for the service to read and update. A
    // result of -2 closes the page with no message, 1 means logged in, and any other result shows
    // the text for error.
    const int result = login->EnsureDeviceLogin(askFirst, &record, error, user, password);
    if (result == -2) {
        m_deviceOpened = false;
        return false;
    }
    if (result != 1) {
        ShowText(LoginFailure::Text(error));
        m_deviceOpened = false;
        return false;
    }
    // Records the login state as 1 under the device's MAC.
    login->UpdateLoginState(m_device->mac, 1);
    return true;
}

void CDlgChannelSetting::SetCaptions()
{
    m_bandwidthInLabel->setText(CLanguage::Text("BandWidthIn"));
    m_bandwidthOutLabel->setText(CLanguage::Text("BandwidthOut"));
    m_channelLabel->setText(CLanguage::Text("Channel"));
    m_ipLabel->setText(CLanguage::Text("IP"));
    m_portLabel->setText(CLanguage::Text("Port"));
    m_userLabel->setText(CLanguage::Text("Username"));
    m_passwordLabel->setText(CLanguage::Text("Password"));
    m_statusLabel->setText(CLanguage::Text("Status"));
    // Every button gets a caption from its language key, hidden ones included.
    const std::pair<CxSkinButton*, const char*> buttons[] = {
        {m_searchButton, "Srh"},        {m_quickSetButton, "QuickSet"}, {m_addButton, "Add"},
        {m_clearAllButton, "ClearAll"}, {m_deleteButton, "Delete"},     {m_saveButton, "Save"},
        {m_refreshButton, "Refresh"},   {m_autoIpButton, "Autoip"},     {m_copyButton, "Copy"}};
    for (const auto& [b, key] : buttons)
        b->SetCaption(CLanguage::Text(key));
    m_typeEnableCheck->setText(CLanguage::Text("TypeEnable"));
    QStringList headings;
    for (const char* key : kColumnKeys)
        headings << CLanguage::Text(key);
    m_resultList->setHeaderLabels(headings);
    for (int i = 0; i < static_cast<int>(std::size(kColumnKeys)); ++i)
        m_resultList->headerItem()->setTextAlignment(i, Qt::AlignCenter);
}

std::string CDlgChannelSetting::UrlForPath(const char* path, int port) const
{
    return CZYUrl::Compose(m_device->userName, m_device->password, m_device->ip, port, path);
}

int CDlgChannelSetting::CurrentChannelIndex() const
{
    // The selected item's stored 0-based channel, or -1 when nothing is selected.
    return m_channelCombo->currentIndex() < 0 ? -1 : m_channelCombo->currentData().toInt();
}

// Replaces m_table with a fresh read. On any failure, including having no session, m_table and
// m_tableRead are both reset, so later writes never send an older table.
int CDlgChannelSetting::ReadTable()
{
    if (m_session == 0) {
        m_tableRead = false;
        m_table = CZYChannelSetting();
        return ZY_ERR_INVALID_HANDLE;
    }
    CZYChannelSetting table;
    const int rc = ZYDeviceIoControl(m_session, ZY_CMD_GET_CHANNEL_SETTING, nullptr, &table, kTimeoutMs);
    m_tableRead = rc == ZY_OK;
    // A failed read must never leave an older table behind to be written back later.
    m_table = m_tableRead ? table : CZYChannelSetting();
    return rc;
}

// Reads the table and reports a failure under failKey; callers stop on false.
bool CDlgChannelSetting::ReadTableFor(const char* failKey)
{
    const int rc = ReadTable();
    if (rc == ZY_OK)
        return true;
    ReportFailure(rc, failKey);
    return false;
}

LoginFailure::Credentials CDlgChannelSetting::SessionCredentials() const
{
    return {m_device->ip, m_device->userName, m_device->password};
}

// Handles only a login refusal, returning true so callers know it has been told. m_refusalShown is
// only ever set, so after the first timer report the timers stay silent, while button presses
// (usersAction) always show it.
bool CDlgChannelSetting::ReportRefusal(int result, bool usersAction)
{
    if (result != ZY_ERR_LOGIN)
        return false;
    // A button the user pressed always hears why; the timers say it once, not every second.
    if (usersAction || !m_refusalShown) {
        m_refusalShown = true;
        ShowText(LoginFailure::Text(LoginFailure::ErrorOfRefusal(SessionCredentials())));
    }
    return true;
}

// Any failure other than a refusal shows the operation's own failure text.
void CDlgChannelSetting::ReportFailure(int result, const char* failKey)
{
    if (!ReportRefusal(result, true))
        ShowInfo(failKey);
}

void CDlgChannelSetting::OnSelectChannel()
{
    LoadChannel(false);
}

void CDlgChannelSetting::OnRefresh()
{
    LoadChannel(true);
}

// Loads and shows the selected channel. m_currentChannel is updated even when no session exists,
// so the state timer follows the combo.
void CDlgChannelSetting::LoadChannel(bool usersButton)
{
    m_currentChannel = CurrentChannelIndex();
    if (m_session == 0)
        return;
    // The web-interface handle is made on the first load with a session and kept until the
    // destructor; the bandwidth timer uses it.
    if (m_webHandle == 0)
        ZYCGIConfigCreate(&m_webHandle, UrlForPath("vrncgi/passwordencryption", m_device->httpPort).c_str());
    const int rc = ReadTable();
    if (rc != ZY_OK) {
        // A channel picked while the recorder is away stays unread: the buttons that need its
        // table read it first. A refusal is always told; Refresh tells any failure.
        if (usersButton)
            ReportFailure(rc, "info.operate_fail");
        else
            ReportRefusal(rc, true);
        return;
    }
    const CZYSingleChnSetting* entry = m_table.GetChnSetting(m_currentChannel);
    // An index outside the table leaves the fields showing what they held.
    if (entry == nullptr)
        return;
    ShowEntry(*entry);
}

// Looks the name up in the filter combo. RTSP, which the filter leaves out, and the all-protocols
// value therefore both give an empty text.
QString CDlgChannelSetting::ProtocolName(int type) const
{
    for (int i = 0; i < m_protocolFilterCombo->count(); ++i) {
        if (m_protocolFilterCombo->itemData(i).toInt() == type && type != kAllProtocols)
            return m_protocolFilterCombo->itemText(i);
    }
    return {};
}

void CDlgChannelSetting::ShowEntry(const CZYSingleChnSetting& entry)
{
    m_ipEdit->setText(Narrow(entry.m_strIp));
    m_portEdit->setText(QString::number(entry.m_nPort));
    QString text;
    // User name and password are stored as UTF-8, while the address and the stream URLs use the
    // local code page.
    Tool::Utf8ToWide(text, entry.m_strUserName);
    m_userEdit->setText(text);
    Tool::Utf8ToWide(text, entry.m_strPassword);
    m_passwordEdit->setText(text);
    ShowHiddenEntry(entry);
}

void CDlgChannelSetting::ShowHiddenEntry(const CZYSingleChnSetting& entry)
{
    m_typeEnableCheck->setChecked(entry.m_bEnable);
    m_typeCombo->clear();
    // The item with data 0 is offered only for channel indices below m_nPnpChannelCount. With a
    // count of 4, channel index 4 gets only item 1, and an entry holding 0 then shows no
    // selection.
    if (m_currentChannel < m_table.m_nPnpChannelCount)
        m_typeCombo->addItem(CLanguage::Text("strjichajiyong"), 0);
    m_typeCombo->addItem(CLanguage::Text("strShoudong"), 1);
    // findData gives -1 for a value not listed, which leaves the combo empty.
    m_typeCombo->setCurrentIndex(m_typeCombo->findData(entry.m_nType));

    m_protocolCombo->clear();
    m_protocolFilterCombo->clear();
    // Every protocol goes to the editing combo; RTSP is left out of the search filter.
    for (const CZYRecorderProtocol& p : m_table.m_protocols) {
        const QString name = Narrow(p.m_strName);
        m_protocolCombo->addItem(name, p.m_nType);
        if (p.m_nType != CZYSingleChnSetting::kProtocolRtsp)
            m_protocolFilterCombo->addItem(name, p.m_nType);
    }
    m_protocolFilterCombo->addItem(CLanguage::Text("strQuanbu"), kAllProtocols);
    // No choice is made: the filter stands for every protocol.
    m_protocolFilterCombo->setCurrentIndex(-1);
    m_protocolFilterCombo->setPlaceholderText(CLanguage::Text("strQuanbu"));
    m_protocolCombo->setCurrentIndex(m_protocolCombo->findData(entry.m_nProtocol));

    m_syncCombo->clear();
    m_syncCombo->addItem(CLanguage::Text("conf_digich.syncway_disable"), 0);
    m_syncCombo->addItem(CLanguage::Text("conf_digich.syncway_utc"), 1);
    // A recorder flagged m_bBasicSyncOnly gets only values 0 and 1, so an entry holding 2 or 3
    // shows no selection, and OnSave then keeps the stored value.
    if (!m_table.m_bBasicSyncOnly) {
        m_syncCombo->addItem(CLanguage::Text("info_chtype.local"), 2);
        m_syncCombo->addItem(CLanguage::Text("conf_digich.syncway_utczone"), 3);
    }
    m_syncCombo->setCurrentIndex(m_syncCombo->findData(entry.m_nSyncMode));
    // Stored 0-based, shown 1-based; OnSave subtracts the 1 again.
    m_channelIdEdit->setText(QString::number(entry.m_nChannelNo + 1));
    m_mainStreamEdit->setText(Narrow(entry.m_strMainStreamUrl));
    m_subStreamEdit->setText(Narrow(entry.m_strSubStreamUrl));
}

void CDlgChannelSetting::OnSearch()
{
    // The button and repainting stay off during the blocking search and are turned back on at both
    // exits.
    m_searchButton->setEnabled(false);
    m_resultList->setUpdatesEnabled(false);
    m_resultList->clear();
    // No selection counts as all protocols.
    const int filter = m_protocolFilterCombo->currentIndex() < 0
                           ? kAllProtocols
                           : m_protocolFilterCombo->currentData().toInt();
    CZYSearchIPCInfo result;
    const int rc = m_session == 0 ? ZY_ERR_INVALID_HANDLE
                                  : ZYDeviceIoControl(m_session, ZY_CMD_SEARCH_IPC, nullptr, &result, kTimeoutMs);
    if (rc != ZY_OK) {
        m_resultList->setUpdatesEnabled(true);
        m_searchButton->setEnabled(true);
        ReportRefusal(rc, true);
        return;
    }
    // Rows keep raw pointers into m_searchResult's entries, so it may change only once the list is
    // emptied. The clear above runs before this move for that reason.
    m_searchResult = std::move(result);
    std::set<std::string> listed;
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(m_searchResult.m_entries.size()));
    const QString fishEye = CLanguage::Text("K3121_FishEyeMode_FISH");
    const QString noFishEye = QStringLiteral("-");
    for (const CZYSearchIPCEntry& entry : m_searchResult.m_entries) {
        // Repeated addresses are dropped only with no filter. A filtered list may show one camera
        // once per interface.
        if (filter == kAllProtocols) {
            // A camera seen on two of the recorder's interfaces is listed once.
            if (!listed.insert(entry.m_strIp).second)
                continue;
        } else if (entry.m_nProtocol != filter) {
            continue;
        }
        auto* row = new QTreeWidgetItem;
        // Numbers count only the rows listed, starting at 1.
        row->setText(0, QString::number(rows.size() + 1));
        row->setText(1, Narrow(entry.m_strHostName));
        row->setText(2, ProtocolName(entry.m_nProtocol));
        row->setText(3, Narrow(entry.m_strIp));
        row->setText(4, QString::number(entry.m_nPort));
        row->setText(5, InterfaceName(entry.m_nInterface));
        // More than one lens marks the camera as fisheye.
        row->setText(6, entry.m_nLensCount > 1 ? fishEye : noFishEye);
        row->setCheckState(0, Qt::Unchecked);
        for (int c = 0; c < row->columnCount(); ++c)
            row->setTextAlignment(c, Qt::AlignCenter);
        CMyColorListCtrlEx::SetItemData(row, reinterpret_cast<std::uintptr_t>(&entry));
        rows.append(row);
    }
    m_resultList->addTopLevelItems(rows);
    m_resultList->setUpdatesEnabled(true);
    m_searchButton->setEnabled(true);
}

// Checks every row if any is unchecked, else unchecks them all. An empty list takes the "uncheck"
// branch, which changes nothing.
void CDlgChannelSetting::OnCheckAllHeader()
{
    bool anyUnchecked = false;
    for (int i = 0; i < m_resultList->topLevelItemCount() && !anyUnchecked; ++i)
        anyUnchecked = m_resultList->topLevelItem(i)->checkState(0) != Qt::Checked;
    m_resultList->SetAllChecked(anyUnchecked);
}

// Copies the first checked row's address, port and protocol into the fields. Nothing reaches the
// recorder until Save.
void CDlgChannelSetting::OnAdd()
{
    const QTreeWidgetItem* chosen = nullptr;
    for (int i = 0; i < m_resultList->topLevelItemCount() && chosen == nullptr; ++i) {
        if (m_resultList->topLevelItem(i)->checkState(0) == Qt::Checked)
            chosen = m_resultList->topLevelItem(i);
    }
    if (chosen == nullptr) {
        ShowInfo("msg.Sel_one_dev_first");
        return;
    }
    const auto* entry = reinterpret_cast<const CZYSearchIPCEntry*>(CMyColorListCtrlEx::ItemData(chosen));
    // Compared as text: the same address typed differently is not caught here.
    if (chosen->text(3) == m_ipEdit->text()) {
        ShowInfo("msg.theIPAddressHaveBeenAdded");
        return;
    }
    m_ipEdit->setText(chosen->text(3));
    m_portEdit->setText(chosen->text(4));
    if (entry != nullptr)
        m_protocolCombo->setCurrentIndex(m_protocolCombo->findData(entry->m_nProtocol));
}

void CDlgChannelSetting::OnSave()
{
    // The field stands for an address control: blank, or a whole dotted IPv4 address. Anything
    // else is not written to the recorder.
    std::uint32_t address = 0;
    if (!IpAddressField::Read(m_ipEdit->text(), address)) {
        ShowInfo("SaveFail");
        return;
    }
    // The selected channel's entry, read fresh first if the last read failed; null has already
    // been reported.
    CZYSingleChnSetting* entry = TableEntryFor("SaveFail");
    if (entry == nullptr)
        return;
    entry->m_strIp = IpAddressField::StoredText(m_ipEdit->text());
    entry->m_nPort = m_portEdit->text().toInt();
    if (m_typeCombo->isVisible())
        entry->m_nType = m_typeCombo->currentData().toInt();
    if (m_typeEnableCheck->isVisible())
        entry->m_bEnable = m_typeEnableCheck->isChecked();
    Tool::WideToUtf8(m_userEdit->text(), entry->m_strUserName);
    Tool::WideToUtf8(m_passwordEdit->text(), entry->m_strPassword);
    if (m_protocolCombo->currentIndex() >= 0)
        entry->m_nProtocol = m_protocolCombo->currentData().toInt();
    if (m_syncCombo->currentIndex() >= 0)
        entry->m_nSyncMode = m_syncCombo->currentData().toInt();
    // A blank or non-numeric id reads as 0, which stores channel number -1.
    entry->m_nChannelNo = m_channelIdEdit->text().toInt() - 1;
    // Stream URLs are taken only for RTSP; other protocols keep the URLs read from the recorder.
    if (entry->m_nProtocol == CZYSingleChnSetting::kProtocolRtsp) {
        Tool::WideToAnsi(m_mainStreamEdit->text(), entry->m_strMainStreamUrl);
        Tool::WideToAnsi(m_subStreamEdit->text(), entry->m_strSubStreamUrl);
    }
    WriteTable("SaveSuccess", "SaveFail");
}

void CDlgChannelSetting::OnClearAll()
{
    // No channel is current during the table-wide change. WriteTable's reload sets it from the
    // combo again.
    m_currentChannel = -1;
    if (!ReadTableFor("ClearFail"))
        return;
    // Only the addresses are cleared; the other fields go back as read.
    for (CZYSingleChnSetting& channel : m_table.m_channels)
        channel.m_strIp.clear();
    WriteTable("ClearSuccess", "ClearFail");
}

void CDlgChannelSetting::OnDelete()
{
    CZYSingleChnSetting* entry = TableEntryFor("DeleteFail");
    if (entry == nullptr)
        return;
    entry->m_strIp.clear();
    WriteTable("DeleteSuccess", "DeleteFail");
}

void CDlgChannelSetting::OnQuickSet()
{
    // Each checked camera once, in the numeric order of its address.
    std::map<std::uint32_t, std::pair<std::string, int>> cameras;
    for (int i = 0; i < m_resultList->topLevelItemCount(); ++i) {
        const QTreeWidgetItem* row = m_resultList->topLevelItem(i);
        if (row->checkState(0) != Qt::Checked)
            continue;
        std::string ip;
        Tool::WideToAnsi(row->text(3), ip);
        cameras.emplace(Tool::IpToHostOrder(row->text(3)), std::make_pair(ip, row->text(4).toInt()));
    }
    if (cameras.empty()) {
        ShowInfo("msg.Sel_one_dev_first");
        return;
    }
    m_currentChannel = -1;
    // Always a fresh read, since every channel is examined.
    if (!ReadTableFor("QuickSetFail"))
        return;
    std::string user;
    std::string password;
    // The credentials typed on the page go to every channel filled.
    Tool::WideToUtf8(m_userEdit->text(), user);
    Tool::WideToUtf8(m_passwordEdit->text(), password);

    // A camera already set in any channel is skipped.
    std::set<std::string> present;
    for (const CZYSingleChnSetting& channel : m_table.m_channels) {
        if (!channel.m_strIp.empty())
            present.insert(channel.m_strIp);
    }
    int placed = 0;
    int next = 0;
    const int count = m_table.GetChnCount();
    for (const auto& [order, camera] : cameras) {
        if (present.count(camera.first) != 0)
            continue;
        // The walk only moves forward: a channel passed once is never filled later.
        while (next < count && !m_table.GetChnSetting(next)->m_strIp.empty())
            ++next;
        // With no empty channel left, the remaining cameras are dropped.
        if (next >= count)
            break;
        CZYSingleChnSetting* channel = m_table.GetChnSetting(next);
        channel->m_strIp = camera.first;
        channel->m_nPort = camera.second;
        channel->m_strUserName = user;
        channel->m_strPassword = password;
        ++placed;
    }
    // When every camera was present or no channel was free, nothing is written.
    if (placed == 0) {
        ShowInfo("QuickSetFail");
        return;
    }
    WriteTable("QuickSetSuccess", "QuickSetFail");
}

void CDlgChannelSetting::WriteTable(const char* successKey, const char* failKey)
{
    // The whole table is sent. On success, LoadChannel reads it back and shows the selected
    // channel.
    const int rc = m_session == 0
                       ? ZY_ERR_INVALID_HANDLE
                       : ZYDeviceIoControl(m_session, ZY_CMD_SET_CHANNEL_SETTING, &m_table, nullptr, kTimeoutMs);
    if (rc != ZY_OK) {
        ReportFailure(rc, failKey);
        return;
    }
    ShowInfo(successKey);
    LoadChannel(false);
}

// Returns the selected channel's entry in m_table, or null after telling failKey when the index is
// out of range or the read fails.
CZYSingleChnSetting* CDlgChannelSetting::TableEntryFor(const char* failKey)
{
    m_currentChannel = CurrentChannelIndex();
    // The table from the last good read is used as it is.
    if (m_tableRead) {
        if (CZYSingleChnSetting* entry = m_table.GetChnSetting(m_currentChannel))
            return entry;
        ShowInfo(failKey);
        return nullptr;
    }
    // The channel's read failed (the recorder was away): the table is read now. What the hidden
    // controls hold belongs to another channel, so they take the fresh entry's values; the
    // visible fields keep what the user sees and typed.
    if (!ReadTableFor(failKey))
        return nullptr;
    CZYSingleChnSetting* entry = m_table.GetChnSetting(m_currentChannel);
    if (entry == nullptr) {
        ShowInfo(failKey);
        return nullptr;
    }
    ShowHiddenEntry(*entry);
    return entry;
}

void CDlgChannelSetting::OnStateTimer()
{
    const char* key = "Unknown";
    // Polls the state of all channels and shows that of m_currentChannel. A failed poll shows the
    // "Unknown" text.
    const int rc = m_session == 0
                       ? ZY_ERR_INVALID_HANDLE
                       : ZYDeviceIoControl(m_session, ZY_CMD_GET_CHANNELS_STATE, nullptr, &m_states, kTimeoutMs);
    if (rc == ZY_OK)
        key = StateKey(m_states.GetChnState(m_currentChannel));
    m_statusValue->setText(CLanguage::Text(key));
    // Timer path: a refusal is told once only.
    ReportRefusal(rc, false);
}

void CDlgChannelSetting::OnBandwidthTimer()
{
    // Four 16-byte texts, zeroed first so that any text not filled reads as empty.
    char texts[4][16] = {};
    const int rc = m_webHandle == 0 ? ZY_ERR_INVALID_HANDLE : ZYCGIConfigGetBandwidth(m_webHandle, &texts);
    const bool valid = rc == ZY_OK;
    // The labels show only while reads succeed.
    for (QLabel* l : {m_bandwidthInLabel, m_bandwidthInValue, m_bandwidthOutLabel, m_bandwidthOutValue})
        l->setVisible(valid);
    if (!valid) {
        ReportRefusal(rc, false);
        return;
    }
    for (std::size_t i = 0; i < m_bandwidth.size(); ++i)
        std::copy(std::begin(texts[i]), std::end(texts[i]), m_bandwidth[i].begin());
    auto text = [this](std::size_t i) { return QString::fromUtf8(m_bandwidth[i].data()); };
    m_bandwidthInValue->setText(text(0) + QLatin1Char('/') + text(2));
    m_bandwidthOutValue->setText(text(1) + QLatin1Char('/') + text(3));
}

// The status exactly as last shown by the state timer.
QString CDlgChannelSetting::StatusText() const
{
    return m_statusValue->text();
}

void CDlgChannelSetting::ShowInfo(const char* key)
{
    ShowText(CLanguage::Text(key));
}

// Every message goes through an information-style tip owned by this page.
void CDlgChannelSetting::ShowText(const QString& text)
{
    CDlgTip::ShowMessage(this, text, CDlgTip::kStyleInformation);
}
