/*
 * Implements the device list fixture: SetUp prepares a private config folder, Open parses a fleet
 * description, starts a simulator serving it and opens the main window, whose first search is
 * waited for, and the helpers read and click the device list. TearDown undoes this in reverse
 * order, waiting for any running search, closing the window and then stopping the simulator, and
 * both SetUp and TearDown clear the message-box seam so no queued answers or recorded messages
 * pass between tests.
 */
#include "DeviceListTestFixture.h"

#include "CDlgTip.h"
#include "CMyColorListCtrlEx.h"
#include "DeviceConnections.h"
#include "Scoutlink.h"
#include "WaitUntil.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QScrollBar>
#include <QTest>
#include <algorithm>

// Six devices on 127.1.0.x that differ in class, ports, optional model, version, times and
// customer code; the fourth lists no TCP port and the fifth has an empty customer.
const char* const DeviceListFixture::kFleet = R"(
[device]
class = camera
mac = 02:4B:44:00:00:01
ip = 127.1.0.9
tcp_port = 9601
http_port = 80
onvif_port = 8080
type = IPC
model = IPC-A
cloud_id = KS0001
version = V5.2.7
device_time = 2026-12-12 10:00:00
start_time = 2026-12-01 08:00:00
release_time = 2026-02-03
customer = C1111
user = admin zeduv

[device]
class = camera
mac = 02:4B:44:00:00:02
ip = 127.1.0.10
tcp_port = 9602
http_port = 81
onvif_port = 0
type = IPC
cloud_id = KS0002
version = V5.2.8
customer = C2222
user = admin zeduv

[device]
class = recorder
mac = 02:4B:44:00:00:03
ip = 127.1.0.11
tcp_port = 9603
http_port = 81
onvif_port = 8080
type = NVR
model = NVR-16
version = V4.1.0
customer = C0000
user = admin zeduv

[device]
class = camera
mac = 02:4B:44:00:00:04
ip = 127.1.0.12
type = IPC
model = FOREIGN
customer = C3333
user = admin zeduv

[device]
class = recorder
mac = 02:4B:44:00:00:05
ip = 127.1.0.2
tcp_port = 9605
type = DVR
model = DVR-8
customer =
user = admin zeduv

[device]
class = camera
mac = 02:4B:44:00:00:06
ip = 127.1.0.13
tcp_port = 9606
type = IPC
model = IPC-F
customer = 11C22
user = admin zeduv
)";

void DeviceListFixture::SetUp()
{
    ASSERT_TRUE(m_folder.IsValid());
    // Written before Open creates the window on this folder, so each test starts from the same
    // Config.ini values.
    m_folder.WriteConfig("CUSTOMER_CFG", "Id", "C1111C2222");
    m_folder.WriteConfig("DEVINFO_CFG", "Dev_Info", "9215");
    m_folder.WriteConfig("MODEL_CFG", "Show_Model", "1");
    m_folder.WriteConfig("SEARCH_CFG", "Periodic_Search", "0");
    // Drops answers queued and messages recorded by an earlier test in the same process.
    CDlgTip::clearNextAnswers();
    CDlgTip::clearShownMessages();
}

void DeviceListFixture::TearDown()
{
    // Waits up to 10 s for a running search to end before the window is destroyed; the result is
    // ignored, as teardown goes on either way.
    if (m_window)
        m_window->WaitForSearchEnd(10000);
    m_window.reset();
    // The window is gone before the simulator stops.
    if (m_simulator)
        m_simulator->stop();
    m_simulator.reset();
    CDlgTip::clearNextAnswers();
    CDlgTip::clearShownMessages();
}

void DeviceListFixture::Open(const std::string& fleet, SearchTiming timing)
{
    std::vector<kestrel::devsim::DeviceState> devices;
    std::string error;
    // A fleet text that does not parse stops the test with the parser's error.
    ASSERT_TRUE(kestrel::devsim::FleetFile::parse(fleet, devices, error)) << error;
    m_simulator = std::make_unique<kestrel::devsim::Simulator>(std::move(devices));
    ASSERT_TRUE(m_simulator->start(error)) << error;
    m_window = std::make_unique<CKestrelDlg>(m_folder.Path(), timing);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    // The window searches as it opens; this waits for that first search.
    SettleSearch();
}

void DeviceListFixture::SettleSearch()
{
    // The first pass lets posted requests start, so the wait does not see an idle window before a
    // queued search has begun; the second pass delivers what was posted as the search ended.
    QCoreApplication::processEvents();
    ASSERT_TRUE(m_window->WaitForSearchEnd(15000));
    QCoreApplication::processEvents();
}

CMyColorListCtrlEx* DeviceListFixture::List() const
{
    return Panel()->DeviceList();
}

int DeviceListFixture::RowOfMac(const std::string& mac) const
{
    for (int row = 0; row < List()->topLevelItemCount(); ++row) {
        // Compares against column 2; returns -1 when no row shows the MAC.
        if (List()->topLevelItem(row)->text(2) == QString::fromStdString(mac))
            return row;
    }
    return -1;
}

QString DeviceListFixture::Cell(int row, int column) const
{
    const QTreeWidgetItem* item = List()->topLevelItem(row);
    // A missing row gives a marker text rather than a null dereference, so a failing expectation
    // prints something readable.
    return item != nullptr ? item->text(column) : QStringLiteral("<no row>");
}

QStringList DeviceListFixture::ColumnTexts(int column) const
{
    QStringList texts;
    for (int row = 0; row < List()->topLevelItemCount(); ++row)
        texts << List()->topLevelItem(row)->text(column);
    return texts;
}

void DeviceListFixture::ClickHeader(int column)
{
    QHeaderView* header = List()->header();
    // Bring the column into view, then click the middle of its header item.
    QScrollBar* horizontal = List()->horizontalScrollBar();
    // Scrolls the section's left edge to the view's left, or as far as the bar goes; capping at
    // maximum matters for the last columns.
    horizontal->setValue(std::min(horizontal->maximum(), header->sectionPosition(column)));
    QCoreApplication::processEvents();
    // Centre of the section in viewport coordinates after scrolling: a section at position 900,
    // 100 wide, with the bar at 850 gives 50 + 50 = 100. The asserts stop the test when that point
    // still lies outside the header viewport.
    const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
    ASSERT_GE(x, 0);
    ASSERT_LT(x, header->viewport()->width());
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, QPoint(x, header->height() / 2));
}

void DeviceListFixture::RestartFromAnotherClient(const std::string& mac, const char* password)
{
    const auto index = m_simulator->indexOfMac(mac);
    ASSERT_TRUE(index.has_value()) << mac;
    const kestrel::devsim::DeviceState device = m_simulator->snapshot(*index);
    char output[64] = {};
    int error = 0;
    const int other =
        SDK_Login(device.ip.c_str(), device.tcpPort, "admin", password, output, &error, 0, 0, 0, 0);
    ASSERT_NE(other, 0) << "error " << error;
    ASSERT_EQ(SDK_Reboot(other), 1);
    SDK_Logout(other);
    // The simulator counted exactly one more restart than before.
    EXPECT_EQ(m_simulator->snapshot(*index).rebootCount, device.rebootCount + 1);
    // Counts this process's connections to that address and port, so the wait ends only once the
    // window's own session has been closed too; 5 s is the limit.
    ASSERT_TRUE(WaitUntil([&device] { return CountDeviceConnections(device.ip, device.tcpPort).open == 0; },
                          std::chrono::seconds(5)))
        << "this process still holds a connection to " << device.ip;
}
