/*
 * Device-list page: it builds and places its controls, fills a tree list from the workspace's
 * device map, and handles find, show all, column sorting, column masks and per-device logins. Each
 * row's item data is the address of its device record, so OnSearchBegin clears the list before a
 * search rebuilds the map, and OnSearchEnd fills it again; find and show all are ignored while
 * m_searchRunning is set. The login helpers may run on a worker thread: they read and write
 * records only inside RunOnPanelThread, which calls directly on the page's thread and otherwise
 * sends a private message that handleMessage runs. The slow library login runs on the caller's
 * thread with copies of the record's values. A stored login is tested first for a refused password
 * or an ended connection, and it is released and forgotten before a new login is tried.
 */
#include "CDlgDevInfo.h"

#include "BitmapResources.h"
#include "CDlgLoginLocal.h"
#include "CDlgTip.h"
#include "CMyColorListCtrlEx.h"
#include "CodePage.h"
#include "CountFont.h"
#include "CxSkinButton.h"
#include "DeviceListColumns.h"
#include "FittingFont.h"
#include "IpAddressField.h"
#include "Language.h"
#include "LoginFailure.h"
#include "Scoutlink.h"
#include "TextDirectionStyle.h"
#include "Tool.h"
#include "ToolButtonSkin.h"
#include "UserMessages.h"
#include "Workspace.h"
#include "ZYPanel.h"

#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QThread>
#include <QTreeWidgetItem>
#include <arpa/inet.h>
#include <cstring>
#include <utility>

namespace {

// Private message of the panel to itself: a worker thread's call run on the panel's thread.
constexpr unsigned kMsgRunOnPanelThread = platform::WM_USER + 0x300;

// Size of the login output area handed to the library.
constexpr std::size_t kLoginOutputSize = 54;

bool OnUiThread(const QObject* object)
{
    // RunOnPanelThread uses this test to choose between a direct call and a message sent to the
    // page's thread.
    return QThread::currentThread() == object->thread();
}

// Record texts keep the bytes the search library gave; they are shown through the ANSI code page.
QString Narrow(const std::string& text)
{
    const std::u16string wide = platform::AnsiToUtf16(text);
    // The UTF-16 code units from the ANSI conversion become the QString unchanged.
    return QString::fromUtf16(wide.data(), static_cast<qsizetype>(wide.size()));
}

// Logs in to the device at ip and port; the session handle, or 0 when the device refused, with
// the reason in error. Touches no record, so a worker thread may call it.
int LogIn(const std::string& ip, std::uint16_t port, const std::string& user, const std::string& password,
          int& error)
{
    // The login output buffer is zeroed and handed to the library; nothing here reads it
    // afterwards.
    char output[kLoginOutputSize] = {};
    // Reset first, so a successful login leaves error at 0 and a failure shows only what the
    // library wrote.
    error = 0;
    return SDK_Login(ip.c_str(), port, user.c_str(), password.c_str(), output, &error, 0, 0, 0, 0);
}

// The login error number of the refusal when a device refused the credentials that a record keeps
// (another client changed the password, and a page, the preview or a session of the process met the
// refusal), after releasing the record's login at once with nothing sent; 0 while they stand.
int ReleaseIfRefused(int handle, const LoginFailure::Credentials& kept)
{
    const int refusal = ScoutlinkCredentialsRefused(kept.ip.c_str(), kept.user.c_str(), kept.password.c_str());
    if (refusal != 0)
        ScoutlinkLoginRelease(handle);
    return refusal;
}

// What a login that a record holds still is: 0 while it may be used; the login error number of the
// refusal when the device refused the credentials the record keeps (another client changed the
// password, and a page, the preview or a session of the process met the refusal); -1 when the
// device ended its connection (it restarted, was reset or changed its address). Such a login is
// released here at once, with nothing sent: the credentials it stands for are offered again only
// when the user types them. Touches no record, so a worker thread may call it.
int StoredLoginFault(int handle, const LoginFailure::Credentials& kept)
{
    // Refusal is tested before liveness, so a refused login reports its error number and not -1,
    // and it is released only once.
    if (const int refusal = ReleaseIfRefused(handle, kept))
        return refusal;
    if (ScoutlinkLoginAlive(handle) == 1)
        return 0;
    ScoutlinkLoginRelease(handle);
    return -1;
}

LoginFailure::Credentials KeptCredentials(const DeviceRecord& device)
{
    // Built in the order ip, user name, password, which is the order the refusal test passes on.
    return {device.ip, device.userName, device.password};
}

// Keeps a new session and the credentials that opened it in the device's record.
void KeepLogin(DeviceRecord& device, int handle, const std::string& user, const std::string& password)
{
    device.loginHandle = handle;
    device.loggedIn = 1;
    // Cleared so that a later logout, which keeps loginError, does not show an old failure in the
    // row's tip.
    device.loginError = 0;
    device.userName = user;
    device.password = password;
}

} // namespace


CDlgDevInfo::CDlgDevInfo(QWidget* parent, Workspace& workspace) : CDlgPage(parent), m_workspace(workspace)
{
    setObjectName(QStringLiteral("CDlgDevInfo"));
    for (int index = 0; index < kColumnCount; ++index) {
        const DeviceListColumnSpec& spec = DeviceListColumns()[static_cast<std::size_t>(index)];
        // Each column takes its index, its spec's language key and its width; the header texts are
        // replaced by translations in UpdateHeaderTexts.
        m_columns[static_cast<std::size_t>(index)] = {index, spec.key, spec.width, 1};
    }
    SetPageBackground(Qt::white);
    QPalette page = palette();
    page.setColor(QPalette::WindowText, Qt::black);
    setPalette(page);
    // Right of the main menu and below the title band.
    SetParentInset(QMargins(60, 60, 0, 0));

    // CreateControls must come first, as every later step uses the widget pointers. Layout follows
    // placement, in the same order OnRelayout uses. UpdateLanguage runs after InitListColumns so
    // that it overwrites the raw keys put in the header.
    CreateControls();
    PlaceInParent();
    LayoutControls();
    PresetFields();
    InitSkin();
    InitListColumns();
    UpdateLanguage();
    ConnectRowActions();
    // The live-video panel of the (hidden) preview area.
    ZYPanelInitialize("LZConfig.xml");
    // The panel is created on the hidden preview area, and the destructor frees it before
    // invalidating the library.
    ZYPanelCreate(&m_previewPanel, m_previewArea, 1, 1, 1);
    ZYPanelEnableDbclickFullscreen(m_previewPanel, 0, 1);
}

CDlgDevInfo::~CDlgDevInfo()
{
    // Before the join: a worker waiting on this panel's thread returns at once.
    platform::DetachMessageTarget(this);
    // The upgrade thread is joined before the preview panel and library are torn down, so the walk
    // has ended before they go.
    if (m_upgradeThread.joinable())
        m_upgradeThread.join();
    ZYPanelDelete(m_previewPanel);
    ZYPanelInvalidate();
}

void CDlgDevInfo::CreateControls()
{
    // Each helper creates a child of the page with an object name, and Qt's parent ownership frees
    // it with the page.
    const auto label = [this](const char* name) {
        auto* widget = new QLabel(this);
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    const auto edit = [this](const char* name) {
        auto* widget = new QLineEdit(this);
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    const auto button = [this](const char* name) {
        auto* widget = new CxSkinButton(this);
        widget->setObjectName(QString::fromLatin1(name));
        return widget;
    };
    const auto separator = [this] {
        auto* line = new QFrame(this);
        line->setFrameShape(QFrame::VLine);
        line->setStyleSheet(QStringLiteral("color: rgb(200, 200, 200);"));
        return line;
    };

    m_findEdit = edit("findEdit");
    m_findButton = button("findButton");
    m_allButton = button("allButton");
    m_findSeparator = separator();
    m_netButton = button("netButton");
    m_netSeparator = separator();
    m_exportButton = button("exportButton");
    m_searchButton = button("searchButton");
    m_countCaptionLabel = label("countCaptionLabel");
    // A right-to-left caption stays at the left too, as the page keeps its left-to-right layout;
    // aligned to the right it would run into the count beside it.
    m_countCaptionLabel->setAlignment(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignVCenter);
    m_countValueLabel = label("countValueLabel");
    // The caption and count labels are set through m_countLine from here on; the count starts at
    // "0".
    m_countLine = std::make_unique<JoinedCaption>(m_countCaptionLabel, m_countValueLabel,
                                                  JoinedCaption::Holder::Caption);
    m_countLine->SetValue(QStringLiteral("0"));
    m_qrPictureLabel = label("qrPictureLabel");
    m_selectAllCheck = new QCheckBox(this);
    m_selectAllCheck->setObjectName(QStringLiteral("selectAllCheck"));
    m_selectAllCheck->hide();
    m_deviceList = new CMyColorListCtrlEx(this);
    m_deviceList->setObjectName(QStringLiteral("deviceList"));

    m_userNameLabel = label("userNameLabel");
    m_userNameEdit = edit("userNameEdit");
    m_passwordLabel = label("passwordLabel");
    m_passwordEdit = edit("passwordEdit");
    m_startAddressLabel = label("startAddressLabel");
    m_startAddressEdit = edit("startAddressEdit");
    m_maskLabel = label("maskLabel");
    m_maskEdit = edit("maskEdit");
    m_gatewayLabel = label("gatewayLabel");
    m_gatewayEdit = edit("gatewayEdit");
    m_primaryDnsLabel = label("primaryDnsLabel");
    m_primaryDnsEdit = edit("primaryDnsEdit");
    m_secondaryDnsLabel = label("secondaryDnsLabel");
    m_secondaryDnsEdit = edit("secondaryDnsEdit");
    for (QLineEdit* field :
         {m_startAddressEdit, m_maskEdit, m_gatewayEdit, m_primaryDnsEdit, m_secondaryDnsEdit})
        IpAddressField::Install(field);
    m_modifyIpButton = button("modifyIpButton");
    m_codecButton = button("codecButton");
    m_successLabel = label("successLabel");
    m_successValueLabel = label("successValueLabel");
    m_failureLabel = label("failureLabel");
    m_failureValueLabel = label("failureValueLabel");
    m_totalLabel = label("totalLabel");
    m_totalValueLabel = label("totalValueLabel");
    // A count reads with its label on its left in either direction: aligned to its far side in a
    // right-to-left language, it would stand far from the label it belongs to.
    for (QLabel* value : {m_successValueLabel, m_failureValueLabel, m_totalValueLabel}) {
        value->setText(QStringLiteral("0"));
        TextDirectionStyle::KeepBesideLeftNeighbour(value);
    }

    m_previewArea = new QWidget(this);
    m_previewArea->setObjectName(QStringLiteral("previewArea"));
    m_factoryResetButton = button("factoryResetButton");
    m_upgradeFileLabel = label("upgradeFileLabel");
    m_upgradeFileEdit = edit("upgradeFileEdit");
    m_browseButton = button("browseButton");
    m_upgradeButton = button("upgradeButton");
    m_rebootButton = button("rebootButton");
    m_ptzButton = button("ptzButton");
    m_modifyConfigButton = button("modifyConfigButton");
    m_pointSearchButton = button("pointSearchButton");
    for (QWidget* hidden : std::initializer_list<QWidget*>{
             m_userNameLabel, m_userNameEdit, m_previewArea, m_factoryResetButton, m_upgradeFileLabel,
             m_upgradeFileEdit, m_browseButton, m_upgradeButton, m_rebootButton, m_ptzButton,
             m_modifyConfigButton, m_pointSearchButton})
        hidden->hide();

    // The password field shows only mask characters.
    m_passwordEdit->setEchoMode(QLineEdit::Password);

    connect(m_findButton, &CxSkinButton::clicked, this, [this] { OnBnClickedFind(); });
    connect(m_allButton, &CxSkinButton::clicked, this, [this] { OnBnClickedAll(); });
    connect(m_searchButton, &CxSkinButton::clicked, this, [this] { OnBnClickedSearch(); });
    connect(m_modifyIpButton, &CxSkinButton::clicked, this, [this] { OnBnClickedBatchModifyIp(); });
    connect(m_selectAllCheck, &QCheckBox::clicked, this, [this] { OnBnClickedSelectAll(); });
    connect(m_codecButton, &CxSkinButton::clicked, this, [this] { OnBnClickedCodecSetting(); });
    connect(m_factoryResetButton, &CxSkinButton::clicked, this, [this] { OnBnClickedFactoryReset(); });
    connect(m_browseButton, &CxSkinButton::clicked, this, [this] { OnBnClickedBrowse(); });
    connect(m_upgradeButton, &CxSkinButton::clicked, this, [this] { OnBnClickedUpgrade(); });
    connect(m_rebootButton, &CxSkinButton::clicked, this, [this] { OnBnClickedReboot(); });
    connect(m_ptzButton, &CxSkinButton::clicked, this, [this] { OnBnClickedPtz(); });
    connect(m_modifyConfigButton, &CxSkinButton::clicked, this, [this] { OnBnClickedModifyConfig(); });
    connect(m_pointSearchButton, &CxSkinButton::clicked, this, [this] { OnBnClickedPointSearch(); });
    // A click on the header goes to OnLvnColumnclickList. Column 0 acts there as a check-all
    // toggle, and the other columns sort.
    connect(m_deviceList->header(), &QHeaderView::sectionClicked, this,
            [this](int column) { OnLvnColumnclickList(column); });
}

// The credential and start-address fields start with their preset texts once; a relayout
// (maximise, restore) only moves them, so what the user typed survives it.
void CDlgDevInfo::PresetFields()
{
    QString password;
    // The configured default password is stored as UTF-8 and converted for the edit.
    Tool::Utf8ToWide(password, m_workspace.Config().ReadDefaultDevicePassword());
    m_passwordEdit->setText(password);
    m_startAddressEdit->setText(QStringLiteral("192.168.2.113"));
    m_userNameEdit->setText(QStringLiteral("admin"));
}

void CDlgDevInfo::LayoutControls()
{
    // Every control is placed at a fixed offset from the client rectangle's edges.
    const QRect client = rect();
    const int L = client.left();
    const int T = client.top();
    const int R = client.left() + client.width();
    const int B = client.top() + client.height();

    m_findEdit->setGeometry(L + 10, T + 20, 154, 28);
    m_findButton->setGeometry(L + 174, T + 20, 28, 28);
    m_allButton->setGeometry(L + 212, T + 20, 28, 28);
    m_findSeparator->setGeometry(L + 250, T + 20, 1, 28);
    m_netButton->setGeometry(L + 260, T + 20, 28, 28);
    m_netSeparator->setGeometry(L + 298, T + 20, 1, 28);
    m_exportButton->setGeometry(L + 309, T + 20, 28, 28);
    m_searchButton->setGeometry(L + 417, T + 20, 84, 28);
    m_countCaptionLabel->setGeometry(L + 511, T + 34, 155, 14);
    // 80 pixels, not the 60 the layout was drawn with: its 34-pixel digits need 76 for "1024".
    m_countValueLabel->setGeometry(L + 666, T + 18, 80, 28);
    m_qrPictureLabel->setGeometry(L + 851, T + 10, 46, 46);
    m_selectAllCheck->setGeometry(L + 10, T + 48, 154, 28);
    // The list keeps 10 pixels at the left and bottom and leaves 300 at the right for the address
    // column. A 1200 x 800 client gives a list of 890 x 714.
    m_deviceList->setGeometry(L + 10, T + 76, R - L - 310, B - T - 86);

    // A label is 70 pixels wide at R - 280 and its field 180 pixels wide at R - 200, leaving a
    // 10-pixel gap. Rows step 35 pixels down the right column.
    const auto row = [R](QWidget* label, QWidget* field, int y) {
        label->setGeometry(R - 280, y, 70, 30);
        field->setGeometry(R - 200, y, 180, 30);
    };
    row(m_passwordLabel, m_passwordEdit, B - 560);
    row(m_startAddressLabel, m_startAddressEdit, B - 525);
    row(m_maskLabel, m_maskEdit, B - 490);
    row(m_gatewayLabel, m_gatewayEdit, B - 455);
    row(m_primaryDnsLabel, m_primaryDnsEdit, B - 420);
    row(m_secondaryDnsLabel, m_secondaryDnsEdit, B - 385);
    m_modifyIpButton->setGeometry(R - 280, B - 350, 100, 30);
    m_codecButton->setGeometry(R - 120, B - 350, 100, 30);
    row(m_successLabel, m_successValueLabel, B - 265);
    row(m_failureLabel, m_failureValueLabel, B - 230);
    row(m_totalLabel, m_totalValueLabel, B - 195);

    // Hidden controls keep their places.
    m_userNameLabel->setGeometry(R - 260, B - 620, 30, 30);
    m_userNameEdit->setGeometry(R - 220, B - 620, 160, 30);
    m_previewArea->setGeometry(R - 260, T + 60, 250, 240);
    m_factoryResetButton->setGeometry(R - 140, B - 195, 110, 30);
    m_upgradeFileLabel->setGeometry(R - 280, B - 145, 70, 30);
    m_upgradeFileEdit->setGeometry(R - 200, B - 145, 130, 30);
    m_browseButton->setGeometry(R - 60, B - 145, 40, 30);
    m_upgradeButton->setGeometry(R - 280, B - 110, 110, 30);
    m_rebootButton->setGeometry(R - 140, B - 110, 110, 30);
    m_ptzButton->setGeometry(R - 280, B - 75, 110, 30);
    m_modifyConfigButton->setGeometry(R - 140, B - 75, 110, 30);
    m_pointSearchButton->setGeometry(R - 280, B - 40, 110, 30);
}

void CDlgDevInfo::InitSkin()
{
    SetToolButtonSkin(m_findButton, ToolGlyph::Find);
    SetToolButtonSkin(m_allButton, ToolGlyph::All);
    SetToolButtonSkin(m_netButton, ToolGlyph::Network);
    SetToolButtonSkin(m_exportButton, ToolGlyph::Export);
    for (CxSkinButton* button : {m_searchButton, m_modifyIpButton, m_codecButton})
        button->SetSkin(BitmapResources::kStandardNormal, BitmapResources::kStandardPressed,
                        BitmapResources::kStandardHover, BitmapResources::kStandardDisabled);
    // The Search button always shows its pressed face, with a white caption on it.
    m_searchButton->setFaceMode(1);
    m_searchButton->SetTextColor(Qt::white);
    // The count uses its own large font, which is why its label is 80 pixels wide.
    m_countValueLabel->setFont(CountFont());
}

void CDlgDevInfo::InitListColumns()
{
    m_deviceList->resizableColumns = m_columnMask;
    m_deviceList->setColumnCount(kColumnCount);
    QStringList keys;
    for (const DeviceListColumn& column : m_columns)
        keys << QString::fromLatin1(column.key);
    m_deviceList->setHeaderLabels(keys);
    for (const DeviceListColumn& column : m_columns) {
        // A column whose bit is clear in the mask keeps its index but gets width 0. With mask
        // 0b101, columns 0 and 2 are shown and column 1 is hidden.
        const bool shown = ((m_columnMask >> column.index) & 1u) != 0;
        m_deviceList->setColumnWidth(column.index, shown ? column.width : 0);
        m_deviceList->SetColumnAlignment(column.index, Qt::AlignCenter);
    }
    // The row number shares its narrow column with the check box: show its digits, never "...".
    m_deviceList->SetColumnElideMode(0, Qt::ElideNone);
}

void CDlgDevInfo::SetColumnMask(std::uint32_t mask)
{
    // Unlike ApplyColumnMask, every mask is taken here, including 0 and 1, and column 0 also
    // follows its bit.
    m_columnMask = mask;
    m_deviceList->resizableColumns = mask;
    for (const DeviceListColumn& column : m_columns) {
        const bool shown = ((mask >> column.index) & 1u) != 0;
        m_deviceList->setColumnWidth(column.index, shown ? column.width : 0);
    }
}

void CDlgDevInfo::UpdateLanguage()
{
    const auto tool = [](CxSkinButton* button, const char* key) {
        const QString text = CLanguage::Text(key);
        // The face is a picture: the text is the window text and the tooltip, not drawn.
        button->setText(text);
        button->SetToolTipText(text);
    };
    tool(m_findButton, "tx.Find");
    tool(m_allButton, "tx.All");
    tool(m_netButton, "tx.NetworkModify");
    tool(m_exportButton, "tx.Export");
    m_searchButton->SetCaption(CLanguage::Text("tx.Search"));
    m_searchButton->SetToolTipText(CLanguage::Text("tx.Search"));
    m_countLine->SetCaption(CLanguage::Text("tx.dev_num_descri"));
    m_passwordLabel->setText(CLanguage::Text("tx.Password"));
    m_startAddressLabel->setText(CLanguage::Text("tx.Beginip"));
    m_gatewayLabel->setText(CLanguage::Text("tx.Gateway"));
    m_maskLabel->setText(CLanguage::Text("tx.Mask"));
    m_primaryDnsLabel->setText(CLanguage::Text("tx.PriDns"));
    m_secondaryDnsLabel->setText(CLanguage::Text("tx.SndDns"));
    m_modifyIpButton->SetCaption(CLanguage::Text("tx.Modifyip"));
    m_selectAllCheck->setText(CLanguage::Text("tx.SelectAll"));
    m_totalLabel->setText(CLanguage::Text("tx.ModifyTotal"));
    m_successLabel->setText(CLanguage::Text("tx.ModifySuccess"));
    m_failureLabel->setText(CLanguage::Text("tx.ModifyFail"));
    m_codecButton->SetCaption(CLanguage::Text("ck.ModifyCodec"));
    // The address and count labels have 70 pixels for terms that many languages cannot say in
    // fewer letters: their font shrinks where the term needs it.
    for (QLabel* caption :
         {m_passwordLabel, m_startAddressLabel, m_maskLabel, m_gatewayLabel, m_primaryDnsLabel,
          m_secondaryDnsLabel, m_successLabel, m_failureLabel, m_totalLabel})
        FittingFont::FitLabel(caption);
    for (CxSkinButton* button : {m_findButton, m_allButton, m_netButton, m_exportButton, m_searchButton})
        button->update();
    UpdateHeaderTexts();
}

void CDlgDevInfo::UpdateHeaderTexts()
{
    QTreeWidgetItem* header = m_deviceList->headerItem();
    for (const DeviceListColumn& column : m_columns)
        header->setText(column.index, CLanguage::Text(column.key));
    for (int row = 0; row < m_deviceList->topLevelItemCount(); ++row)
        SetLoginCell(row);
}

void CDlgDevInfo::ApplyColumnMask(std::uint32_t mask)
{
    // A mask of 0 or 1 would leave no data column visible, so it is ignored and the current widths
    // stay.
    if (mask == 0 || mask == 1)
        return;
    // Column 0, with its check box and row number, keeps its width whatever the mask says.
    for (int column = 1; column < kColumnCount; ++column) {
        const bool shown = ((mask >> column) & 1u) != 0;
        m_deviceList->setColumnWidth(column, shown ? m_columns[static_cast<std::size_t>(column)].width : 0);
    }
    m_columnMask = mask;
    m_deviceList->resizableColumns = mask;
}

void CDlgDevInfo::OnColumnsChanged(std::uint32_t mask)
{
    // ApplyColumnMask runs only for a mask that differs from the current one.
    if (mask != m_columnMask)
        ApplyColumnMask(mask);
}

bool CDlgDevInfo::OnHdnBegindrag(int column) const
{
    // True for a column outside the mask's 32 bits or hidden by the mask. The range test comes
    // first, so the shift never reaches 32 or more.
    return column < 0 || column >= 32 || ((m_columnMask >> column) & 1u) == 0;
}

QString CDlgDevInfo::CellText(const DeviceRecord& record, int column)
{
    // An index outside the column table, or a column with no text function, gives an empty cell.
    if (column < 0 || column >= kColumnCount)
        return {};
    const auto cellText = DeviceListColumns()[static_cast<std::size_t>(column)].cellText;
    return cellText != nullptr ? cellText(record) : QString();
}

QTreeWidgetItem* CDlgDevInfo::MakeRow(int number, DeviceRecord* record) const
{
    QStringList texts;
    texts.reserve(kColumnCount);
    // Column 0 holds the row number. Every other column takes its text from the record through
    // CellText.
    texts << QString::number(number);
    for (int column = 1; column < kColumnCount; ++column)
        texts << CellText(*record, column);
    auto* item = new QTreeWidgetItem(texts);
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    // The record's address is the row's item data, and RecordAt casts it back. A row's record is
    // therefore usable only until a search rebuilds the map, and OnSearchBegin clears the list
    // before that.
    CMyColorListCtrlEx::SetItemData(item, reinterpret_cast<std::uintptr_t>(record));
    return item;
}

void CDlgDevInfo::FillDeviceList(CMyColorListCtrlEx* list, DeviceMap& map)
{
    // Repainting stays off while the list is rebuilt, then comes on again.
    list->setUpdatesEnabled(false);
    list->clear();
    QList<QTreeWidgetItem*> rows;
    rows.reserve(static_cast<qsizetype>(map.size()));
    for (auto& [mac, record] : map)
        rows.append(MakeRow(static_cast<int>(rows.size()) + 1, &record));
    list->addTopLevelItems(rows);
    list->setUpdatesEnabled(true);
    m_countLine->SetValue(QString::number(rows.size()));
}

void CDlgDevInfo::AddDeviceRow(CMyColorListCtrlEx* list, DeviceRecord* record)
{
    // The new row's number is the current row count plus one.
    list->addTopLevelItem(MakeRow(list->topLevelItemCount() + 1, record));
}

DeviceRecord* CDlgDevInfo::RecordAt(int row) const
{
    return reinterpret_cast<DeviceRecord*>(m_deviceList->ItemData(row));
}

void CDlgDevInfo::OnSearchBegin()
{
    // Set first, so find and show all are rejected while the map is rebuilt.
    m_searchRunning = true;
    m_searchButton->setFaceMode(3);
    m_searchButton->update();
    m_searchButton->setEnabled(false);
    m_findButton->setEnabled(false);
    m_allButton->setEnabled(false);
    m_countLine->SetValue(QStringLiteral("0"));
    for (QLabel* value : {m_totalValueLabel, m_successValueLabel, m_failureValueLabel})
        value->setText(QStringLiteral("0"));
    // The rows point into records the search is about to replace, so the list is emptied now.
    m_deviceList->clear();
}

platform::LRESULT CDlgDevInfo::OnSearchEnd()
{
    for (DeviceListColumn& column : m_columns)
        column.sortState = 1;
    m_searchButton->setFaceMode(1);
    m_searchButton->update();
    m_searchButton->setEnabled(true);
    m_findButton->setEnabled(true);
    m_allButton->setEnabled(true);
    m_searchRunning = false;
    // A search that found no entries leaves the list empty and the count at 0.
    if (m_workspace.SearchEntryCount() > 0)
        FillDeviceList(m_deviceList, m_workspace.Devices());
    return 1;
}

void CDlgDevInfo::OnLvnColumnclickList(int column)
{
    if (column == 0) {
        bool anyClear = false;
        for (int row = 0; row < m_deviceList->topLevelItemCount() && !anyClear; ++row)
            anyClear = m_deviceList->topLevelItem(row)->checkState(0) != Qt::Checked;
        // Any unchecked row makes this check every row; with all rows checked it clears them all.
        // With 2 of 3 checked, all 3 become checked. An empty list passes false.
        m_deviceList->SetAllChecked(anyClear);
        return;
    }
    if (column < 1 || column >= kColumnCount)
        return;
    const auto compare = DeviceListColumns()[static_cast<std::size_t>(column)].compare;
    // A column with no comparison does not sort, and its state stays as it is.
    if (compare == nullptr)
        return;
    DeviceListColumn& state = m_columns[static_cast<std::size_t>(column)];
    const bool ascending = state.sortState == 1;
    // State 1 sorts ascending and moves to 2; state 2 sorts descending and moves back to 1.
    state.sortState = ascending ? 2 : 1;
    m_deviceList->SortItems([compare, ascending](std::uintptr_t a, std::uintptr_t b) {
        const auto* left = reinterpret_cast<const DeviceRecord*>(a);
        const auto* right = reinterpret_cast<const DeviceRecord*>(b);
        // A row without a record compares equal to any other.
        if (left == nullptr || right == nullptr)
            return 0;
        return ascending ? compare(*left, *right) : compare(*right, *left);
    });
    for (int row = 0; row < m_deviceList->topLevelItemCount(); ++row)
        m_deviceList->topLevelItem(row)->setText(0, QString::number(row + 1));
}

int CDlgDevInfo::FindDevices(DeviceMap& map, const std::string& needle)
{
    // An empty map or needle returns -1 and leaves the current list as it is.
    if (map.empty() || needle.empty())
        return -1;
    m_deviceList->setUpdatesEnabled(false);
    m_deviceList->clear();
    for (auto& [mac, record] : map) {
        for (int column = 1; column < kColumnCount; ++column) {
            const auto findText = DeviceListColumns()[static_cast<std::size_t>(column)].findText;
            // Columns without find text, and columns hidden by the mask, are not searched.
            if (findText == nullptr || ((m_columnMask >> column) & 1u) == 0)
                continue;
            if (findText(record).find(needle) != std::string::npos) {
                AddDeviceRow(m_deviceList, &record);
                // The first matching column adds the record, so a record matching in several
                // columns appears once. The match is a byte-wise, case-sensitive substring test.
                break;
            }
        }
    }
    m_deviceList->setUpdatesEnabled(true);
    // Returns 1 even when nothing matched and the list is left empty.
    return 1;
}

void CDlgDevInfo::OnBnClickedFind()
{
    // The map is rebuilt between the search's begin and end: nothing to find in it meanwhile.
    if (m_searchRunning)
        return;
    const QString text = m_findEdit->text();
    if (text.isEmpty())
        return;
    std::string needle;
    // The needle is converted to UTF-8 before the byte-wise match.
    Tool::WideToMultiByte(text, needle, Tool::CodePage::Utf8);
    FindDevices(m_workspace.Devices(), needle);
    // True only when every record matched, and then the All button does nothing.
    m_showingAll = static_cast<std::size_t>(m_deviceList->topLevelItemCount()) == m_workspace.Devices().size();
}

void CDlgDevInfo::OnBnClickedAll()
{
    // All does nothing when the list already shows every record or a search is running.
    if (m_showingAll || m_searchRunning)
        return;
    FillDeviceList(m_deviceList, m_workspace.Devices());
    m_showingAll = true;
}

void CDlgDevInfo::OnBnClickedSearch()
{
    const bool busy = m_workspace.BatchBusy() || m_networkChanging || m_menuOpen;
    if (busy) {
        // While busy, a call with m_periodicTick set is dropped without a tip, and the flag is
        // cleared.
        if (m_periodicTick) {
            m_periodicTick = false;
            return;
        }
        CDlgTip::ShowMessage(this, CLanguage::Text("info.Configuring_wait"), CDlgTip::kStyleInformation);
        return;
    }
    // The flag is cleared on every path that reaches here, so only one busy call in a row is
    // dropped silently.
    m_periodicTick = false;
    m_workspace.SetPointSearch(false);
    // The search is posted, not run. The list changes only when the search begin and end messages
    // reach handleMessage.
    platform::PostMessage(m_workspace.PageLinks().mainWindow, WM_USER_START_SEARCH, 0, 0);
    m_qrPictureLabel->clear();
    // The QR picture and the select-all box are cleared for the coming list.
    m_selectAllCheck->setChecked(false);
}

void CDlgDevInfo::OnRelayout()
{
    // PresetFields is not run again, so only positions change here.
    PlaceInParent();
    LayoutControls();
    update();
}

// ---- Login

void CDlgDevInfo::SetLoginCell(int row)
{
    QTreeWidgetItem* item = m_deviceList->topLevelItem(row);
    const DeviceRecord* record = RecordAt(row);
    // A missing row, or a row without a record, is left untouched.
    if (item == nullptr || record == nullptr)
        return;
    item->setText(kLoginStateColumn, CellText(*record, kLoginStateColumn));
    // The cell is narrow: the whole failure text stands in its tip.
    item->setToolTip(kLoginStateColumn, record->loggedIn != 1 && record->loginError > 0
                                            ? LoginFailure::Text(record->loginError)
                                            : QString());
}

int CDlgDevInfo::RowOfRecord(const DeviceRecord* record) const
{
    for (int row = 0; row < m_deviceList->topLevelItemCount(); ++row) {
        // Rows are compared by record address. A record filtered out by a find has no row and
        // gives -1.
        if (RecordAt(row) == record)
            return row;
    }
    return -1;
}

int CDlgDevInfo::RunOnPanelThread(const std::function<int()>& call)
{
    if (OnUiThread(this))
        return call();
    // SendMessage blocks the worker until handleMessage has run the call, which keeps the address
    // of the local std::function valid for the whole call.
    return static_cast<int>(platform::SendMessage(
        this, kMsgRunOnPanelThread, reinterpret_cast<platform::WPARAM>(&call)));
}

int CDlgDevInfo::EnsureDeviceLogin(bool& askFirst, DeviceRecord** record, int& error, std::string& user,
                                   std::string& password)
{
    // Returns 1 when logged in, whether already or now; -1 for a missing record or a failed login;
    // -2 when the prompt is cancelled.
    if (record == nullptr || *record == nullptr)
        return -1;
    DeviceRecord* device = *record;
    // A worker reads and writes the record only through the panel's thread, which owns it; the
    // slow library call runs on the caller's thread with copies.
    bool loggedIn = false;
    int heldHandle = 0;
    LoginFailure::Credentials kept;
    std::uint16_t port = 0;
    // One copy of the record's login state, credentials and port is taken on the page's thread.
    // Everything up to the next panel call works on these copies.
    RunOnPanelThread([&] {
        loggedIn = device->loggedIn == 1;
        heldHandle = device->loginHandle;
        kept = KeptCredentials(*device);
        port = device->tcpPort;
        return 1;
    });
    if (loggedIn) {
        // The stored login is tested off the page's thread, with the copied handle and
        // credentials.
        const int fault = StoredLoginFault(heldHandle, kept);
        if (fault == 0)
            return 1;
        // Ended or refused: the device is not logged in any more and is logged in again as any
        // other, with the credentials of the job or of the prompt.
        RunOnPanelThread([&] {
            // The held handle is passed, so ForgetLogin leaves the record alone if it took another
            // login in the meantime.
            ForgetLogin(*device, heldHandle, fault);
            return 1;
        });
    }
    if (askFirst) {
        // Cleared before the prompt, and user and password are out parameters, so a caller walking
        // many devices is asked once and reuses the answer.
        askFirst = false;
        // The dialog is a widget, so it is created and run on the page's thread.
        const int answer = RunOnPanelThread([&] {
            CDlgLoginLocal dialog(this);
            dialog.message = CLanguage::Text("msg.Login_first");
            dialog.showIp = 0;
            if (dialog.exec() != CDlgPopupBase::kResultOk)
                return 0;
            user = dialog.userUtf8;
            password = dialog.passwordUtf8;
            return 1;
        });
        if (answer != 1)
            return -2;
    }
    // The login uses the IP and port copied earlier, with the credentials passed in or typed at
    // the prompt.
    const int handle = LogIn(kept.ip, port, user, password, error);
    RunOnPanelThread([&] {
        if (handle == 0) {
            device->loginError = error;
            const int row = RowOfRecord(device);
            if (row >= 0)
                SetLoginCell(row);
            return 0;
        }
        KeepLogin(*device, handle, user, password);
        // On success KeepLogin stores the session, and ApplyLoginState marks the row's record
        // logged in and refreshes its cell.
        return ApplyLoginState(device->mac, 1);
    });
    return handle != 0 ? 1 : -1;
}

int CDlgDevInfo::LoginUpgradeDevice(UpgradeDevice& device, int& error)
{
    // By MAC: a search may have replaced every record since the walk began.
    const int found = RunOnPanelThread([&] {
        int row = -1;
        const DeviceRecord* record = CurrentRecord(device.mac, row);
        if (record == nullptr)
            return 0;
        device.record = record;
        device.loginHandle = record->loggedIn == 1 ? record->loginHandle : 0;
        device.kept = KeptCredentials(*record);
        device.ip = record->ip;
        device.tcpPort = record->tcpPort;
        // The edits are read here because widgets may only be read on the page's thread.
        Tool::WideToUtf8(m_userNameEdit->text(), device.user);
        Tool::WideToUtf8(m_passwordEdit->text(), device.password);
        return 1;
    });
    if (found != 1)
        return -1;
    if (device.loginHandle != 0) {
        const int fault = StoredLoginFault(device.loginHandle, device.kept);
        if (fault == 0)
            return 1;
        // The job's copy of the handle is cleared, and the old value is kept for ForgetLogin.
        const int ended = std::exchange(device.loginHandle, 0);
        RunOnPanelThread([&] {
            int row = -1;
            // The record is looked up by MAC again, as a search may have replaced it since the
            // first lookup.
            if (DeviceRecord* record = CurrentRecord(device.mac, row))
                ForgetLogin(*record, ended, fault);
            return 1;
        });
    }
    const int handle = LogIn(device.ip, device.tcpPort, device.user, device.password, error);
    const int kept = RunOnPanelThread([&] {
        int row = -1;
        DeviceRecord* record = CurrentRecord(device.mac, row);
        if (record == nullptr) {
            // The device went with a search: the next search logs the session out.
            if (handle != 0)
                m_workspace.PendingLogouts().push_back(handle);
            return 0;
        }
        if (handle != 0)
            KeepLogin(*record, handle, device.user, device.password);
        else
            record->loginError = error;
        // The row's login cell is refreshed whether the login succeeded or failed.
        SetLoginCell(row);
        device.record = record;
        return 1;
    });
    // A handle is kept only when a record took it. If the library logged in but the record is
    // gone, the result is 0 and the call returns -1.
    device.loginHandle = kept == 1 ? handle : 0;
    return device.loginHandle != 0 ? 1 : -1;
}

void CDlgDevInfo::OnPortsChanged()
{
    RefreshPortColumns();
}

int CDlgDevInfo::UpdateLoginState(std::string mac, int state)
{
    // The MAC is taken by value, so the copy stays alive in the caller's frame while the page's
    // thread reads it.
    return RunOnPanelThread([&] { return ApplyLoginState(mac, state); });
}

int CDlgDevInfo::ApplyLoginState(const std::string& mac, int state)
{
    // Only the rows shown are searched: a record that a find filtered out is not changed, and -1
    // is returned.
    for (int row = 0; row < m_deviceList->topLevelItemCount(); ++row) {
        DeviceRecord* record = RecordAt(row);
        if (record != nullptr && record->mac == mac) {
            record->loggedIn = static_cast<std::uint8_t>(state);
            // A login clears the error number. A logout keeps it, so the cell's tip can still say
            // why.
            if (state == 1)
                record->loginError = 0;
            SetLoginCell(row);
            return 1;
        }
    }
    return -1;
}

void CDlgDevInfo::ForgetLogin(DeviceRecord& device, int handle, int fault)
{
    // Unless the record holds another login by now.
    if (device.loggedIn != 1 || device.loginHandle != handle)
        return;
    device.loggedIn = 0;
    device.loginHandle = 0;
    // Only a refusal has a positive fault. An ended connection (-1) keeps the password and the
    // error number.
    if (fault > 0) {
        // The device refused the kept password: it is not offered again; the row says why.
        device.loginError = fault;
        device.password.clear();
    }
    // Updates the row's cell if the record is shown; loggedIn is already 0 by this point.
    ApplyLoginState(device.mac, 0);
}

void CDlgDevInfo::EndRefusedLogins()
{
    // Only logged-in records in shown rows are tested. Ended connections are not looked for here,
    // only refusals.
    for (int row = 0; row < m_deviceList->topLevelItemCount(); ++row) {
        DeviceRecord* record = RecordAt(row);
        if (record == nullptr || record->loggedIn != 1)
            continue;
        const int handle = record->loginHandle;
        if (const int refusal = ReleaseIfRefused(handle, KeptCredentials(*record)))
            ForgetLogin(*record, handle, refusal);
    }
}

int CDlgDevInfo::ResetDeviceLogin(DeviceRecord** record, int row)
{
    // A missing record counts as success, with nothing to reset.
    if (record == nullptr || *record == nullptr)
        return 1;
    DeviceRecord* device = *record;
    // A record without a login has no handle to release.
    if (device->loginHandle != 0)
        m_workspace.PendingLogouts().push_back(device->loginHandle);
    device->loggedIn = 0;
    device->loginHandle = 0;
    device->loginError = 0;
    if (QTreeWidgetItem* item = m_deviceList->topLevelItem(row)) {
        SetLoginCell(row);
        QString ip;
        Tool::Utf8ToWide(ip, device->ip);
        // Column 1 gets the record's IP text again.
        item->setText(1, ip);
    }
    // Sent, not posted: the MAC's character pointer is valid only while the record lives and the
    // call lasts.
    platform::SendMessage(m_workspace.PageLinks().batchPage, WM_USER_DEVICE_LOGGED_OUT,
                          reinterpret_cast<platform::WPARAM>(device->mac.c_str()), 0);
    return 1;
}

int CDlgDevInfo::LoginRecord(int row, DeviceRecord* record, const std::string& user,
                             const std::string& password, int& error)
{
    // Runs on the page's thread. Success keeps the session and credentials; failure stores the
    // error number for the cell and its tip.
    const int handle = LogIn(record->ip, record->tcpPort, user, password, error);
    if (handle != 0)
        KeepLogin(*record, handle, user, password);
    else
        record->loginError = error;
    SetLoginCell(row);
    return handle != 0 ? 1 : -1;
}

DeviceRecord* CDlgDevInfo::RecordForLogin(int row, DeviceRecord** record, int& error, int& result)
{
    DeviceRecord* device = RecordAt(row);
    // The record pointer is handed out even when no login is needed.
    if (record != nullptr)
        *record = device;
    result = -1;
    if (device == nullptr)
        return nullptr;
    // A login that is still usable gives nullptr with result 1 and kAlreadyLoggedIn. A refused or
    // ended login is forgotten, and the record is returned for a new login.
    if (device->loggedIn == 1) {
        const int fault = StoredLoginFault(device->loginHandle, KeptCredentials(*device));
        if (fault == 0) {
            error = kAlreadyLoggedIn;
            result = 1;
            return nullptr;
        }
        ForgetLogin(*device, device->loginHandle, fault);
    }
    return device;
}

int CDlgDevInfo::LoginDeviceAt(int row, DeviceRecord** record, int& error)
{
    int result = 0;
    DeviceRecord* device = RecordForLogin(row, record, error, result);
    // Callers return the result set by RecordForLogin: -1 for a missing record, 1 for an existing
    // login.
    if (device == nullptr)
        return result;
    std::string user;
    std::string password;
    // Uses the user name and password typed into the page's edits.
    Tool::WideToUtf8(m_userNameEdit->text(), user);
    Tool::WideToUtf8(m_passwordEdit->text(), password);
    return LoginRecord(row, device, user, password, error);
}

int CDlgDevInfo::LoginDeviceAsk(int row, DeviceRecord** record, int& error)
{
    int result = 0;
    DeviceRecord* device = RecordForLogin(row, record, error, result);
    if (device == nullptr)
        return result;
    // The MAC is copied before the prompt, as the record it comes from may be gone when the prompt
    // returns.
    const std::string mac = device->mac;
    CDlgLoginLocal dialog(this);
    dialog.showIp = 1;
    // The dialog shows the device's IP through the ANSI conversion.
    dialog.ipText = Narrow(device->ip);
    if (dialog.exec() != CDlgPopupBase::kResultOk)
        return -2;
    // The prompt ran its own event loop, in which a search may have replaced every record: go on
    // only with the device's current record and row.
    if (m_searchRunning)
        return -1;
    const auto found = m_workspace.Devices().find(mac);
    // The record is found again by MAC in the current map, and its current row is used.
    device = found != m_workspace.Devices().end() ? &found->second : nullptr;
    if (record != nullptr)
        *record = device;
    const int current = RowOfRecord(device);
    if (device == nullptr || current < 0)
        return -1;
    return LoginRecord(current, device, dialog.userUtf8, dialog.passwordUtf8, error);
}

QString CDlgDevInfo::LoginFailureText(int error)
{
    return LoginFailure::Text(error);
}

void CDlgDevInfo::ShowLoginFailure(int error)
{
    CDlgTip::ShowMessage(this, LoginFailureText(error), CDlgTip::kStyleInformation);
}

// ---- Messages and events

platform::LRESULT CDlgDevInfo::handleMessage(unsigned message, platform::WPARAM wParam, platform::LPARAM)
{
    // Returns 1 for a handled message and 0 for any other.
    switch (message) {
    case WM_USER_LANGUAGE:
        UpdateLanguage();
        return 1;
    case WM_USER_COLUMNS:
        OnColumnsChanged(static_cast<std::uint32_t>(wParam));
        return 1;
    case WM_USER_SEARCH_BEGIN:
        OnSearchBegin();
        return 1;
    case WM_USER_SEARCH_END:
        return OnSearchEnd();
    case WM_USER_RELAYOUT:
        OnRelayout();
        return 1;
    case WM_USER_PORTS_CHANGED:
        OnPortsChanged();
        return 1;
    case kMsgRunOnPanelThread:
        // wParam is the address of the std::function from RunOnPanelThread. It stays valid because
        // the sender waits, and its result goes back to the sender.
        return (*reinterpret_cast<const std::function<int()>*>(wParam))();
    case kMsgUpgradeWalkDone:
        OnUpgradeWalkDone();
        return 1;
    default:
        return 0;
    }
}

void CDlgDevInfo::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    // The whole page is filled white before the base class paints over it.
    painter.fillRect(rect(), Qt::white);
    CDlgPage::paintEvent(event);
}
