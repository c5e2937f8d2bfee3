// The network change of one device and of a range, driven through the device-list panel against
// the simulator in the test's private network namespace.
#include "CDlgModifyNetworkNew.h"
#include "CDlgTip.h"
#include "CKestrelDlg.h"
#include "CMyColorListCtrlEx.h"
#include "CxSkinButton.h"
#include "DeviceListTestFixture.h"
#include "Language.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QTimer>
#include <functional>

using kestrel::devsim::DeviceState;

namespace {

const char* const kNetworkFleet = R"(
[device]
class = camera
mac = 02:4B:44:30:00:01
ip = 127.5.0.1
netmask = 255.0.0.0
gateway = 127.0.0.1
dns1 = 127.0.0.53
tcp_port = 9801
flags = 0x08
user = admin zeduv

[device]
class = camera
mac = 02:4B:44:30:00:02
ip = 127.5.0.2
tcp_port = 9802
dhcp = off
user = admin zeduv

[device]
class = recorder
mac = 02:4B:44:30:00:03
ip = 127.5.0.3
tcp_port = 9803
flags = 0x08
user = admin zeduv

[device]
class = camera
mac = 02:4B:44:30:00:04
ip = 127.5.0.4
tcp_port = 9804
dhcp = on
user = admin zeduv
)";

// These MACs must match the fleet text character for character, since devices are looked up by MAC
// in the window's records, the simulator and the list rows.
const std::string kMacV3 = "02:4B:44:30:00:01";
const std::string kMacV2 = "02:4B:44:30:00:02";
const std::string kMacRecorder = "02:4B:44:30:00:03";
const std::string kMacDhcp = "02:4B:44:30:00:04";

// Expectations compare against the text CLanguage gives for a key, the same lookup the panel and
// tip boxes show, so they hold in any language.
QString Lang(const char* key)
{
    return CLanguage::Text(key);
}

// Runs once on the network dialog as soon as it is shown modally.
class DialogAnswerer final
{
public:
    // Polls every 10 ms for a modal CDlgModifyNetworkNew and hands it to the callback once.
    // Polling is needed because the code under test runs the dialog's own modal loop and does not
    // return until it closes; the timer fires inside that nested loop. A modal widget of another
    // type fails the cast and is skipped.
    explicit DialogAnswerer(std::function<void(CDlgModifyNetworkNew*)> answer) : m_answer(std::move(answer))
    {
        m_timer.setInterval(10);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            auto* dialog = dynamic_cast<CDlgModifyNetworkNew*>(QApplication::activeModalWidget());
            if (dialog == nullptr || m_done)
                return;
            // Set before the callback runs, because the callback's clicks and tip boxes process
            // events and a later timeout would otherwise answer the same dialog again.
            m_done = true;
            m_timer.stop();
            m_answer(dialog);
        });
        m_timer.start();
    }
    // Checked after the call returns, to tell a dialog that was never shown from one that was
    // answered.
    bool Done() const { return m_done; }

private:
    std::function<void(CDlgModifyNetworkNew*)> m_answer;
    // The timeout lambda captures this, and QTimer makes the class non-copyable, so the captured
    // pointer stays valid while the answerer, a local in each test, lives.
    QTimer m_timer;
    bool m_done = false;
};

// Clearing first makes keyClicks replace the text instead of appending. Typing key by key, unlike
// setText, goes through the field's input filtering and its text-change handling, such as the
// dialog's proposal of a mask and gateway after the address changes.
void Retype(QLineEdit* edit, const QString& text)
{
    edit->clear();
    QTest::keyClicks(edit, text);
}

// A real click lets the dialog run its own checks; when they refuse the input, the dialog stays
// visible.
void ClickOk(CDlgModifyNetworkNew* dialog)
{
    QTest::mouseClick(dialog->OkButton(), Qt::LeftButton);
}

// Saves a picture of the widget under /tmp/kestrel-shots; the directory is made on demand and the
// result of save is not checked, so a picture never fails a test.
void SaveShot(QWidget* widget, const QString& name)
{
    QDir().mkpath(QStringLiteral("/tmp/kestrel-shots"));
    widget->grab().save(QStringLiteral("/tmp/kestrel-shots/") + name);
}

// The texts of every box CDlgTip recorded, in order; tests compare the whole list, so both the
// count and the order of boxes matter.
QStringList ShownTexts()
{
    QStringList texts;
    for (const CDlgTip::ShownMessage& message : CDlgTip::shownMessages())
        texts << message.text;
    return texts;
}

// What a test fills into the dialog's address, mask, gateway and primary DNS fields.
struct DialogAddresses
{
    // Latin-1 text; an empty string leaves the field blank.
    const char* ip;
    const char* mask;
    const char* gateway;
    const char* dns;
};

// Each test starts from the four-device fleet. Devices are found by MAC in the window's records,
// the simulator's state and the list's rows, because a row index changes whenever the list is
// sorted.
class NetworkChange : public DeviceListFixture
{
protected:
    void SetUp() override
    {
        DeviceListFixture::SetUp();
        Open(kNetworkFleet);
        // Makes every test stop early if the fleet text did not load in full.
        ASSERT_EQ(List()->topLevelItemCount(), 4);
    }

    DeviceRecord& Record(const std::string& mac) { return m_window->Devices().at(mac); }
    // Callers pass only fleet MACs, so the lookup is expected to find one before it is
    // dereferenced.
    std::size_t SimIndex(const std::string& mac) const { return *m_simulator->indexOfMac(mac); }
    std::string SimIp(const std::string& mac) const { return m_simulator->snapshot(SimIndex(mac)).ip; }

    // Polls the simulator's address every 10 ms and gives up after 2000 ms of wall time, returning
    // false for the test to report. Used where the call under test returns before the simulator
    // shows the new address.
    bool WaitForSimIp(const std::string& mac, const std::string& ip)
    {
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 2000) {
            if (SimIp(mac) == ip)
                return true;
            QTest::qWait(10);
        }
        return false;
    }

    QLineEdit* Field(const char* name) const
    {
        return Panel()->findChild<QLineEdit*>(QString::fromLatin1(name));
    }
    // Reads a label of the panel by object name, such as the total, success and failure counts.
    QString Label(const char* name) const
    {
        return Panel()->findChild<QLabel*>(QString::fromLatin1(name))->text();
    }

    // Checking the first column selects the row for a range change; the row is found by MAC so it
    // still works after sorting.
    void Check(const std::string& mac)
    {
        const int row = RowOfMac(mac);
        ASSERT_GE(row, 0);
        List()->topLevelItem(row)->setCheckState(0, Qt::Checked);
    }

    // The DNS fields default to empty, so a later range in the same test also clears any DNS left
    // from an earlier one.
    void FillRange(const QString& start, const QString& mask, const QString& gateway,
                   const QString& dns1 = {}, const QString& dns2 = {})
    {
        Retype(Field("startAddressEdit"), start);
        Retype(Field("maskEdit"), mask);
        Retype(Field("gatewayEdit"), gateway);
        Retype(Field("primaryDnsEdit"), dns1);
        Retype(Field("secondaryDnsEdit"), dns2);
    }

    // The assertions after each click read counts and boxes at once, so the panel is expected to
    // have finished the range by the time the click returns.
    void ClickModifyIp()
    {
        auto* button = Panel()->findChild<CxSkinButton*>(QStringLiteral("modifyIpButton"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    // Total, success and failure, in that order, as label text.
    QStringList Counts() const
    {
        return {Label("totalValueLabel"), Label("successValueLabel"), Label("failureValueLabel")};
    }
};

TEST_F(NetworkChange, OneDeviceByTheVersion3Packet)
{
    // Logged in first: the change must release that login.
    DeviceRecord* record = nullptr;
    // LoginDeviceAt returns 1 on a login and fills the record's handle; a non-zero handle shows
    // the login is held before the change starts.
    int error = 0;
    ASSERT_EQ(Panel()->LoginDeviceAt(RowOfMac(kMacV3), &record, error), 1);
    const int handle = Record(kMacV3).loginHandle;
    ASSERT_NE(handle, 0);

    // Read inside the dialog and checked once ModifyDeviceNetwork has returned and the modal loop
    // is over.
    bool fullForm = false;
    QString shownMac;
    QString proposedGateway;
    DialogAnswerer answerer([&](CDlgModifyNetworkNew* dialog) {
        fullForm = dialog->PasswordEdit()->isVisible() && dialog->PrimaryDnsEdit()->isVisible() &&
                   dialog->DhcpCheck()->isVisible();
        shownMac = dialog->MacEdit()->text();
        QTest::keyClicks(dialog->PasswordEdit(), QStringLiteral("zeduv"));
        Retype(dialog->IpEdit(), QStringLiteral("127.5.0.41"));
        proposedGateway = dialog->GatewayEdit()->text();
        Retype(dialog->MaskEdit(), QStringLiteral("255.0.0.0"));
        Retype(dialog->SecondaryDnsEdit(), QStringLiteral("127.0.0.54"));
        SaveShot(dialog, QStringLiteral("netchange-dialog-v3.png"));
        ClickOk(dialog);
    });
    // The next tip box is answered with 1 without waiting for a user; what it showed is read back
    // from shownMessages.
    CDlgTip::setNextAnswer(1);
    Panel()->ModifyDeviceNetwork(RowOfMac(kMacV3));
    // Without the dialog having been shown, the captured values prove nothing.
    ASSERT_TRUE(answerer.Done());
    EXPECT_TRUE(fullForm);
    EXPECT_EQ(shownMac, QString::fromStdString(kMacV3));
    EXPECT_EQ(proposedGateway, QStringLiteral("127.5.0.1"));
    // Exactly one box, with the success text, and the test also pins its warning style.
    EXPECT_EQ(ShownTexts(), QStringList{Lang("info.operate_success")});
    EXPECT_EQ(CDlgTip::shownMessages().front().style, CDlgTip::kStyleWarning);

    // The simulator's state shows what reached the device: the proposed gateway, the typed mask
    // and secondary DNS.
    const DeviceState moved = m_simulator->snapshot(SimIndex(kMacV3));
    EXPECT_EQ(moved.ip, "127.5.0.41");
    EXPECT_EQ(moved.netmask, "255.0.0.0");
    EXPECT_EQ(moved.gateway, "127.5.0.1");
    EXPECT_EQ(moved.dns2, "127.0.0.54");
    // The record takes the new values and keeps dns1, which was not touched. Its login is dropped:
    // both fields are zero and the old handle is the last one queued for logout.
    const DeviceRecord& device = Record(kMacV3);
    EXPECT_EQ(device.ip, "127.5.0.41");
    EXPECT_EQ(device.gateway, "127.5.0.1");
    EXPECT_EQ(device.dns1, "127.0.0.53");
    EXPECT_EQ(device.dns2, "127.0.0.54");
    EXPECT_EQ(device.loggedIn, 0);
    EXPECT_EQ(device.loginHandle, 0);
    EXPECT_EQ(m_window->PendingLogouts().back(), handle);
    // Column 1 holds the address and column 13 the login state; the row is looked up again after
    // the change.
    const int row = RowOfMac(kMacV3);
    EXPECT_EQ(Cell(row, 1), QStringLiteral("127.5.0.41"));
    EXPECT_EQ(Cell(row, 13), Lang("tx.unLogin"));
    EXPECT_FALSE(Panel()->m_networkChanging);
}

TEST_F(NetworkChange, OneDeviceWithTheWrongPasswordIsRefused)
{
    // setText is enough here because no proposal is read back.
    DialogAnswerer answerer([](CDlgModifyNetworkNew* dialog) {
        QTest::keyClicks(dialog->PasswordEdit(), QStringLiteral("guess"));
        dialog->IpEdit()->setText(QStringLiteral("127.5.0.42"));
        ClickOk(dialog);
    });
    CDlgTip::setNextAnswer(1);
    Panel()->ModifyDeviceNetwork(RowOfMac(kMacV3));
    // A wrong password ends in the failure box, and the simulator, the record and the row's
    // address cell all keep 127.5.0.1.
    EXPECT_EQ(ShownTexts(), QStringList{Lang("info.operate_fail")});
    EXPECT_EQ(SimIp(kMacV3), "127.5.0.1");
    EXPECT_EQ(Record(kMacV3).ip, "127.5.0.1");
    EXPECT_EQ(Cell(RowOfMac(kMacV3), 1), QStringLiteral("127.5.0.1"));
}

TEST_F(NetworkChange, OneDeviceThatNeverAnswersTimesOut)
{
    // With the recorder silent, the change reaches its timeout: the box shows the timeout text,
    // not the failure text, and the record keeps 127.5.0.3.
    m_simulator->modify(SimIndex(kMacRecorder), [](DeviceState& d) { d.faults.silent = true; });
    // Only the password is typed; every other field keeps what the dialog loaded.
    DialogAnswerer answerer([](CDlgModifyNetworkNew* dialog) {
        QTest::keyClicks(dialog->PasswordEdit(), QStringLiteral("zeduv"));
        ClickOk(dialog);
    });
    CDlgTip::setNextAnswer(1);
    Panel()->ModifyDeviceNetwork(RowOfMac(kMacRecorder));
    EXPECT_EQ(ShownTexts(), QStringList{Lang("info.operate_timeout")});
    EXPECT_EQ(Record(kMacRecorder).ip, "127.5.0.3");
}

TEST_F(NetworkChange, OneDeviceByTheVersion2Packet)
{
    bool shortForm = false;
    DialogAnswerer answerer([&](CDlgModifyNetworkNew* dialog) {
        // The short form has no password, DHCP or primary DNS field and an editable address. The
        // dialog is kButtonShift shorter, and the address row sits kRowShift above y 195, so both
        // pixel checks follow those constants in the dialog class.
        shortForm = !dialog->PasswordEdit()->isVisible() && !dialog->DhcpCheck()->isVisible() &&
                    !dialog->PrimaryDnsEdit()->isVisible() && dialog->IpEdit()->isEnabled() &&
                    dialog->height() == CDlgModifyNetworkNew::kHeight - CDlgModifyNetworkNew::kButtonShift &&
                    dialog->IpEdit()->y() == 195 - CDlgModifyNetworkNew::kRowShift;
        dialog->IpEdit()->setText(QStringLiteral("127.5.0.43"));
        SaveShot(dialog, QStringLiteral("netchange-dialog-v2.png"));
        ClickOk(dialog);
    });
    CDlgTip::setNextAnswer(1);
    Panel()->ModifyDeviceNetwork(RowOfMac(kMacV2));
    EXPECT_TRUE(shortForm);
    EXPECT_EQ(ShownTexts(), QStringList{Lang("info.operate_success")});
    // This device's new address is polled for, and the record and cell are read after it appears.
    EXPECT_TRUE(WaitForSimIp(kMacV2, "127.5.0.43"));
    EXPECT_EQ(Record(kMacV2).ip, "127.5.0.43");
    EXPECT_EQ(Cell(RowOfMac(kMacV2), 1), QStringLiteral("127.5.0.43"));
}

TEST_F(NetworkChange, CancelAndDhcpLeaveTheDeviceAlone)
{
    bool fieldsDisabled = false;
    // For the device on DHCP, the address, mask and gateway fields open disabled.
    DialogAnswerer answerer([&](CDlgModifyNetworkNew* dialog) {
        fieldsDisabled = !dialog->IpEdit()->isEnabled() && !dialog->MaskEdit()->isEnabled() &&
                         !dialog->GatewayEdit()->isEnabled();
        // Closing instead of pressing OK shows no box, so no answer is queued, and the record
        // keeps 127.5.0.4.
        QTest::mouseClick(dialog->CloseButton(), Qt::LeftButton);
    });
    Panel()->ModifyDeviceNetwork(RowOfMac(kMacDhcp));
    EXPECT_TRUE(fieldsDisabled) << "a device on DHCP opens with its address fields disabled";
    EXPECT_TRUE(CDlgTip::shownMessages().isEmpty());
    EXPECT_EQ(Record(kMacDhcp).ip, "127.5.0.4");
}

TEST_F(NetworkChange, DialogChecksTheAddressesBeforeSending)
{
    const DialogAddresses refused[] = {
        {"192.168.1.10", "255.255.255.0", "192.168.2.1", ""},
        {"192.168.1.255", "255.255.255.0", "192.168.1.1", ""},
        {"0.0.0.0", "255.255.255.0", "192.168.1.1", ""},
        {"", "255.255.255.0", "192.168.1.1", ""},
        {"192.168.1.10", "", "192.168.1.1", ""},
        {"192.168.1.10", "255.255.255.0", "", ""},
        {"192.168.1.10", "255.0.255.0", "192.168.1.1", ""},
        {"192.168.1", "255.255.255.0", "192.168.1.1", ""},
        {"192.168.1.10", "255.255.255.0", "192.168.1.1", "8.8"},
    };
    // The dialog is built directly rather than through the panel, so only its own checks and its
    // writes to record are exercised and nothing is sent.
    CDlgModifyNetworkNew dialog(Panel());
    // A copy of the first device's record; the password is cleared so the typed one is the only
    // one stored.
    dialog.record = Record(kMacV3);
    dialog.record.password.clear();
    int stillOpen = 0;
    QString proposedMask172;
    QString proposedGateway172;
    QString proposedMask8;
    bool refusedAfterProposal = false;
    // Runs inside exec(), once the dialog is shown.
    QTimer::singleShot(0, [&] {
        for (const DialogAddresses& c : refused) {
            dialog.IpEdit()->setText(QString::fromLatin1(c.ip));
            dialog.MaskEdit()->setText(QString::fromLatin1(c.mask));
            dialog.GatewayEdit()->setText(QString::fromLatin1(c.gateway));
            dialog.PrimaryDnsEdit()->setText(QString::fromLatin1(c.dns));
            CDlgTip::setNextAnswer(1);
            ClickOk(&dialog);
            // A refused OK leaves the dialog visible, so each refused case adds one here.
            if (dialog.isVisible())
                ++stillOpen;
        }
        Retype(dialog.IpEdit(), QStringLiteral("172.20.5.7"));
        proposedGateway172 = dialog.GatewayEdit()->text();
        proposedMask172 = dialog.MaskEdit()->text();
        Retype(dialog.IpEdit(), QStringLiteral("8.8.4.4"));
        proposedMask8 = dialog.MaskEdit()->text();
        CDlgTip::setNextAnswer(1);
        ClickOk(&dialog);
        refusedAfterProposal = dialog.isVisible();
        // Accepted: the box is checked, the typed values are stored.
        Retype(dialog.IpEdit(), QStringLiteral("192.168.1.10"));
        dialog.GatewayEdit()->setText(QStringLiteral("192.168.1.1"));
        dialog.PrimaryDnsEdit()->clear();
        // click() toggles the box on, which stores dhcp as 1; the cleared primary DNS is stored as
        // empty.
        dialog.DhcpCheck()->click();
        // 120 characters are typed and the record keeps 96.
        QTest::keyClicks(dialog.PasswordEdit(), QString(120, QLatin1Char('p')));
        ClickOk(&dialog);
    });
    // exec returns 1 only on the final accepted OK.
    EXPECT_EQ(dialog.exec(), 1);
    EXPECT_EQ(stillOpen, static_cast<int>(std::size(refused)));
    EXPECT_EQ(proposedGateway172, QStringLiteral("172.20.5.1"));
    EXPECT_EQ(proposedMask172, QStringLiteral("255.255.0.0"));
    EXPECT_EQ(proposedMask8, QStringLiteral("0.0.0.0"));
    EXPECT_TRUE(refusedAfterProposal);
    const auto shown = ShownTexts();
    EXPECT_EQ(shown.size(), static_cast<qsizetype>(std::size(refused)) + 1);
    EXPECT_TRUE(std::all_of(shown.begin(), shown.end(),
                            [](const QString& t) { return t == Lang("info.IP_set_error"); }));
    EXPECT_EQ(dialog.record.ip, "192.168.1.10");
    EXPECT_EQ(dialog.record.netmask, "255.255.255.0");
    EXPECT_EQ(dialog.record.gateway, "192.168.1.1");
    EXPECT_EQ(dialog.record.dns1, "");
    EXPECT_EQ(dialog.record.dhcp, 1);
    EXPECT_EQ(dialog.record.password, std::string(96, 'p')) << "cut to the packet's field";
    // Nothing was sent.
    EXPECT_EQ(SimIp(kMacV3), "127.5.0.1");
}

TEST_F(NetworkChange, DialogKeepsWhatWasTypedAndRefusesWhatIsNoAddress)
{
    // Each row is a whole address once a fifth group or a fourth digit joins another group
    // (127.5.0.45, 127.5.0.125, 255.0.0.0, 127.0.0.11, 127.0.0.53): typed, it must stay as typed
    // and be refused.
    const DialogAddresses cases[] = {
        {"127.5.0.4.5", "255.0.0.0", "127.0.0.1", "127.0.0.53"},
        {"127.5.0.1255", "255.0.0.0", "127.0.0.1", "127.0.0.53"},
        {"127.5.0.45", "255.0.0.0.0", "127.0.0.1", "127.0.0.53"},
        {"127.5.0.45", "255.0.0.0", "127.0.0.1.1", "127.0.0.53"},
        {"127.5.0.45", "255.0.0.0", "127.0.0.1", "127.0.0.5.3"},
    };
    // Counts OK clicks that left the dialog open.
    int refused = 0;
    QStringList shownFields;
    DialogAnswerer answerer([&](CDlgModifyNetworkNew* dialog) {
        QTest::keyClicks(dialog->PasswordEdit(), QStringLiteral("zeduv"));
        for (const DialogAddresses& c : cases) {
            // The address first: its change proposes a mask and a gateway, typed over next.
            Retype(dialog->IpEdit(), QString::fromLatin1(c.ip));
            Retype(dialog->MaskEdit(), QString::fromLatin1(c.mask));
            Retype(dialog->GatewayEdit(), QString::fromLatin1(c.gateway));
            Retype(dialog->PrimaryDnsEdit(), QString::fromLatin1(c.dns));
            // The four fields joined with '|' right after typing, to show that none was
            // reformatted or merged.
            shownFields << dialog->IpEdit()->text() + QLatin1Char('|') + dialog->MaskEdit()->text() +
                               QLatin1Char('|') + dialog->GatewayEdit()->text() + QLatin1Char('|') +
                               dialog->PrimaryDnsEdit()->text();
            CDlgTip::setNextAnswer(1);
            ClickOk(dialog);
            if (dialog->isVisible())
                ++refused;
        }
        // Closing after the last case makes ModifyDeviceNetwork return without sending anything.
        QTest::mouseClick(dialog->CloseButton(), Qt::LeftButton);
    });
    Panel()->ModifyDeviceNetwork(RowOfMac(kMacV3));
    ASSERT_TRUE(answerer.Done());
    // The expected strings are built the same way from the cases.
    QStringList typed;
    for (const DialogAddresses& c : cases)
        typed << QStringLiteral("%1|%2|%3|%4")
                     .arg(QLatin1String(c.ip), QLatin1String(c.mask), QLatin1String(c.gateway),
                          QLatin1String(c.dns));
    EXPECT_EQ(shownFields, typed);
    EXPECT_EQ(refused, static_cast<int>(std::size(cases)));
    // One error box per case and nothing else, since the dialog was closed, not accepted.
    EXPECT_EQ(ShownTexts(), QStringList(static_cast<qsizetype>(std::size(cases)), Lang("info.IP_set_error")));
    // The device kept its addresses.
    const DeviceState device = m_simulator->snapshot(SimIndex(kMacV3));
    EXPECT_EQ(device.ip, "127.5.0.1");
    EXPECT_EQ(device.netmask, "255.0.0.0");
    EXPECT_EQ(device.gateway, "127.0.0.1");
    EXPECT_EQ(device.dns1, "127.0.0.53");
    EXPECT_EQ(Record(kMacV3).ip, "127.5.0.1");
    EXPECT_EQ(Cell(RowOfMac(kMacV3), 1), QStringLiteral("127.5.0.1"));
}

TEST_F(NetworkChange, RangeInDisplayOrder)
{
    // Sort by IP, descending: the unchecked .4 on top, then the recorder (.3), .2 and .1.
    ClickHeader(1);
    ClickHeader(1);
    // The checks below read rows by index, so they rest on this order.
    ASSERT_EQ(Cell(0, 2), QString::fromStdString(kMacDhcp));
    ASSERT_EQ(Cell(1, 2), QString::fromStdString(kMacRecorder));
    Check(kMacV3);
    Check(kMacV2);
    Check(kMacRecorder);
    // Addresses are handed out one per checked row in display order: the recorder in row 1 gets
    // .100, the second device .101, and the first device .102.
    FillRange(QStringLiteral("127.5.0.100"), QStringLiteral("255.0.0.0"), QStringLiteral("127.0.0.1"),
              QStringLiteral("127.0.0.53"));
    CDlgTip::setNextAnswer(1);
    ClickModifyIp();
    // Three checked, three changed, no failure, and a single summary box.
    EXPECT_EQ(Counts(), (QStringList{QStringLiteral("3"), QStringLiteral("3"), QStringLiteral("0")}));
    EXPECT_EQ(ShownTexts(), QStringList{Lang("BatchModifyIP Success")});
    EXPECT_EQ(SimIp(kMacRecorder), "127.5.0.100");
    EXPECT_TRUE(WaitForSimIp(kMacV2, "127.5.0.101"));
    EXPECT_EQ(SimIp(kMacV3), "127.5.0.102");
    EXPECT_EQ(Record(kMacRecorder).ip, "127.5.0.100");
    EXPECT_EQ(Record(kMacRecorder).dns1, "127.0.0.53");
    EXPECT_EQ(Record(kMacV2).ip, "127.5.0.101");
    // The DHCP switch of a device is never changed by a range.
    EXPECT_EQ(m_simulator->snapshot(SimIndex(kMacV3)).dhcp, 2);
    // Rows keep the descending order after the change: row 1 is the recorder and row 3 the first
    // device.
    EXPECT_EQ(Cell(1, 1), QStringLiteral("127.5.0.100"));
    EXPECT_EQ(Cell(3, 1), QStringLiteral("127.5.0.102"));
    // The changed recorder's row shows the logged-out text.
    EXPECT_EQ(Cell(1, 13), Lang("tx.unLogin"));
    EXPECT_EQ(SimIp(kMacDhcp), "127.5.0.4") << "unchecked rows are left alone";
    SaveShot(m_window.get(), QStringLiteral("netchange-panel-after-range.png"));
}

TEST_F(NetworkChange, RangeWithFailures)
{
    m_simulator->modify(SimIndex(kMacRecorder), [](DeviceState& d) { d.faults.silent = true; });
    Check(kMacV3);
    Check(kMacRecorder);
    FillRange(QStringLiteral("127.5.0.110"), QStringLiteral("255.0.0.0"), QStringLiteral("127.0.0.1"));
    CDlgTip::setNextAnswer(1);
    ClickModifyIp();
    // One success and one failure give the Completed summary, not Success or Fail.
    EXPECT_EQ(Counts(), (QStringList{QStringLiteral("2"), QStringLiteral("1"), QStringLiteral("1")}));
    EXPECT_EQ(ShownTexts(), QStringList{Lang("BatchModifyIP Completed")});
    EXPECT_EQ(SimIp(kMacV3), "127.5.0.110");
    EXPECT_EQ(Record(kMacRecorder).ip, "127.5.0.3");

    // A wrong password, and an address the device refuses: every device failed.
    CDlgTip::clearShownMessages();
    // The range's password field; a wrong one fails every checked device.
    Retype(Field("passwordEdit"), QStringLiteral("guess"));
    // Only the first device stays checked, so the counts read 1, 0 and 1.
    List()->topLevelItem(RowOfMac(kMacRecorder))->setCheckState(0, Qt::Unchecked);
    FillRange(QStringLiteral("127.5.0.120"), QStringLiteral("255.0.0.0"), QStringLiteral("127.0.0.1"));
    CDlgTip::setNextAnswer(1);
    ClickModifyIp();
    EXPECT_EQ(Counts(), (QStringList{QStringLiteral("1"), QStringLiteral("0"), QStringLiteral("1")}));
    EXPECT_EQ(ShownTexts(), QStringList{Lang("BatchModifyIP Fail")});
    EXPECT_EQ(SimIp(kMacV3), "127.5.0.110");

    CDlgTip::clearShownMessages();
    Retype(Field("passwordEdit"), QStringLiteral("zeduv"));
    FillRange(QStringLiteral("192.168.2.113"), QStringLiteral("255.255.255.0"),
              QStringLiteral("192.168.2.1"));
    CDlgTip::setNextAnswer(1);
    ClickModifyIp();
    EXPECT_EQ(ShownTexts(), QStringList{Lang("BatchModifyIP Fail")});
    EXPECT_EQ(SimIp(kMacV3), "127.5.0.110") << "the simulator keeps a device it could not serve elsewhere";
    EXPECT_EQ(Record(kMacV3).ip, "127.5.0.110");
}

TEST_F(NetworkChange, RangesRefusedBeforeAnythingIsSent)
{
    // With no row checked, the click shows only the select-first box.
    CDlgTip::setNextAnswer(1);
    ClickModifyIp();
    EXPECT_EQ(ShownTexts(), QStringList{Lang("msg.Sel_one_dev_first")});

    Check(kMacV3);
    Check(kMacV2);
    Check(kMacRecorder);
    struct Case
    {
        const char* what;
        const char* start;
        const char* mask;
        const char* gateway;
        const char* dns;
    };
    const Case cases[] = {
        {"start not an address", "127.5.0", "255.0.0.0", "127.0.0.1", ""},
        {"start empty", "", "255.0.0.0", "127.0.0.1", ""},
        {"range runs past the last octet", "127.5.0.254", "255.0.0.0", "127.0.0.1", ""},
        {"last address ends in 255", "192.168.1.253", "255.255.255.0", "192.168.1.1", ""},
        {"last address outside the gateway's subnet", "192.168.1.250", "255.255.255.252", "192.168.1.249",
         ""},
        {"start outside the gateway's subnet", "192.168.1.127", "255.255.255.128", "192.168.1.129", ""},
        {"mask with a hole", "127.5.0.100", "255.0.255.0", "127.0.0.1", ""},
        {"no gateway", "127.5.0.100", "255.0.0.0", "", ""},
        {"DNS not an address", "127.5.0.100", "255.0.0.0", "127.0.0.1", "8.8"},
        // Typed as they stand, never joined into a whole address (127.5.0.15, 127.5.0.100,
        // 255.0.0.0, 127.0.0.11, 127.0.0.53).
        {"start with a fifth group", "127.5.0.1.5", "255.0.0.0", "127.0.0.1", ""},
        {"start with a group of four digits", "127.5.0.1005", "255.0.0.0", "127.0.0.1", ""},
        {"mask with a fifth group", "127.5.0.100", "255.0.0.0.0", "127.0.0.1", ""},
        {"gateway with a fifth group", "127.5.0.100", "255.0.0.0", "127.0.0.1.1", ""},
        {"DNS with a fifth group", "127.5.0.100", "255.0.0.0", "127.0.0.1", "127.0.0.5.3"},
    };
    for (const Case& c : cases) {
        // Names the failing case in any failure message inside the loop.
        SCOPED_TRACE(c.what);
        CDlgTip::clearShownMessages();
        FillRange(QString::fromLatin1(c.start), QString::fromLatin1(c.mask), QString::fromLatin1(c.gateway),
                  QString::fromLatin1(c.dns));
        // The fields are read back before the click to show the input filter kept each text as
        // typed.
        EXPECT_EQ(Field("startAddressEdit")->text(), QString::fromLatin1(c.start));
        EXPECT_EQ(Field("maskEdit")->text(), QString::fromLatin1(c.mask));
        EXPECT_EQ(Field("gatewayEdit")->text(), QString::fromLatin1(c.gateway));
        EXPECT_EQ(Field("primaryDnsEdit")->text(), QString::fromLatin1(c.dns));
        CDlgTip::setNextAnswer(1);
        ClickModifyIp();
        EXPECT_EQ(ShownTexts(), QStringList{Lang("info.IP_set_error")});
        // The counts stay at zero because no device was started.
        EXPECT_EQ(Counts(), (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
    }
    // After every refused range, the simulator still holds the original addresses.
    EXPECT_EQ(SimIp(kMacV3), "127.5.0.1");
    EXPECT_EQ(SimIp(kMacV2), "127.5.0.2");
    EXPECT_EQ(SimIp(kMacRecorder), "127.5.0.3");

    // The range's fields take digits and dots only, like every address field.
    for (const char* name :
         {"startAddressEdit", "maskEdit", "gatewayEdit", "primaryDnsEdit", "secondaryDnsEdit"}) {
        // Letters and the hyphen are dropped, so "dns-1.2" becomes "1.2".
        Retype(Field(name), QStringLiteral("dns-1.2"));
        EXPECT_EQ(Field(name)->text(), QStringLiteral("1.2")) << name;
    }
}

TEST_F(NetworkChange, CopyCellAndSelectAll)
{
    const int row = RowOfMac(kMacV3);
    // Column 2 holds the MAC, so the clipboard must hold it too.
    Panel()->CopyCellToClipboard(row, 2);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString::fromStdString(kMacV3));
    auto* selectAll = Panel()->findChild<QCheckBox*>(QStringLiteral("selectAllCheck"));
    ASSERT_NE(selectAll, nullptr);
    // setChecked does not emit clicked, so the click handler is called directly afterwards.
    selectAll->setChecked(true);
    Panel()->OnBnClickedSelectAll();
    for (int r = 0; r < List()->topLevelItemCount(); ++r)
        EXPECT_EQ(List()->topLevelItem(r)->checkState(0), Qt::Checked);
}

} // namespace
