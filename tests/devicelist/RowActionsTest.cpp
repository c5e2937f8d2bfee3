// The device list's row actions against a simulated fleet: the context menu and its presence
// rules, the busy refusals, NET and EXPORT, copy, web page, port refresh, configuration export
// and the model change with its refusals.
#include "BusyState.h"
#include "CDlgDevInfo.h"
#include "CDlgDevsOperation.h"
#include "CDlgLoginLocal.h"
#include "CDlgModifyModel.h"
#include "CDlgModifyNetworkNew.h"
#include "CDlgTip.h"
#include "CMyColorListCtrlEx.h"
#include "ConfigHandler.h"
#include "CxSkinButton.h"
#include "DeviceListTestFixture.h"
#include "Language.h"
#include "ScopedEnv.h"
#include "Scoutlink.h"
#include "Tool.h"
#include "UserMessages.h"
#include "WebPageOpener.h"

#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProcess>
#include <QScrollBar>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

namespace {

QString Lang(const char* key)
{
    return CLanguage::Text(key);
}

// Cameras A (model may change, cloud id), B (no cloud id, export refused), and recorders C (a
// model write that does not stick) and D (refuses model writes).
const char* const kActionFleet = R"(
[device]
class = camera
mac = 02:4B:44:00:00:01
ip = 127.1.0.9
tcp_port = 9601
http_port = 80
onvif_port = 8080
model = IPC-A
cloud_id = KS0001
version = V5.2.7
release_time = 2026-02-03
flags = 1
user = admin zeduv

[device]
class = camera
mac = 02:4B:44:00:00:02
ip = 127.1.0.10
tcp_port = 9602
http_port = 81
onvif_port = 8081
model = IPC-B
version_query = V5.2.8
flags = 1
fault = export-fail
user = admin zeduv

[device]
class = recorder
mac = 02:4B:44:00:00:03
ip = 127.1.0.11
tcp_port = 9603
http_port = 82
onvif_port = 0
type = NVR
model = NVR-16
version_query = NVR Build:7
flags = 1
fault = model-stuck
user = admin zeduv

[device]
class = recorder
mac = 02:4B:44:00:00:04
ip = 127.1.0.12
tcp_port = 9604
http_port = 83
onvif_port = 0
type = DVR
model = DVR-8
cloud_id = -- --
flags = 0
gateway = 127.0.0.254
dns1 = 127.0.0.53
dns2 = 127.0.0.54
netmask = 255.255.0.0
user = admin zeduv
)";

constexpr const char* kCameraA = "02:4B:44:00:00:01";
constexpr const char* kCameraB = "02:4B:44:00:00:02";
constexpr const char* kRecorderC = "02:4B:44:00:00:03";
constexpr const char* kRecorderD = "02:4B:44:00:00:04";

class FakeBusy final : public BusyState
{
public:
    bool IsBusy() const override { return busy; }
    bool busy = true;
};

// Runs answer on the first modal window of type T that opens while it lives.
template <typename T> class ModalAnswerer final
{
public:
    explicit ModalAnswerer(std::function<void(T*)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* window = dynamic_cast<T*>(QApplication::activeModalWidget());
            if (window == nullptr || window == m_last)
                return;
            m_last = window;
            ++m_count;
            m_answer(window);
        });
        m_timer.start();
    }
    int Count() const { return m_count; }

private:
    std::function<void(T*)> m_answer;
    QTimer m_timer;
    T* m_last = nullptr;
    int m_count = 0;
};

QStringList Keys(std::initializer_list<const char*> keys)
{
    QStringList list;
    for (const char* key : keys)
        list << QString::fromLatin1(key);
    return list;
}

QStringList EntryKeys(const QMenu& menu)
{
    QStringList keys;
    for (const QAction* action : menu.actions()) {
        if (action->menu() != nullptr)
            keys << action->menu()->objectName();
        else
            keys << action->objectName();
    }
    return keys;
}

class RowActions : public DeviceListFixture
{
protected:
    void SetUp() override
    {
        DeviceListFixture::SetUp();
        ASSERT_TRUE(m_userData.isValid());
        Open(kActionFleet);
        ASSERT_EQ(List()->topLevelItemCount(), 4);
        Panel()->SetModelMode(true);
    }
    void TearDown() override
    {
        WebPageOpener::SetOpener({});
        DeviceListFixture::TearDown();
    }

    DeviceRecord& Record(const char* mac) { return m_window->Devices().at(mac); }
    void LogIn(const char* mac)
    {
        DeviceRecord* record = nullptr;
        int error = 0;
        ASSERT_EQ(Panel()->LoginDeviceAt(RowOfMac(mac), &record, error), 1);
    }
    int SimIndex(const char* mac) const
    {
        for (std::size_t i = 0; i < 4; ++i) {
            if (m_simulator->snapshot(i).mac == mac)
                return static_cast<int>(i);
        }
        return -1;
    }

    // The centre of a cell in the list's viewport, scrolled into view.
    QPoint CellPoint(int row, int column)
    {
        QHeaderView* header = List()->header();
        QScrollBar* horizontal = List()->horizontalScrollBar();
        horizontal->setValue(std::min(horizontal->maximum(), header->sectionPosition(column)));
        QCoreApplication::processEvents();
        const QRect rowRect = List()->visualItemRect(List()->topLevelItem(row));
        return {header->sectionViewportPosition(column) + header->sectionSize(column) / 2,
                rowRect.center().y()};
    }

    // Right-clicks the point; inspect sees the open menu (with the menu-open flag) and may
    // choose from it. Returns whether a menu opened.
    bool RightClick(const QPoint& point, const std::function<void(QMenu*)>& inspect)
    {
        bool opened = false;
        QTimer poll;
        poll.setInterval(10);
        QObject::connect(&poll, &QTimer::timeout, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (menu == nullptr || opened)
                return;
            opened = true;
            EXPECT_TRUE(Panel()->m_menuOpen);
            inspect(menu);
            if (menu->isVisible())
                menu->close();
        });
        poll.start();
        QContextMenuEvent event(QContextMenuEvent::Mouse, point, List()->viewport()->mapToGlobal(point));
        QApplication::sendEvent(List()->viewport(), &event);
        // A point without a row opens nothing: give a menu the time it would take.
        if (!opened)
            QTest::qWait(60);
        EXPECT_FALSE(Panel()->m_menuOpen);
        return opened;
    }

    static void Choose(QMenu* menu, const char* key)
    {
        for (QAction* action : menu->actions()) {
            if (action->objectName() == QLatin1String(key)) {
                QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                                  menu->actionGeometry(action).center());
                return;
            }
        }
        ADD_FAILURE() << "no entry " << key;
    }

    QTemporaryDir m_userData;
    ScopedEnv m_dataHome{"XDG_DATA_HOME", m_userData.path().toUtf8().constData()};
    // The save dialog starts in the home folder.
    ScopedEnv m_home{"HOME", m_userData.path().toUtf8().constData()};
};

TEST_F(RowActions, MenuEntriesFollowTheDeviceTheCellAndTheModelMode)
{
    struct Case
    {
        const char* mac;
        int column;
        bool modelMode;
        QStringList keys;
    };
    const QString preview = QStringLiteral("tx.Preview");
    const std::vector<Case> cases{
        {kCameraA, 1, true,
         Keys({"msg.Login", "tx.NetworkModify", "tx.Preview", "tx.Open_web", "tx.Export", "tx.Modify_model",
               "tx.Copy"})},
        {kCameraA, 13, true,
         Keys(
             {"msg.Login", "tx.NetworkModify", "tx.Preview", "tx.Open_web", "tx.Export", "tx.Modify_model"})},
        {kCameraA, 2, false,
         Keys({"msg.Login", "tx.NetworkModify", "tx.Preview", "tx.Open_web", "tx.Export", "tx.Copy"})},
        {kRecorderC, 4, true,
         Keys({"msg.Login", "tx.NetworkModify", "tx.Open_web", "tx.Export", "tx.Modify_model", "tx.Copy",
               "ck.ChannelSetting"})},
        {kRecorderD, 13, true,
         Keys({"msg.Login", "tx.NetworkModify", "tx.Open_web", "tx.Export", "ck.ChannelSetting"})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mac) + " column " + std::to_string(c.column));
        Panel()->SetModelMode(c.modelMode);
        QStringList shown;
        QStringList texts;
        EXPECT_TRUE(RightClick(CellPoint(RowOfMac(c.mac), c.column), [&](QMenu* menu) {
            shown = EntryKeys(*menu);
            for (const QAction* action : menu->actions())
                texts << action->text();
        }));
        EXPECT_EQ(shown, c.keys);
        // The entries carry their translations.
        EXPECT_EQ(texts.first(), Lang("msg.Login"));
    }
    QMenu menu;
    Panel()->BuildRowMenu(menu, Record(kCameraA), 1);
    const QMenu* sub = menu.findChild<QMenu*>(preview);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(EntryKeys(*sub), Keys({"tx.Main_stream", "tx.Sub_stream"}));
    EXPECT_EQ(sub->title(), Lang("tx.Preview"));
}

TEST_F(RowActions, BelowTheLastRowNoMenuOpens)
{
    const QPoint below(CellPoint(0, 1).x(), List()->viewport()->height() - 3);
    ASSERT_EQ(List()->itemAt(below), nullptr);
    EXPECT_FALSE(RightClick(below, [](QMenu*) {}));
}

TEST_F(RowActions, CopyPutsTheClickedCellOnTheClipboard)
{
    const int row = RowOfMac(kCameraA);
    for (const int column : {1, 2, 8}) {
        QApplication::clipboard()->clear();
        EXPECT_TRUE(RightClick(CellPoint(row, column), [](QMenu* menu) { Choose(menu, "tx.Copy"); }));
        EXPECT_EQ(QApplication::clipboard()->text(), Cell(row, column));
    }
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("IPC-A"));
}

TEST_F(RowActions, ACommandWhileABatchJobRunsRunsNothing)
{
    FakeBusy busy;
    m_window->SharedWorkspace().PageLinks().batchBusy = &busy;
    const int row = RowOfMac(kCameraA);
    List()->topLevelItem(row)->setSelected(true);
    ModalAnswerer<CDlgLoginLocal> prompts([](CDlgLoginLocal* prompt) { prompt->reject(); });
    ModalAnswerer<CDlgModifyNetworkNew> dialogs([](CDlgModifyNetworkNew* dialog) { dialog->reject(); });
    for (const char* key : {"msg.Login", "tx.NetworkModify", "tx.Export"}) {
        CDlgTip::setNextAnswer(1);
        EXPECT_TRUE(RightClick(CellPoint(row, 1), [key](QMenu* menu) { Choose(menu, key); }));
    }
    CDlgTip::setNextAnswer(1);
    Panel()->OnBnClickedNet();
    CDlgTip::setNextAnswer(1);
    QTest::mouseClick(Panel()->ExportButton(), Qt::LeftButton);
    QTest::qWait(50);
    EXPECT_EQ(prompts.Count(), 0);
    EXPECT_EQ(dialogs.Count(), 0);
    EXPECT_EQ(Record(kCameraA).loggedIn, 0);
    const auto shown = CDlgTip::shownMessages();
    ASSERT_EQ(shown.size(), 5);
    for (const auto& message : shown) {
        EXPECT_EQ(message.text, Lang("info.Configuring_wait"));
        EXPECT_EQ(message.style, CDlgTip::kStyleInformation);
    }
    m_window->SharedWorkspace().PageLinks().batchBusy = nullptr;
}

TEST_F(RowActions, LoginFromTheMenuPromptsOnceThenSaysAlreadyLoggedIn)
{
    const int row = RowOfMac(kRecorderC);
    {
        ModalAnswerer<CDlgLoginLocal> prompts([](CDlgLoginLocal* prompt) {
            prompt->PasswordEdit()->setText(QStringLiteral("zeduv"));
            QTest::mouseClick(prompt->OkButton(), Qt::LeftButton);
        });
        EXPECT_TRUE(RightClick(CellPoint(row, 1), [](QMenu* menu) { Choose(menu, "msg.Login"); }));
        EXPECT_EQ(prompts.Count(), 1);
    }
    EXPECT_EQ(Record(kRecorderC).loggedIn, 1);
    EXPECT_EQ(Cell(row, 13), Lang("tx.Logined"));
    EXPECT_TRUE(CDlgTip::shownMessages().isEmpty());

    ModalAnswerer<CDlgLoginLocal> prompts([](CDlgLoginLocal* prompt) { prompt->reject(); });
    CDlgTip::setNextAnswer(1);
    EXPECT_TRUE(RightClick(CellPoint(row, 1), [](QMenu* menu) { Choose(menu, "msg.Login"); }));
    EXPECT_EQ(prompts.Count(), 0);
    ASSERT_EQ(CDlgTip::shownMessages().size(), 1);
    EXPECT_EQ(CDlgTip::shownMessages().first().text, Lang("msg.Already_logined"));
}

TEST_F(RowActions, LoginFromTheMenuWithAWrongPasswordShowsTheFailureText)
{
    {
        ModalAnswerer<CDlgLoginLocal> wrong([](CDlgLoginLocal* prompt) {
            prompt->PasswordEdit()->setText(QStringLiteral("nope"));
            QTest::mouseClick(prompt->OkButton(), Qt::LeftButton);
        });
        CDlgTip::setNextAnswer(1);
        Panel()->LoginFromMenu(RowOfMac(kRecorderD));
    }
    ASSERT_EQ(CDlgTip::shownMessages().size(), 1);
    EXPECT_EQ(CDlgTip::shownMessages().first().text, CDlgDevInfo::LoginFailureText(SDK_LOGIN_WRONG_PASSWORD));
}

TEST_F(RowActions, NetAndExportNeedASelectedRow)
{
    for (const auto& click : std::vector<std::function<void()>>{[this] { Panel()->OnBnClickedNet(); },
                                                                [this] { Panel()->OnBnClickedExport(); }}) {
        CDlgTip::clearShownMessages();
        CDlgTip::setNextAnswer(1);
        click();
        ASSERT_EQ(CDlgTip::shownMessages().size(), 1);
        EXPECT_EQ(CDlgTip::shownMessages().first().text, Lang("msg.Sel_one_dev_first"));
    }
}

TEST_F(RowActions, NetAndTheMenuOpenTheNetworkDialogOfTheRowWithTheFlagSet)
{
    const int row = RowOfMac(kRecorderC);
    List()->topLevelItem(row)->setSelected(true);
    QStringList macs;
    bool changing = false;
    ModalAnswerer<CDlgModifyNetworkNew> dialogs([&](CDlgModifyNetworkNew* dialog) {
        macs << dialog->MacEdit()->text();
        changing = Panel()->m_networkChanging;
        // The search refuses while the dialog is open.
        CDlgTip::setNextAnswer(1);
        Panel()->OnBnClickedSearch();
        dialog->reject();
    });
    QTest::mouseClick(Panel()->NetButton(), Qt::LeftButton);
    EXPECT_TRUE(changing);
    EXPECT_FALSE(Panel()->m_networkChanging);
    const int camera = RowOfMac(kCameraA);
    EXPECT_TRUE(RightClick(CellPoint(camera, 3), [](QMenu* menu) { Choose(menu, "tx.NetworkModify"); }));
    EXPECT_EQ(macs, Keys({kRecorderC, kCameraA}));
    EXPECT_EQ(CDlgTip::shownMessages().size(), 2);
    for (const auto& message : CDlgTip::shownMessages())
        EXPECT_EQ(message.text, Lang("info.Configuring_wait"));
}

TEST_F(RowActions, WebPageOpensTheAddressOfTheRowsCells)
{
    QList<QUrl> opened;
    WebPageOpener::SetOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    EXPECT_TRUE(
        RightClick(CellPoint(RowOfMac(kCameraB), 1), [](QMenu* menu) { Choose(menu, "tx.Open_web"); }));
    Panel()->OpenWebPage(RowOfMac(kRecorderD));
    EXPECT_EQ(opened, (QList<QUrl>{QUrl(QStringLiteral("http://127.1.0.10:81")),
                                   QUrl(QStringLiteral("http://127.1.0.12:83"))}));
    // No login for a web page, and nothing to say when the page opened.
    EXPECT_EQ(Record(kCameraB).loggedIn, 0);
    EXPECT_TRUE(CDlgTip::shownMessages().isEmpty());
}

TEST_F(RowActions, WebPageOnADesktopWithoutABrowserSaysTheOperationFailed)
{
    // The desktop's own opener, on a desktop that opens nothing: the offscreen platform has no
    // browser, and should a platform look for one, there is no browser variable and nothing on
    // the program path.
    QTemporaryDir emptyFolder;
    ASSERT_TRUE(emptyFolder.isValid());
    const ScopedEnv path("PATH", emptyFolder.path().toLocal8Bit().constData());
    const ScopedEnv browser("BROWSER", nullptr);
    const ScopedEnv defaultBrowser("DEFAULT_BROWSER", nullptr);
    CDlgTip::clearShownMessages();
    CDlgTip::setNextAnswer(1);
    EXPECT_TRUE(
        RightClick(CellPoint(RowOfMac(kCameraB), 1), [](QMenu* menu) { Choose(menu, "tx.Open_web"); }));
    ASSERT_EQ(CDlgTip::shownMessages().size(), 1);
    EXPECT_EQ(CDlgTip::shownMessages().first().text, Lang("info.operate_fail"));
    EXPECT_EQ(CDlgTip::shownMessages().first().style, CDlgTip::kStyleInformation);
}

TEST_F(RowActions, PortsChangedRefreshesThePortColumns)
{
    Record(kCameraA).httpPort = 8000;
    Record(kCameraA).tcpPort = 9700;
    Record(kRecorderC).httpPort = 8001;
    Record(kRecorderC).tcpPort = 9701;
    EXPECT_EQ(platform::SendMessage(Panel(), WM_USER_PORTS_CHANGED, 0, 0), 1);
    const int camera = RowOfMac(kCameraA);
    const int recorder = RowOfMac(kRecorderC);
    EXPECT_EQ(Cell(camera, 5), QStringLiteral("8000"));
    EXPECT_EQ(Cell(camera, 6), QStringLiteral("9700"));
    EXPECT_EQ(Cell(camera, 7), QStringLiteral("8080")) << "the camera's own ONVIF port";
    EXPECT_EQ(Cell(recorder, 5), QStringLiteral("8001"));
    EXPECT_EQ(Cell(recorder, 6), QStringLiteral("9701"));
    EXPECT_EQ(Cell(recorder, 7), QStringLiteral("--"));
}

TEST_F(RowActions, ChannelSettingReachesTheSettingsHookWithTheRecorder)
{
    const int row = RowOfMac(kRecorderD);
    {
        // The main window's hook runs the recorder's channel window, after the login.
        ModalAnswerer<CDlgLoginLocal> prompts([](CDlgLoginLocal* prompt) {
            prompt->PasswordEdit()->setText(QStringLiteral("zeduv"));
            QTest::mouseClick(prompt->OkButton(), Qt::LeftButton);
        });
        bool opened = false;
        QString title;
        ModalAnswerer<CDlgDevsOperation> windows([&](CDlgDevsOperation* window) {
            opened = window->Opened();
            title = window->windowTitle();
            window->reject();
        });
        EXPECT_TRUE(RightClick(CellPoint(row, 1), [](QMenu* menu) { Choose(menu, "ck.ChannelSetting"); }));
        EXPECT_EQ(windows.Count(), 1);
        EXPECT_TRUE(opened);
        EXPECT_EQ(title, Lang("ck.ChannelSetting"));
    }
    EXPECT_EQ(Record(kRecorderD).loggedIn, 1);
    QStringList opened;
    m_window->SharedWorkspace().PageLinks().openDeviceSettings = [&](DeviceRecord& device) {
        opened << QString::fromStdString(device.mac);
    };
    EXPECT_TRUE(RightClick(CellPoint(row, 1), [](QMenu* menu) { Choose(menu, "ck.ChannelSetting"); }));
    EXPECT_EQ(opened, Keys({kRecorderD}));
    m_window->SharedWorkspace().PageLinks().openDeviceSettings = nullptr;
    EXPECT_TRUE(CDlgTip::shownMessages().isEmpty());
}

// ---- Row click: QR picture and network fields

// What an independent reader (zbarimg of zbar-tools) finds in a picture.
std::string DecodeQr(const QImage& picture, const QString& folder)
{
    const QString zbarimg = QStandardPaths::findExecutable(QStringLiteral("zbarimg"));
    if (zbarimg.isEmpty()) {
        ADD_FAILURE() << "zbarimg not found: install zbar-tools (scripts/setup.sh)";
        return {};
    }
    const QString png = folder + QStringLiteral("/decode.png");
    picture.scaled(picture.size() * 4, Qt::IgnoreAspectRatio, Qt::FastTransformation).save(png, "PNG");
    QProcess zbar;
    zbar.start(zbarimg, {QStringLiteral("--raw"), QStringLiteral("-q"), png});
    if (!zbar.waitForFinished(30000))
        return {};
    std::string decoded = zbar.readAllStandardOutput().toStdString();
    if (!decoded.empty() && decoded.back() == '\n')
        decoded.pop_back();
    return decoded;
}

TEST_F(RowActions, ARowClickShowsTheCloudIdAsAQrPictureAndTakesTheAddresses)
{
    QLabel* box = Panel()->QrPictureLabel();
    const std::string file = Tool::MakeQrTempPath(m_window->Config().UserFolder());
    QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, CellPoint(RowOfMac(kCameraA), 2));
    EXPECT_TRUE(box->isVisible());
    ASSERT_FALSE(box->pixmap().isNull());
    EXPECT_EQ(box->geometry(), QRect(851, 10, 46, 46));
    EXPECT_EQ(box->alignment(), Qt::AlignCenter);
    const QImage written(QString::fromStdString(file));
    ASSERT_FALSE(written.isNull());
    EXPECT_EQ(box->pixmap().toImage().convertToFormat(QImage::Format_RGB32),
              written.convertToFormat(QImage::Format_RGB32));
    EXPECT_EQ(DecodeQr(written, m_userData.path()), "KS0001");
    EXPECT_EQ(Panel()->GatewayEdit()->text(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(Panel()->MaskEdit()->text(), QStringLiteral("255.0.0.0"));

    // No cloud id, "-- --", or no row at all: the box is emptied and hidden.
    const QString start = Panel()->StartAddressEdit()->text();
    for (const QPoint& point : {CellPoint(RowOfMac(kCameraB), 1), CellPoint(RowOfMac(kCameraA), 1),
                                CellPoint(RowOfMac(kRecorderD), 1),
                                QPoint(CellPoint(0, 1).x(), List()->viewport()->height() - 3)}) {
        QTest::mouseClick(List()->viewport(), Qt::LeftButton, Qt::NoModifier, point);
        if (List()->itemAt(point) == List()->topLevelItem(RowOfMac(kCameraA))) {
            EXPECT_TRUE(box->isVisible());
            continue;
        }
        EXPECT_FALSE(box->isVisible());
        EXPECT_TRUE(box->pixmap().isNull());
    }
    // The last row hit was the recorder: its addresses, the start address untouched.
    EXPECT_EQ(Panel()->GatewayEdit()->text(), QStringLiteral("127.0.0.254"));
    EXPECT_EQ(Panel()->MaskEdit()->text(), QStringLiteral("255.255.0.0"));
    EXPECT_EQ(Panel()->PrimaryDnsEdit()->text(), QStringLiteral("127.0.0.53"));
    EXPECT_EQ(Panel()->SecondaryDnsEdit()->text(), QStringLiteral("127.0.0.54"));
    EXPECT_EQ(Panel()->StartAddressEdit()->text(), start);
}

TEST_F(RowActions, AQrPictureThatCannotBeWrittenLeavesTheBoxEmpty)
{
    // A cloud id past the picture writer's limits is cut to 63 bytes and still shown.
    Panel()->ShowQrPicture(std::string(63, 'K'));
    EXPECT_FALSE(Panel()->QrPictureLabel()->pixmap().isNull());
    // A per-user folder that cannot hold the file: nothing from an earlier click stands in.
    const std::string folder = m_window->Config().UserFolder();
    QFile::remove(QString::fromStdString(Tool::MakeQrTempPath(folder)));
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(Tool::MakeQrTempPath(folder))));
    Panel()->ShowQrPicture("KS0001");
    EXPECT_TRUE(Panel()->QrPictureLabel()->pixmap().isNull());
    QDir(QString::fromStdString(Tool::MakeQrTempPath(folder))).removeRecursively();
}

// ---- Export

TEST(ExportFileName, NameBeforeBuildThenTheTimeStamp)
{
    const QDateTime when(QDate(2026, 3, 4), QTime(5, 6, 7));
    struct Case
    {
        const char* version;
        const char* expected;
    };
    for (const Case& c : std::vector<Case>{{"V5.2.7 Build:20260203", "V5.2.7 .20260304050607.coi"},
                                           {"IPC Build:7", "IPC .20260304050607.coi"},
                                           // No name: no leading "." that would hide the file.
                                           {"V5.2.8", "20260304050607.coi"},
                                           {"", "20260304050607.coi"},
                                           {"Build:1", "20260304050607.coi"},
                                           {" Build:1", " .20260304050607.coi"},
                                           {"A/B Build:1 Build:2", "A_B .20260304050607.coi"}})
        EXPECT_EQ(CDlgDevInfo::ExportFileName(QString::fromUtf8(c.version), when),
                  QString::fromUtf8(c.expected))
            << c.version;
}

TEST_F(RowActions, ExportProposesTheNameWritesAnImportableFileAndReports)
{
    LogIn(kCameraA);
    LogIn(kCameraB);
    LogIn(kRecorderC);
    QTemporaryDir target;
    ASSERT_TRUE(target.isValid());
    ASSERT_TRUE(QDir(target.path()).mkdir(QStringLiteral("gone")));
    struct Case
    {
        const char* mac;
        QString proposedStart;
        QString path;
        const char* message;
    };
    const std::vector<Case> cases{
        {kCameraA, QStringLiteral("V5.2.7 ."), target.filePath(QStringLiteral("a.coi")),
         "info.operate_success"},
        {kRecorderC, QStringLiteral("NVR ."), target.filePath(QStringLiteral("c")), "info.operate_success"},
        // The device refuses the export.
        // Its version has no "Build:": the proposal is the time stamp alone.
        {kCameraB, QString(), target.filePath(QStringLiteral("b.coi")), "info.operate_fail"},
        // A folder where no file can be created: it is gone when the file is written.
        {kCameraA, QStringLiteral("V5.2.7 ."), target.filePath(QStringLiteral("gone/a.coi")),
         "info.operate_fail"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mac + std::string(" ") + c.path.toStdString());
        CDlgTip::clearShownMessages();
        QString proposed;
        ModalAnswerer<QFileDialog> dialogs([&](QFileDialog* dialog) {
            const auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            proposed = name != nullptr ? name->text() : QString();
            EXPECT_EQ(dialog->acceptMode(), QFileDialog::AcceptSave);
            EXPECT_EQ(dialog->defaultSuffix(), QStringLiteral("coi"));
            EXPECT_EQ(dialog->nameFilters(), QStringList{QStringLiteral("coi Files (*.coi)")});
            // Typed into the name field, as a user would; the field may have the focus, which
            // makes selectFile() leave it alone.
            auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
            ASSERT_NE(field, nullptr);
            field->setText(c.path);
            if (c.path.contains(QStringLiteral("/gone/")))
                QDir(target.filePath(QStringLiteral("gone"))).removeRecursively();
            QMetaObject::invokeMethod(dialog, "accept");
        });
        CDlgTip::setNextAnswer(1);
        List()->clearSelection();
        List()->topLevelItem(RowOfMac(c.mac))->setSelected(true);
        QTest::mouseClick(Panel()->ExportButton(), Qt::LeftButton);
        EXPECT_EQ(dialogs.Count(), 1);
        EXPECT_TRUE(proposed.startsWith(c.proposedStart)) << proposed.toStdString();
        EXPECT_TRUE(proposed.endsWith(QStringLiteral(".coi")));
        EXPECT_FALSE(proposed.startsWith(QLatin1Char('.'))) << proposed.toStdString();
        EXPECT_EQ(proposed.size(), c.proposedStart.size() + 14 + 4);
        ASSERT_EQ(CDlgTip::shownMessages().size(), 1);
        EXPECT_EQ(CDlgTip::shownMessages().first().text, Lang(c.message));
    }
    // What was written, the device's import takes back.
    for (const char* name : {"a.coi", "c.coi"}) {
        QFile file(target.filePath(QString::fromLatin1(name)));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly))
            << name << " among " << QDir(target.path()).entryList().join(QLatin1Char(' ')).toStdString();
        const std::string text = file.readAll().toStdString();
        kestrel::devsim::DeviceState device =
            m_simulator->snapshot(static_cast<std::size_t>(SimIndex(name[0] == 'a' ? kCameraA : kRecorderC)));
        EXPECT_TRUE(kestrel::devsim::ConfigHandler::importText(text, device)) << text;
        EXPECT_EQ(text.find("zeduv"), std::string::npos);
    }
    EXPECT_FALSE(QFile::exists(target.filePath(QStringLiteral("b.coi"))));
    // The login stays open.
    EXPECT_EQ(Record(kCameraA).loggedIn, 1);
}

TEST_F(RowActions, ExportCancelledWritesNothing)
{
    LogIn(kCameraA);
    ModalAnswerer<QFileDialog> dialogs([](QFileDialog* dialog) { dialog->reject(); });
    EXPECT_TRUE(RightClick(CellPoint(RowOfMac(kCameraA), 1), [](QMenu* menu) { Choose(menu, "tx.Export"); }));
    EXPECT_EQ(dialogs.Count(), 1);
    EXPECT_TRUE(CDlgTip::shownMessages().isEmpty());
    EXPECT_EQ(m_simulator->snapshot(static_cast<std::size_t>(SimIndex(kCameraA))).exportCount, 0);
}

// ---- Model change

TEST(ModelDialog, ShowsTheDeviceKeepsNamesBelowTwentyBytesAndRefusesBadOnes)
{
    CDlgTip::clearShownMessages();
    CDlgModifyModel dialog;
    dialog.macText = QStringLiteral("02:4B:44:00:00:01");
    dialog.modelText = QStringLiteral("IPC-A");
    struct Case
    {
        QString typed;
        int result;
        const char* message;
    };
    const std::vector<Case> cases{
        {QString(), -1, nullptr},
        {QStringLiteral("IPC-2000"), CDlgPopupBase::kResultOk, nullptr},
        {QStringLiteral("ABCDEFGHIJKLMNOPQRS"), CDlgPopupBase::kResultOk, nullptr},
        {QStringLiteral("IPC?2000"), -1, "msg.Contain_Illegal_Char"},
        {QStringLiteral("IPC\"2000"), -1, "msg.Contain_Illegal_Char"},
        {QStringLiteral("IPC'2000"), -1, "msg.Contain_Illegal_Char"},
        {QStringLiteral("IPC\\2000"), -1, "msg.Contain_Illegal_Char"},
        {QStringLiteral("IPC-\u00e9"), -1, "msg.Contain_Illegal_Char"},
        {QStringLiteral(" "), -1, "msg.Err_new_model_empty"},
    };
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed.toStdString());
        CDlgModifyModel run;
        run.macText = dialog.macText;
        run.modelText = dialog.modelText;
        CDlgTip::clearShownMessages();
        int result = -1;
        QTimer::singleShot(0, &run, [&] {
            // Opened with the device's values, the new name preset to the current one.
            EXPECT_EQ(run.MacEdit()->text(), run.macText);
            EXPECT_FALSE(run.MacEdit()->isEnabled());
            EXPECT_EQ(run.ModelEdit()->text(), QStringLiteral("IPC-A"));
            EXPECT_FALSE(run.ModelEdit()->isEnabled());
            EXPECT_EQ(run.NewModelEdit()->text(), QStringLiteral("IPC-A"));
            EXPECT_EQ(run.Title(), Lang("tx.Modify_model"));
            if (index == 0) {
                // Modify without typing keeps the current name.
                CDlgTip::setNextAnswer(1);
                QTest::mouseClick(run.ModifyButton(), Qt::LeftButton);
                return;
            }
            run.NewModelEdit()->clear();
            if (c.typed == QStringLiteral(" ")) {
                CDlgTip::setNextAnswer(1);
                QTest::mouseClick(run.ModifyButton(), Qt::LeftButton);
            } else {
                // Typed keys are ASCII; other letters arrive as input.
                run.NewModelEdit()->insert(c.typed);
                CDlgTip::setNextAnswer(1);
                QTest::mouseClick(run.ModifyButton(), Qt::LeftButton);
            }
            if (run.isVisible()) {
                // Refused: the dialog stays with the text kept.
                EXPECT_EQ(run.NewModelEdit()->text(), c.typed == QStringLiteral(" ") ? QString() : c.typed);
                run.reject();
            }
        });
        result = run.exec();
        if (index == 0) {
            EXPECT_EQ(result, CDlgPopupBase::kResultOk);
            EXPECT_EQ(run.newModelText, QStringLiteral("IPC-A"));
        } else if (c.result == CDlgPopupBase::kResultOk) {
            EXPECT_EQ(result, CDlgPopupBase::kResultOk);
            EXPECT_EQ(run.newModelText, c.typed);
            EXPECT_TRUE(CDlgTip::shownMessages().isEmpty());
        } else {
            EXPECT_EQ(result, CDlgPopupBase::kResultCancel);
            ASSERT_EQ(CDlgTip::shownMessages().size(), 1);
            EXPECT_EQ(CDlgTip::shownMessages().first().text, Lang(c.message));
            EXPECT_EQ(CDlgTip::shownMessages().first().style,
                      c.message == std::string("msg.Err_new_model_empty") ? CDlgTip::kStyleWarning
                                                                          : CDlgTip::kStyleError);
        }
        ++index;
    }
}

TEST(ModelDialog, ATwentiethByteIsTakenOffAtOnce)
{
    CDlgModifyModel dialog;
    dialog.show();
    QLineEdit* edit = dialog.NewModelEdit();
    edit->clear();
    QTest::keyClicks(edit, QStringLiteral("ABCDEFGHIJKLMNOPQRS"));
    EXPECT_EQ(edit->text().size(), 19);
    QTest::keyClicks(edit, QStringLiteral("T"));
    EXPECT_EQ(edit->text(), QStringLiteral("ABCDEFGHIJKLMNOPQRS"));
    edit->clear();
    // A paste is cut down too, to whole characters.
    edit->insert(QStringLiteral("ABCDEFGHIJKLMNOPQ\u00e9\u00e9"));
    EXPECT_EQ(edit->text(), QStringLiteral("ABCDEFGHIJKLMNOPQ\u00e9"));
    EXPECT_EQ(edit->cursorPosition(), edit->text().size());
}

TEST_F(RowActions, ModelChangeWritesReadsBackAndUpdatesTheRow)
{
    LogIn(kCameraA);
    const int row = RowOfMac(kCameraA);
    ModalAnswerer<CDlgModifyModel> dialogs([](CDlgModifyModel* dialog) {
        EXPECT_EQ(dialog->MacEdit()->text(), QStringLiteral("02:4B:44:00:00:01"));
        dialog->NewModelEdit()->setText(QStringLiteral("IPC-2000"));
        QTest::mouseClick(dialog->ModifyButton(), Qt::LeftButton);
    });
    CDlgTip::setNextAnswer(1);
    EXPECT_TRUE(RightClick(CellPoint(row, 1), [](QMenu* menu) { Choose(menu, "tx.Modify_model"); }));
    EXPECT_EQ(dialogs.Count(), 1);
    ASSERT_EQ(CDlgTip::shownMessages().size(), 1);
    EXPECT_EQ(CDlgTip::shownMessages().first().text, Lang("info.operate_success"));
    EXPECT_EQ(Record(kCameraA).model, "IPC-2000");
    EXPECT_EQ(Cell(row, 8), QStringLiteral("IPC-2000"));
    EXPECT_EQ(m_simulator->snapshot(static_cast<std::size_t>(SimIndex(kCameraA))).model, "IPC-2000");
}

TEST_F(RowActions, AModelTheDeviceRefusesOrDoesNotKeepLeavesRecordAndRow)
{
    for (const char* mac : {kRecorderC, kRecorderD}) {
        SCOPED_TRACE(mac);
        LogIn(mac);
        const int row = RowOfMac(mac);
        const std::string before = Record(mac).model;
        const QString cell = Cell(row, 8);
        CDlgTip::clearShownMessages();
        ModalAnswerer<CDlgModifyModel> dialogs([](CDlgModifyModel* dialog) {
            dialog->NewModelEdit()->setText(QStringLiteral("NEW-1"));
            QTest::mouseClick(dialog->ModifyButton(), Qt::LeftButton);
        });
        CDlgTip::setNextAnswer(1);
        Panel()->ModifyDeviceModel(row);
        EXPECT_EQ(dialogs.Count(), 1);
        ASSERT_EQ(CDlgTip::shownMessages().size(), 1);
        EXPECT_EQ(CDlgTip::shownMessages().first().text, Lang("info.operate_fail"));
        EXPECT_EQ(Record(mac).model, before);
        EXPECT_EQ(Cell(row, 8), cell);
    }
    // Cancel changes nothing and says nothing.
    LogIn(kCameraA);
    CDlgTip::clearShownMessages();
    ModalAnswerer<CDlgModifyModel> cancel([](CDlgModifyModel* dialog) { dialog->reject(); });
    Panel()->ModifyDeviceModel(RowOfMac(kCameraA));
    EXPECT_EQ(cancel.Count(), 1);
    EXPECT_TRUE(CDlgTip::shownMessages().isEmpty());
    EXPECT_EQ(Record(kCameraA).model, "IPC-A");
}

} // namespace
