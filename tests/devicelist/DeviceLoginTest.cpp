/*
 * Tests how the device-list panel logs devices in, using a window and a simulated fleet from the
 * shared fixture. They cover logging in with the panel's fields, through a prompt, and in a batch
 * run from a worker thread. They also cover how the login column follows state changes, and how a
 * login the device has ended is released and made again. PromptAnswerer polls for the active modal
 * login prompt every 10 ms and answers it with a scripted action. It can only do so while the main
 * thread is processing events. For that reason, tests that log in from a worker pump the event
 * loop until the worker finishes, so prompts and cell updates can run on the user-interface
 * thread.
 */
#include "CDlgLoginLocal.h"
#include "CDlgTip.h"
#include "CKestrelDlg.h"
#include "CMyColorListCtrlEx.h"
#include "CxSkinButton.h"
#include "DeviceListTestFixture.h"
#include "DialogUnits.h"
#include "Language.h"
#include "Scoutlink.h"
#include "Tool.h"
#include "Workspace.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <atomic>
#include <functional>
#include <thread>

namespace {

// Looks up the displayed text for a language key, so expected cell and prompt texts follow the
// loaded language.
QString Lang(const char* key)
{
    return CLanguage::Text(key);
}

// Answers every login prompt that opens while it lives, on the user-interface thread.
class PromptAnswerer final
{
public:
    // The timer runs on the thread that builds the answerer, so answers only happen while that
    // thread processes events. Comparing against m_last stops one prompt from being answered twice
    // on later ticks while it is still closing.
    explicit PromptAnswerer(std::function<void(CDlgLoginLocal*)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* prompt = dynamic_cast<CDlgLoginLocal*>(QApplication::activeModalWidget());
            if (prompt == nullptr || prompt == m_last)
                return;
            m_last = prompt;
            ++m_count;
            // Records whether the latest answer ran on the application's main thread. The batch
            // test checks this after a worker asked for the prompt.
            m_onUiThread = QThread::currentThread() == qApp->thread();
            m_answer(prompt);
        });
        m_timer.start();
    }

    int Count() const { return m_count; }
    bool OnUiThread() const { return m_onUiThread; }

private:
    std::function<void(CDlgLoginLocal*)> m_answer;
    QTimer m_timer;
    // Used only to compare against the next active prompt, never to reach the dialog.
    CDlgLoginLocal* m_last = nullptr;
    int m_count = 0;
    bool m_onUiThread = false;
};

// Clears the field first so earlier text cannot prefix the password. It then types as real
// keystrokes and presses OK the way a user would.
void TypeAndOk(CDlgLoginLocal* prompt, const QString& password)
{
    prompt->PasswordEdit()->clear();
    QTest::keyClicks(prompt->PasswordEdit(), password);
    QTest::mouseClick(prompt->OkButton(), Qt::LeftButton);
}

using DeviceLogin = DeviceListFixture;

TEST_F(DeviceLogin, PanelCredentialsLogInAndWrongOnesShowTheFailureText)
{
    Open();
    const int row = RowOfMac("02:4B:44:00:00:01");
    DeviceRecord* record = nullptr;
    int error = 0;
    // A return of 1 means logged in. The panel's user name and password are stored on the record,
    // and column 13 shows the login state.
    ASSERT_EQ(Panel()->LoginDeviceAt(row, &record, error), 1);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->loggedIn, 1);
    EXPECT_NE(record->loginHandle, 0);
    EXPECT_EQ(record->userName, "admin");
    EXPECT_EQ(record->password, "zeduv");
    EXPECT_EQ(Cell(row, 13), Lang("tx.Logined"));

    // Logged in already: no library call, the marker error.
    const int logins = m_simulator->snapshot(0).loginCount;
    // A second login of a logged-in row returns 1 with the kAlreadyLoggedIn marker. The
    // simulator's login count stays the same, so no new login reaches the device.
    EXPECT_EQ(Panel()->LoginDeviceAt(row, &record, error), 1);
    EXPECT_EQ(error, CDlgDevInfo::kAlreadyLoggedIn);
    EXPECT_EQ(m_simulator->snapshot(0).loginCount, logins);

    // Changing the panel's password field is enough to make the next row's login fail. On failure
    // the record's login flag and handle are both left at 0.
    Panel()->findChild<QLineEdit*>(QStringLiteral("passwordEdit"))->setText(QStringLiteral("wrong"));
    const int other = RowOfMac("02:4B:44:00:00:02");
    EXPECT_EQ(Panel()->LoginDeviceAt(other, &record, error), -1);
    EXPECT_EQ(error, SDK_LOGIN_WRONG_PASSWORD);
    EXPECT_EQ(record->loggedIn, 0);
    EXPECT_EQ(record->loginHandle, 0);
    // The row says why its login failed.
    EXPECT_EQ(Cell(other, 13), Lang("info.login_password_err"));

    QString reason;
    // The expected reason comes from GetLoginErrorText for error + 1, so LoginFailureText(error)
    // and the tool's table number errors one apart. The text is spliced into the "%s" of the
    // failure template.
    Tool::GetLoginErrorText(reason, error + 1);
    QString expected = Lang("info.login_fail_s");
    expected.replace(QStringLiteral("%s"), reason);
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(CDlgDevInfo::LoginFailureText(error), expected);
    // An answer is set before the tip is shown. The recorded message is then read back to check
    // its text, information style and single button.
    CDlgTip::setNextAnswer(1);
    Panel()->ShowLoginFailure(error);
    ASSERT_EQ(CDlgTip::shownMessages().size(), 1);
    EXPECT_EQ(CDlgTip::shownMessages().first().text, expected);
    EXPECT_EQ(CDlgTip::shownMessages().first().style, CDlgTip::kStyleInformation);
    EXPECT_FALSE(CDlgTip::shownMessages().first().twoButtons);

    // The descriptor reserve names itself.
    QString limit = Lang("info.login_fail_s");
    limit.replace(QStringLiteral("%s"), Lang("info.Connection_limit"));
    EXPECT_EQ(CDlgDevInfo::LoginFailureText(SDK_LOGIN_CONNECTION_LIMIT), limit);

    // Error numbers outside the table give an empty reason.
    QString empty = Lang("info.login_fail_s");
    empty.replace(QStringLiteral("%s"), QString());
    // 13 and -2 lie outside the reason table, so the template's "%s" becomes an empty string.
    EXPECT_EQ(CDlgDevInfo::LoginFailureText(13), empty);
    EXPECT_EQ(CDlgDevInfo::LoginFailureText(-2), empty);

    // No such row.
    EXPECT_EQ(Panel()->LoginDeviceAt(99, &record, error), -1);
    EXPECT_EQ(record, nullptr);
}

TEST_F(DeviceLogin, ThePromptLogsInCancelsAndIsSkippedWhenLoggedIn)
{
    Open();
    const int recorder = RowOfMac("02:4B:44:00:00:03");
    DeviceRecord* record = nullptr;
    int error = 0;
    {
        // The prompt shows the row's address but does not let it be edited. The user name comes
        // filled in and the password empty and masked. Its size is 209 by 154 dialog units
        // converted with the ShellDlg8 font.
        PromptAnswerer answerer([](CDlgLoginLocal* prompt) {
            EXPECT_EQ(prompt->Title(), Lang("msg.Login"));
            EXPECT_TRUE(prompt->IpEdit()->isVisible());
            EXPECT_FALSE(prompt->IpEdit()->isEnabled());
            EXPECT_EQ(prompt->IpEdit()->text(), QStringLiteral("127.1.0.11"));
            EXPECT_EQ(prompt->UserNameEdit()->text(), QStringLiteral("admin"));
            EXPECT_TRUE(prompt->PasswordEdit()->text().isEmpty());
            EXPECT_EQ(prompt->PasswordEdit()->echoMode(), QLineEdit::Password);
            EXPECT_EQ(prompt->size(), QSize(DialogUnits::ToPixelsX(209, DialogUnits::kShellDlg8),
                                            DialogUnits::ToPixelsY(154, DialogUnits::kShellDlg8)));
            TypeAndOk(prompt, QStringLiteral("zeduv"));
        });
        EXPECT_EQ(Panel()->LoginDeviceAsk(recorder, &record, error), 1);
        EXPECT_EQ(answerer.Count(), 1);
    }
    EXPECT_EQ(record->loggedIn, 1);
    EXPECT_EQ(Cell(recorder, 13), Lang("tx.Logined"));

    {
        // Logged in: no prompt at all.
        PromptAnswerer answerer([](CDlgLoginLocal* prompt) { prompt->reject(); });
        EXPECT_EQ(Panel()->LoginDeviceAsk(recorder, &record, error), 1);
        EXPECT_EQ(error, CDlgDevInfo::kAlreadyLoggedIn);
        // The answerer needs event processing to notice a prompt, so qWait gives it its ticks.
        QTest::qWait(50); // five rounds of the answerer, in which no prompt may show up
        EXPECT_EQ(answerer.Count(), 0);
    }

    const int dvr = RowOfMac("02:4B:44:00:00:05");
    {
        PromptAnswerer answerer(
            [](CDlgLoginLocal* prompt) { QTest::mouseClick(prompt->CancelButton(), Qt::LeftButton); });
        // Cancel and the close button both give -2, and neither logs the device in.
        EXPECT_EQ(Panel()->LoginDeviceAsk(dvr, &record, error), -2);
    }
    {
        PromptAnswerer answerer(
            [](CDlgLoginLocal* prompt) { QTest::mouseClick(prompt->CloseButton(), Qt::LeftButton); });
        EXPECT_EQ(Panel()->LoginDeviceAsk(dvr, &record, error), -2);
    }
    EXPECT_EQ(record->loggedIn, 0);
    {
        PromptAnswerer answerer([](CDlgLoginLocal* prompt) { TypeAndOk(prompt, QStringLiteral("nope")); });
        // A wrong password typed in the prompt gives -1, with the same error and row text as a
        // failed login with the panel's fields.
        EXPECT_EQ(Panel()->LoginDeviceAsk(dvr, &record, error), -1);
    }
    EXPECT_EQ(error, SDK_LOGIN_WRONG_PASSWORD);
    EXPECT_EQ(Cell(dvr, 13), Lang("info.login_password_err"));
}

TEST_F(DeviceLogin, ABatchFromAWorkerPromptsOnceOnTheUiThread)
{
    Open();
    std::vector<DeviceRecord*> devices;
    for (const char* mac : {"02:4B:44:00:00:01", "02:4B:44:00:00:02", "02:4B:44:00:00:06"})
        devices.push_back(&m_window->Devices().at(mac));

    // Runs EnsureDeviceLogin over the devices on a worker thread, as a batch job does.
    const auto runBatch = [this, &devices](std::vector<int>& results, std::string& user,
                                           std::string& password, bool& askFirst) {
        std::atomic<bool> done{false};
        std::thread worker([&] {
            for (DeviceRecord* device : devices) {
                int error = 0;
                DeviceRecord* record = device;
                results.push_back(Panel()->EnsureDeviceLogin(askFirst, &record, error, user, password));
                if (results.back() == -2)
                    break;
            }
            done = true;
        });
        QElapsedTimer clock;
        clock.start();
        while (!done && clock.elapsed() < 20000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        worker.join();
    };

    std::vector<int> results;
    std::string user;
    std::string password;
    bool askFirst = true;
    {
        PromptAnswerer answerer([](CDlgLoginLocal* prompt) { prompt->reject(); });
        runBatch(results, user, password, askFirst);
        EXPECT_EQ(answerer.Count(), 1);
    }
    // Cancelling the first prompt leaves only one result. askFirst is cleared even though no login
    // was made, so the flag is used up by the first prompt.
    EXPECT_EQ(results, std::vector<int>{-2});
    EXPECT_TRUE(user.empty());
    EXPECT_FALSE(askFirst);

    results.clear();
    askFirst = true;
    {
        PromptAnswerer answerer([](CDlgLoginLocal* prompt) {
            // In batch mode the prompt has the "login first" title and no address line.
            EXPECT_EQ(prompt->Title(), Lang("msg.Login_first"));
            EXPECT_FALSE(prompt->IpEdit()->isVisible());
            // Two layout passes without the address line: 40 pixels shorter.
            EXPECT_EQ(prompt->height(), DialogUnits::ToPixelsY(154, DialogUnits::kShellDlg8) - 40);
            TypeAndOk(prompt, QStringLiteral("zeduv"));
        });
        runBatch(results, user, password, askFirst);
        EXPECT_EQ(answerer.Count(), 1);
        EXPECT_TRUE(answerer.OnUiThread());
    }
    // One prompt serves all three devices. The typed user name and password come back through the
    // out parameters and are reused for the other two devices.
    EXPECT_EQ(results, (std::vector<int>{1, 1, 1}));
    EXPECT_EQ(user, "admin");
    EXPECT_EQ(password, "zeduv");
    for (DeviceRecord* device : devices) {
        EXPECT_EQ(device->loggedIn, 1);
        EXPECT_EQ(Cell(RowOfMac(device->mac), 13), Lang("tx.Logined")) << device->mac;
    }

    // Everyone logged in: no prompt even with the flag set, and the flag stays for the next one.
    results.clear();
    askFirst = true;
    {
        PromptAnswerer answerer([](CDlgLoginLocal* prompt) { prompt->reject(); });
        runBatch(results, user, password, askFirst);
        // Devices already logged in need no credentials, so the flag is left set for the next
        // device that does.
        EXPECT_EQ(answerer.Count(), 0);
    }
    EXPECT_EQ(results, (std::vector<int>{1, 1, 1}));
    EXPECT_TRUE(askFirst);
}

TEST_F(DeviceLogin, LoginStateFollowsTheListAndResetDefersTheLogout)
{
    Open();
    const int row = RowOfMac("02:4B:44:00:00:01");
    DeviceRecord* record = nullptr;
    int error = 0;
    ASSERT_EQ(Panel()->LoginDeviceAt(row, &record, error), 1);

    // Filtered out by FIND: no row shows it, nothing changes.
    auto* findEdit = Panel()->findChild<QLineEdit*>(QStringLiteral("findEdit"));
    findEdit->setText(QStringLiteral("127.1.0.1"));
    Panel()->OnBnClickedFind();
    // UpdateLoginState finds the device only through a visible row. While FIND hides the row it
    // returns -1 and the record keeps its login. OnBnClickedAll shows every row again.
    EXPECT_EQ(Panel()->UpdateLoginState(record->mac, 0), -1);
    EXPECT_EQ(record->loggedIn, 1);
    Panel()->OnBnClickedAll();
    EXPECT_EQ(Cell(RowOfMac(record->mac), 13), Lang("tx.Logined"));

    // From a worker thread the cell still changes, through the panel's thread.
    int result = 0;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        result = Panel()->UpdateLoginState(record->mac, 0);
        done = true;
    });
    // The worker's update is carried out on the panel's thread, so the main thread must keep
    // processing events or the worker would never finish.
    while (!done)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    worker.join();
    EXPECT_EQ(result, 1);
    EXPECT_EQ(record->loggedIn, 0);
    EXPECT_EQ(Cell(RowOfMac(record->mac), 13), Lang("tx.unLogin"));
    // Only the flag was changed above, so the handle is cleared here before the next login.
    record->loginHandle = 0;

    // After an address change the login is released at the next search and the next login calls
    // the library again.
    const int current = RowOfMac(record->mac);
    ASSERT_EQ(Panel()->LoginDeviceAt(current, &record, error), 1);
    const int handle = record->loginHandle;
    const int logins = m_simulator->snapshot(0).loginCount;
    // ResetDeviceLogin clears the login at once, but the old handle is queued in PendingLogouts
    // rather than released. The next LoginDeviceAt then raises the simulator's login count by one
    // instead of reporting the marker.
    EXPECT_EQ(Panel()->ResetDeviceLogin(&record, current), 1);
    EXPECT_EQ(record->loggedIn, 0);
    EXPECT_EQ(record->loginHandle, 0);
    EXPECT_EQ(Cell(current, 13), Lang("tx.unLogin"));
    EXPECT_EQ(Cell(current, 1), QStringLiteral("127.1.0.9"));
    ASSERT_EQ(m_window->PendingLogouts().size(), 1u);
    EXPECT_EQ(m_window->PendingLogouts().front(), handle);
    ASSERT_EQ(Panel()->LoginDeviceAt(current, &record, error), 1);
    EXPECT_EQ(m_simulator->snapshot(0).loginCount, logins + 1);

    // The next search empties the queue of pending logouts. Afterwards every row shows the
    // logged-out text.
    Panel()->OnBnClickedSearch();
    SettleSearch();
    EXPECT_TRUE(m_window->PendingLogouts().empty());
    for (int r = 0; r < List()->topLevelItemCount(); ++r)
        EXPECT_EQ(Cell(r, 13), Lang("tx.unLogin"));
}

TEST_F(DeviceLogin, ALoginTheDeviceEndedIsReleasedAndMadeAgain)
{
    Open();
    const std::string mac = "02:4B:44:00:00:01";
    QTemporaryDir folder;
    const QString firmware = folder.filePath(QStringLiteral("fw.upf"));
    {
        QFile file(firmware);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // A 4096-byte image file for the upgrade case. A no-op progress callback is set so the
        // upgrade has one to call.
        file.write(QByteArray(4096, '\x11'));
    }
    m_window->SharedWorkspace().PageLinks().upgradeProgress = [](int, int, int, int, void*) {};

    // Every way the program logs a device in before it uses the login: the panel's fields, the
    // prompt of a row action, the batch jobs' login from a worker, the hidden upgrade button.
    struct Case
    {
        const char* name;
        bool prompts;
        std::function<int(DeviceRecord*& record, int& error)> login;
    };
    const Case cases[] = {
        {"panel credentials", false,
         [&](DeviceRecord*& record, int& error) {
             return Panel()->LoginDeviceAt(RowOfMac(mac), &record, error);
         }},
        {"prompt", true,
         [&](DeviceRecord*& record, int& error) {
             return Panel()->LoginDeviceAsk(RowOfMac(mac), &record, error);
         }},
        {"batch login from a worker", true,
         [&](DeviceRecord*& record, int& error) {
             // askFirst starts true so this path asks once for credentials, which the answerer
             // below supplies.
             bool askFirst = true;
             std::string user;
             std::string password;
             int result = 0;
             std::atomic<bool> done{false};
             std::thread worker([&] {
                 result = Panel()->EnsureDeviceLogin(askFirst, &record, error, user, password);
                 done = true;
             });
             while (!done)
                 QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
             worker.join();
             return result;
         }},
        {"upgrade button", false,
         [&](DeviceRecord*& record, int&) {
             Panel()->UpgradeFileEdit()->setText(firmware);
             List()->topLevelItem(RowOfMac(mac))->setCheckState(0, Qt::Checked);
             const int upgrades = m_simulator->snapshot(0).upgradeCount;
             Panel()->OnBnClickedUpgrade();
             QElapsedTimer clock;
             clock.start();
             // One clock bounds both waits to a combined 20000 ms. The first wait is for the
             // upgrade walk to end, the second for the simulator to count an installed image. The
             // row is unchecked in between so later cases do not upgrade it again.
             while (Panel()->UpgradeWalking() && clock.elapsed() < 20000)
                 QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
             List()->topLevelItem(RowOfMac(mac))->setCheckState(0, Qt::Unchecked);
             // The session ran on the new login: the device installed the image.
             while (m_simulator->snapshot(0).upgradeCount == upgrades && clock.elapsed() < 20000)
                 QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
             EXPECT_EQ(m_simulator->snapshot(0).upgradeCount, upgrades + 1);
             return record->loggedIn == 1 ? 1 : -1;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceRecord* record = nullptr;
        int error = 0;
        ASSERT_EQ(Panel()->LoginDeviceAt(RowOfMac(mac), &record, error), 1);
        const int ended = record->loginHandle;
        // The device ends the login made just above, while the row still shows it as logged in.
        RestartFromAnotherClient(mac, "zeduv");
        ASSERT_EQ(Cell(RowOfMac(mac), 13), Lang("tx.Logined")) << "not noticed before the next login";
        const int logins = m_simulator->snapshot(0).loginCount;

        QString cellAtPrompt;
        PromptAnswerer answerer([&](CDlgLoginLocal* prompt) {
            cellAtPrompt = Cell(RowOfMac(mac), 13);
            TypeAndOk(prompt, QStringLiteral("zeduv"));
        });
        // error is reset for each case so that a marker left by an earlier call cannot hide a path
        // that skipped the new login.
        error = 0;
        EXPECT_EQ(c.login(record, error), 1);
        EXPECT_NE(error, CDlgDevInfo::kAlreadyLoggedIn);
        EXPECT_EQ(answerer.Count(), c.prompts ? 1 : 0);
        if (c.prompts) {
            // For paths that prompt, the row has already been switched to logged out by the time
            // the prompt is up. Each path must then make exactly one new login with a new handle.
            EXPECT_EQ(cellAtPrompt, Lang("tx.unLogin")) << "the ended login shows before the new one";
        }
        EXPECT_EQ(m_simulator->snapshot(0).loginCount, logins + 1);
        ASSERT_NE(record, nullptr);
        EXPECT_EQ(record->loggedIn, 1);
        EXPECT_NE(record->loginHandle, ended);
        EXPECT_EQ(Cell(RowOfMac(mac), 13), Lang("tx.Logined"));
        EXPECT_EQ(SDK_Logout(ended), 0) << "the ended login was released";
    }
}

} // namespace
