/*
 * Builds the batch-page fixture on top of the device-list fixture. SetUp starts a 10 ms timer that
 * watches the active modal widget: it answers each login prompt once through m_answerPrompt, and
 * it fails the test on any message box that nobody answered. OpenBatch parses a fleet text and
 * starts the simulator, whose logger feeds m_simulatorLog under m_logMutex. It then opens the main
 * window on m_folder and switches it to the batch page. The other helpers find tree items by the
 * DeviceRecord pointer stored in each item, poll with WaitUntil, count shown boxes and drive the
 * panels. TearDown waits for the page to go idle before it stops the watcher and then the base
 * fixture.
 */
#include "BatchPageFixture.h"

#include "CDlgConfiguration.h"
#include "CDlgLoginLocal.h"
#include "CDlgMainMenu.h"
#include "CDlgModifyPassword.h"
#include "CDlgTip.h"
#include "CxSkinButton.h"
#include "Language.h"
#include "Scoutlink.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTest>
#include <fstream>

// OpenBatch passes this text to FleetFile::parse, and each [device] section becomes one
// DeviceState. The mac lines must match kMac1 to kMacRecorder in the header, or ItemOf and Device
// find nothing.
const char* const BatchPageFixture::kBatchFleet = R"(
[device]
mac = 02:4B:44:00:01:01
ip = 127.1.0.21
tcp_port = 9621
http_port = 80
onvif_port = 8080
user = admin zeduv
upgrade_ms = 300

[device]
mac = 02:4B:44:00:01:02
ip = 127.1.0.22
tcp_port = 9622
http_port = 81
onvif_port = 0
user = admin zeduv
upgrade_ms = 300
fault = upgrade-fail 40

[device]
mac = 02:4B:44:00:01:03
ip = 127.1.0.23
tcp_port = 9623
user = admin other1
upgrade_ms = 300

[device]
class = recorder
mac = 02:4B:44:00:01:04
ip = 127.1.0.24
tcp_port = 9624
type = NVR
user = admin zeduv
upgrade_ms = 300
fault = upgrade-stall 30
)";

void BatchPageFixture::SetUp()
{
    // The base comes first; TearDown undoes the two in reverse order, stopping the watcher before
    // the base is torn down.
    DeviceListFixture::SetUp();
    // The default answer empties the prompt's password edit, types the password shared by three of
    // the four fleet devices and presses OK. A test may replace it before a prompt appears.
    m_answerPrompt = [](CDlgLoginLocal* prompt) {
        prompt->PasswordEdit()->clear();
        QTest::keyClicks(prompt->PasswordEdit(), QStringLiteral("zeduv"));
        QTest::mouseClick(prompt->OkButton(), Qt::LeftButton);
    };
    m_watcher = std::make_unique<QTimer>();
    // A modal dialog runs its own event loop, so the test cannot answer it inline; the timer's
    // timeout still fires inside that nested loop.
    m_watcher->setInterval(10);
    QObject::connect(m_watcher.get(), &QTimer::timeout, [this] {
        QWidget* modal = QApplication::activeModalWidget();
        if (auto* prompt = dynamic_cast<CDlgLoginLocal*>(modal)) {
            // The dynamic property marks a prompt as handled, so later ticks while the same prompt
            // stays open neither count it again nor retype the password.
            if (prompt->property("answered").toBool())
                return;
            prompt->setProperty("answered", true);
            // Counts distinct prompts, not ticks.
            ++m_prompts;
            m_answerPrompt(prompt);
        } else if (auto* box = dynamic_cast<CDlgTip*>(modal)) {
            // A CDlgTip that reaches the watcher had no answer queued through setNextAnswer. It is
            // recorded as a failure and rejected, so the test goes on instead of blocking in the
            // modal loop.
            ADD_FAILURE() << "unanswered message box: " << box->Text().toStdString();
            box->reject();
        }
    });
    m_watcher->start();
}

void BatchPageFixture::TearDown()
{
    // This runs only when OpenBatch made a window. It waits up to 20000 ms for the page's job to
    // end; the result is not checked.
    if (m_window)
        WaitUntil([this] { return !Page()->IsBusy(); }, 20000);
    // The watcher is stopped only after the wait, because a finishing job may still raise prompts
    // that need answering.
    m_watcher.reset();
    DeviceListFixture::TearDown();
}

void BatchPageFixture::OpenBatch(const std::string& fleet, SearchTiming timing)
{
    // As Open() does, with the simulator's log kept.
    std::vector<kestrel::devsim::DeviceState> devices;
    std::string error;
    // ASSERT_TRUE returns only from this helper. The calling test carries on unless it checks for
    // a fatal failure.
    ASSERT_TRUE(kestrel::devsim::FleetFile::parse(fleet, devices, error)) << error;
    m_simulator = std::make_unique<kestrel::devsim::Simulator>(std::move(devices));
    // The mutex keeps logger calls and SimulatorLog's copy from touching the vector at the same
    // moment.
    m_simulator->setLogger([this](const std::string& line) {
        const std::lock_guard<std::mutex> lock(m_logMutex);
        m_simulatorLog.push_back(line);
    });
    ASSERT_TRUE(m_simulator->start(error)) << error;
    // The window reads the configuration the test wrote into m_folder before calling OpenBatch.
    m_window = std::make_unique<CKestrelDlg>(m_folder.Path(), timing);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    // The search settles first, so the batch page's tree is built from the full device list.
    SettleSearch();
    // This does what the menu's operate button does; processEvents then lets queued show and
    // layout events run before the test inspects the page.
    m_window->MainMenu()->OnBnClickedOperate();
    QCoreApplication::processEvents();
}

QTreeWidgetItem* BatchPageFixture::ItemOf(const std::string& mac) const
{
    // Only the root's direct children are scanned. Each child keeps a DeviceRecord pointer as
    // UserRole data in column 0, and the first MAC match wins. The result is null when there is no
    // root or no match, for example after a find text filtered the item out.
    QTreeWidgetItem* root = Page()->RootItem();
    for (int i = 0; root != nullptr && i < root->childCount(); ++i) {
        const auto* record =
            static_cast<const DeviceRecord*>(root->child(i)->data(0, Qt::UserRole).value<void*>());
        if (record != nullptr && record->mac == mac)
            return root->child(i);
    }
    return nullptr;
}

QString BatchPageFixture::ItemText(const std::string& mac) const
{
    QTreeWidgetItem* item = ItemOf(mac);
    // A placeholder instead of null keeps failing EXPECT_EQ messages readable.
    return item != nullptr ? item->text(0) : QStringLiteral("<no item>");
}

QString BatchPageFixture::StatusText(const char* ip, const char* key)
{
    return QString::fromLatin1(ip) + QStringLiteral("  ") + CLanguage::Text(key);
}

void BatchPageFixture::Check(std::initializer_list<const char*> macs)
{
    for (const char* mac : macs) {
        // Each MAC is converted to std::string. A missing item ends the loop through ASSERT_NE and
        // leaves the earlier items checked.
        QTreeWidgetItem* item = ItemOf(mac);
        ASSERT_NE(item, nullptr) << mac;
        // This triggers the tree's check rules, so checking all four children also checks the
        // root.
        item->setCheckState(0, Qt::Checked);
    }
}

kestrel::devsim::DeviceState BatchPageFixture::Device(const std::string& mac) const
{
    // indexOfMac gives an optional, and value() throws for a MAC that is not in the fleet. The
    // snapshot is returned by value, so call this again after a job to see new state.
    return m_simulator->snapshot(m_simulator->indexOfMac(mac).value());
}

bool BatchPageFixture::WaitUntil(const std::function<bool()>& done, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    // done() is tested before any wait, so a condition that already holds returns at once.
    // Otherwise qWait(5) handles events, which lets jobs, timers and the prompt watcher run
    // between tests.
    while (!done()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        QTest::qWait(5);
    }
    return true;
}

int BatchPageFixture::BoxesWith(const char* key)
{
    // The whole text of every message shown since the list was last cleared is compared with the
    // key's text in the current language. A box shown in another language is not counted.
    const QString text = CLanguage::Text(key);
    int count = 0;
    for (const CDlgTip::ShownMessage& message : CDlgTip::shownMessages())
        count += message.text == text ? 1 : 0;
    return count;
}

QStringList BatchPageFixture::Texts(std::initializer_list<const char*> texts)
{
    QStringList list;
    // UTF-8 keeps non-ASCII expected texts intact.
    for (const char* text : texts)
        list << QString::fromUtf8(text);
    return list;
}

std::vector<std::string> BatchPageFixture::SimulatorLog() const
{
    // The copy is taken under the lock, so the caller reads it while the simulator keeps logging.
    const std::lock_guard<std::mutex> lock(m_logMutex);
    return m_simulatorLog;
}

void BatchPageFixture::WriteFile(const std::string& path, const std::string& bytes)
{
    // Binary mode writes the bytes without newline translation and replaces any existing file.
    std::ofstream out(path, std::ios::binary);
    out << bytes;
}

const std::vector<BatchPageFixture::DefaultsRequest>& BatchPageFixture::DefaultsRequests()
{
    // The list is built once on the first call. Each press function only makes the request; the
    // test must queue the answer for the confirmation box first.
    static const std::vector<DefaultsRequest> requests = {
        {"Restore Defaults",
         [](CDlgOperate* page) {
             // The defaults button lives on the configuration panel, so that tab is shown first,
             // as a user would do.
             QTest::mouseClick(page->TabButton(CDlgOperate::kPanelConfiguration), Qt::LeftButton);
             QTest::mouseClick(page->ConfigurationPanel()->DefaultsButton(), Qt::LeftButton);
         }},
        {"factory reset", [](CDlgOperate* page) { page->OnBnClickedFactoryReset(); }},
    };
    return requests;
}

DeviceRecord& BatchPageFixture::RecordOf(QTreeWidgetItem* item)
{
    // The pointer is not checked; the item must be a device item, not the root.
    return *static_cast<DeviceRecord*>(item->data(0, Qt::UserRole).value<void*>());
}

bool BatchPageFixture::CanLogIn(const char* ip, int port, const char* password)
{
    char output[64] = {};
    int error = 0;
    // A zero handle means the login failed. Any other handle is logged out at once, so the check
    // leaves no session open; output and error are not read.
    const int handle = SDK_Login(ip, port, "admin", password, output, &error, 0, 0, 0, 0);
    if (handle != 0)
        SDK_Logout(handle);
    return handle != 0;
}

void BatchPageFixture::ChangePasswordOnPanel(const char* oldPassword, const char* newPassword)
{
    // The password panel must be current before its edits are typed into.
    QTest::mouseClick(Page()->TabButton(CDlgOperate::kPanelPassword), Qt::LeftButton);
    CDlgModifyPassword* panel = Page()->PasswordPanel();
    // The panel keeps its entries after a job; a job typed after another starts from empty ones.
    for (QLineEdit* edit : {panel->OldEdit(), panel->NewEdit(), panel->ConfirmEdit()})
        edit->clear();
    QTest::keyClicks(panel->OldEdit(), QString::fromLatin1(oldPassword));
    QTest::keyClicks(panel->NewEdit(), QString::fromLatin1(newPassword));
    QTest::keyClicks(panel->ConfirmEdit(), QString::fromLatin1(newPassword));
    // Two answers are queued in order, and 1 accepts: the first goes to the modify confirmation,
    // the second to the box shown when the job ends.
    CDlgTip::setNextAnswer(1);
    CDlgTip::setNextAnswer(1);
    QTest::mouseClick(panel->ModifyButton(), Qt::LeftButton);
}
