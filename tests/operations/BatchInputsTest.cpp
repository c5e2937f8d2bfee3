// What the batch panels' inputs reach the devices as, and what the device list shows after a
// job: numbers typed into emptied port edits, files below long paths, and the port cells after
// a ports job.
#include "BatchFileDialog.h"
#include "BatchPageFixture.h"
#include "CDlgConfiguration.h"
#include "CDlgModifyPort.h"
#include "CDlgTip.h"
#include "CDlgUpgrade.h"
#include "ConfigHandler.h"
#include "CxSkinButton.h"

#include <QDir>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <functional>

namespace {

using BatchInputs = BatchPageFixture;

// Four cameras, each with an ONVIF port of its own beside its HTTP port, and a recorder, which has
// no ONVIF port. A camera's ONVIF service follows its web port when that changes.
const char* const kPortsFleet = R"(
[device]
mac = 02:4B:44:00:02:01
ip = 127.1.0.41
tcp_port = 9641
http_port = 80
onvif_port = 8080
user = admin zeduv
upgrade_ms = 300

[device]
mac = 02:4B:44:00:02:02
ip = 127.1.0.42
tcp_port = 9642
http_port = 80
onvif_port = 8080
user = admin zeduv

[device]
mac = 02:4B:44:00:02:03
ip = 127.1.0.43
tcp_port = 9643
http_port = 81
onvif_port = 8081
user = admin zeduv

[device]
mac = 02:4B:44:00:02:04
ip = 127.1.0.44
tcp_port = 9644
http_port = 82
onvif_port = 8000
user = admin zeduv

[device]
class = recorder
mac = 02:4B:44:00:02:05
ip = 127.1.0.45
tcp_port = 9645
type = NVR
user = admin zeduv
)";
constexpr const char* kCameraA = "02:4B:44:00:02:01";
constexpr const char* kCameraB = "02:4B:44:00:02:02";
constexpr const char* kCameraC = "02:4B:44:00:02:03";
constexpr const char* kCameraD = "02:4B:44:00:02:04";
constexpr const char* kRecorder = "02:4B:44:00:02:05";

constexpr int kHttpColumn = 5;
constexpr int kOnvifColumn = 7;

// Empties the edit from the keyboard, as a user deleting its number does, and types text.
void RetypeNumber(QLineEdit* edit, const QString& text)
{
    edit->setFocus();
    edit->end(false);
    for (qsizetype typed = edit->text().size(); typed > 0; --typed)
        QTest::keyClick(edit, Qt::Key_Backspace);
    // Emptied, the edit holds its minimum, selected, so that the next digit replaces it.
    EXPECT_EQ(edit->text(), QStringLiteral("1"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("1"));
    QTest::keyClicks(edit, text);
}

TEST_F(BatchInputs, PortsTypedIntoEmptiedEditsReachTheDevicesAsTyped)
{
    OpenBatch(kPortsFleet);
    Check({kCameraA, kRecorder});
    QTest::mouseClick(Page()->TabButton(CDlgOperate::kPanelPorts), Qt::LeftButton);
    CDlgModifyPort* panel = Page()->PortsPanel();
    RetypeNumber(panel->HttpEdit(), QStringLiteral("8181"));
    RetypeNumber(panel->TcpEdit(), QStringLiteral("9100"));
    RetypeNumber(panel->RtspEdit(), QStringLiteral("8554"));
    EXPECT_EQ(panel->HttpEdit()->text(), QStringLiteral("8181"));
    EXPECT_EQ(panel->TcpEdit()->text(), QStringLiteral("9100"));
    EXPECT_EQ(panel->RtspEdit()->text(), QStringLiteral("8554"));
    CDlgTip::setNextAnswer(1); // confirmation
    CDlgTip::setNextAnswer(1); // end box
    QTest::mouseClick(panel->ModifyButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([this] { return !Page()->IsBusy(); }));
    for (const char* mac : {kCameraA, kRecorder}) {
        EXPECT_EQ(Device(mac).httpPort, 8181) << mac;
        EXPECT_EQ(Device(mac).tcpPort, 9100) << mac;
        EXPECT_EQ(Device(mac).rtspPort, 8554) << mac;
    }
    EXPECT_EQ(Device(kCameraB).httpPort, 80) << "not checked";
}

TEST_F(BatchInputs, AfterAPortsJobTheOnvifCellsShowTheDevicesOwnPorts)
{
    OpenBatch(kPortsFleet);
    Check({kCameraA, kCameraD, kRecorder});
    QTest::mouseClick(Page()->TabButton(CDlgOperate::kPanelPorts), Qt::LeftButton);
    CDlgModifyPort* panel = Page()->PortsPanel();
    panel->HttpEdit()->setText(QStringLiteral("8181"));
    panel->TcpEdit()->setText(QStringLiteral("9100"));
    panel->RtspEdit()->setText(QStringLiteral("554"));
    CDlgTip::setNextAnswer(1);
    CDlgTip::setNextAnswer(1);
    QTest::mouseClick(panel->ModifyButton(), Qt::LeftButton);
    ASSERT_TRUE(WaitUntil([this] { return !Page()->IsBusy(); }));
    ASSERT_EQ(BoxesWith("info.operate_completed"), 1);
    QCoreApplication::processEvents();

    struct Row
    {
        const char* mac;
        const char* http;
        const char* onvif;
    };
    // Each device's own ONVIF port: the checked cameras' follows their new web port, the others'
    // stays what it was.
    const Row rows[] = {{kCameraA, "8181", "8181"},
                        {kCameraB, "80", "8080"},
                        {kCameraC, "81", "8081"},
                        {kCameraD, "8181", "8181"},
                        {kRecorder, "8181", "--"}};
    const auto expectRows = [&](const char* when) {
        for (const Row& row : rows) {
            SCOPED_TRACE(std::string(when) + " " + row.mac);
            const int listRow = RowOfMac(row.mac);
            EXPECT_EQ(Cell(listRow, kHttpColumn), QString::fromLatin1(row.http));
            EXPECT_EQ(Cell(listRow, kOnvifColumn), QString::fromLatin1(row.onvif));
        }
    };
    expectRows("after the job");
    // What the next search finds is what the list showed.
    Panel()->OnBnClickedSearch();
    SettleSearch();
    expectRows("after the next search");
}

TEST_F(BatchInputs, FilesBelowPathsLongerThan256BytesReachTheDevices)
{
    OpenBatch(kPortsFleet);
    Page()->Timers().setTimer(CDlgOperate::kPollTimerId, 20);
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    QString folder = root.path();
    while (folder.toUtf8().size() <= 600)
        folder += QLatin1Char('/') + QString(60, QLatin1Char('d'));
    ASSERT_TRUE(QDir().mkpath(folder));
    auto source = Device(kCameraA);
    source.model = "IPC-FROM-A-LONG-PATH";
    const QString settings = folder + QStringLiteral("/site.coi");
    WriteFile(settings.toStdString(), kestrel::devsim::ConfigHandler::exportText(source));
    const QString firmware = folder + QStringLiteral("/fw.upf");
    WriteFile(firmware.toStdString(), std::string(4096, '\x11'));
    Check({kCameraA});

    struct Job
    {
        QLineEdit* edit;
        CxSkinButton* browse;
        CxSkinButton* start;
        QString path;
        std::function<std::string()> pathMember;
    };
    CDlgConfiguration* configuration = Page()->ConfigurationPanel();
    CDlgUpgrade* upgrade = Page()->UpgradePanel();
    const Job jobs[] = {
        {configuration->PathEdit(), configuration->BrowseButton(), configuration->ImportButton(), settings,
         [configuration] { return configuration->ImportPath(); }},
        {upgrade->PathEdit(), upgrade->BrowseButton(), upgrade->UpgradeButton(), firmware,
         [upgrade] { return upgrade->FirmwarePath(); }},
    };
    for (const Job& job : jobs) {
        SCOPED_TRACE(job.path.toStdString());
        BatchFileDialog::SetChooserForTests([&job](const QString&, const QStringList&) { return job.path; });
        QTest::mouseClick(job.browse, Qt::LeftButton);
        BatchFileDialog::SetChooserForTests(nullptr);
        EXPECT_EQ(job.edit->text(), job.path) << "the whole path stays";
        CDlgTip::clearShownMessages();
        CDlgTip::setNextAnswer(1); // confirmation
        CDlgTip::setNextAnswer(1); // end box
        QTest::mouseClick(job.start, Qt::LeftButton);
        ASSERT_TRUE(WaitUntil([this] { return !Page()->IsBusy(); }));
        EXPECT_EQ(job.pathMember(), job.path.toStdString());
        EXPECT_EQ(ItemText(kCameraA), StatusText("127.1.0.41", "tx.success"));
    }
    EXPECT_EQ(Device(kCameraA).importCount, 1);
    EXPECT_EQ(Device(kCameraA).model, "IPC-FROM-A-LONG-PATH");
    EXPECT_EQ(Device(kCameraA).upgradeCount, 1);
    EXPECT_EQ(Device(kCameraA).firmwareSize, 4096u);
}

} // namespace
