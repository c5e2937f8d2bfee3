/*
 * The batch page: a check-box device tree on the left and a column of tab buttons that switch
 * between five panels on the right. The constructor runs a fixed sequence that creates, lays out
 * and skins the controls before the panels are built, since the panels place themselves in the
 * page's panel rectangle. The tree items carry raw DeviceRecord pointers taken from the workspace
 * map, and tree edits are made under QSignalBlocker so that only user clicks reach the check-box
 * rules. Messages arrive through handleMessage, and worker threads reach the page only through
 * RunOnPageThread, which the destructor shuts off before joining them.
 */
#include "CDlgOperate.h"

#include "TextDirectionStyle.h"
#include "ToolButtonSkin.h"

#include "BidiText.h"
#include "BitmapResources.h"
#include "CDlgConfiguration.h"
#include "CDlgModifyPassword.h"
#include "CDlgModifyPort.h"
#include "CDlgReboot.h"
#include "CDlgTip.h"
#include "CDlgUpgrade.h"
#include "CMyTreeCtrl.h"
#include "CxSkinButton.h"
#include "FittingFont.h"
#include "Language.h"
#include "Tool.h"
#include "UserMessages.h"
#include "Workspace.h"
#include "ZYCore.h"
#include "ZYPanel.h"

#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QThread>

namespace {

// Text colours of the chosen and the other tab buttons.
const QColor kSelectedTextColour(Qt::white);
const QColor kNormalTextColour(Qt::black);
// Fill of the left and right frames drawn by paintEvent.
const QColor kFrameColour(243, 245, 247);

} // namespace

// The steps depend on each other: LayoutControls needs the widgets from CreateControls and sets
// m_panelRect, which the panels read when CreatePanels builds them. InitTree creates the root item
// that UpdateLanguage names. SetTiming starts both timers only after everything exists.
CDlgOperate::CDlgOperate(QWidget* parent, Workspace& workspace, BatchTiming timing)
    : CDlgPage(parent), m_workspace(workspace), m_timers(this, [this](unsigned id) { OnTimer(id); }),
      m_timing(timing)
{
    setObjectName(QStringLiteral("CDlgOperate"));
    SetPageBackground(Qt::white);
    QPalette page = palette();
    page.setColor(QPalette::WindowText, Qt::black);
    setPalette(page);
    ZYPanelInitialize("LZConfig.xml");
    // Right of the main menu and below the title band.
    SetParentInset(QMargins(60, 60, 0, 0));
    PlaceInParent();
    CreateControls();
    LayoutControls();
    InitSkins();
    CreatePanels();
    InitTree();
    UpdateLanguage();
    SetTiming(timing);
    SetProgressPage(this);
}

CDlgOperate::~CDlgOperate()
{
    // Workers blocked in a send to this page return at once; then they are joined before the
    // records they name can go.
    m_closing = true;
    // The page is unregistered as the progress target before the workers are joined, so the
    // library's callback stops naming it.
    SetProgressPage(nullptr);
    platform::DetachMessageTarget(this);
    JoinWorkers();
    // The timers stop only after the workers have ended. The sessions still open are closed last,
    // and their handles are zeroed.
    m_timers.killTimer(kStallTimerId);
    m_timers.killTimer(kPollTimerId);
    for (DeviceRecord* record : m_upgradeSessions) {
        ZYUpgradeClose(record->upgradeHandle);
        record->upgradeHandle = 0;
    }
}

// Both timers are restarted with the new intervals; m_timing also keeps the restart bound and the
// user-call time for the jobs.
void CDlgOperate::SetTiming(const BatchTiming& timing)
{
    m_timing = timing;
    m_timers.setTimer(kStallTimerId, m_timing.stallCheckMs);
    m_timers.setTimer(kPollTimerId, m_timing.pollMs);
}

// Only joinable threads are joined, so a second call, or one with no worker started, does nothing.
void CDlgOperate::JoinWorkers()
{
    if (m_importThread.joinable())
        m_importThread.join();
    if (m_upgradeThread.joinable())
        m_upgradeThread.join();
}

// The flags are atomic so that worker threads can set and clear them while the UI thread reads
// them.
bool CDlgOperate::IsBusy() const
{
    return m_bRebootBusy || m_bDefaultBusy || m_bPasswordBusy || m_bPortBusy || m_bUpgradeBusy ||
           m_bImportBusy;
}

void CDlgOperate::CreateControls()
{
    // Each skinned button gets an object name so it can be found by name.
    const auto skinButton = [this](const char* name) {
        auto* button = new CxSkinButton(this);
        button->setObjectName(QString::fromLatin1(name));
        return button;
    };
    m_findEdit = new QLineEdit(this);
    m_findEdit->setObjectName(QStringLiteral("findEdit"));
    m_findButton = skinButton("findButton");
    m_allButton = skinButton("allButton");
    m_tree = new CMyTreeCtrl(this);
    m_tree->setObjectName(QStringLiteral("deviceTree"));
    m_tree->setHeaderHidden(true);
    m_tree->setRootIsDecorated(false);
    // With expanding turned off, the root stays as FillDeviceTree leaves it, expanded.
    m_tree->setItemsExpandable(false);
    m_tree->setIndentation(20);
    m_tree->setFrameShape(QFrame::NoFrame);
    m_accentBar = new QLabel(this);
    m_accentBar->setStyleSheet(QStringLiteral("background: black;"));
    m_titleLabel = new QLabel(this);
    m_titleLabel->setObjectName(QStringLiteral("titleLabel"));
    TextDirectionStyle::KeepBesideLeftNeighbour(m_titleLabel);
    m_upgradeButton = skinButton("upgradeTab");
    m_configButton = skinButton("configurationTab");
    m_passwordButton = skinButton("passwordTab");
    m_portsButton = skinButton("portsTab");
    m_rebootButton = skinButton("rebootTab");
    m_factoryResetButton = skinButton("factoryResetTab");
    // The factory reset button is created and wired but hidden, and LayoutControls gives it no
    // place in the tab column.
    m_factoryResetButton->hide();

    connect(m_findButton, &QAbstractButton::clicked, this, [this] { OnBnClickedFind(); });
    connect(m_allButton, &QAbstractButton::clicked, this, [this] { OnBnClickedAllShow(); });
    connect(m_upgradeButton, &QAbstractButton::clicked, this, [this] { OnBnClickedUpgrade(); });
    connect(m_configButton, &QAbstractButton::clicked, this, [this] { OnBnClickedConfig(); });
    connect(m_passwordButton, &QAbstractButton::clicked, this, [this] { OnBnClickedPassword(); });
    connect(m_portsButton, &QAbstractButton::clicked, this, [this] { OnBnClickedPorts(); });
    connect(m_rebootButton, &QAbstractButton::clicked, this, [this] { OnBnClickedReboot(); });
    connect(m_factoryResetButton, &QAbstractButton::clicked, this, [this] { OnBnClickedFactoryReset(); });
    // Only column 0 carries the check boxes, so changes in other columns are ignored.
    connect(m_tree, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem* item, int column) {
        if (column == 0)
            OnTreeItemChanged(item);
    });
}

// Everything is derived from the current size. For example, with a width of 1000 and a height of
// 700, the tree is 230 × 622, the tabs stand at y = 50, 95, 140, 185 and 230, and the panel
// rectangle runs from (448, 90) to (979, 679).
void CDlgOperate::LayoutControls()
{
    const int width = this->width();
    const int height = this->height();
    m_leftFrame = QRect(10, 10, 250, height - 20);
    m_findEdit->setGeometry(20, 20, 154, 28);
    m_findButton->setGeometry(184, 20, 28, 28);
    m_allButton->setGeometry(222, 20, 28, 28);
    m_tree->setGeometry(20, 58, 230, height - 78);
    m_rightFrame = QRect(300, 10, width - 310, height - 20);
    int y = 50;
    for (CxSkinButton* button :
         {m_upgradeButton, m_configButton, m_passwordButton, m_portsButton, m_rebootButton}) {
        button->setGeometry(310, y, 84, 35);
        y += 45;
    }
    m_separator = QRect(394, 40, 1, height - 60);
    m_accentBar->setGeometry(425, 50, 3, 20);
    m_titleLabel->setGeometry(448, 50, width - 468, 20);
    // The panel rectangle's corners are inclusive, hence the extra −1 on the right and bottom
    // edges.
    m_panelRect = QRect(QPoint(448, 90), QPoint(width - 20 - 1, height - 20 - 1));
}

void CDlgOperate::InitSkins()
{
    SetToolButtonSkin(m_findButton, ToolGlyph::Find);
    SetToolButtonSkin(m_allButton, ToolGlyph::All);
    for (CxSkinButton* button : {m_rebootButton, m_factoryResetButton, m_passwordButton, m_portsButton,
                                 m_upgradeButton, m_configButton})
        button->SetSkin(BitmapResources::kStandardNormal, BitmapResources::kStandardPressed,
                        BitmapResources::kStandardHover, BitmapResources::kStandardDisabled);
    // The upgrade tab is lit to match the panel that CreatePanels shows first.
    HighlightTab(kPanelUpgrade);
}

// Every panel but the upgrade panel starts hidden, and m_currentPanel points at the one that is
// shown, which ShowPanel relies on when it switches.
void CDlgOperate::CreatePanels()
{
    m_passwordPanel = new CDlgModifyPassword(*this);
    m_passwordPanel->hide();
    m_portsPanel = new CDlgModifyPort(*this);
    m_portsPanel->hide();
    m_configurationPanel = new CDlgConfiguration(*this);
    m_configurationPanel->hide();
    m_rebootPanel = new CDlgReboot(*this);
    m_rebootPanel->hide();
    m_upgradePanel = new CDlgUpgrade(*this);
    m_upgradePanel->show();
    m_currentPanel = m_upgradePanel;
    m_currentPanelId = kPanelUpgrade;
    m_bShowPasswordRule = m_workspace.Config().ReadShowPasswordRule();
}

// Rows are the font height plus 5 px tall, so a 16-px font gives 21-px rows.
void CDlgOperate::InitTree()
{
    m_tree->setStyleSheet(
        QStringLiteral("QTreeView::item { min-height: %1px; }").arg(m_tree->fontMetrics().height() + 5));
    ClearTree();
}

void CDlgOperate::UpdateLanguage()
{
    struct ButtonText
    {
        CxSkinButton* button;
        const char* key;
        bool tab;
    };
    const ButtonText texts[] = {
        {m_findButton, "tx.Find", false},        {m_allButton, "tx.All", false},
        {m_rebootButton, "tx.Reboot", true},     {m_factoryResetButton, "tx.FactoryReset", true},
        {m_passwordButton, "tx.Password", true}, {m_portsButton, "tx.Port", true},
        {m_upgradeButton, "tx.Upgrade", true},   {m_configButton, "tx.Configuration", true},
    };
    for (const ButtonText& entry : texts) {
        const QString text = CLanguage::Text(entry.key);
        entry.button->setText(text);
        entry.button->SetToolTipText(text);
        // The Find and All faces carry their glyph; only the tab buttons draw their label, in a
        // smaller font where the 84-pixel tab is too narrow for it.
        if (entry.tab) {
            entry.button->SetCaption(text);
            FittingFont::FitCaption(entry.button);
        }
        entry.button->update();
    }
    m_titleLabel->setText(CLanguage::Text("tx.DevOperate"));
    if (m_hRootItem != nullptr) {
        // setText on an item emits itemChanged, and the blocker keeps that from running the
        // check-box rules.
        const QSignalBlocker blocker(m_tree);
        m_hRootItem->setText(0, CLanguage::Text("tx.Device_list"));
    }
}

// Id 0 is the factory reset tab; any id outside the six known ones gives null.
CxSkinButton* CDlgOperate::TabButton(int panelId) const
{
    switch (panelId) {
    case kPanelPassword:
        return m_passwordButton;
    case kPanelPorts:
        return m_portsButton;
    case kPanelUpgrade:
        return m_upgradeButton;
    case kPanelConfiguration:
        return m_configButton;
    case kPanelReboot:
        return m_rebootButton;
    case 0:
        return m_factoryResetButton;
    default:
        return nullptr;
    }
}

// HighlightTab walks only ids that TabButton knows, so the button is never null. A panelId that is
// not in the list leaves every tab in face 0.
void CDlgOperate::HighlightTab(int panelId)
{
    for (int id : {kPanelPassword, kPanelPorts, kPanelUpgrade, kPanelConfiguration, kPanelReboot, 0}) {
        CxSkinButton* button = TabButton(id);
        const bool chosen = id == panelId;
        button->setFaceMode(chosen ? 1 : 0);
        button->SetTextColor(chosen ? kSelectedTextColour : kNormalTextColour);
        button->update();
    }
}

// Any id outside the four named cases shows the reboot panel. The panels are swapped only when the
// chosen one differs, and hiding the old one runs its hideEvent, so the ports panel drops its
// typed values. The tab is re-lit in every case.
void CDlgOperate::ShowPanel(int panelId)
{
    QWidget* chosen = nullptr;
    switch (panelId) {
    case kPanelPassword:
        chosen = m_passwordPanel;
        break;
    case kPanelPorts:
        chosen = m_portsPanel;
        break;
    case kPanelUpgrade:
        chosen = m_upgradePanel;
        break;
    case kPanelConfiguration:
        chosen = m_configurationPanel;
        break;
    default:
        chosen = m_rebootPanel;
        break;
    }
    if (chosen != m_currentPanel) {
        if (m_currentPanel != nullptr)
            m_currentPanel->hide();
        chosen->show();
        m_currentPanel = chosen;
        m_currentPanelId = panelId;
    }
    HighlightTab(panelId);
}

void CDlgOperate::OnBnClickedUpgrade()
{
    ShowPanel(kPanelUpgrade);
}

void CDlgOperate::OnBnClickedConfig()
{
    ShowPanel(kPanelConfiguration);
}

void CDlgOperate::OnBnClickedPassword()
{
    ShowPanel(kPanelPassword);
}

void CDlgOperate::OnBnClickedPorts()
{
    ShowPanel(kPanelPorts);
}

void CDlgOperate::OnBnClickedReboot()
{
    ShowPanel(kPanelReboot);
}

void CDlgOperate::PlacePanel(QWidget* panel) const
{
    panel->setGeometry(m_panelRect);
}

// ---- Device tree

QString CDlgOperate::ItemText(const DeviceRecord& record)
{
    QString text;
    // The record keeps its address as UTF-8, and the item text is converted from that.
    Tool::Utf8ToWide(text, record.ip);
    return text;
}

QString CDlgOperate::ItemText(const DeviceRecord& record, const QString& suffix)
{
    // A status and a percentage stand behind the address in the same order in either direction.
    return BidiText::Join(ItemText(record), QStringLiteral("  "), suffix);
}

QString CDlgOperate::ItemProgressText(const DeviceRecord& record, int progress)
{
    return ItemText(record, QStringLiteral("%1%").arg(progress));
}

// Deleting every item, the root included, ends every item pointer taken earlier. The new root is
// unchecked, and the blocker keeps its setup from reaching OnTreeItemChanged.
void CDlgOperate::ClearTree()
{
    const QSignalBlocker blocker(m_tree);
    m_tree->clear();
    m_hRootItem = new QTreeWidgetItem(m_tree);
    m_hRootItem->setText(0, CLanguage::Text("tx.Device_list"));
    m_hRootItem->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    m_hRootItem->setCheckState(0, Qt::Unchecked);
}

QTreeWidgetItem* CDlgOperate::AddDeviceItem(DeviceRecord* record)
{
    auto* item = new QTreeWidgetItem(m_hRootItem);
    item->setText(0, ItemText(*record));
    // The item holds a raw pointer into the workspace map, so the map entry must outlive the item.
    item->setData(0, Qt::UserRole, QVariant::fromValue(static_cast<void*>(record)));
    item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
    item->setCheckState(0, Qt::Unchecked);
    return item;
}

DeviceRecord* CDlgOperate::RecordOfItem(const QTreeWidgetItem* item)
{
    // The root carries no user data, so it yields null.
    return static_cast<DeviceRecord*>(item->data(0, Qt::UserRole).value<void*>());
}

void CDlgOperate::FillDeviceTree(DeviceMap& map)
{
    ClearTree();
    // ClearTree's blocker ends when ClearTree returns, so this second blocker covers the items
    // added here.
    const QSignalBlocker blocker(m_tree);
    for (auto& [mac, record] : map)
        AddDeviceItem(&record);
    m_hRootItem->setExpanded(true);
}

void CDlgOperate::FilterDeviceTree(const std::string& filterUtf8, DeviceMap& map)
{
    if (map.empty() || filterUtf8.empty() || m_hRootItem == nullptr)
        return;
    ClearTree();
    const QSignalBlocker blocker(m_tree);
    for (auto& [mac, record] : map) {
        if (record.ip.find(filterUtf8) != std::string::npos)
            AddDeviceItem(&record);
    }
    m_hRootItem->setExpanded(true);
}

int CDlgOperate::ShowInfo(const char* key, int style)
{
    return CDlgTip::ShowMessage(this, CLanguage::Text(key), style);
}

// An empty Find box does nothing at all, not even the busy notice.
void CDlgOperate::OnBnClickedFind()
{
    const QString text = m_findEdit->text();
    if (text.isEmpty())
        return;
    std::string filter;
    Tool::WideToUtf8(text, filter);
    if (IsBusy()) {
        ShowInfo("info.Configuring_wait", CDlgTip::kStyleInformation);
        return;
    }
    DeviceMap& map = m_workspace.Devices();
    FilterDeviceTree(filter, map);
    // m_bAllShown is true only when the filter kept every device. For example, 5 devices all
    // matching make a later All click do nothing.
    m_bAllShown = m_hRootItem != nullptr && static_cast<std::size_t>(m_hRootItem->childCount()) == map.size();
}

void CDlgOperate::OnBnClickedAllShow()
{
    // All does nothing while the full list is already shown, even when the page is busy.
    if (m_bAllShown)
        return;
    if (IsBusy()) {
        ShowInfo("info.Configuring_wait", CDlgTip::kStyleInformation);
        return;
    }
    FillDeviceTree(m_workspace.Devices());
    m_bAllShown = true;
}

void CDlgOperate::OnTreeItemChanged(QTreeWidgetItem* item)
{
    // The check-box rules; changes made here do not re-enter.
    if (m_updatingChecks || m_hRootItem == nullptr)
        return;
    m_updatingChecks = true;
    const QSignalBlocker blocker(m_tree);
    // Checking or unchecking the root gives every device the same state. Unchecking a device
    // unchecks the root, and checking one checks the root only when all devices are checked: with
    // three devices of which two are checked, checking the third checks the root.
    if (item == m_hRootItem) {
        const Qt::CheckState state = m_hRootItem->checkState(0);
        for (int i = 0; i < m_hRootItem->childCount(); ++i)
            m_hRootItem->child(i)->setCheckState(0, state);
    } else if (item->checkState(0) != Qt::Checked) {
        m_hRootItem->setCheckState(0, Qt::Unchecked);
    } else {
        bool all = true;
        for (int i = 0; i < m_hRootItem->childCount() && all; ++i)
            all = m_hRootItem->child(i)->checkState(0) == Qt::Checked;
        m_hRootItem->setCheckState(0, all ? Qt::Checked : Qt::Unchecked);
    }
    m_updatingChecks = false;
    // The viewport is redrawn by hand, since the blocker suppressed the tree's own notifications
    // for these changes.
    m_tree->viewport()->update();
}

std::vector<CDlgOperate::JobDevice> CDlgOperate::CheckedDevices() const
{
    std::vector<JobDevice> devices;
    if (m_hRootItem == nullptr)
        return devices;
    // Only direct children of the root are looked at, and a device counts only when it is fully
    // Checked.
    for (int i = 0; i < m_hRootItem->childCount(); ++i) {
        QTreeWidgetItem* item = m_hRootItem->child(i);
        if (item->checkState(0) == Qt::Checked)
            devices.push_back({item, RecordOfItem(item)});
    }
    return devices;
}

void CDlgOperate::SetItemStatus(QTreeWidgetItem* item, const char* statusKey)
{
    const DeviceRecord* record = RecordOfItem(item);
    // The root item has no record, so a status cannot be put on it.
    if (record == nullptr)
        return;
    const QSignalBlocker blocker(m_tree);
    item->setText(0, ItemText(*record, CLanguage::Text(statusKey)));
}

void CDlgOperate::ResetItemTexts()
{
    if (m_hRootItem == nullptr)
        return;
    const QSignalBlocker blocker(m_tree);
    for (int i = 0; i < m_hRootItem->childCount(); ++i) {
        QTreeWidgetItem* item = m_hRootItem->child(i);
        DeviceRecord* record = RecordOfItem(item);
        // Only records whose statusTextChanged flag is set are rewritten, and each flag is cleared
        // as its item is reset.
        if (record != nullptr && record->statusTextChanged != 0) {
            record->statusTextChanged = 0;
            item->setText(0, ItemText(*record));
        }
    }
}

// ---- Messages

platform::LRESULT CDlgOperate::handleMessage(unsigned message, platform::WPARAM wParam,
                                             platform::LPARAM lParam)
{
    switch (message) {
    case kMsgRunOnPageThread:
        // wParam is the address of the std::function that RunOnPageThread passed; it is still
        // valid because the sending worker waits for this call to return.
        return (*reinterpret_cast<const std::function<int()>*>(wParam))();
    case kMsgUpgradeWalkDone:
        m_upgradeWalkDone = true;
        // The walk's end is recorded before the check, so completion can follow either this
        // message or the last device's result.
        CompleteUpgradeIfDone();
        return 1;
    case WM_USER_UPGRADE_PROGRESS:
        return OnUpgradeProgress(reinterpret_cast<DeviceRecord*>(wParam), static_cast<int>(lParam));
    case WM_USER_LANGUAGE:
        return OnLanguageChanged();
    case WM_USER_SEARCH_BEGIN:
        return OnSearchBegin();
    case WM_USER_SEARCH_END:
        return OnSearchEnd();
    case WM_USER_MODIFY_PASSWORD:
        return OnModifyPassword(reinterpret_cast<const PasswordChangeRequest*>(wParam));
    case WM_USER_MODIFY_PORT:
        return OnModifyPort(reinterpret_cast<const PortChangeRequest*>(wParam));
    case WM_USER_START_UPGRADE:
        return OnStartUpgrade();
    case WM_USER_IMPORT_CONFIG:
        return OnImportConfig();
    case WM_USER_FACTORY_DEFAULT:
        return OnFactoryDefault();
    case WM_USER_REBOOT:
        return OnReboot();
    case WM_USER_DEVICE_LOGGED_OUT:
        return OnDeviceLoggedOut(wParam);
    case WM_USER_RELAYOUT:
        return OnRelayout();
    default:
        // Messages the page does not handle return 0.
        return 0;
    }
}

int CDlgOperate::RunOnPageThread(const std::function<int()>& call)
{
    // On the page's own thread the call runs directly instead of being sent.
    if (QThread::currentThread() == thread())
        return call();
    // Once the destructor has begun, a worker gets 0 without the call running.
    if (m_closing)
        return 0;
    // The send blocks the worker until the page has run the call, which is why a reference to its
    // argument can be passed.
    return static_cast<int>(
        platform::SendMessage(this, kMsgRunOnPageThread, reinterpret_cast<platform::WPARAM>(&call)));
}

platform::LRESULT CDlgOperate::OnSearchBegin()
{
    // The tree stays empty while a search runs, and the flag is set so that All does nothing
    // meanwhile.
    ClearTree();
    m_bAllShown = true;
    return 1;
}

platform::LRESULT CDlgOperate::OnSearchEnd()
{
    if (m_hRootItem == nullptr)
        return -1;
    FillDeviceTree(m_workspace.Devices());
    m_bAllShown = true;
    return 1;
}

platform::LRESULT CDlgOperate::OnDeviceLoggedOut(platform::WPARAM wParam)
{
    // The device list sends the MAC as a NUL-terminated text.
    const auto* mac = reinterpret_cast<const char*>(wParam);
    if (m_hRootItem == nullptr || mac == nullptr)
        return -1;
    // Only the first item whose record has this MAC gets its plain address back; -1 means no item
    // matched.
    for (int i = 0; i < m_hRootItem->childCount(); ++i) {
        QTreeWidgetItem* item = m_hRootItem->child(i);
        const DeviceRecord* record = RecordOfItem(item);
        if (record != nullptr && record->mac == mac) {
            const QSignalBlocker blocker(m_tree);
            item->setText(0, ItemText(*record));
            return 1;
        }
    }
    return -1;
}

platform::LRESULT CDlgOperate::OnLanguageChanged()
{
    UpdateLanguage();
    // The message is posted to each panel rather than sent, so the panels retranslate later in the
    // event loop, after the page itself.
    for (QObject* panel : {static_cast<QObject*>(m_passwordPanel), static_cast<QObject*>(m_portsPanel),
                           static_cast<QObject*>(m_upgradePanel), static_cast<QObject*>(m_configurationPanel),
                           static_cast<QObject*>(m_rebootPanel)})
        platform::PostMessage(panel, WM_USER_LANGUAGE, 0, 0);
    return 1;
}

platform::LRESULT CDlgOperate::OnRelayout()
{
    // The page is refitted to its parent first, then the controls, and only then do the panels
    // take the new panel rectangle.
    PlaceInParent();
    LayoutControls();
    update();
    for (QWidget* panel : {static_cast<QWidget*>(m_upgradePanel), static_cast<QWidget*>(m_configurationPanel),
                           static_cast<QWidget*>(m_passwordPanel), static_cast<QWidget*>(m_portsPanel),
                           static_cast<QWidget*>(m_rebootPanel)})
        PlacePanel(panel);
    return 1;
}

void CDlgOperate::paintEvent(QPaintEvent* event)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(m_leftFrame, kFrameColour);
    painter.fillRect(m_rightFrame, kFrameColour);
    // The panel side of the right frame is white, from the separator to 10 px inside the frame.
    const QRect panelSide(QPoint(m_separator.right() + 1, m_rightFrame.top() + 30),
                          QPoint(m_rightFrame.right() - 10, m_rightFrame.bottom() - 10));
    painter.fillRect(panelSide, Qt::white);
    CDlgPage::paintEvent(event);
}
