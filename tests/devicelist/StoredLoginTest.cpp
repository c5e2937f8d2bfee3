// The device list's kept login and the pages that use it, against a simulated recorder: a password
// that another client changed costs at most one refused login however often the user opens the
// channel page, the next open asks for the new one, and every failure to log in says why.

#include "CDlgDevsOperation.h"
#include "CDlgLoginLocal.h"
#include "CDlgTip.h"
#include "CMyColorListCtrlEx.h"
#include "CxSkinButton.h"
#include "DeviceListTestFixture.h"
#include "Language.h"
#include "LoginFailure.h"
#include "OpenDescriptors.h"
#include "Scoutlink.h"
#include "ShownMessages.h"
#include "Workspace.h"
#include "wire/DescriptorReserve.h"
#include "wire/LoginGate.h"
#include "wire/MessageTypes.h"

#include <QApplication>
#include <QScrollBar>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

namespace {

const char* const kRecorderFleet = R"(
[device]
class = recorder
mac = 02:4B:44:00:00:21
ip = 127.1.0.21
tcp_port = 9621
http_port = 9681
channels = 4
user = admin zeduv
)";

constexpr const char* kRecorder = "02:4B:44:00:00:21";

// Answers every login prompt that shows with a password, and counts them.
class PromptTyping final
{
public:
    explicit PromptTyping(QString password) : m_password(std::move(password))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* prompt = dynamic_cast<CDlgLoginLocal*>(QApplication::activeModalWidget());
            if (prompt == nullptr || !prompt->isVisible())
                return;
            ++m_count;
            prompt->PasswordEdit()->setText(m_password);
            QTest::mouseClick(prompt->OkButton(), Qt::LeftButton);
        });
        m_timer.start();
    }
    int Count() const { return m_count; }

private:
    QString m_password;
    QTimer m_timer;
    int m_count = 0;
};

class StoredLogin : public DeviceListFixture
{
protected:
    void SetUp() override
    {
        DeviceListFixture::SetUp();
        kestrel::wire::LoginGate::instance().forgetAll();
        CDlgTip::clearShownMessages();
        for (int i = 0; i < 16; ++i)
            CDlgTip::setNextAnswer(1);
        Open(kRecorderFleet);
        ASSERT_EQ(List()->topLevelItemCount(), 1);
        // The channel window opens as the main window's hook opens it, without its modal loop:
        // the test reads whether it opened.
        m_window->SharedWorkspace().PageLinks().openDeviceSettings = [this](DeviceRecord& device) {
            CDlgDevsOperation window(m_window.get(), &device, Panel());
            m_opened << window.Opened();
        };
    }
    void TearDown() override
    {
        CDlgTip::clearNextAnswers();
        DeviceListFixture::TearDown();
    }

    // The context menu's channel settings entry, as the user chooses it.
    void OpenChannelSettings()
    {
        Panel()->RunRowCommand(CDlgDevInfo::RowCommand::ChannelSetting, RowOfMac(kRecorder), 1);
    }
    int OffersOf(const std::string& password) const
    {
        const auto state = m_simulator->snapshot(0);
        const auto it = state.loginsWithPassword.find(password);
        return it == state.loginsWithPassword.end() ? 0 : it->second;
    }

    QList<bool> m_opened;
};

TEST_F(StoredLogin, APasswordChangedElsewhereCostsOneRefusalAndTheNextOpenAsksForTheNewOne)
{
    // The recorder locks its admin after two wrong passwords in a row.
    m_simulator->modify(0, [](kestrel::devsim::DeviceState& d) { d.lockAfter = 2; });
    {
        PromptTyping prompt(QStringLiteral("zeduv"));
        OpenChannelSettings();
        EXPECT_EQ(prompt.Count(), 1);
    }
    ASSERT_EQ(m_opened, QList<bool>{true});
    ASSERT_EQ(Panel()->RecordAt(RowOfMac(kRecorder))->loggedIn, 1);

    // Another client changes the password on the running recorder; the list stays logged in.
    m_simulator->modify(0, [](kestrel::devsim::DeviceState& d) { d.findUser("admin")->password = "Chg-pw777"; });
    const int oldOffers = OffersOf("zeduv");
    PromptTyping prompt(QStringLiteral("Chg-pw777"));
    OpenChannelSettings();
    OpenChannelSettings();

    // The kept password was offered once and refused; the page said why, the list's login ended
    // with the row saying why, and the next open asked for the password and opened with it.
    EXPECT_EQ(m_opened, (QList<bool>{true, false, true}));
    EXPECT_EQ(OffersOf("zeduv") - oldOffers, 1) << "the refused password was offered again";
    EXPECT_EQ(prompt.Count(), 1);
    EXPECT_EQ(TakeShownMessages(), QStringList{LoginFailure::Text(SDK_LOGIN_WRONG_PASSWORD)});
    const DeviceRecord* record = Panel()->RecordAt(RowOfMac(kRecorder));
    EXPECT_EQ(record->loggedIn, 1);
    EXPECT_EQ(record->password, "Chg-pw777");
}

TEST_F(StoredLogin, ARefusalMetByAPageEndsTheListsLoginAndTheRowSaysWhy)
{
    {
        PromptTyping prompt(QStringLiteral("zeduv"));
        OpenChannelSettings();
    }
    m_simulator->modify(0, [](kestrel::devsim::DeviceState& d) { d.findUser("admin")->password = "Chg-pw777"; });
    OpenChannelSettings();
    const int row = RowOfMac(kRecorder);
    EXPECT_EQ(Panel()->RecordAt(row)->loggedIn, 0);
    EXPECT_EQ(Cell(row, CDlgDevInfo::kLoginStateColumn), CLanguage::Text("info.login_password_err"));
    EXPECT_EQ(List()->topLevelItem(row)->toolTip(CDlgDevInfo::kLoginStateColumn),
              LoginFailure::Text(SDK_LOGIN_WRONG_PASSWORD));
    const QString folder = qEnvironmentVariable("KESTREL_SHOT_DIR");
    if (!folder.isEmpty()) {
        List()->horizontalScrollBar()->setValue(List()->horizontalScrollBar()->maximum());
        m_window->grab().save(folder + QStringLiteral("/device-list-refused.png"));
    }
    // The list's Login entry asks for the password instead of saying that it is logged in.
    PromptTyping prompt(QStringLiteral("Chg-pw777"));
    DeviceRecord* record = nullptr;
    int error = 0;
    EXPECT_EQ(Panel()->LoginDeviceAsk(row, &record, error), 1);
    EXPECT_NE(error, CDlgDevInfo::kAlreadyLoggedIn);
    EXPECT_EQ(prompt.Count(), 1);
    EXPECT_EQ(Cell(row, CDlgDevInfo::kLoginStateColumn), CLanguage::Text("tx.Logined"));
}

TEST_F(StoredLogin, APageThatCannotLogInSaysWhy)
{
    // Each way the channel page's login can fail, and the text of the device list's login failure
    // box that the page shows for it.
    struct Case
    {
        const char* what;
        int loginStatus; // what the recorder answers every login; 0: it is not there at all
        int loginError;
    };
    const Case cases[] = {
        {"busy", kestrel::wire::status::Busy, SDK_LOGIN_BUSY},
        {"locked", kestrel::wire::status::UserLocked, SDK_LOGIN_USER_LOCKED},
        {"unreachable", 0, SDK_LOGIN_CANNOT_CONNECT},
    };
    PromptTyping prompt(QStringLiteral("zeduv"));
    {
        // Near the descriptor limit nothing is sent: the page says so instead of opening blank.
        const ScopedSoftDescriptorLimit limit(CountOpenDescriptors().open + kestrel::wire::DescriptorReserve::kReserve / 2);
        ASSERT_TRUE(limit.IsSet());
        OpenChannelSettings();
    }
    EXPECT_EQ(m_opened, QList<bool>{false});
    EXPECT_EQ(TakeShownMessages(), QStringList{LoginFailure::Text(SDK_LOGIN_CONNECTION_LIMIT)});
    for (const Case& c : cases) {
        if (c.loginStatus != 0)
            m_simulator->modify(0, [&](kestrel::devsim::DeviceState& d) { d.faults.refuseLogin = c.loginStatus; });
        else
            m_simulator->stop();
        m_opened.clear();
        OpenChannelSettings();
        EXPECT_EQ(m_opened, QList<bool>{false}) << c.what;
        EXPECT_EQ(TakeShownMessages(), QStringList{LoginFailure::Text(c.loginError)}) << c.what;
        EXPECT_EQ(Cell(RowOfMac(kRecorder), CDlgDevInfo::kLoginStateColumn), LoginFailure::Reason(c.loginError))
            << c.what;
    }
}

} // namespace
