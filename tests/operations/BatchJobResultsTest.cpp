// What the batch jobs show against what the devices did: password changes on devices that answer
// late or not at all, whose admin locks after two wrong passwords, and Restore Defaults on a
// device that refuses it and on one that restarted behind the program's back.
#include "BatchPageFixture.h"
#include "CDlgLoginLocal.h"
#include "CDlgTip.h"
#include "CxSkinButton.h"
#include "Language.h"

#include <QLineEdit>
#include <QTest>

namespace {

// Every admin locks after two wrong passwords in a row. Two cameras answer every request 1.5 s
// late and one at once; one answers the user change only after 6 s, longer than a session waits
// for most answers; one camera refuses to restore its defaults and the last one restores them.
const char* const kResultsFleet = R"(
[device]
mac = 02:4B:44:00:05:01
ip = 127.1.0.61
tcp_port = 9661
user = admin zeduv
lock_after = 2
fault = slow 1500

[device]
mac = 02:4B:44:00:05:02
ip = 127.1.0.62
tcp_port = 9662
user = admin zeduv
lock_after = 2
fault = slow 1500

[device]
mac = 02:4B:44:00:05:03
ip = 127.1.0.63
tcp_port = 9663
user = admin zeduv
lock_after = 2

[device]
mac = 02:4B:44:00:05:04
ip = 127.1.0.64
tcp_port = 9664
user = admin zeduv
lock_after = 2
fault = late 0x0209 6000

[device]
mac = 02:4B:44:00:05:06
ip = 127.1.0.66
tcp_port = 9666
user = admin zeduv
fault = defaults-fail

[device]
mac = 02:4B:44:00:05:07
ip = 127.1.0.67
tcp_port = 9667
user = admin zeduv
)";
constexpr const char* kSlowA = "02:4B:44:00:05:01";
constexpr const char* kSlowB = "02:4B:44:00:05:02";
constexpr const char* kFast = "02:4B:44:00:05:03";
constexpr const char* kLate = "02:4B:44:00:05:04";
constexpr const char* kRefusesDefaults = "02:4B:44:00:05:06";
constexpr const char* kRestores = "02:4B:44:00:05:07";

constexpr const char* kNewPassword = "Fresh#2026";

// The slow cameras answer the search 1.5 s late too.
constexpr SearchTiming kSlowSearch{2500, 60000};

void TypeAndOk(CDlgLoginLocal* prompt, const char* password)
{
    prompt->PasswordEdit()->clear();
    QTest::keyClicks(prompt->PasswordEdit(), QString::fromLatin1(password));
    QTest::mouseClick(prompt->OkButton(), Qt::LeftButton);
}

// One device of a table: where it answers, what its item shows and which password it holds.
struct Expected
{
    const char* mac;
    const char* ip;
    int port;
    const char* status;
    const char* password;
};

class BatchJobResults : public BatchPageFixture
{
protected:
    void SetUp() override
    {
        BatchPageFixture::SetUp();
        OpenBatch(kResultsFleet, kSlowSearch);
        ASSERT_EQ(Page()->RootItem()->childCount(), 6);
    }

    // How many logins the device was offered with a password, refused ones too.
    int LoginsWith(const char* mac, const char* password) const
    {
        const auto offered = Device(mac).loginsWithPassword;
        const auto found = offered.find(password);
        return found != offered.end() ? found->second : 0;
    }

    void UncheckAll()
    {
        for (int i = 0; i < Page()->RootItem()->childCount(); ++i)
            Page()->RootItem()->child(i)->setCheckState(0, Qt::Unchecked);
    }

    // Login prompts answered with this password.
    void AnswerPromptsWith(const char* password)
    {
        m_answerPrompt = [password](CDlgLoginLocal* prompt) { TypeAndOk(prompt, password); };
    }

    // The login column of the device's row in the device list.
    QString LoginCell(const char* mac) const { return Cell(RowOfMac(mac), CDlgDevInfo::kLoginStateColumn); }
};

TEST_F(BatchJobResults, ARefusedPasswordChangeCostsNoLogin)
{
    // Two jobs that name a wrong old password: were either refusal confirmed with a login of the
    // new password, the second job would lock the admin of the device.
    Check({kSlowA, kFast});
    for (int job = 1; job <= 2; ++job) {
        SCOPED_TRACE(job);
        CDlgTip::clearShownMessages();
        ChangePasswordOnPanel("wrong9", kNewPassword);
        EXPECT_FALSE(Page()->IsBusy());
        EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
        EXPECT_EQ(ItemText(kSlowA), StatusText("127.1.0.61", "tx.fail"));
        EXPECT_EQ(ItemText(kFast), StatusText("127.1.0.63", "tx.fail"));
    }
    EXPECT_EQ(m_prompts, 1) << "the first job logged both in";
    const Expected devices[] = {
        {kSlowA, "127.1.0.61", 9661, "tx.fail", "zeduv"},
        {kFast, "127.1.0.63", 9663, "tx.fail", "zeduv"},
    };
    for (const Expected& device : devices) {
        SCOPED_TRACE(device.ip);
        EXPECT_EQ(LoginsWith(device.mac, kNewPassword), 0);
        EXPECT_EQ(Device(device.mac).failedLogins["admin"], 0);
        EXPECT_EQ(Device(device.mac).findUser("admin")->password, device.password);
        EXPECT_EQ(RecordOf(ItemOf(device.mac)).password, device.password);
        // A client of its own still gets in: the admin is not locked.
        EXPECT_TRUE(CanLogIn(device.ip, device.port, device.password));
    }
}

TEST_F(BatchJobResults, ASlowDeviceThatTakesTheChangeIsNotAskedAgain)
{
    Check({kSlowB});
    ChangePasswordOnPanel("zeduv", kNewPassword);
    EXPECT_FALSE(Page()->IsBusy());
    EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
    EXPECT_EQ(ItemText(kSlowB), StatusText("127.1.0.62", "tx.success"));
    EXPECT_EQ(RecordOf(ItemOf(kSlowB)).password, kNewPassword);
    EXPECT_EQ(RecordOf(ItemOf(kSlowB)).loggedIn, 1);
    EXPECT_EQ(LoginsWith(kSlowB, kNewPassword), 0) << "no confirmation login";
    // Read back from the device by a client of its own.
    EXPECT_TRUE(CanLogIn("127.1.0.62", 9662, kNewPassword));
    EXPECT_FALSE(CanLogIn("127.1.0.62", 9662, "zeduv"));
}

TEST_F(BatchJobResults, ALateAnswerDecidesAndNoPasswordIsTriedWithALogin)
{
    // Job A changes the password, which the late camera confirms only after 6 s. Jobs B and C name
    // a wrong old password: two refusals each, which would lock either admin were a refusal taken
    // for silence and checked with a login of the new password.
    constexpr const char* kChanged = "Nw-pass9x";
    const struct
    {
        const char* name;
        const char* oldPassword;
        const char* newPassword;
        const char* status;
    } jobs[] = {
        {"A", "zeduv", kChanged, "tx.success"},
        {"B", "wrong9", "Other#77x", "tx.fail"},
        {"C", "wrong9", "Other#77x", "tx.fail"},
    };
    Check({kFast, kLate});
    for (const auto& job : jobs) {
        SCOPED_TRACE(job.name);
        CDlgTip::clearShownMessages();
        ChangePasswordOnPanel(job.oldPassword, job.newPassword);
        EXPECT_FALSE(Page()->IsBusy());
        EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
        EXPECT_EQ(ItemText(kFast), StatusText("127.1.0.63", job.status));
        EXPECT_EQ(ItemText(kLate), StatusText("127.1.0.64", job.status));
    }
    EXPECT_EQ(m_prompts, 1) << "job A logged both in, and they stayed so";
    const Expected devices[] = {
        {kFast, "127.1.0.63", 9663, "tx.fail", kChanged},
        {kLate, "127.1.0.64", 9664, "tx.fail", kChanged},
    };
    for (const Expected& device : devices) {
        SCOPED_TRACE(device.ip);
        EXPECT_EQ(ItemText(device.mac), StatusText(device.ip, device.status)) << "job C's";
        kestrel::devsim::DeviceState state = Device(device.mac);
        EXPECT_EQ(state.failedLogins["admin"], 0);
        // The only logins the device saw brought the password it held then: job A's.
        for (const auto& [password, count] : state.loginsWithPassword)
            EXPECT_EQ(password, "zeduv") << count << " logins";
        EXPECT_EQ(state.findUser("admin")->password, device.password);
        EXPECT_EQ(RecordOf(ItemOf(device.mac)).password, device.password);
        EXPECT_EQ(RecordOf(ItemOf(device.mac)).loggedIn, 1);
        // Another client gets in with the new password: the admin is not locked.
        EXPECT_TRUE(CanLogIn(device.ip, device.port, device.password));
    }
}

TEST_F(BatchJobResults, AChangeLeftUnansweredFailsWithoutALogin)
{
    // Here the job waits 2 s for the answer that the late camera gives after 6 s.
    BatchTiming timing;
    timing.userCallMs = 2000;
    Page()->SetTiming(timing);
    Check({kLate});
    ChangePasswordOnPanel("zeduv", kNewPassword);
    EXPECT_FALSE(Page()->IsBusy());
    EXPECT_EQ(BoxesWith("info.operate_completed"), 1);
    EXPECT_EQ(ItemText(kLate), StatusText("127.1.0.64", "tx.fail"));
    EXPECT_EQ(LoginsWith(kLate, kNewPassword), 0) << "a login checked what the device made of it";
    EXPECT_EQ(RecordOf(ItemOf(kLate)).password, "zeduv");
    EXPECT_EQ(RecordOf(ItemOf(kLate)).loggedIn, 1);
    // The device took the change all the same; only its answer was late.
    EXPECT_EQ(Device(kLate).findUser("admin")->password, kNewPassword);
}

TEST_F(BatchJobResults, RestoreDefaultsShowsWhatTheDeviceDid)
{
    // The camera that refuses is logged in from the device list and stays so throughout.
    DeviceRecord* refusing = &m_window->Devices().at(kRefusesDefaults);
    int error = 0;
    ASSERT_EQ(Panel()->LoginDeviceAt(RowOfMac(kRefusesDefaults), &refusing, error), 1);

    for (const DefaultsRequest& request : DefaultsRequests()) {
        SCOPED_TRACE(request.name);
        // A password job leaves the camera logged in with its new password; then another client
        // restarts it, which ends that login behind the program's back.
        AnswerPromptsWith("zeduv");
        UncheckAll();
        Check({kRestores});
        CDlgTip::clearShownMessages();
        ChangePasswordOnPanel("zeduv", kNewPassword);
        ASSERT_EQ(ItemText(kRestores), StatusText("127.1.0.67", "tx.success"));
        RestartFromAnotherClient(kRestores, kNewPassword);
        ASSERT_EQ(LoginCell(kRestores), CLanguage::Text("tx.Logined")) << "not noticed before the next job";
        const kestrel::devsim::DeviceState before = Device(kRestores);

        // The restarted camera counts as not logged in: the first such device of the job brings
        // the prompt, by which time its login column shows it logged out.
        bool loggedOutAtPrompt = false;
        m_answerPrompt = [this, &loggedOutAtPrompt](CDlgLoginLocal* prompt) {
            loggedOutAtPrompt = LoginCell(kRestores) == CLanguage::Text("tx.unLogin") &&
                                RecordOf(ItemOf(kRestores)).loggedIn == 0;
            TypeAndOk(prompt, kNewPassword);
        };
        Check({kRefusesDefaults});
        const int prompts = m_prompts;
        const int refusingLogins = Device(kRefusesDefaults).loginCount;
        CDlgTip::clearShownMessages();
        CDlgTip::setNextAnswer(1); // confirmation
        CDlgTip::setNextAnswer(1); // end box
        request.press(Page());
        ASSERT_TRUE(WaitUntil([this] { return !Page()->IsBusy(); }));
        EXPECT_EQ(m_prompts, prompts + 1);
        EXPECT_TRUE(loggedOutAtPrompt);
        EXPECT_EQ(BoxesWith("info.operate_completed"), 1);

        // The restarted camera was logged in again and restored its defaults.
        EXPECT_EQ(ItemText(kRestores), StatusText("127.1.0.67", "tx.success"));
        EXPECT_EQ(LoginsWith(kRestores, kNewPassword), before.loginsWithPassword.at(kNewPassword) + 1);
        EXPECT_EQ(Device(kRestores).defaultsCount, before.defaultsCount + 1);
        EXPECT_EQ(RecordOf(ItemOf(kRestores)).loggedIn, 0);
        EXPECT_EQ(LoginCell(kRestores), CLanguage::Text("tx.unLogin"));
        EXPECT_TRUE(CanLogIn("127.1.0.67", 9667, "zeduv")) << "the default password again";
        EXPECT_FALSE(CanLogIn("127.1.0.67", 9667, kNewPassword));

        // The refusing camera shows the failure and keeps its settings, logged in. The job let its
        // standing login go before it began, as a restart would have ended it, and logged it in
        // again once, with its own password and without a prompt: the one prompt was the
        // restarted camera's.
        EXPECT_EQ(ItemText(kRefusesDefaults), StatusText("127.1.0.66", "tx.fail"));
        EXPECT_EQ(Device(kRefusesDefaults).defaultsCount, 0);
        EXPECT_EQ(Device(kRefusesDefaults).loginCount, refusingLogins + 1);
        EXPECT_EQ(LoginsWith(kRefusesDefaults, kNewPassword), 0) << "logged in with the prompt's password";
        EXPECT_EQ(RecordOf(ItemOf(kRefusesDefaults)).loggedIn, 1);
        EXPECT_EQ(LoginCell(kRefusesDefaults), CLanguage::Text("tx.Logined"));
    }
    EXPECT_EQ(CDlgTip::pendingAnswerCount(), 0);
}

} // namespace
