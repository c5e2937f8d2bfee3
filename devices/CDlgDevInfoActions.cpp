// What the device-list panel does with one device row: the context menu and its commands, the
// NET and EXPORT buttons, the double click, the row click with the QR picture, and the port
// refresh after a batch port change.
#include "BusyScope.h"
#include "CDlgDevInfo.h"
#include "CDlgModifyModel.h"
#include "CDlgTip.h"
#include "CMyColorListCtrlEx.h"
#include "CodePage.h"
#include "CxSkinButton.h"
#include "Language.h"
#include "LiveViewAddress.h"
#include "PreviewHost.h"
#include "Scoutlink.h"
#include "Tool.h"
#include "UserMessages.h"
#include "WebPageOpener.h"
#include "Workspace.h"
#include "ZYPanel.h"

#include <QCursor>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPixmap>
#include <QTreeWidgetItem>
#include <array>
#include <cstring>

namespace {

// Column indexes of the cells that this file reads or rewrites: OpenWebPage builds its address
// from the IP and HTTP port cells, and RefreshPortColumns rewrites the three port cells.
constexpr int kIpColumn = 1;
constexpr int kHttpPortColumn = 5;
constexpr int kTcpPortColumn = 6;
constexpr int kOnvifPortColumn = 7;

// The version query writes into a 64-byte buffer and waits up to 1000 ms; ExportDeviceConfig
// forces the last byte to zero, so the version text holds at most 63 characters.
constexpr int kQueryBufferSize = 64;
constexpr int kQueryTimeoutMs = 1000;
// Model block: a flags word, then the model text; the program writes at most 64 bytes of it.
constexpr std::size_t kModelFieldOffset = 4;
// ModifyDeviceModel copies min(model length, 64) bytes at offset 4 and compares the read-back text
// with the same 64-byte prefix; a 70-byte model is written and checked as its first 64 bytes.
constexpr std::size_t kModelBytesWritten = 64;
// Bit 0 of the flags word. The write sets block[0] to 1, which is bit 0 of the little-endian word
// that ReadLe32 reads back.
constexpr std::uint32_t kModelValid = 1;
// The QR box takes the cloud id into a 64-byte buffer.
constexpr std::size_t kQrTextLimit = 63;

// Converts a record's UTF-8 text into the QString that the widgets and the preview host take.
QString FromUtf8(const std::string& text)
{
    QString wide;
    Tool::Utf8ToWide(wide, text);
    return wide;
}

// Assembles a little-endian 32-bit word. Bytes 01 00 00 00 give 1. Each byte is widened before its
// shift, so the shift by 24 cannot overflow an int.
std::uint32_t ReadLe32(const std::uint8_t* bytes)
{
    return static_cast<std::uint32_t>(bytes[0]) | static_cast<std::uint32_t>(bytes[1]) << 8 |
           static_cast<std::uint32_t>(bytes[2]) << 16 | static_cast<std::uint32_t>(bytes[3]) << 24;
}

} // namespace

// Turns list row items into row indexes with indexOfTopLevelItem. itemClicked fires only on an
// item, so the viewport's event filter reports clicks below the last row.
void CDlgDevInfo::ConnectRowActions()
{
    m_deviceList->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(m_deviceList, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& point) { OnNMRClickList(point); });
    connect(m_deviceList, &QTreeWidget::itemDoubleClicked, this,
            [this](QTreeWidgetItem* item) { OnNMDblclkList(m_deviceList->indexOfTopLevelItem(item)); });
    connect(m_deviceList, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* item) { OnNMClickList(m_deviceList->indexOfTopLevelItem(item)); });
    m_deviceList->viewport()->installEventFilter(this);
    connect(m_netButton, &CxSkinButton::clicked, this, [this] { OnBnClickedNet(); });
    connect(m_exportButton, &CxSkinButton::clicked, this, [this] { OnBnClickedExport(); });
}

// Only a left-button release on the viewport that hits no item becomes OnNMClickList(-1), which
// hides the QR picture. Every event is still passed to the base filter, so none is consumed here.
bool CDlgDevInfo::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_deviceList->viewport() && event->type() == QEvent::MouseButtonRelease) {
        const auto* mouse = static_cast<const QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton && m_deviceList->itemAt(mouse->position().toPoint()) == nullptr)
            OnNMClickList(-1);
    }
    return CDlgPage::eventFilter(watched, event);
}

void CDlgDevInfo::ShowInformation(const char* key)
{
    CDlgTip::ShowMessage(this, CLanguage::Text(key), CDlgTip::kStyleInformation);
}

// While a search runs, the map is being rebuilt, so this answers null. A record found by MAC also
// counts only if the list still shows it; otherwise row stays -1 and the result is null.
DeviceRecord* CDlgDevInfo::CurrentRecord(const std::string& mac, int& row) const
{
    row = -1;
    if (m_searchRunning)
        return nullptr;
    DeviceMap& devices = m_workspace.Devices();
    const auto found = devices.find(mac);
    if (found == devices.end())
        return nullptr;
    row = RowOfRecord(&found->second);
    return row >= 0 ? &found->second : nullptr;
}

// Scans from the top and returns the first selected row, so with several rows selected the NET and
// EXPORT buttons act on the topmost one.
int CDlgDevInfo::FirstSelectedRow() const
{
    for (int row = 0; row < m_deviceList->topLevelItemCount(); ++row) {
        if (m_deviceList->topLevelItem(row)->isSelected())
            return row;
    }
    return -1;
}

// ---- Context menu

void CDlgDevInfo::BuildRowMenu(QMenu& menu, const DeviceRecord& record, int column) const
{
    // Each action keeps its RowCommand as an int in its data, which OnNMRClickList turns back into
    // the command. The language key becomes the action's object name.
    const auto add = [](QMenu& target, const char* key, RowCommand command) {
        QAction* action = target.addAction(CLanguage::Text(key));
        action->setData(static_cast<int>(command));
        action->setObjectName(QString::fromLatin1(key));
    };
    add(menu, "msg.Login", RowCommand::Login);
    add(menu, "tx.NetworkModify", RowCommand::NetworkModify);
    // Preview (main and sub stream) is offered only for IP cameras; ChannelSetting, further down,
    // is offered only for the other devices.
    if (record.isIpc != 0) {
        QMenu* preview = menu.addMenu(CLanguage::Text("tx.Preview"));
        preview->setObjectName(QStringLiteral("tx.Preview"));
        add(*preview, "tx.Main_stream", RowCommand::PreviewMain);
        add(*preview, "tx.Sub_stream", RowCommand::PreviewSub);
    }
    add(menu, "tx.Open_web", RowCommand::OpenWeb);
    add(menu, "tx.Export", RowCommand::Export);
    // Modify model needs model mode and bit 0 of the record's flags. Copy is left out when the
    // click was on the login-state cell.
    if (m_modelMode && (record.flags & 1u) != 0)
        add(menu, "tx.Modify_model", RowCommand::ModifyModel);
    if (column != kLoginStateColumn)
        add(menu, "tx.Copy", RowCommand::Copy);
    if (record.isIpc == 0)
        add(menu, "ck.ChannelSetting", RowCommand::ChannelSetting);
}

void CDlgDevInfo::OnNMRClickList(const QPoint& viewportPoint)
{
    QTreeWidgetItem* item = m_deviceList->itemAt(viewportPoint);
    // A point between or below rows hits no item; row is then -1 and no menu opens.
    const int row = item != nullptr ? m_deviceList->indexOfTopLevelItem(item) : -1;
    const DeviceRecord* record = row >= 0 ? RecordAt(row) : nullptr;
    if (record == nullptr)
        return;
    // The column under the click decides whether Copy is offered and which cell Copy takes.
    const int column = m_deviceList->columnAt(viewportPoint.x());
    // No search may replace the record from the menu's building until its command has returned.
    BusyScope menuOpen(m_menuOpen);
    QMenu menu(this);
    menu.setObjectName(QStringLiteral("rowMenu"));
    BuildRowMenu(menu, *record, column);
    // exec blocks in its own event loop at the cursor and gives null when the menu is dismissed
    // without a choice.
    const QAction* chosen = menu.exec(QCursor::pos());
    if (chosen == nullptr)
        return;
    RunRowCommand(static_cast<RowCommand>(chosen->data().toInt()), row, column);
}

// Both menu commands and direct calls come here. A batch job refuses every command except None.
void CDlgDevInfo::RunRowCommand(RowCommand command, int row, int column)
{
    if (command == RowCommand::None)
        return;
    if (m_workspace.BatchBusy()) {
        ShowInformation("info.Configuring_wait");
        return;
    }
    // Keeps m_menuOpen set while the command runs, also when RunRowCommand is called other than
    // from the menu.
    BusyScope menuOpen(m_menuOpen);
    switch (command) {
    case RowCommand::Login:
        LoginFromMenu(row);
        break;
    case RowCommand::NetworkModify: {
        // The network change additionally holds m_networkChanging for its duration, as the NET
        // button does.
        BusyScope changing(m_networkChanging);
        ModifyDeviceNetwork(row);
        break;
    }
    case RowCommand::PreviewMain:
        PreviewDevice(row, kMainStream);
        break;
    case RowCommand::PreviewSub:
        PreviewDevice(row, kSubStream);
        break;
    case RowCommand::OpenWeb:
        OpenWebPage(row);
        break;
    case RowCommand::Export:
        ExportDeviceConfig(row);
        break;
    case RowCommand::ModifyModel:
        ModifyDeviceModel(row);
        break;
    case RowCommand::Copy:
        CopyCellToClipboard(row, column);
        break;
    case RowCommand::ChannelSetting:
        OpenDevsOperation(row);
        break;
    // Listed so that the switch names every RowCommand; None already returned at the top.
    case RowCommand::None:
        break;
    }
    // A page or the preview may have met a refusal of the password the list keeps.
    EndRefusedLogins();
}

// ---- NET and EXPORT buttons

void CDlgDevInfo::OnBnClickedNet()
{
    // The same batch refusal as the menu commands. This button works on the first selected row,
    // not on the checked rows.
    if (m_workspace.BatchBusy()) {
        ShowInformation("info.Configuring_wait");
        return;
    }
    const int row = FirstSelectedRow();
    if (row < 0) {
        ShowInformation("msg.Sel_one_dev_first");
        return;
    }
    BusyScope changing(m_networkChanging);
    ModifyDeviceNetwork(row);
}

void CDlgDevInfo::OnBnClickedExport()
{
    if (m_workspace.BatchBusy()) {
        ShowInformation("info.Configuring_wait");
        return;
    }
    const int row = FirstSelectedRow();
    if (row < 0) {
        ShowInformation("msg.Sel_one_dev_first");
        return;
    }
    ExportDeviceConfig(row);
}

// ---- Commands on one row

void CDlgDevInfo::LoginFromMenu(int row)
{
    // Result -1 shows why the login failed. Result 1 with kAlreadyLoggedIn reports an existing
    // login. Any other result, or a fresh login, shows nothing.
    DeviceRecord* record = nullptr;
    int error = 0;
    const int result = LoginDeviceAsk(row, &record, error);
    if (result == -1)
        ShowLoginFailure(error);
    else if (result == 1 && error == kAlreadyLoggedIn)
        ShowInformation("msg.Already_logined");
}

void CDlgDevInfo::PreviewDevice(int row, int streamKind)
{
    DeviceRecord* record = nullptr;
    int error = 0;
    // The preview needs a logged-in record (result 1). When the workspace has no preview host,
    // nothing opens.
    const int result = LoginDeviceAsk(row, &record, error);
    if (result == -1) {
        ShowLoginFailure(error);
        return;
    }
    if (result != 1 || record == nullptr)
        return;
    PreviewHost* host = m_workspace.PageLinks().preview;
    if (host == nullptr)
        return;
    // Copies: the preview runs its own event loop.
    const int handle = record->loginHandle;
    const QString ip = FromUtf8(record->ip);
    const QString user = FromUtf8(record->userName);
    const QString password = FromUtf8(record->password);
    const int port = record->tcpPort;
    host->ShowPreview(handle, ip, user, password, port, 0, streamKind);
}

void CDlgDevInfo::OpenWebPage(int row)
{
    const QTreeWidgetItem* item = m_deviceList->topLevelItem(row);
    if (item == nullptr)
        return;
    const QString address =
        QStringLiteral("http://%1:%2").arg(item->text(kIpColumn), item->text(kHttpPortColumn));
    // A desktop without a browser opens nothing; the user is told rather than left waiting.
    if (!WebPageOpener::Open(QUrl(address)))
        ShowInformation("info.operate_fail");
}

QString CDlgDevInfo::ExportFileName(const QString& versionText, const QDateTime& now)
{
    // indexOf finds the first "Build:". Text before it, spaces included, becomes the name.
    // "V1/2Build:9" gives "V1/2", then "V1_2" and "V1_2.<14-digit stamp>.coi".
    const qsizetype build = versionText.indexOf(QStringLiteral("Build:"));
    QString name = build >= 0 ? versionText.left(build) : QString();
    // A "/" would turn the proposal into a path below the chosen folder.
    name.replace(QLatin1Char('/'), QLatin1Char('_'));
    const QString stamp = now.toString(QStringLiteral("yyyyMMddHHmmss"));
    // Without a name the time stamp leads: a name starting with "." would be a hidden file.
    return (name.isEmpty() ? stamp : name + QLatin1Char('.') + stamp) + QStringLiteral(".coi");
}

void CDlgDevInfo::ExportDeviceConfig(int row)
{
    DeviceRecord* record = nullptr;
    int error = 0;
    // The same login rule as the preview. A failed or refused login ends the export before any
    // dialog opens.
    const int result = LoginDeviceAsk(row, &record, error);
    if (result == -1) {
        ShowLoginFailure(error);
        return;
    }
    if (result != 1 || record == nullptr)
        return;
    // Only the handle is needed from here on; the save dialog runs its own event loop.
    const int handle = record->loginHandle;
    std::array<char, kQueryBufferSize> version{};
    int length = 0;
    // The query's result is not checked. A buffer left zeroed yields an empty version text, so the
    // proposal becomes the time stamp and ".coi".
    SDK_QueryDevice(handle, SDK_QUERY_VERSION, version.data(), kQueryBufferSize, &length, kQueryTimeoutMs);
    version.back() = '\0';
    const QString versionText = FromUtf8(std::string(version.data()));

    QFileDialog dialog(this);
    dialog.setObjectName(QStringLiteral("exportFileDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(QStringLiteral("coi"));
    dialog.setNameFilter(QStringLiteral("coi Files (*.coi)"));
    // The program's own dialog on every desktop, so that it looks and behaves the same everywhere.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    // The folder of the last export, else the user's home, never the program's working folder.
    static QString lastFolder;
    dialog.setDirectory(lastFolder.isEmpty() ? QDir::homePath() : lastFolder);
    dialog.selectFile(ExportFileName(versionText, QDateTime::currentDateTime()));
    // The file the dialog accepted, as it accepted it.
    QString path;
    // Captures the accepted file. A cancelled dialog or an empty selection returns without
    // exporting.
    connect(&dialog, &QFileDialog::fileSelected, &dialog, [&path](const QString& file) { path = file; });
    if (dialog.exec() != QDialog::Accepted || path.isEmpty())
        return;
    // A name without an extension takes the default one.
    if (QFileInfo(path).suffix().isEmpty())
        path += QStringLiteral(".coi");
    std::string ansiPath;
    // The library takes the path as a narrow string, converted here.
    Tool::WideToAnsiLarge(path, ansiPath);
    // Only result 1 counts as success and moves lastFolder to the file's folder.
    const int exported = SDK_ExportConfigFile(handle, 0, ansiPath.c_str(), 0, 0);
    if (exported == 1)
        lastFolder = QFileInfo(path).absolutePath();
    ShowInformation(exported == 1 ? "info.operate_success" : "info.operate_fail");
}

void CDlgDevInfo::ModifyDeviceModel(int row)
{
    DeviceRecord* record = nullptr;
    int error = 0;
    const int result = LoginDeviceAsk(row, &record, error);
    if (result == -1) {
        ShowLoginFailure(error);
        return;
    }
    if (result != 1 || record == nullptr)
        return;
    // The MAC and handle are copied before the modal dialog. Afterwards the device is found again
    // by MAC rather than through this pointer.
    const std::string mac = record->mac;
    const int handle = record->loginHandle;
    CDlgModifyModel dialog(this);
    dialog.macText = FromUtf8(record->mac);
    dialog.modelText = FromUtf8(record->model);
    if (dialog.exec() != CDlgPopupBase::kResultOk)
        return;

    std::string model;
    Tool::WideToAnsi(dialog.newModelText, model);
    std::array<std::uint8_t, SDK_BLOCK_MODEL_SIZE> block{};
    // The block starts zeroed, so the flags word carries only the valid bit and every byte after
    // the copied model stays zero.
    block[0] = static_cast<std::uint8_t>(kModelValid);
    std::memcpy(block.data() + kModelFieldOffset, model.data(), std::min(model.size(), kModelBytesWritten));
    // Any result other than 1 from the write ends the command with a failure message.
    if (SDK_SetConfig(handle, SDK_BLOCK_MODEL, -1, block.data(), SDK_BLOCK_MODEL_SIZE, -1) != 1) {
        ShowInformation("info.operate_fail");
        return;
    }
    // The block is cleared before the read, so bytes that the device does not return cannot be
    // taken for its model.
    block.fill(0);
    int size = 0;
    const int read =
        SDK_GetConfig(handle, SDK_BLOCK_MODEL, -1, block.data(), SDK_BLOCK_MODEL_SIZE, &size, -1, 0, nullptr);
    const char* readModel = reinterpret_cast<const char*>(block.data() + kModelFieldOffset);
    // strnlen is bounded by the part of the block after the offset, so an unterminated read-back
    // cannot run past the buffer.
    const std::size_t readLength = strnlen(readModel, block.size() - kModelFieldOffset);
    // Confirmed only when the read succeeds, the valid bit is set and the stored text equals what
    // was written.
    const bool confirmed = read == 1 && (ReadLe32(block.data()) & kModelValid) != 0 &&
                           std::string(readModel, readLength) == model.substr(0, kModelBytesWritten);
    // The dialog ran its own event loop: the record may be gone with a search meanwhile.
    int current = -1;
    DeviceRecord* device = CurrentRecord(mac, current);
    if (!confirmed || device == nullptr) {
        ShowInformation("info.operate_fail");
        return;
    }
    // Only the record's model and its model cell change; the rest of the row stays as it is.
    device->model = model;
    if (QTreeWidgetItem* item = m_deviceList->topLevelItem(current))
        item->setText(kModelColumn, CellText(*device, kModelColumn));
    ShowInformation("info.operate_success");
}

// Nothing happens without a record for the row or while the workspace's hook is empty.
void CDlgDevInfo::OpenDevsOperation(int row)
{
    DeviceRecord* record = RecordAt(row);
    const auto& open = m_workspace.PageLinks().openDeviceSettings;
    if (record == nullptr || !open)
        return;
    open(*record);
}

// ---- Double click: the panel's own (hidden) live view

void CDlgDevInfo::OnNMDblclkList(int row)
{
    // The panel's live view is stopped and closed, and the main window's backdrop hidden, before
    // the row is checked, so a double click on no record still ends the preview.
    ZYPanelViewStop(m_previewPanel, 0);
    ZYPanelViewClose(m_previewPanel, 0);
    platform::SendMessage(m_workspace.PageLinks().mainWindow, WM_USER_HIDE_BACKDROP, 0, 0);
    if (RecordAt(row) == nullptr)
        return;
    DeviceRecord* record = nullptr;
    int error = 0;
    // Uses LoginDeviceAt, not LoginDeviceAsk. Any result other than 1, or a missing record, shows
    // the login failure with the error as returned.
    if (LoginDeviceAt(row, &record, error) != 1 || record == nullptr) {
        ShowLoginFailure(error);
        return;
    }
    StartPreview(record->ip, record->userName, record->password, record->tcpPort, kMainStream);
}

void CDlgDevInfo::StartPreview(const std::string& ip, const std::string& user, const std::string& password,
                               int tcpPort, int streamKind)
{
    // The address is kept even when opening fails. The view starts only after the open returns
    // ZY_PANEL_OK.
    m_previewUrl = LiveViewAddress(user, password, ip, tcpPort, streamKind);
    if (ZYPanelViewOpen(m_previewPanel, 0, m_previewUrl.c_str()) == ZY_PANEL_OK)
        ZYPanelViewStart(m_previewPanel, 0);
}

// ---- Row click: QR picture and network fields

void CDlgDevInfo::ClearQrPicture()
{
    m_qrPictureLabel->clear();
}

void CDlgDevInfo::OnNMClickList(int row)
{
    // Row -1, or a row without an item, leaves the cloud text empty, which hides and clears the QR
    // box.
    const QTreeWidgetItem* item = row >= 0 ? m_deviceList->topLevelItem(row) : nullptr;
    std::string cloud;
    if (item != nullptr)
        Tool::WideToUtf8(item->text(kCloudColumn), cloud);
    // The kNoModel text counts as no cloud id. A longer id is cut to 63 characters for the QR
    // box's buffer.
    if (!cloud.empty() && cloud != DeviceRecord::kNoModel) {
        m_qrPictureLabel->show();
        ShowQrPicture(cloud.substr(0, kQrTextLimit));
    } else {
        ClearQrPicture();
        m_qrPictureLabel->hide();
    }
    // The network fields are filled only for a row with a record; otherwise they keep the values
    // they had.
    if (const DeviceRecord* record = row >= 0 ? RecordAt(row) : nullptr) {
        m_gatewayEdit->setText(FromUtf8(record->gateway));
        m_maskEdit->setText(FromUtf8(record->netmask));
        m_primaryDnsEdit->setText(FromUtf8(record->dns1));
        m_secondaryDnsEdit->setText(FromUtf8(record->dns2));
    }
}

void CDlgDevInfo::ShowQrPicture(const std::string& text)
{
    // The label is cleared first, so every early return below leaves it empty, though
    // OnNMClickList has already shown it.
    ClearQrPicture();
    const std::string folder = m_workspace.Config().UserFolder();
    // Without a per-user folder no picture is written.
    if (folder.empty())
        return;
    if (!Tool::FolderExists(folder))
        Tool::CreateDirectoryChain(folder);
    // The picture of the last click must not stand in for this one if the writer fails.
    const std::string previous = Tool::MakeQrTempPath(folder);
    // The temporary file of the previous picture is removed, so a failed writer leaves no old file
    // for the load to find.
    QFile::remove(QString::fromStdString(previous));
    std::string path;
    Tool::MakeQrBitmap(text, path, folder);
    QPixmap picture;
    // A picture that does not load leaves the label empty.
    if (!picture.load(QString::fromStdString(path)))
        return;
    m_qrPictureLabel->setAlignment(Qt::AlignCenter);
    m_qrPictureLabel->setPixmap(picture);
}

// ---- Port refresh after a batch port change

void CDlgDevInfo::RefreshPortColumns()
{
    // Rows without a record or an item are skipped. Only the three port cells are rewritten, from
    // the records' current values.
    for (int row = 0; row < m_deviceList->topLevelItemCount(); ++row) {
        const DeviceRecord* record = RecordAt(row);
        QTreeWidgetItem* item = m_deviceList->topLevelItem(row);
        if (record == nullptr || item == nullptr)
            continue;
        // Each cell as the fill shows it: a ports job changes the HTTP and TCP ports, and the
        // ONVIF port stays the device's own.
        for (int column : {kHttpPortColumn, kTcpPortColumn, kOnvifPortColumn})
            item->setText(column, CellText(*record, column));
    }
}
