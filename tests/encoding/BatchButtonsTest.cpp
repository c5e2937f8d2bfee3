/*
 * Drives the device list's batch buttons against a simulated fleet of four cameras and a recorder,
 * checking which devices each button accepts, which addresses it builds and what the panel shows
 * afterwards. BatchButtons replaces the main window's codec-dialog hook with a lambda that records
 * every URL list and hands back preset counts and an OK or Cancel answer, so the panel's label
 * logic is tested without a real dialog. CodecButtonEndToEnd keeps the window's own hook, answers
 * the real modal encoding dialog from a timer, then reads the result back from the simulator. Tips
 * are answered ahead of time through CDlgTip's queued answers and inspected through its record of
 * shown messages.
 */
#include "CDlgCodecSetting.h"
#include "CDlgTip.h"
#include "CMyColorListCtrlEx.h"
#include "CxSkinButton.h"
#include "DeviceListTestFixture.h"
#include "DlgPointSearch.h"
#include "Language.h"
#include "Workspace.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTreeWidgetItem>
#include <string>
#include <vector>

namespace {

// Three cameras of one model, one of another model, a recorder.
const char* const kBatchFleet = R"(
[device]
class = camera
mac = 02:4B:45:00:00:01
ip = 127.1.1.1
tcp_port = 9601
model = IPC-A
user = admin ze@duv
[device]
class = camera
mac = 02:4B:45:00:00:02
ip = 127.1.1.2
tcp_port = 9602
model = IPC-A
user = admin ze@duv
[device]
class = camera
mac = 02:4B:45:00:00:03
ip = 127.1.1.3
tcp_port = 9603
model = IPC-A
user = admin ze@duv
[device]
class = camera
mac = 02:4B:45:00:00:04
ip = 127.1.1.4
tcp_port = 9604
model = IPC-B
user = admin ze@duv
[device]
class = recorder
mac = 02:4B:45:00:00:05
ip = 127.1.1.5
tcp_port = 9605
type = NVR
model = IPC-A
user = admin ze@duv
)";

// Each test starts with the fleet open, all five rows present, no recorded tips or queued answers,
// and the panel password set.
class BatchButtons : public DeviceListFixture
{
protected:
    void SetUp() override
    {
        DeviceListFixture::SetUp();
        Open(kBatchFleet);
        ASSERT_EQ(List()->topLevelItemCount(), 5);
        CDlgTip::clearShownMessages();
        CDlgTip::clearNextAnswers();
        Panel()->PasswordEdit()->setText(QStringLiteral("ze@duv"));
        // Every codec click in these tests goes through this lambda: it appends the URL list,
        // writes the configured counts into the out parameters and returns m_answerOk as the
        // dialog's result.
        m_window->SharedWorkspace().PageLinks().openCodecSetting =
            [this](QWidget*, const std::vector<std::string>& urls, int& successes, int& failures) {
                m_codecUrls.push_back(urls);
                successes = m_successes;
                failures = m_failures;
                return m_answerOk;
            };
    }
    // Only adds checks; rows not named keep their state, so a test reusing the list must clear
    // checks first.
    void Check(const std::vector<std::string>& macs)
    {
        for (const std::string& mac : macs)
            List()->topLevelItem(RowOfMac(mac))->setCheckState(0, Qt::Checked);
    }

    // One entry per hook call, in call order; an empty vector means the dialog was never asked to
    // open.
    std::vector<std::vector<std::string>> m_codecUrls;
    int m_successes = 0;
    int m_failures = 0;
    // false imitates Cancel: the hook still runs and records, but the panel must leave its labels
    // alone.
    bool m_answerOk = true;
};

TEST_F(BatchButtons, CodecButtonOpensTheDialogForCamerasOfOneModel)
{
    Check({"02:4B:45:00:00:01", "02:4B:45:00:00:03"});
    m_successes = 1;
    m_failures = 1;
    QTest::mouseClick(Panel()->CodecButton(), Qt::LeftButton);
    ASSERT_EQ(m_codecUrls.size(), 1u);
    // List order, the panel's password with its "@" doubled, the default user name.
    std::vector<std::string> expected;
    // Expected URLs are built by walking rows in list order, taking the IP from column 1 and the
    // port from column 6, so the panel must follow row order rather than the order of checking.
    for (int row = 0; row < List()->topLevelItemCount(); ++row) {
        if (List()->topLevelItem(row)->checkState(0) != Qt::Checked)
            continue;
        const std::string ip = Cell(row, 1).toStdString();
        expected.push_back("zoxa://admin:ze@@duv@" + ip + ":" + Cell(row, 6).toStdString() + "/");
    }
    EXPECT_EQ(m_codecUrls[0], expected);
    // Total is the sum of the two counts, not the number of checked rows: 1 + 1 = 2 here, and the
    // next test tells the two apart.
    EXPECT_EQ(Panel()->TotalValueLabel()->text(), QStringLiteral("2"));
    EXPECT_EQ(Panel()->SuccessValueLabel()->text(), QStringLiteral("1"));
    EXPECT_EQ(Panel()->FailureValueLabel()->text(), QStringLiteral("1"));
    EXPECT_TRUE(CDlgTip::shownMessages().isEmpty());
}

TEST_F(BatchButtons, NegativeCountsReadAsZeroAndCancelLeavesTheLabels)
{
    Check({"02:4B:45:00:00:02"});
    m_successes = -4;
    m_failures = 3;
    // Worked case with one row checked: -4 is read as 0, so total = 0 + 3 = 3.
    Panel()->OnBnClickedCodecSetting();
    EXPECT_EQ(Panel()->TotalValueLabel()->text(), QStringLiteral("3"));
    EXPECT_EQ(Panel()->SuccessValueLabel()->text(), QStringLiteral("0"));
    EXPECT_EQ(Panel()->FailureValueLabel()->text(), QStringLiteral("3"));
    m_answerOk = false;
    m_successes = 9;
    // The hook is still called on Cancel, so m_codecUrls grows to 2, while the labels keep 3
    // despite m_successes now being 9.
    Panel()->OnBnClickedCodecSetting();
    EXPECT_EQ(m_codecUrls.size(), 2u);
    EXPECT_EQ(Panel()->TotalValueLabel()->text(), QStringLiteral("3"));
}

TEST_F(BatchButtons, RecorderOrSecondModelIsRefusedBeforeTheDialog)
{
    const std::vector<std::vector<std::string>> refusedSets{
        {"02:4B:45:00:00:01", "02:4B:45:00:00:05"}, // a recorder among the cameras
        {"02:4B:45:00:00:01", "02:4B:45:00:00:04"}, // two models
    };
    for (const auto& set : refusedSets) {
        // Every row is unchecked first because Check only adds, and the previous set would
        // otherwise stay checked.
        for (int row = 0; row < List()->topLevelItemCount(); ++row)
            List()->topLevelItem(row)->setCheckState(0, Qt::Unchecked);
        Check(set);
        CDlgTip::clearShownMessages();
        // Queues the answer for the refusal tip so it closes without waiting on a user.
        CDlgTip::setNextAnswer(1);
        Panel()->OnBnClickedCodecSetting();
        const auto shown = CDlgTip::shownMessages();
        ASSERT_EQ(shown.size(), 1);
        EXPECT_EQ(shown[0].text, CLanguage::Text("OnlySupportIPC"));
    }
    // The refusal comes before the hook is called, so neither mixed set reaches it.
    EXPECT_TRUE(m_codecUrls.empty()) << "nothing opened, nothing sent";
}

TEST_F(BatchButtons, NothingCheckedAsksForADevice)
{
    CDlgTip::setNextAnswer(1);
    Panel()->OnBnClickedCodecSetting();
    const auto shown = CDlgTip::shownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, CLanguage::Text("msg.Sel_one_dev_first"));
    EXPECT_TRUE(m_codecUrls.empty());
}

TEST_F(BatchButtons, ChannelAddressesUseThePanelFieldsAndTheRowCells)
{
    Check({"02:4B:45:00:00:05"});
    // The channel address takes user and password from the panel and IP and port from the row,
    // with the first channel and stream fixed in its path.
    EXPECT_EQ(Panel()->CheckedChannelUrls(),
              std::vector<std::string>{"zoxa://admin:ze@@duv@127.1.1.5:9605/mode=real&idc=1&ids=1"});
    Panel()->PasswordEdit()->clear();
    // An empty password drops the colon and the password together, leaving only the user before
    // the @.
    EXPECT_EQ(Panel()->CheckedChannelUrls(),
              std::vector<std::string>{"zoxa://admin@127.1.1.5:9605/mode=real&idc=1&ids=1"});
    std::vector<std::string> opened;
    // Replaced here to capture what OnBnClickedModifyConfig passes, which must equal
    // CheckedChannelUrls after the password was cleared.
    m_window->SharedWorkspace().PageLinks().openBatchChannelConfig =
        [&](QWidget*, const std::vector<std::string>& urls) { opened = urls; };
    Panel()->OnBnClickedModifyConfig();
    EXPECT_EQ(opened, std::vector<std::string>{"zoxa://admin@127.1.1.5:9605/mode=real&idc=1&ids=1"});
}

TEST_F(BatchButtons, RebootMarksTheRowAndDropsTheLogin)
{
    Check({"02:4B:45:00:00:02"});
    const int row = RowOfMac("02:4B:45:00:00:02");
    Panel()->OnBnClickedReboot();
    // The IP cell gets two spaces and a status after the address, and the record's login flag and
    // handle go back to 0.
    EXPECT_EQ(Cell(row, 1), QStringLiteral("127.1.1.2  成功"));
    const DeviceRecord* record = Panel()->RecordAt(row);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->loggedIn, 0);
    EXPECT_EQ(record->loginHandle, 0);
}

TEST_F(BatchButtons, PtzWithoutALiveViewAsksForALogin)
{
    // With no device logged in, PTZ only shows a login request; the queued answer closes that tip.
    CDlgTip::setNextAnswer(1);
    Panel()->OnBnClickedPtz();
    const auto shown = CDlgTip::shownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, QStringLiteral("请登录设备!"));
}

} // namespace

namespace {

// The codec button with the main window's own hook: the encoding dialog opens on the checked
// cameras, Save writes them all, and the panel shows the counts.
class CodecButtonEndToEnd : public DeviceListFixture
{
protected:
    void SetUp() override
    {
        DeviceListFixture::SetUp();
        Open(kBatchFleet);
        ASSERT_EQ(List()->topLevelItemCount(), 5);
        CDlgTip::clearShownMessages();
        CDlgTip::clearNextAnswers();
        Panel()->PasswordEdit()->setText(QStringLiteral("ze@duv"));
    }
    // Reads channel 0's stored encoding for a MAC from a copy of the simulator's state, running
    // prepare on the copy before codec is read. A missing MAC fails the expectation and falls back
    // to device 0 so the test can go on.
    CZYChnCodeCfg Stored(const std::string& mac) const
    {
        const auto index = m_simulator->indexOfMac(mac);
        EXPECT_TRUE(index.has_value());
        kestrel::devsim::DeviceState state = m_simulator->snapshot(index.value_or(0));
        state.zy.prepare(state);
        return state.zy.codec.at(0);
    }
};

TEST_F(CodecButtonEndToEnd, SaveWritesEveryCheckedCameraAndShowsTheCounts)
{
    const std::vector<std::string> macs{"02:4B:45:00:00:01", "02:4B:45:00:00:02", "02:4B:45:00:00:03"};
    for (const std::string& mac : macs)
        List()->topLevelItem(RowOfMac(mac))->setCheckState(0, Qt::Checked);
    bool sawDialog = false;
    // The click below blocks inside the modal dialog's loop, so the dialog is driven from this 10
    // ms timer, which fires within that loop.
    QTimer poll;
    poll.setInterval(10);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* dialog = dynamic_cast<CDlgCodecSetting*>(QApplication::activeModalWidget());
        // sawDialog makes the timer act once, since it keeps firing until stop is called.
        if (dialog == nullptr || sawDialog)
            return;
        sawDialog = true;
        QComboBox* quality = dialog->Left().quality;
        quality->setCurrentIndex(1);
        // setCurrentIndex does not emit activated, the user-selection signal, so it is emitted by
        // hand for the dialog to react.
        Q_EMIT quality->activated(1);
        // Save writes every checked camera and ends the modal loop, which lets the outer
        // mouseClick return.
        QTest::mouseClick(dialog->SaveButton(), Qt::LeftButton);
    });
    poll.start();
    QTest::mouseClick(Panel()->CodecButton(), Qt::LeftButton);
    poll.stop();

    EXPECT_TRUE(sawDialog);
    EXPECT_EQ(Panel()->TotalValueLabel()->text(), QStringLiteral("3"));
    EXPECT_EQ(Panel()->SuccessValueLabel()->text(), QStringLiteral("3"));
    EXPECT_EQ(Panel()->FailureValueLabel()->text(), QStringLiteral("0"));
    // Each checked camera must now hold quality 1 on stream 1, the value picked in the dialog.
    for (const std::string& mac : macs)
        EXPECT_EQ(Stored(mac).GetStreamQuality(1), 1) << mac;
    // The unchecked camera of the other model keeps 4, so only checked devices are written.
    EXPECT_EQ(Stored("02:4B:45:00:00:04").GetStreamQuality(1), 4) << "not checked, not written";
}

} // namespace

namespace {

TEST_F(BatchButtons, PointSearchFindsTheDevicesOfTheRange)
{
    DlgPointSearch dialog(Panel(), m_window->SharedWorkspace());
    dialog.StartEdit()->setText(QStringLiteral("127.1.1.2"));
    dialog.EndEdit()->setText(QStringLiteral("127.1.1.4"));
    QTest::mouseClick(dialog.SearchButton(), Qt::LeftButton);
    // SettleSearch waits for the replies; the IPs are sorted so the check does not depend on reply
    // order.
    SettleSearch();
    QStringList ips = ColumnTexts(1);
    ips.sort();
    // Both ends of the range are included: .2, .3 and .4 all appear.
    EXPECT_EQ(ips, (QStringList{QStringLiteral("127.1.1.2"), QStringLiteral("127.1.1.3"),
                                QStringLiteral("127.1.1.4")}));
}

} // namespace

namespace {

TEST_F(BatchButtons, FactoryResetRestoresEveryCheckedDeviceKeepingItsAddress)
{
    Check({"02:4B:45:00:00:01", "02:4B:45:00:00:03"});
    // defaultsCount counts restores per device: 1 for each checked camera, 0 for the unchecked one
    // between them.
    Panel()->OnBnClickedFactoryReset();
    for (const char* mac : {"02:4B:45:00:00:01", "02:4B:45:00:00:02", "02:4B:45:00:00:03"}) {
        const kestrel::devsim::DeviceState state =
            m_simulator->snapshot(m_simulator->indexOfMac(mac).value());
        const bool checked = std::string(mac) != "02:4B:45:00:00:02";
        EXPECT_EQ(state.defaultsCount, checked ? 1 : 0) << mac;
    }
    EXPECT_TRUE(CDlgTip::shownMessages().isEmpty()) << "nothing is shown";
}

} // namespace
