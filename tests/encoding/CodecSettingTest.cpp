/*
 * Exercises the encoding dialog CDlgCodecSetting against a simulator serving seven devices that
 * differ in codecs, streams, group-of-pictures range, fisheye mode or recorder channels. The
 * fixture parses the fleet, starts the simulator, opens the dialog without a modal loop on URLs
 * derived from the Device enum, and reads stored settings back through snapshots. Tests check what
 * the two stream columns list, how controls enable and follow each other, what Save writes and
 * counts, and how refused logins end the dialog. EncodingScreens reuses the fixture to grab the
 * dialogs in three languages and restores English afterwards.
 */
#include "CDlgCodecSetting.h"
#include "CDlgPTZControl.h"
#include "CDlgTip.h"
#include "CZYResolutionType.h"
#include "DeviceConnections.h"
#include "FleetFile.h"
#include "Language.h"
#include "LoginFailure.h"
#include "Scoutlink.h"
#include "PlainDeviceClient.h"
#include "Simulator.h"
#include "TextDirectionStyle.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace {

using kestrel::devsim::DeviceState;
using kestrel::devsim::FleetFile;
using kestrel::devsim::Simulator;
using Strings = std::vector<std::string>;

// Cameras whose encoding differs in every way the dialog shows.
const char* const kCodecFleet = R"(
[device]
class = camera
mac = 02:4B:46:00:00:01
ip = 127.20.1.1
model = IPC-264
user = admin pw
codecs = h264
streams = sub
h264_plus = 0
[device]
class = camera
mac = 02:4B:46:00:00:02
ip = 127.20.1.2
model = IPC-265
user = admin pw
codecs = h265 h264
streams = sub third alarm
gop_range = 20 20
[device]
class = camera
mac = 02:4B:46:00:00:03
ip = 127.20.1.3
model = IPC-265
user = admin pw
codecs = h265 h264
streams = sub third alarm
gop_range = 20 20
[device]
class = camera
mac = 02:4B:46:00:00:04
ip = 127.20.1.4
model = IPC-FISH
user = admin pw
fisheye = 0
streams = none
[device]
class = recorder
type = NVR
mac = 02:4B:46:00:00:05
ip = 127.20.1.5
channels = 3
user = admin pw
[device]
class = camera
mac = 02:4B:46:00:00:06
ip = 127.20.1.6
model = IPC-ODD
user = admin pw
codecs = h265
streams = third
gop_range = 5 50
[device]
class = recorder
type = DVR
mac = 02:4B:46:00:00:07
ip = 127.20.1.7
local_channels = 2
channels = 2
fisheye = 0
user = admin pw
)";

// Positions of the devices in kCodecFleet: each value is the simulator's device index and, plus
// one, the last part of the IP, so the order must match the fleet text.
enum Device : std::size_t
{
    kH264Camera,
    kH265Camera,
    kH265Twin,
    kFisheyeCamera,
    kRecorder,
    kThirdOnlyCamera,
    kHybridRecorder,
};

// Each test gets a fresh simulator and empty tip state; dialogs are built on m_urls and read back
// through snapshots.
class CodecSettingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The lists show translated texts; English makes them readable in the expectations.
        ASSERT_TRUE(CLanguage::GetInstance()->Load(
            QStringLiteral(KESTREL_SOURCE_DIR "/resources/Config File/Lang/eng.lang"), true));
        std::vector<DeviceState> devices;
        std::string error;
        ASSERT_TRUE(FleetFile::parse(kCodecFleet, devices, error)) << error;
        Simulator::Options options;
        // Options are set before the simulator is built; it takes the parsed devices by move.
        options.configProtocol = false;
        options.searchPort = 19611;
        m_simulator = std::make_unique<Simulator>(std::move(devices), options);
        ASSERT_TRUE(m_simulator->start(error)) << error;
        CDlgTip::clearShownMessages();
        // CDlgTip's shown messages and queued answers are shared across tests, so each test starts
        // with both empty.
        CDlgTip::clearNextAnswers();
    }
    void TearDown() override { m_simulator->stop(); }

    static CZYUrl Url(Device device, const char* password = "pw")
    {
        const std::string ip = "127.20.1." + std::to_string(static_cast<int>(device) + 1);
        return CZYUrl(CZYUrl::Compose("admin", password, ip, 9600, ""));
    }
    // Opens the dialog on the devices the way exec() does, but without a modal loop.
    std::unique_ptr<CDlgCodecSetting> Open(const std::vector<Device>& devices)
    {
        m_urls.clear();
        for (Device d : devices)
            m_urls.push_back(Url(d));
        // The dialog is handed a pointer to m_urls, so the vector is kept as a member for the
        // dialog's whole life.
        auto dialog = std::make_unique<CDlgCodecSetting>(nullptr, &m_urls);
        dialog->show();
        dialog->OnInitDialog();
        return dialog;
    }
    // channel is a zero-based index into codec; at() throws if the device has fewer channels.
    CZYChnCodeCfg Stored(Device device, int channel = 0) const
    {
        DeviceState state = m_simulator->snapshot(device);
        state.zy.prepare(state);
        return state.zy.codec.at(static_cast<std::size_t>(channel));
    }
    // Reads the device's write counter, which tests compare to the number of logins that reached
    // it.
    int Writes(Device device) const
    {
        DeviceState state = m_simulator->snapshot(device);
        return state.zy.writeCount;
    }
    // The entries of a list, in UTF-8.
    static Strings Texts(const QComboBox* list)
    {
        Strings texts;
        for (int i = 0; i < list->count(); ++i)
            texts.push_back(list->itemText(i).toStdString());
        return texts;
    }
    static std::string Tr(const char* key) { return CLanguage::Text(key).toStdString(); }
    // ASSERT_GE only returns from Choose, so a missing text fails the test while the caller
    // carries on with the list unchanged. activated is emitted by hand because setCurrentIndex
    // does not emit it.
    static void Choose(QComboBox* list, const QString& text)
    {
        const int index = list->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        list->setCurrentIndex(index);
        Q_EMIT list->activated(index);
    }

    std::unique_ptr<Simulator> m_simulator;
    std::vector<CZYUrl> m_urls;
};

TEST_F(CodecSettingTest, H264CameraShowsItsCapabilities)
{
    auto dialog = Open({kH264Camera});
    ASSERT_FALSE(dialog->Ended());
    EXPECT_EQ(Texts(dialog->ChannelList()), Strings{"1"});
    auto& left = dialog->Left();
    auto& right = dialog->Right();
    // The left column holds main plus alarm when the device has it; the right holds sub and third.
    EXPECT_EQ(Texts(left.stream), Strings{Tr("MainStream")}) << "no alarm stream";
    EXPECT_EQ(Texts(right.stream), Strings{Tr("SubStream")});
    EXPECT_EQ(Texts(left.compression), Strings{"H.264"});
    EXPECT_EQ(left.compression->currentText(), QStringLiteral("H.264"));
    EXPECT_EQ(Texts(left.profile), (Strings{"Baseline Profile", "Main Profile", "High Profile"}));
    EXPECT_EQ(left.profile->currentText(), QStringLiteral("High Profile"));
    EXPECT_EQ(Texts(left.resolution), (Strings{"1920x1080", "2560x1440", "1280x720"}));
    EXPECT_EQ(left.resolution->currentText(), QStringLiteral("1920x1080"));
    EXPECT_EQ(left.frameRate->count(), 25);
    EXPECT_EQ(left.frameRate->currentText(), QStringLiteral("25"));
    EXPECT_FALSE(left.video->isEnabled());
    EXPECT_TRUE(left.audio->isEnabled());
    // Data 1 is the variable mode, under which quality is the active control and bit rate only
    // follows it.
    EXPECT_EQ(left.rateControl->currentData().toInt(), 1) << "variable";
    EXPECT_TRUE(left.quality->isEnabled());
    EXPECT_FALSE(left.bitRate->isEnabled());
    // Quality and bit rate sit on the same index, so either list's position stands for the other.
    EXPECT_EQ(left.quality->currentIndex(), 4);
    EXPECT_EQ(left.bitRate->currentIndex(), 4);
    EXPECT_EQ(left.bitRate->count(), 6);
    EXPECT_EQ(left.iFrameInterval->text(), QStringLiteral("20"));
    EXPECT_EQ(left.iFrameRange->text(), QStringLiteral("10~100"));
    EXPECT_TRUE(dialog->H264PlusCheck()->isHidden()) << "no H.264+ on this camera";
    EXPECT_TRUE(dialog->H264PlusLabel()->isHidden());
    EXPECT_EQ(Texts(right.resolution), (Strings{"640x360", "352x288", "320x240"}));
    EXPECT_EQ(right.frameRate->currentText(), QStringLiteral("25"));
    EXPECT_TRUE(dialog->SaveButton()->isEnabled());
    EXPECT_TRUE(dialog->RefreshButton()->isEnabled());
}

TEST_F(CodecSettingTest, H265CameraShowsItsStreamsAndPairsTheRightColumn)
{
    auto dialog = Open({kH265Camera});
    auto& left = dialog->Left();
    auto& right = dialog->Right();
    EXPECT_EQ(Texts(left.stream), (Strings{Tr("MainStream"), Tr("C_Rec_Alarm")}));
    EXPECT_EQ(Texts(right.stream), (Strings{Tr("SubStream"), Tr("strThirdStream")}));
    EXPECT_EQ(Texts(left.compression), (Strings{"H.264", "H.265"}));
    EXPECT_EQ(left.compression->currentText(), QStringLiteral("H.265"));
    EXPECT_EQ(Texts(left.profile), Strings{"Main Profile"});
    EXPECT_FALSE(dialog->H264PlusCheck()->isHidden());
    // Equal bounds like 20 20 are taken as no range, so the dialog falls back to 10~100; 5 50 on
    // the third-only camera shows as given.
    EXPECT_EQ(left.iFrameRange->text(), QStringLiteral("10~100")) << "the device's 20~20 is empty";
    // Main 1920x1080, alarm 1280x720: the sub-stream may only take sizes allowed beside both.
    EXPECT_EQ(Texts(right.resolution), (Strings{"640x360", "320x240"}));
    // The main stream at 1280x720 beside an alarm stream at 1280x720 offers the same.
    Choose(right.stream, CLanguage::Text("strThirdStream"));
    // On the third stream the list narrows to the single size 1280x720.
    EXPECT_EQ(Texts(right.resolution), Strings{"1280x720"});
    // Compression on the left refills its profiles.
    Choose(left.compression, QStringLiteral("H.264"));
    // H.264 brings back the three profiles, where H.265 offered Main only.
    EXPECT_EQ(Texts(left.profile), (Strings{"Baseline Profile", "Main Profile", "High Profile"}));
}

TEST_F(CodecSettingTest, ThirdStreamWithoutSubStreamAndH265Alone)
{
    auto dialog = Open({kThirdOnlyCamera});
    EXPECT_EQ(Texts(dialog->Right().stream), Strings{Tr("strThirdStream")});
    EXPECT_EQ(Texts(dialog->Left().compression), Strings{"H.265"});
    EXPECT_EQ(dialog->Left().iFrameRange->text(), QStringLiteral("5~50"));
}

TEST_F(CodecSettingTest, QualityAndBitRateMoveTogether)
{
    auto dialog = Open({kH264Camera});
    auto& left = dialog->Left();
    Choose(left.rateControl, CLanguage::Text("str_XIANDINGMALIU"));
    EXPECT_FALSE(left.quality->isEnabled());
    EXPECT_TRUE(left.bitRate->isEnabled());
    // With the mode chosen above, bit rate drives: index 2 moves quality to 2.
    left.bitRate->setCurrentIndex(2);
    Q_EMIT left.bitRate->activated(2);
    EXPECT_EQ(left.quality->currentIndex(), 2);
    Choose(left.rateControl, CLanguage::Text("str_KEBIANMALIU"));
    EXPECT_TRUE(left.quality->isEnabled());
    EXPECT_FALSE(left.bitRate->isEnabled());
    // Back in variable mode quality drives: index 5 moves bit rate to 5.
    left.quality->setCurrentIndex(5);
    Q_EMIT left.quality->activated(5);
    EXPECT_EQ(left.bitRate->currentIndex(), 5);
    // A smaller picture rebuilds the bit rates and keeps the quality.
    const int before = left.bitRate->itemData(5).toInt();
    Choose(left.resolution, QStringLiteral("1280x720"));
    // The value at index 5 drops with the smaller picture while both positions stay 5, so bit
    // rates are rebuilt per size.
    EXPECT_LT(left.bitRate->itemData(5).toInt(), before);
    EXPECT_EQ(left.bitRate->currentIndex(), 5);
    EXPECT_EQ(left.quality->currentIndex(), 5);
}

TEST_F(CodecSettingTest, H264PlusForcesVariableRateControl)
{
    auto dialog = Open({kH265Camera});
    auto& left = dialog->Left();
    Choose(left.rateControl, CLanguage::Text("str_XIANDINGMALIU"));
    // Clicked at x 6, mid-height, on the left part of the check box.
    QTest::mouseClick(dialog->H264PlusCheck(), Qt::LeftButton, {},
                      QPoint(6, dialog->H264PlusCheck()->height() / 2));
    ASSERT_TRUE(dialog->H264PlusCheck()->isChecked());
    // Checking H.264+ forces data 1 (variable) and locks rate control and the I-frame interval.
    EXPECT_EQ(left.rateControl->currentData().toInt(), 1);
    EXPECT_FALSE(left.rateControl->isEnabled());
    EXPECT_FALSE(left.iFrameInterval->isEnabled());
    EXPECT_TRUE(left.quality->isEnabled());
    EXPECT_FALSE(left.bitRate->isEnabled());
    QTest::mouseClick(dialog->H264PlusCheck(), Qt::LeftButton, {},
                      QPoint(6, dialog->H264PlusCheck()->height() / 2));
    EXPECT_TRUE(left.rateControl->isEnabled());
    EXPECT_TRUE(left.iFrameInterval->isEnabled());
    // Unchecking unlocks both but does not restore the mode chosen before.
    EXPECT_EQ(left.rateControl->currentData().toInt(), 1) << "variable stays";
}

TEST_F(CodecSettingTest, IFrameIntervalClampsToTheRangeWhenLeft)
{
    auto dialog = Open({kH264Camera});
    QLineEdit* edit = dialog->Left().iFrameInterval;
    for (const auto& [typed, shown] :
         std::vector<std::pair<const char*, const char*>>{{"150", "100"}, {"3", "10"}, {"50", "50"}}) {
        edit->setFocus();
        edit->setText(QString::fromLatin1(typed));
        dialog->Right().iFrameInterval->setFocus();
        // FocusOut is also sent directly, so the clamp runs whether or not setFocus delivered one.
        QFocusEvent out(QEvent::FocusOut);
        QCoreApplication::sendEvent(edit, &out);
        EXPECT_EQ(edit->text().toStdString(), shown) << typed;
    }
}

TEST_F(CodecSettingTest, SaveWritesTheEditsToEveryDevice)
{
    // Read before the dialog opens so unedited fields can be compared after Save.
    const CZYChnCodeCfg before = Stored(kH265Twin);
    auto dialog = Open({kH265Camera, kH265Twin});
    auto& left = dialog->Left();
    auto& right = dialog->Right();
    Choose(left.resolution, QStringLiteral("1280x720")); // same group: no reboot
    left.quality->setCurrentIndex(2);
    Q_EMIT left.quality->activated(2);
    Choose(right.frameRate, QStringLiteral("15"));
    left.iFrameInterval->setText(QStringLiteral("40"));
    // One Save writes both cameras with the same edits.
    QTest::mouseClick(dialog->SaveButton(), Qt::LeftButton);

    EXPECT_TRUE(CDlgTip::shownMessages().isEmpty()) << "no reboot prompt";
    EXPECT_EQ(dialog->SuccessCount(), 2);
    EXPECT_EQ(dialog->FailureCount(), 0);
    EXPECT_TRUE(dialog->Ended());
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    for (Device device : {kH265Camera, kH265Twin}) {
        const CZYChnCodeCfg after = Stored(device);
        EXPECT_EQ(after.GetCurReType(1).GetZYSize(), CZYSize(1280, 720));
        EXPECT_EQ(after.GetStreamQuality(1), 2);
        EXPECT_EQ(after.GetStreamGOP(1), 40);
        EXPECT_EQ(after.GetStreamCurFPS(2), 15);
        // The main bit rate is recomputed from 1280x720, quality 2 and 25 fps rather than kept.
        EXPECT_EQ(after.GetStreamBitrate(1), after.GetStreamBitRateValue(1, CZYSize(1280, 720), 2, 25));
        // The alarm recording follows the main stream.
        EXPECT_EQ(after.GetCurReType(4).GetZYSize(), CZYSize(1280, 720));
        // What was not edited stays as it was.
        EXPECT_EQ(after.GetCurCompression(1), before.GetCurCompression(1));
        EXPECT_EQ(after.GetCuriEncProfile(1), before.GetCuriEncProfile(1));
        EXPECT_EQ(after.GetStreamCurFPS(1), before.GetStreamCurFPS(1));
        EXPECT_EQ(after.GetStreamCurBRC(1), before.GetStreamCurBRC(1));
        EXPECT_EQ(after.GetCurReType(2).GetZYSize(), before.GetCurReType(2).GetZYSize());
        EXPECT_EQ(after.GetStreamQuality(2), before.GetStreamQuality(2));
        // The sub-stream's bit rate follows its new frame rate at the same quality.
        EXPECT_EQ(after.GetStreamBitrate(2),
                  after.GetStreamBitRateValue(2, before.GetCurReType(2).GetZYSize(),
                                              before.GetStreamQuality(2), 15));
        EXPECT_EQ(after.GetStreamGOP(2), before.GetStreamGOP(2));
        EXPECT_EQ(after.GetIsStreamAudioEnable(2), before.GetIsStreamAudioEnable(2));
        EXPECT_EQ(after.GetCurReType(3).GetZYSize(), before.GetCurReType(3).GetZYSize());
    }
}

TEST_F(CodecSettingTest, AChangeOfGroupAsksEachDeviceUntilOneAgrees)
{
    // kH265Camera is listed twice, so three writes reach two devices.
    auto dialog = Open({kH265Camera, kH265Twin, kH265Camera});
    Choose(dialog->Left().resolution, QStringLiteral("2560x1440"));
    CDlgTip::setNextAnswer(2); // first device: the prompt is closed
    CDlgTip::setNextAnswer(1); // second device: OK
    dialog->OnBnClickedSave();
    const auto shown = CDlgTip::shownMessages();
    ASSERT_EQ(shown.size(), 2) << "the object holds the new size after the second device";
    EXPECT_EQ(shown[0].text, CLanguage::Text("Config.RebootPrompt"));
    // Closing the first prompt counts the first entry as failed; once the second accepts, the
    // third entry, the first camera again, is written without a prompt: 1 failure, 2 successes.
    EXPECT_EQ(dialog->FailureCount(), 1);
    EXPECT_EQ(dialog->SuccessCount(), 2);
    EXPECT_EQ(Stored(kH265Twin).GetCurReType(1).GetZYSize(), CZYSize(2560, 1440));
    EXPECT_EQ(Stored(kH265Camera).GetCurReType(1).GetZYSize(), CZYSize(2560, 1440)) << "written as the third";
}

TEST_F(CodecSettingTest, UnreachableDevicesCountAsFailures)
{
    // A correct login, the same camera with a wrong password, and an address no simulated device
    // holds.
    m_urls = {Url(kH264Camera), Url(kH264Camera, "wrong"), CZYUrl("zoxa://admin:pw@127.20.9.9:9600/")};
    CDlgCodecSetting dialog(nullptr, &m_urls);
    dialog.show();
    dialog.OnInitDialog();
    dialog.OnBnClickedSave();
    EXPECT_EQ(dialog.SuccessCount(), 1);
    EXPECT_EQ(dialog.FailureCount(), 2);
    // Only the correct login wrote, so the counter is 1 although the camera was listed twice.
    EXPECT_EQ(Writes(kH264Camera), 1);
}

TEST_F(CodecSettingTest, APasswordChangedElsewhereIsRefusedWhenTheDialogOpensAgain)
{
    // The dialog opened and closed: the session's link stands on for a few seconds.
    {
        auto dialog = Open({kH264Camera});
        ASSERT_FALSE(dialog->Ended());
        dialog->close();
    }
    ASSERT_EQ(CountDeviceConnections("127.20.1.1", 9600).open, 1) << "the closed dialog's link stands";
    // Changes the password over a separate plain connection; 0 is its success return.
    ASSERT_EQ(PlainDeviceClient::ChangePassword("127.20.1.1", 9600, "admin", "pw", "n3w-pw"), 0);

    // Encoding again with the old password still in the list: the login fails, as it always did.
    std::vector<CZYUrl> old{Url(kH264Camera)};
    CDlgCodecSetting refused(nullptr, &old);
    CDlgTip::setNextAnswer(1);
    refused.show();
    refused.OnInitDialog();
    // A refused login ends the dialog inside OnInitDialog: Rejected, hidden, with one tip naming
    // the cause.
    EXPECT_TRUE(refused.Ended());
    EXPECT_EQ(refused.result(), QDialog::Rejected);
    EXPECT_FALSE(refused.isVisible());
    const auto shown = CDlgTip::shownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, LoginFailure::Text(SDK_LOGIN_WRONG_PASSWORD)) << "says why";

    // With the new password it opens, and its Save reaches the camera.
    m_urls = {Url(kH264Camera, "n3w-pw")};
    CDlgCodecSetting dialog(nullptr, &m_urls);
    dialog.show();
    dialog.OnInitDialog();
    ASSERT_FALSE(dialog.Ended());
    Choose(dialog.Right().frameRate, QStringLiteral("15"));
    QTest::mouseClick(dialog.SaveButton(), Qt::LeftButton);
    EXPECT_EQ(dialog.SuccessCount(), 1);
    EXPECT_EQ(Writes(kH264Camera), 1);
    EXPECT_EQ(Stored(kH264Camera).GetStreamCurFPS(2), 15);
}

TEST_F(CodecSettingTest, FisheyeChannelCannotBeSaved)
{
    auto dialog = Open({kFisheyeCamera});
    // Save and Refresh are off for the fisheye channel; with streams none the right column is
    // empty and its rate control disabled.
    EXPECT_FALSE(dialog->SaveButton()->isEnabled());
    EXPECT_FALSE(dialog->RefreshButton()->isEnabled());
    EXPECT_EQ(dialog->Right().stream->count(), 0);
    EXPECT_EQ(dialog->Right().resolution->count(), 0) << "no right stream, nothing to show";
    EXPECT_EQ(dialog->Right().compression->count(), 0);
    EXPECT_FALSE(dialog->Right().rateControl->isEnabled());
}

TEST_F(CodecSettingTest, RecorderChannelsAndRefreshKeepsTheChannel)
{
    auto dialog = Open({kRecorder});
    const std::string net = Tr("info_chtype.net");
    // A recorder's network channels are numbered from 1 with the translated channel type appended.
    EXPECT_EQ(Texts(dialog->ChannelList()), (Strings{"1_" + net, "2_" + net, "3_" + net}));
    Choose(dialog->ChannelList(), QString::fromStdString("3_" + net));
    // Refresh reloads the codec but keeps the chosen third channel: list index 2, also the
    // zero-based channel in Configuration.
    dialog->LoadDeviceCodec();
    EXPECT_EQ(dialog->ChannelList()->currentIndex(), 2);
    EXPECT_EQ(dialog->Configuration().m_nChannel, 2);
    ZYHANDLE session = 0;
    // A session is opened directly to call the static per-channel check.
    ASSERT_EQ(ZYDeviceOpen(&session, Url(kRecorder), 0, nullptr), ZY_OK);
    EXPECT_TRUE(CDlgCodecSetting::IsChannelCodecEditable(session, 0))
        << "the digital channel shows its picture";
    ZYHANDLE camera = 0;
    ASSERT_EQ(ZYDeviceOpen(&camera, Url(kH264Camera), 0, nullptr), ZY_OK);
    EXPECT_TRUE(CDlgCodecSetting::IsChannelCodecEditable(camera, 0));
    EXPECT_FALSE(CDlgCodecSetting::IsChannelCodecEditable(camera, 7))
        << "the camera refuses a channel it lacks";
}

TEST_F(CodecSettingTest, RecorderOwnChannelsAreAlwaysEditable)
{
    auto dialog = Open({kHybridRecorder});
    const std::string net = Tr("info_chtype.net");
    // local_channels 2 and channels 2 give four entries: own channels bare, network ones with the
    // type suffix.
    EXPECT_EQ(Texts(dialog->ChannelList()), (Strings{"1", "2", "3_" + net, "4_" + net}));
    // The device says no picture may be set on any channel; its own channels are editable anyway.
    EXPECT_TRUE(dialog->SaveButton()->isEnabled());
    Choose(dialog->ChannelList(), QString::fromStdString("3_" + net));
    // A network channel follows the device's refusal and disables Save and Refresh; own channel 2
    // enables Save again.
    EXPECT_FALSE(dialog->SaveButton()->isEnabled());
    EXPECT_FALSE(dialog->RefreshButton()->isEnabled());
    Choose(dialog->ChannelList(), QStringLiteral("2"));
    EXPECT_TRUE(dialog->SaveButton()->isEnabled());
}

TEST_F(CodecSettingTest, LoadFailuresEndTheDialogWithCancel)
{
    std::vector<CZYUrl> none;
    CDlgCodecSetting empty(nullptr, &none);
    // An empty list and a null pointer both end Rejected without any tip.
    EXPECT_EQ(empty.exec(), QDialog::Rejected);
    CDlgCodecSetting missing(nullptr, nullptr);
    EXPECT_EQ(missing.exec(), QDialog::Rejected);
    EXPECT_TRUE(CDlgTip::shownMessages().isEmpty());

    std::vector<CZYUrl> refused{Url(kH264Camera, "wrong")};
    CDlgCodecSetting dialog(nullptr, &refused);
    // The queued answer closes the login-failure tip, so exec returns Rejected.
    CDlgTip::setNextAnswer(1);
    EXPECT_EQ(dialog.exec(), QDialog::Rejected);
    const auto shown = CDlgTip::shownMessages();
    ASSERT_EQ(shown.size(), 1);
    EXPECT_EQ(shown[0].text, LoginFailure::Text(SDK_LOGIN_WRONG_PASSWORD)) << "says why";
}

} // namespace

namespace {

// Pictures of the encoding dialog on an H.264 and an H.265 camera and of the PTZ dialog, in
// English, Chinese and Arabic; saved as PNG when KESTREL_SHOT_DIR is set.
class EncodingScreens : public CodecSettingTest
{
protected:
    void TearDown() override
    {
        // Restores English and its text direction before the base teardown, so the Arabic
        // direction does not carry into later tests.
        LoadLanguage("eng.lang");
        CodecSettingTest::TearDown();
    }
    // As the program does: the texts, then their direction.
    static bool LoadLanguage(const char* file)
    {
        const bool loaded = CLanguage::GetInstance()->Load(
            QStringLiteral(KESTREL_SOURCE_DIR "/resources/Config File/Lang/") + QString::fromLatin1(file),
            true);
        // Direction is applied after the texts load, from the language just loaded.
        TextDirectionStyle::Apply(CLanguage::Direction());
        return loaded;
    }
    static void Shoot(QWidget* widget, const QString& name)
    {
        const QImage picture = widget->grab().toImage();
        // grab must give an image of the widget's own size.
        EXPECT_EQ(picture.size(), widget->size()) << name.toStdString();
        const QString folder = qEnvironmentVariable("KESTREL_SHOT_DIR");
        // Without KESTREL_SHOT_DIR nothing is written; the size check still runs.
        if (!folder.isEmpty()) {
            EXPECT_TRUE(picture.save(folder + QLatin1Char('/') + name + QStringLiteral(".png")));
        }
    }
};

TEST_F(EncodingScreens, EncodingAndPtzDialogsInBothLanguages)
{
    // Each language file must load; the suffix -eng, -chs or -Ar names the pictures.
    for (const char* language : {"eng", "chs", "Ar"}) {
        ASSERT_TRUE(LoadLanguage((std::string(language) + ".lang").c_str()));
        const QString suffix = QLatin1Char('-') + QString::fromLatin1(language);
        auto h264 = Open({kH264Camera});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(h264.get()));
        EXPECT_EQ(h264->windowTitle(), CLanguage::Text("ck.ModifyCodec"));
        Shoot(h264.get(), QStringLiteral("encoding-h264") + suffix);
        auto h265 = Open({kH265Camera});
        ASSERT_TRUE(QTest::qWaitForWindowExposed(h265.get()));
        Shoot(h265.get(), QStringLiteral("encoding-h265") + suffix);

        ZYHANDLE session = 0;
        // The PTZ dialog takes an open session rather than URLs, so one is opened on the H.264
        // camera per language.
        ASSERT_EQ(ZYDeviceOpen(&session, Url(kH264Camera), 0, nullptr), ZY_OK);
        CDlgPTZControl ptz(nullptr, session);
        ptz.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ptz));
        Shoot(&ptz, QStringLiteral("ptz") + suffix);
    }
}

} // namespace
