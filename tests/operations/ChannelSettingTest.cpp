#include "BidiText.h"
#include "ChannelSettingFixture.h"
#include "DeviceConnections.h"
#include "LoginFailure.h"

#include <QDir>

// The recorder channel set-up against a simulated recorder on loopback: the channel list, the
// camera search, the writes and their messages, and the two timers driven through their seam.
namespace {

using namespace channel_setting_fixture;

TEST_F(ChannelSettingTest, EightChannelRecorderListsItsChannelsAndShowsTheFirst)
{
    StartFleet();
    OpenWindow();
    EXPECT_EQ(m_window->windowTitle(), CLanguage::Text("ck.ChannelSetting"));
    ASSERT_TRUE(Page()->DeviceOpened());
    EXPECT_EQ(m_login.calls, 1);
    QComboBox* channels = Page()->ChannelCombo();
    ASSERT_EQ(channels->count(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(channels->itemText(i), QStringLiteral("%1-IP Channel").arg(i + 1));
        EXPECT_EQ(channels->itemData(i).toInt(), i);
    }
    EXPECT_EQ(channels->currentIndex(), 0);
    // The simulated recorder's empty channel: no address, port 80, user admin.
    EXPECT_EQ(Edit("ipEdit")->text(), QString());
    EXPECT_EQ(Edit("portEdit")->text(), QStringLiteral("80"));
    EXPECT_EQ(Edit("userEdit")->text(), QStringLiteral("admin"));
    EXPECT_EQ(Edit("channelIdEdit")->text(), QStringLiteral("1"));
    EXPECT_FALSE(Edit("channelIdEdit")->isVisible());
    EXPECT_TRUE(Page()->Timers().isActive(CDlgChannelSetting::kStateTimerId));
    EXPECT_EQ(Page()->Timers().interval(CDlgChannelSetting::kBandwidthTimerId), 1000);
    EXPECT_TRUE(TakeMessages().isEmpty());
}

TEST_F(ChannelSettingTest, SearchListsEachCameraOnceWithItsInterface)
{
    StartFleet();
    OpenWindow();
    Click("searchButton");
    CMyColorListCtrlEx* list = Page()->ResultList();
    ASSERT_EQ(list->topLevelItemCount(), 4);
    struct Row
    {
        const char* no;
        const char* name;
        const char* ip;
        const char* port;
        const char* nic;
    };
    const Row expected[] = {{"1", "Cam-C", "127.0.9.3", "80", "LAN1"},
                            {"2", "Cam-A", "127.0.9.1", "80", "LAN1"},
                            {"3", "Cam-B", "127.0.9.2", "8080", "LAN1"},
                            {"4", "Cam-D", "127.0.9.4", "80", "WLAN1"}};
    for (int i = 0; i < 4; ++i) {
        const QTreeWidgetItem* row = list->topLevelItem(i);
        EXPECT_EQ(row->text(0), QLatin1String(expected[i].no));
        EXPECT_EQ(row->text(1), QLatin1String(expected[i].name));
        EXPECT_EQ(row->text(2), QStringLiteral("Private")) << "protocol 0's name";
        EXPECT_EQ(row->text(3), QLatin1String(expected[i].ip));
        EXPECT_EQ(row->text(4), QLatin1String(expected[i].port));
        EXPECT_EQ(row->text(5), QLatin1String(expected[i].nic));
        EXPECT_EQ(row->text(6), QStringLiteral("-"));
        EXPECT_EQ(row->checkState(0), Qt::Unchecked);
    }
    EXPECT_EQ(list->headerItem()->text(0), CLanguage::Text("ck.NO"));
    EXPECT_EQ(list->columnWidth(1), 120);
    // A second search replaces the rows instead of adding to them.
    Click("searchButton");
    EXPECT_EQ(list->topLevelItemCount(), 4);
}

TEST_F(ChannelSettingTest, HeaderOfColumnZeroChecksAllThenUnchecksAll)
{
    StartFleet();
    OpenWindow();
    Click("searchButton");
    CMyColorListCtrlEx* list = Page()->ResultList();
    CheckRows({QStringLiteral("127.0.9.1"), QStringLiteral("127.0.9.2"), QStringLiteral("127.0.9.3")});
    auto checked = [list] {
        int n = 0;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            n += list->topLevelItem(i)->checkState(0) == Qt::Checked ? 1 : 0;
        return n;
    };
    QHeaderView* header = list->header();
    const QPoint column0(header->sectionViewportPosition(0) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, column0);
    EXPECT_EQ(checked(), 4) << "one row was unchecked: all get checked";
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, column0);
    EXPECT_EQ(checked(), 0) << "all were checked: all get unchecked";
    const QPoint column3(header->sectionViewportPosition(3) + 10, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, column3);
    EXPECT_EQ(checked(), 0) << "other columns do nothing";
}

TEST_F(ChannelSettingTest, AddCopiesTheFirstCheckedCameraIntoTheFieldsOnly)
{
    StartFleet();
    OpenWindow();
    Click("searchButton");
    Click("addButton");
    EXPECT_EQ(TakeMessages(), Texts({"msg.Sel_one_dev_first"}));
    CheckRows({QStringLiteral("127.0.9.2"), QStringLiteral("127.0.9.4")});
    const int writes = WriteCount();
    Click("addButton");
    EXPECT_EQ(Edit("ipEdit")->text(), QStringLiteral("127.0.9.2"));
    EXPECT_EQ(Edit("portEdit")->text(), QStringLiteral("8080"));
    EXPECT_TRUE(TakeMessages().isEmpty());
    Click("addButton");
    EXPECT_EQ(TakeMessages(), Texts({"msg.theIPAddressHaveBeenAdded"}));
    EXPECT_EQ(WriteCount(), writes) << "nothing reaches the recorder before Save";
}

TEST_F(ChannelSettingTest, QuickSetFillsTheFreeChannelsForwardInAddressOrder)
{
    StartFleet();
    OpenWindow();
    SaveCamera(1, "127.0.9.2");
    SelectChannel(0);
    Edit("userEdit")->setText(QStringLiteral("viewer"));
    Edit("passwordEdit")->setText(QStringLiteral("pw"));
    Click("searchButton");
    CheckRows({QStringLiteral("127.0.9.3"), QStringLiteral("127.0.9.2"), QStringLiteral("127.0.9.1")});
    Click("quickSetButton");
    EXPECT_EQ(TakeMessages(), Texts({"QuickSetSuccess"}));

    const CZYChannelSetting table = FreshTable();
    const std::vector<std::string> expected = {"127.0.9.1", "127.0.9.2", "127.0.9.3", "", "", "", "", ""};
    EXPECT_EQ(Addresses(table), expected);
    EXPECT_EQ(table.GetChnSetting(0)->m_strUserName, "viewer");
    EXPECT_EQ(table.GetChnSetting(2)->m_strPassword, "pw");
    EXPECT_EQ(table.GetChnSetting(0)->m_nPort, 80);

    // Every checked camera stands in a channel now: nothing is written.
    const int writes = WriteCount();
    Click("quickSetButton");
    EXPECT_EQ(TakeMessages(), Texts({"QuickSetFail"}));
    EXPECT_EQ(WriteCount(), writes);
    Page()->ResultList()->SetAllChecked(false);
    Click("quickSetButton");
    EXPECT_EQ(TakeMessages(), Texts({"msg.Sel_one_dev_first"}));
}

TEST_F(ChannelSettingTest, QuickSetPlacesWhatFitsWhenTheFreeChannelsRunOut)
{
    // Four channels, the first two taken: of three new cameras the two lowest addresses get
    // channels 3 and 4, the third finds none, and what fits is still written.
    StartFleet("channels = 4\n");
    OpenWindow();
    SaveCamera(0, "127.0.8.1");
    SaveCamera(1, "127.0.8.2");
    Click("searchButton");
    CheckRows({QStringLiteral("127.0.9.1"), QStringLiteral("127.0.9.2"), QStringLiteral("127.0.9.3")});
    Click("quickSetButton");
    EXPECT_EQ(TakeMessages(), Texts({"QuickSetSuccess"}));
    const std::vector<std::string> expected = {"127.0.8.1", "127.0.8.2", "127.0.9.1", "127.0.9.2"};
    EXPECT_EQ(Addresses(FreshTable()), expected);
}

TEST_F(ChannelSettingTest, EachWriteReportsItsOwnSuccess)
{
    StartFleet();
    OpenWindow();
    SaveCamera(2, "127.0.9.4");
    EXPECT_EQ(FreshTable().GetChnSetting(2)->m_strIp, "127.0.9.4");
    // Saving twice without edits writes the same channel number both times.
    const int channelNo = FreshTable().GetChnSetting(2)->m_nChannelNo;
    Click("saveButton");
    EXPECT_EQ(TakeMessages(), Texts({"SaveSuccess"}));
    EXPECT_EQ(FreshTable().GetChnSetting(2)->m_nChannelNo, channelNo);

    Click("deleteButton");
    EXPECT_EQ(TakeMessages(), Texts({"DeleteSuccess"}));
    EXPECT_EQ(FreshTable().GetChnSetting(2)->m_strIp, "");

    SaveCamera(4, "127.0.9.1");
    SaveCamera(5, "127.0.9.3");
    Click("clearAllButton");
    EXPECT_EQ(TakeMessages(), Texts({"ClearSuccess"}));
    EXPECT_EQ(Addresses(FreshTable()), std::vector<std::string>(8));
}

TEST_F(ChannelSettingTest, TheCameraAddressIsAnAddressFieldAndThePortStaysInRange)
{
    StartFleet();
    OpenWindow();
    SelectChannel(2);
    QLineEdit* ip = Edit("ipEdit");
    QLineEdit* port = Edit("portEdit");
    const auto type = [](QLineEdit* edit, const char* text) {
        // Emptied with the keyboard, then typed into.
        edit->setFocus();
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, QString::fromLatin1(text));
    };
    struct Case
    {
        const char* typed;
        const char* shown;
        const char* message;
        const char* stored; // the channel's address as the recorder reads it back
    };
    const Case cases[] = {
        {"127.0.009.005", "127.0.009.005", "SaveSuccess", "127.0.9.5"},
        // Not whole addresses: refused, and the recorder keeps what it had.
        {"192.168.1", "192.168.1", "SaveFail", "127.0.9.5"},
        {"300.1.2.3", "300.1.2.3", "SaveFail", "127.0.9.5"},
        {"127..9.5", "127..9.5", "SaveFail", "127.0.9.5"},
        // A fifth group or a fourth digit stays as typed and is refused: it never joins another
        // group to make an address nobody typed (1.2.3.45, 1.2.3.255).
        {"1.2.3.4.5", "1.2.3.4.5", "SaveFail", "127.0.9.5"},
        {"1.2.3.2555", "1.2.3.2555", "SaveFail", "127.0.9.5"},
        {"1234.2.3.4", "1234.2.3.4", "SaveFail", "127.0.9.5"},
        // A name cannot be typed into the field at all: it stays blank, the empty address.
        {"camera-in-the-hall", "", "SaveSuccess", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        const int writes = WriteCount();
        type(ip, c.typed);
        EXPECT_EQ(ip->text(), QString::fromLatin1(c.shown));
        Click("saveButton");
        EXPECT_EQ(TakeMessages(), Texts({c.message}));
        EXPECT_EQ(FreshTable().GetChnSetting(2)->m_strIp, c.stored);
        EXPECT_EQ(WriteCount(), writes + (std::string(c.message) == "SaveSuccess" ? 1 : 0));
    }

    // The port: above the range it is the maximum; emptied it is the minimum, which the next
    // digits replace.
    type(port, "70000");
    EXPECT_EQ(port->text(), QStringLiteral("65535"));
    type(port, "0");
    EXPECT_EQ(port->text(), QStringLiteral("1"));
    port->end(false);
    QTest::keyClick(port, Qt::Key_Backspace);
    EXPECT_EQ(port->text(), QStringLiteral("1"));
    QTest::keyClicks(port, QStringLiteral("8554"));
    EXPECT_EQ(port->text(), QStringLiteral("8554"));
    type(ip, "127.0.9.6");
    Click("saveButton");
    EXPECT_EQ(TakeMessages(), Texts({"SaveSuccess"}));
    EXPECT_EQ(FreshTable().GetChnSetting(2)->m_strIp, "127.0.9.6");
    EXPECT_EQ(FreshTable().GetChnSetting(2)->m_nPort, 8554);
}

TEST_F(ChannelSettingTest, RefusedWritesReportFailureAndLeaveTheTableAsItWas)
{
    StartFleet("refuse_commands = 84\n");
    OpenWindow();
    const CZYChannelSetting before = FreshTable();
    SelectChannel(1);
    Edit("ipEdit")->setText(QStringLiteral("127.0.9.1"));
    Click("saveButton");
    Click("deleteButton");
    Click("clearAllButton");
    Click("searchButton");
    CheckRows({QStringLiteral("127.0.9.1")});
    Click("quickSetButton");
    EXPECT_EQ(TakeMessages(), Texts({"SaveFail", "DeleteFail", "ClearFail", "QuickSetFail"}));
    EXPECT_EQ(FreshTable().Serialize(), before.Serialize());
    EXPECT_EQ(WriteCount(), 0);
}

TEST_F(ChannelSettingTest, AFailedReadLeavesNothingToWriteBackAndEveryButtonSaysSo)
{
    StartFleet();
    OpenWindow();
    // The recorder goes away: Refresh cannot read the table; Delete, Save, Clear all and Quick set
    // try to read it afresh, fail, and say that their work failed. Nothing is written.
    m_simulator->stop();
    Click("refreshButton");
    Click("deleteButton");
    Click("saveButton");
    Click("clearAllButton");
    EXPECT_EQ(TakeMessages(), Texts({"info.operate_fail", "DeleteFail", "SaveFail", "ClearFail"}));
    Page()->OnStateTimer();
    EXPECT_EQ(Page()->StatusText(), CLanguage::Text("Unknown"));
}

TEST_F(ChannelSettingTest, SaveOfAChannelPickedWhileTheRecorderWasAwayReadsItsTableFirst)
{
    StartFleet();
    OpenWindow();
    const std::vector<std::string> before = Addresses(FreshTable());
    // Channel 4 is picked while the recorder is away: its read fails, silently (no button).
    m_simulator->stop();
    SelectChannel(3);
    EXPECT_TRUE(TakeMessages().isEmpty());
    std::string error;
    ASSERT_TRUE(m_simulator->start(error)) << error;
    // Back: the page's session has its link again (its timers read the states).
    CZYChannelsState states;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return ZYDeviceIoControl(Page()->Session(), ZY_CMD_GET_CHANNELS_STATE, nullptr, &states, 5000) == ZY_OK;
        },
        15000));
    // Save reads the table first and writes channel 4 with what the fields show; the other
    // channels keep what the recorder holds.
    Edit("ipEdit")->setText(QStringLiteral("127.0.9.4"));
    Click("saveButton");
    EXPECT_EQ(TakeMessages(), Texts({"SaveSuccess"}));
    std::vector<std::string> expected = before;
    expected[3] = "127.0.9.4";
    EXPECT_EQ(Addresses(FreshTable()), expected);
}

TEST_F(ChannelSettingTest, ThePageWorksOnAfterTheRecorderRestartsOrWasDown)
{
    // The window stays open on channel 4 while the recorder goes through each of these; its timers
    // poll as they do, and the page saves a camera into the channel it read before. Meanwhile the
    // session waits for the recorder in the background: the page's calls fail until it is back.
    StartFleet();
    OpenWindow();
    SelectChannel(3);
    const auto save = [this](const char* ip) {
        Edit("ipEdit")->setText(QString::fromLatin1(ip));
        Click("saveButton");
        return TakeMessages();
    };
    const auto status = [this](const char* key) {
        return QTest::qWaitFor([&] { return Page()->StatusText() == CLanguage::Text(key); }, 10000);
    };

    // Another client restarts it: within seconds the page's session has made its link again by
    // itself, and the page works on without reopening the window.
    const std::shared_ptr<DeviceSession> session = DeviceSessionTable::Instance().Find(Page()->Session());
    ASSERT_NE(session, nullptr);
    const unsigned links = session->LinksMade();
    {
        PlainDeviceClient other(kRecorderIp, 9600);
        ASSERT_EQ(other.Login("admin", "admin123"), 0);
        ASSERT_EQ(other.Reboot(), 0);
    }
    ASSERT_EQ(m_simulator->snapshot(0).rebootCount, 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return session->LinksMade() > links; }, 10000));
    EXPECT_EQ(save("127.0.9.1"), Texts({"SaveSuccess"}));
    EXPECT_EQ(FreshTable().GetChnSetting(3)->m_strIp, "127.0.9.1");

    // It is down for a while: what the page does meanwhile fails, and works again once it is back.
    m_simulator->stop();
    EXPECT_TRUE(status("Unknown"));
    EXPECT_EQ(save("127.0.9.2"), Texts({"SaveFail"}));
    std::string error;
    ASSERT_TRUE(m_simulator->start(error)) << error;
    EXPECT_TRUE(status("connected")) << "the camera saved before it went down";
    EXPECT_EQ(save("127.0.9.3"), Texts({"SaveSuccess"}));
    EXPECT_EQ(FreshTable().GetChnSetting(3)->m_strIp, "127.0.9.3");
}

TEST_F(ChannelSettingTest, StateTimerFollowsTheChannelFromNoConfigToConnected)
{
    StartFleet();
    OpenWindow();
    Page()->Timers().fire(CDlgChannelSetting::kStateTimerId);
    EXPECT_EQ(Page()->StatusText(), CLanguage::Text("NoConfig"));
    SaveCamera(0, "127.0.9.1");
    Page()->Timers().fire(CDlgChannelSetting::kStateTimerId);
    EXPECT_EQ(Page()->StatusText(), CLanguage::Text("Connecting"));
    Page()->Timers().fire(CDlgChannelSetting::kStateTimerId);
    // The state alone, with no resolution suffix.
    EXPECT_EQ(Page()->StatusText(), CLanguage::Text("connected"));
}

TEST_F(ChannelSettingTest, BandwidthShowsWhenTheRecorderGivesIt)
{
    StartFleet();
    OpenWindow();
    EXPECT_FALSE(Label("bandwidthInValue")->isVisible());
    Page()->Timers().fire(CDlgChannelSetting::kBandwidthTimerId);
    for (const char* name :
         {"bandwidthInLabel", "bandwidthInValue", "bandwidthOutLabel", "bandwidthOutValue"})
        EXPECT_TRUE(Label(name)->isVisible()) << name;
    EXPECT_EQ(Label("bandwidthInValue")->text(), QStringLiteral("24Mbps/160Mbps"));
    EXPECT_EQ(Label("bandwidthOutValue")->text(), QStringLiteral("8Mbps/80Mbps"));
    EXPECT_EQ(Label("bandwidthInLabel")->text(), CLanguage::Text("BandWidthIn"));

    // The web interface's connection is the window's own: it goes when the window closes, not
    // when it would have idled out.
    EXPECT_EQ(CountDeviceConnections(kRecorderIp, 9680).open, 1);
    m_window.reset();
    EXPECT_EQ(CountDeviceConnections(kRecorderIp, 9680).open, 0) << "the closed window kept its web handle";
}

TEST_F(ChannelSettingTest, EachValueStandsBesideItsOwnLabelInARightToLeftLanguage)
{
    StartFleet();
    LoadLanguage("fa.lang");
    OpenWindow();
    Page()->Timers().fire(CDlgChannelSetting::kStateTimerId);
    Page()->Timers().fire(CDlgChannelSetting::kBandwidthTimerId);
    // The columns of the pixels that differ from the label's background.
    const auto inkColumns = [](QLabel* label) {
        const QImage picture = label->grab().toImage();
        int left = picture.width();
        int right = -1;
        for (int y = 0; y < picture.height(); ++y) {
            for (int x = 0; x < picture.width(); ++x) {
                if (picture.pixel(x, y) != picture.pixel(0, 0)) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
            }
        }
        return std::pair{left, right};
    };
    const std::pair<const char*, const char*> pairs[] = {{"bandwidthInLabel", "bandwidthInValue"},
                                                         {"bandwidthOutLabel", "bandwidthOutValue"},
                                                         {"statusLabel", "statusValue"}};
    for (const auto& [labelName, valueName] : pairs) {
        QLabel* label = Label(labelName);
        QLabel* value = Label(valueName);
        ASSERT_TRUE(value->isVisible()) << valueName;
        ASSERT_FALSE(value->text().isEmpty()) << valueName;
        // The label's text runs from its right, against the value; the value's text starts at its
        // left edge, against the label, and ends far from the next label.
        EXPECT_GE(inkColumns(label).second, label->width() - 3) << labelName;
        const auto [left, right] = inkColumns(value);
        EXPECT_LE(left, 3) << valueName;
        EXPECT_LT(right, value->width() / 2) << valueName;
    }
}

TEST_F(ChannelSettingTest, RefusedBandwidthKeepsItsControlsHidden)
{
    StartFleet("bandwidth = off\n");
    OpenWindow();
    Page()->Timers().fire(CDlgChannelSetting::kBandwidthTimerId);
    for (const char* name :
         {"bandwidthInLabel", "bandwidthInValue", "bandwidthOutLabel", "bandwidthOutValue"})
        EXPECT_FALSE(Label(name)->isVisible()) << name;
}

TEST_F(ChannelSettingTest, LoginThatFailsOrIsCancelledClosesTheWindowAtOnce)
{
    StartFleet();
    struct Case
    {
        int loginResult;
        QStringList messages;
    };
    // The scripted list answers a failed login with a timed-out one: the box says so.
    const Case cases[] = {{-1, {LoginFailure::Text(3)}}, {-2, {}}};
    for (const Case& c : cases) {
        m_login.result = c.loginResult;
        CDlgDevsOperation window(nullptr, &m_record, &m_login);
        EXPECT_FALSE(window.Opened()) << c.loginResult;
        EXPECT_EQ(window.ChannelPage()->Session(), 0);
        EXPECT_EQ(window.exec(), QDialog::Rejected);
        EXPECT_EQ(TakeMessages(), c.messages) << c.loginResult;
    }
    CDlgDevsOperation noRecord(nullptr, nullptr, &m_login);
    EXPECT_FALSE(noRecord.Opened());
}

TEST_F(ChannelSettingTest, ScreensInEnglishChineseAndArabic)
{
    StartFleet();
    for (const char* language : {"eng.lang", "chs.lang", "Ar.lang"}) {
        LoadLanguage(language);
        OpenWindow();
        Click("searchButton");
        CheckRows({QStringLiteral("127.0.9.1")});
        Page()->Timers().fire(CDlgChannelSetting::kStateTimerId);
        Page()->Timers().fire(CDlgChannelSetting::kBandwidthTimerId);
        const QImage picture = m_window->grab().toImage();
        EXPECT_FALSE(picture.isNull());
        EXPECT_EQ(Page()->StatusText(), CLanguage::Text("NoConfig"));
        EXPECT_EQ(
            Page()->ChannelCombo()->itemText(0),
            BidiText::Join(QStringLiteral("1"), QStringLiteral("-"), CLanguage::Text("info_chtype.net")));
        const QString folder = qEnvironmentVariable("KESTREL_SHOT_DIR");
        if (!folder.isEmpty()) {
            QDir().mkpath(folder);
            picture.save(folder + QStringLiteral("/channel-setting-") +
                         QString::fromLatin1(language).section(QLatin1Char('.'), 0, 0) +
                         QStringLiteral(".png"));
        }
        m_window.reset();
    }
}

} // namespace
