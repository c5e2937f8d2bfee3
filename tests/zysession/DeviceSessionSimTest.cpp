// The session library against the simulator over the real TCP session: every read answers the
// device's own object, and each read-modify-write changes exactly what was written on the device.

#include "CZYAbilityFunctionOption.h"
#include "CZYChannelSetting.h"
#include "CZYChannelsState.h"
#include "CZYChnOSDCfg.h"
#include "CZYCodeCfg.h"
#include "CZYDeviceInfo.h"
#include "CZYFishEyeChnShow.h"
#include "CZYPasswordRule.h"
#include "CZYPtzAdvCfg.h"
#include "CZYPtzPresetPointCfg.h"
#include "CZYSearchIPCInfo.h"
#include "CZYUrl.h"
#include "PlainDeviceClient.h"
#include "SimulatorFixture.h"
#include "WaitUntil.h"
#include "ZYNetCGI.h"

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

namespace {

using Bytes = std::vector<std::uint8_t>;

class DeviceSessionSimTest : public SimulatorFixture
{
};

// The password inside the URL is p@ss:w/rd@: each of its "@" is doubled and a single "@" then
// separates it from the host, which is why "@@@" appears before the address.
TEST_F(DeviceSessionSimTest, PasswordWithAtSignsOpensTheSession)
{
    // The caller's form, every "@" of the password doubled, parsed back to the real password.
    const std::string url = Url(kCameraIp);
    EXPECT_EQ(url, "zoxa://admin:p@@ss:w/rd@@@127.20.0.1:9600/");
    // The handle starts at 0 so the check below proves a successful open wrote a real session into
    // it.
    ZYHANDLE session = 0;
    ASSERT_EQ(ZYDeviceOpen(&session, CZYUrl(url), 0, nullptr), ZY_OK);
    EXPECT_NE(session, 0);
    CZYDeviceInfo info;
    // A device-info read after the open shows the session is logged in and usable.
    EXPECT_EQ(ZYDeviceIoControl(session, ZY_CMD_GET_DEVICE_INFO, nullptr, &info, 5000), ZY_OK);

    struct Case
    {
        std::string url;
        int expected;
    };
    // Each case shows how one break in the URL is reported: an odd "@" or a missing port is a URL
    // error, bad credentials are a login error, and a port with no listener is a connect error.
    const Case cases[] = {
        {"zoxa://admin:p@ss:w/rd@@127.20.0.1:9600/", ZY_ERR_INVALID_URL}, // an "@" left single
        {"zoxa://admin:p@@ss:w/rd@127.20.0.1:9600/", ZY_ERR_LOGIN},       // the last "@" lost
        {"zoxa://admin@127.20.0.1:9600/", ZY_ERR_LOGIN},                  // no password
        {"zoxa://nobody:p@@ss:w/rd@@@127.20.0.1:9600/", ZY_ERR_LOGIN},    // no such user
        {"zoxa://admin:p@@ss:w/rd@@@127.20.0.1:9700/", ZY_ERR_CONNECT},   // nothing listens
        {"zoxa://admin:p@@ss:w/rd@@@127.20.0.1/", ZY_ERR_INVALID_URL},
    };
    for (const Case& c : cases) {
        // Setting the handle to 5 before each failing open shows that a failed open resets it to 0
        // rather than leaving the caller's value.
        session = 5;
        EXPECT_EQ(ZYDeviceOpen(&session, CZYUrl(c.url), 0, nullptr), c.expected) << c.url;
        EXPECT_EQ(session, 0) << c.url;
    }
    // Only the first open is counted as a login by the device; none of the six refused URLs adds
    // to loginCount.
    EXPECT_EQ(Device(0).loginCount, 1);
}

TEST_F(DeviceSessionSimTest, ReadsAnswerTheDevicesObjects)
{
    const ZYHANDLE camera = Open(kCameraIp);
    const ZYHANDLE recorder = Open(kRecorderIp);
    // These are copies of the simulator's state, taken before any call, so they stay fixed while
    // the reads run.
    const auto cam = Device(0).zy;
    const auto rec = Device(1).zy;

    CZYDeviceInfo info;
    ASSERT_EQ(ZYDeviceIoControl(camera, ZY_CMD_GET_DEVICE_INFO, nullptr, &info, 5000), ZY_OK);
    // Comparing the serialized bytes checks every field of the object, not only the few asserted
    // below.
    EXPECT_EQ(info.Serialize(), cam.deviceInfo.Serialize());
    EXPECT_EQ(info.m_wChannelCount, 1);
    EXPECT_FALSE(info.bIsUvr());
    // The same object is read again from the recorder, so the result must fully replace the
    // camera's answer.
    ASSERT_EQ(ZYDeviceIoControl(recorder, ZY_CMD_GET_DEVICE_INFO, nullptr, &info, 5000), ZY_OK);
    EXPECT_TRUE(info.bIsUvr());
    EXPECT_EQ(info.m_wDigitChannelCount, 4);

    CZYAbilityFunctionOption ability;
    ASSERT_EQ(ZYDeviceIoControl(camera, ZY_CMD_GET_ABILITY, nullptr, &ability, 5000), ZY_OK);
    EXPECT_TRUE(ability.IsSupportFunctionOpt(ZY_FUNC_PASSWORD_RULE));
    CZYPasswordRule rule;
    ASSERT_EQ(ZYDeviceIoControl(camera, ZY_CMD_GET_PASSWORD_RULE, nullptr, &rule, 5000), ZY_OK);
    EXPECT_EQ(rule.Serialize(), cam.passwordRule.Serialize());

    CZYSearchIPCInfo found;
    ASSERT_EQ(ZYDeviceIoControl(recorder, ZY_CMD_SEARCH_IPC, nullptr, &found, 5000), ZY_OK);
    EXPECT_EQ(found.Serialize(), rec.foundCameras.Serialize());
    // A non-empty list keeps the equality above from passing between two empty lists.
    EXPECT_FALSE(found.m_entries.empty());
    CZYChannelsState states;
    ASSERT_EQ(ZYDeviceIoControl(recorder, ZY_CMD_GET_CHANNELS_STATE, nullptr, &states, 5000), ZY_OK);
    EXPECT_EQ(states.m_states.size(), 4u);

    CZYCodeCfg codec;
    ASSERT_EQ(ZYDeviceIoControl(camera, ZY_CMD_GET_CODEC_CFG, nullptr, &codec, 5000), ZY_OK);
    // The assertion stops the test before the pointer is dereferenced below.
    ASSERT_NE(codec.GetChnCodeCfg(0), nullptr);
    EXPECT_EQ(codec.GetChnCodeCfg(0)->GetCurReType(1).GetZYSize(), CZYSize(1920, 1080));
    EXPECT_EQ(codec.GetChnCodeCfg(0)->GetStreamCurFPS(1), 25);
    EXPECT_EQ(codec.GetChnCodeCfg(0)->GetCurReType(2).GetZYSize(), CZYSize(640, 360));

    CZYPtzAdvCfg adv;
    // The type is a query field sent with the request, and the check below shows the answer keeps
    // it.
    adv.m_nType = 2;
    ASSERT_EQ(ZYDeviceIoControl(camera, ZY_CMD_GET_PTZ_ADV_CFG, nullptr, &adv, 5000), ZY_OK);
    EXPECT_EQ(adv.m_nType, 2) << "the query comes back";
    EXPECT_EQ(adv.m_preset.coPreset_info_size(), cam.presets.coPreset_info_size());
    CZYPtzPresetPointCfg presets;
    presets.m_nFlag = 1;
    ASSERT_EQ(ZYDeviceIoControl(camera, ZY_CMD_GET_PTZ_PRESET_CFG, nullptr, &presets, 5000), ZY_OK);
    EXPECT_EQ(presets.m_nFlag, 1);
    EXPECT_EQ(presets.coPreset_info_size(), 2);

    CZYFishEyeChnShow show;
    // 77 is only a marker that the device's answer must overwrite; the expected answer is 1.
    show.m_nShow = 77;
    ASSERT_EQ(ZYDeviceIoControl(camera, ZY_CMD_GET_FISHEYE_CHN_SHOW, nullptr, &show, 5000), ZY_OK);
    EXPECT_EQ(show.m_nShow, 1) << "by default a camera's encoding may be set";

    // Queries of channels the device does not have are refused and leave the object alone.
    struct Refused
    {
        // Each refused query pairs a command with an object whose channel field the camera cannot
        // answer.
        unsigned command;
        IZYConfig* object;
    };
    CZYChnOSDCfg osd;
    // The camera reports one channel, so channel 1, channel 7 and channel -1 are all out of range.
    osd.m_nChannel = 1;
    CZYCodeCfg codec2;
    codec2.m_nChannel = 7;
    CZYFishEyeChnShow show2;
    show2.m_nChannel = -1;
    for (const Refused& r : {Refused{ZY_CMD_GET_OSD_CFG, &osd}, Refused{ZY_CMD_GET_CODEC_CFG, &codec2},
                             Refused{ZY_CMD_GET_FISHEYE_CHN_SHOW, &show2}}) {
        // The bytes taken before the call show that a refused query writes nothing into the
        // object.
        const Bytes before = r.object->Serialize();
        EXPECT_EQ(ZYDeviceIoControl(camera, r.command, nullptr, r.object, 5000), ZY_ERR_DEVICE) << r.command;
        EXPECT_EQ(r.object->Serialize(), before) << r.command;
    }
}

TEST_F(DeviceSessionSimTest, OsdReadModifyWriteChangesOnlyWhatWasWritten)
{
    const ZYHANDLE recorder = Open(kRecorderIp);
    // The device state is copied before the write so every field can be compared after it.
    const auto before = Device(1).zy;
    CZYChnOSDCfg osd;
    // Channels are counted from 0, so channel 2 is the third one, named "CH3".
    osd.m_nChannel = 2;
    ASSERT_EQ(ZYDeviceIoControl(recorder, ZY_CMD_GET_OSD_CFG, nullptr, &osd, 5000), ZY_OK);
    EXPECT_EQ(osd.GetOSDName(), "CH3");
    // The length 6 is the number of characters in "Gate 3".
    osd.SetOSDName("Gate 3", 6);
    osd.m_elements[0].m_nShow = 1;
    ASSERT_EQ(ZYDeviceIoControl(recorder, ZY_CMD_SET_OSD_CFG, &osd, nullptr, 5000), ZY_OK);

    const auto after = Device(1).zy;
    EXPECT_EQ(after.osd[2].GetOSDName(), "Gate 3");
    EXPECT_EQ(after.osd[2].m_elements[0].m_nShow, 1);
    // The expected object is the old channel with the same two edits applied; equal bytes mean the
    // write changed nothing else.
    CZYChnOSDCfg expected = before.osd[2];
    expected.SetOSDName("Gate 3", 6);
    expected.m_elements[0].m_nShow = 1;
    EXPECT_EQ(after.osd[2].Serialize(), expected.Serialize()) << "nothing else of the channel changed";
    for (std::size_t i : {0u, 1u, 3u})
        EXPECT_EQ(after.osd[i].Serialize(), before.osd[i].Serialize()) << "channel " << i;
    // A single set request must reach the device as exactly one write.
    EXPECT_EQ(after.writeCount, before.writeCount + 1);
}

TEST_F(DeviceSessionSimTest, CodecReadModifyWriteChangesOnlyWhatWasWritten)
{
    const ZYHANDLE recorder = Open(kRecorderIp);
    const auto before = Device(1).zy;
    CZYCodeCfg cfg;
    cfg.m_nChannel = 1;
    ASSERT_EQ(ZYDeviceIoControl(recorder, ZY_CMD_GET_CODEC_CFG, nullptr, &cfg, 5000), ZY_OK);
    CZYChnCodeCfg* channel = cfg.GetChnCodeCfg(1);
    ASSERT_NE(channel, nullptr);
    // The resolution type is looked up by size from the channel's own list of supported
    // main-stream resolutions.
    channel->SetCurReType(1, channel->GetMainstreamSupportResolutionTypeByRetype(CZYSize(1280, 720)));
    channel->SetStreamCurFPS(1, 15);
    channel->SetStreamBitrate(1, 2048);
    channel->SetCurCompression(1, 8);
    channel->SetStreamQuality(2, 1);
    ASSERT_EQ(ZYDeviceIoControl(recorder, ZY_CMD_SET_CODEC_CFG, &cfg, nullptr, 5000), ZY_OK);

    const auto after = Device(1).zy;
    const CZYChnCodeCfg& stored = after.codec[1];
    EXPECT_EQ(stored.GetCurReType(1).GetZYSize(), CZYSize(1280, 720));
    EXPECT_EQ(stored.GetStreamCurFPS(1), 15);
    EXPECT_EQ(stored.GetStreamBitrate(1), 2048);
    EXPECT_EQ(stored.GetCurCompression(1), 8);
    EXPECT_EQ(stored.GetStreamQuality(2), 1);
    CZYChnCodeCfg expected = before.codec[1];
    expected.SetCurReType(1, expected.GetMainstreamSupportResolutionTypeByRetype(CZYSize(1280, 720)));
    expected.SetStreamCurFPS(1, 15);
    expected.SetStreamBitrate(1, 2048);
    expected.SetCurCompression(1, 8);
    expected.SetStreamQuality(2, 1);
    // Each channel is wrapped in a one-channel CZYCodeCfg so that the comparison runs through
    // CZYCodeCfg::Serialize.
    CZYCodeCfg a;
    CZYCodeCfg b;
    a.SetChnCodeCfg(stored);
    b.SetChnCodeCfg(expected);
    EXPECT_EQ(a.Serialize(), b.Serialize()) << "nothing else of the channel changed";
    // Channels 0, 2 and 3 were not edited and must match the earlier copy.
    for (std::size_t i : {0u, 2u, 3u}) {
        CZYCodeCfg x;
        CZYCodeCfg y;
        x.SetChnCodeCfg(after.codec[i]);
        y.SetChnCodeCfg(before.codec[i]);
        EXPECT_EQ(x.Serialize(), y.Serialize()) << "channel " << i;
    }
}

TEST_F(DeviceSessionSimTest, ChannelTableReadModifyWriteChangesOnlyThatChannel)
{
    const ZYHANDLE recorder = Open(kRecorderIp);
    const auto before = Device(1).zy;
    CZYChannelSetting table;
    ASSERT_EQ(ZYDeviceIoControl(recorder, ZY_CMD_GET_CHANNEL_SETTING, nullptr, &table, 5000), ZY_OK);
    // Four entries, matching the recorder's four digital channels reported in the earlier test.
    ASSERT_EQ(table.GetChnCount(), 4);
    CZYSingleChnSetting* entry = table.GetChnSetting(2);
    ASSERT_NE(entry, nullptr);
    entry->m_bEnable = true;
    entry->m_nProtocol = 1;
    entry->m_strIp = "127.0.9.2";
    entry->m_nPort = 8080;
    entry->m_strUserName = "admin";
    // A password holding "@" must be stored exactly as given.
    entry->m_strPassword = "x@y";
    ASSERT_EQ(ZYDeviceIoControl(recorder, ZY_CMD_SET_CHANNEL_SETTING, &table, nullptr, 5000), ZY_OK);

    const auto after = Device(1).zy;
    const CZYSingleChnSetting* stored = after.channels.GetChnSetting(2);
    ASSERT_NE(stored, nullptr);
    EXPECT_TRUE(stored->m_bEnable);
    EXPECT_EQ(stored->m_nProtocol, 1);
    EXPECT_EQ(stored->m_strIp, "127.0.9.2");
    EXPECT_EQ(stored->m_nPort, 8080);
    EXPECT_EQ(stored->m_strPassword, "x@y");
    // The expected table is the old one with only entry 2 replaced by the edited entry.
    CZYChannelSetting expected = before.channels;
    *expected.GetChnSetting(2) = *entry;
    EXPECT_EQ(after.channels.Serialize(), expected.Serialize()) << "other channels untouched";
    // A channel just given a camera connects first and has connected by the next state read.
    EXPECT_EQ(after.channelStates.GetChnState(2)->m_nState, CZYChannelState::kConnecting);
    CZYChannelsState seen;
    ASSERT_EQ(ZYDeviceIoControl(recorder, ZY_CMD_GET_CHANNELS_STATE, nullptr, &seen, 5000), ZY_OK);
    EXPECT_EQ(seen.GetChnState(2)->m_nState, CZYChannelState::kConnecting);
    // The read above still reported kConnecting, yet the device now holds kConnected: the state
    // moves on only after a read has reported the connecting state.
    EXPECT_EQ(Device(1).zy.channelStates.GetChnState(2)->m_nState, CZYChannelState::kConnected);
    // Channel 0 was not touched, so its state is the same as before the write.
    EXPECT_EQ(after.channelStates.GetChnState(0)->m_nState, before.channelStates.GetChnState(0)->m_nState);

    // A table of another size is refused and changes nothing.
    table.m_channels.pop_back();
    // The table now has three entries against the recorder's four, and the set is refused.
    EXPECT_EQ(ZYDeviceIoControl(recorder, ZY_CMD_SET_CHANNEL_SETTING, &table, nullptr, 5000), ZY_ERR_DEVICE);
    EXPECT_EQ(Device(1).zy.channels.Serialize(), after.channels.Serialize());
}

TEST_F(DeviceSessionSimTest, PresetIsStoredFromTheOutputPosition)
{
    const ZYHANDLE camera = Open(kCameraIp);
    const auto before = Device(0).zy;
    CZYPtzAdvCfg adv;
    adv.m_nType = 2;
    // The advanced PTZ read of type 2 supplies the current preset list that the new point is
    // appended to.
    ASSERT_EQ(ZYDeviceIoControl(camera, ZY_CMD_GET_PTZ_ADV_CFG, nullptr, &adv, 5000), ZY_OK);
    CZYPtzPresetPoint point;
    point.set_preset_num(12);
    point.set_speed(5);
    point.set_dwell_time(5);
    point.set_preset_name(CZYString("gate"));
    adv.m_preset.add_coPreset_info(point);
    // The current index points at the new last point, and that point is what the device stores.
    adv.m_preset.set_cur_index(adv.m_preset.coPreset_info_size() - 1);
    // The preset object is passed in the output argument position, with nullptr as input, and the
    // device still reads the point from it.
    ASSERT_EQ(ZYDeviceIoControl(camera, ZY_CMD_SET_PTZ_PRESET, nullptr, &adv.m_preset, 5000), ZY_OK);

    const auto after = Device(0).zy;
    ASSERT_EQ(after.presets.coPreset_info_size(), before.presets.coPreset_info_size() + 1);
    const CZYPtzPresetPoint* stored = after.presets.coPreset_info(after.presets.coPreset_info_size() - 1);
    EXPECT_EQ(stored->preset_num(), 12);
    EXPECT_EQ(stored->preset_name(), "gate");
    // Every earlier preset keeps its name, so the new point was appended rather than written over
    // one.
    for (int i = 0; i < before.presets.coPreset_info_size(); ++i)
        EXPECT_EQ(after.presets.coPreset_info(i)->preset_name(),
                  before.presets.coPreset_info(i)->preset_name());

    // Without a current preset there is nothing to store.
    adv.m_preset.set_cur_index(-1);
    // With the index set to -1 the store is refused and the device's preset count stays as it was.
    EXPECT_EQ(ZYDeviceIoControl(camera, ZY_CMD_SET_PTZ_PRESET, nullptr, &adv.m_preset, 5000), ZY_ERR_DEVICE);
    EXPECT_EQ(Device(0).zy.presets.coPreset_info_size(), after.presets.coPreset_info_size());
}

TEST_F(DeviceSessionSimTest, PtzCommandsReachTheDevice)
{
    const ZYHANDLE camera = Open(kCameraIp);
    // The two LEFT calls differ only in the last argument, and the log shows that value arriving
    // unchanged.
    EXPECT_EQ(ZYDevicePTZControl(camera, ZY_PTZ_LEFT, 0, 4, 4, 0, 0), ZY_OK);
    EXPECT_EQ(ZYDevicePTZControl(camera, ZY_PTZ_LEFT, 0, 4, 4, 0, 1), ZY_OK);
    EXPECT_EQ(ZYDevicePTZControl(camera, ZY_PTZ_GOTO_PRESET, 0, 0, 12, 0, 0), ZY_OK);
    EXPECT_EQ(ZYDevicePTZControl(camera, ZY_PTZ_UP, 3, 4, 4, 0, 0), ZY_ERR_DEVICE) << "no channel 3";
    const auto log = Device(0).zy.ptzCommands;
    // Only the three accepted calls are logged; the call refused for channel 3 adds no entry.
    ASSERT_EQ(log.size(), 3u);
    EXPECT_EQ(log[0], (std::array<int, 5>{ZY_PTZ_LEFT, 0, 4, 4, 0}));
    EXPECT_EQ(log[1], (std::array<int, 5>{ZY_PTZ_LEFT, 0, 4, 4, 1}));
    EXPECT_EQ(log[2], (std::array<int, 5>{ZY_PTZ_GOTO_PRESET, 0, 0, 12, 0}));
}

TEST_F(DeviceSessionSimTest, BandwidthComesFromTheRecordersWebPort)
{
    // The caller's web-interface address: the recorder's HTTP port, not its session port.
    const std::string url = CZYUrl::Compose("admin", kPassword, kRecorderIp, 80, "vrncgi/passwordencryption");
    ZYHANDLE web = 0;
    // Creating the web handle succeeds without contacting the device; problems show up on the
    // first query.
    ASSERT_EQ(ZYCGIConfigCreate(&web, url.c_str()), ZY_OK);
    // Four texts of up to 16 chars each, filled in the same order as the device's bandwidth array.
    char texts[4][16];
    ASSERT_EQ(ZYCGIConfigGetBandwidth(web, &texts), ZY_OK);
    const auto bandwidth = Device(1).zy.bandwidth;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(std::string(texts[i]), bandwidth[static_cast<std::size_t>(i)]) << i;

    // The next query reads the device again.
    m_simulator->modify(1, [](kestrel::devsim::DeviceState& d) {
        d.zy.prepare(d);
        d.zy.bandwidth = {"1Mbps", "2Mbps", "300Mbps", "400Mbps"};
    });
    // The second query returns the modified values, so the first answer was not cached.
    ASSERT_EQ(ZYCGIConfigGetBandwidth(web, &texts), ZY_OK);
    EXPECT_STREQ(texts[0], "1Mbps");
    EXPECT_STREQ(texts[3], "400Mbps");

    ZYHANDLE refused = 0;
    const std::string wrong = CZYUrl::Compose("admin", "nope", kRecorderIp, 80, "vrncgi/passwordencryption");
    // Creation succeeds even with the wrong password; ZY_ERR_LOGIN appears only when the query
    // runs.
    ASSERT_EQ(ZYCGIConfigCreate(&refused, wrong.c_str()), ZY_OK);
    EXPECT_EQ(ZYCGIConfigGetBandwidth(refused, &texts), ZY_ERR_LOGIN);

    // The web port answers nothing of the device session.
    ZYHANDLE session = 0;
    // The open on the web port is accepted; only the first session command reports
    // ZY_ERR_UNSUPPORTED.
    ASSERT_EQ(
        ZYDeviceOpen(&session, CZYUrl(CZYUrl::Compose("admin", kPassword, kRecorderIp, 80, "")), 0, nullptr),
        ZY_OK);
    CZYDeviceInfo info;
    EXPECT_EQ(ZYDeviceIoControl(session, ZY_CMD_GET_DEVICE_INFO, nullptr, &info, 5000), ZY_ERR_UNSUPPORTED);
}

TEST_F(DeviceSessionSimTest, CallsFromSeveralThreadsTakeTurns)
{
    // One shared session and one session per thread, reading and writing at once.
    const ZYHANDLE shared = Open(kRecorderIp);
    // Atomic because all four threads count failures into it at the same time.
    std::atomic<int> failures{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([&, t] {
            // Each thread opens its own session in addition to the one shared by all.
            const ZYHANDLE own = Open(kRecorderIp);
            for (int i = 0; i < 100; ++i) {
                // Odd rounds use the shared session and even rounds the thread's own, so both
                // kinds run concurrently.
                const ZYHANDLE session = i % 2 ? shared : own;
                CZYChnOSDCfg osd;
                // Each thread works only on its own channel t, so no two threads write the same
                // OSD.
                osd.m_nChannel = t;
                if (ZYDeviceIoControl(session, ZY_CMD_GET_OSD_CFG, nullptr, &osd, 5000) != ZY_OK ||
                    osd.m_nChannel != t) {
                    ++failures;
                    continue;
                }
                // Names look like "T2-17", so the final name shows which round wrote last.
                const std::string name = "T" + std::to_string(t) + "-" + std::to_string(i);
                osd.SetOSDName(name.c_str(), static_cast<int>(name.size()));
                if (ZYDeviceIoControl(session, ZY_CMD_SET_OSD_CFG, &osd, nullptr, 5000) != ZY_OK)
                    ++failures;
            }
        });
    }
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(failures.load(), 0);
    const auto device = Device(1).zy;
    // Round 99 is the last write of each thread, so each channel must end with the name "T<t>-99".
    for (int t = 0; t < 4; ++t)
        EXPECT_EQ(device.osd[static_cast<std::size_t>(t)].GetOSDName(), "T" + std::to_string(t) + "-99");
}

// Runs the fixture with an upgrade_ms line added to the fleet text it starts the simulator with.
class UpgradeSimTest : public SimulatorFixture
{
protected:
    std::string ExtraFleet() const override { return "upgrade_ms = 300\n"; }

    // The callback has no capture, so it keeps the last progress and status in static atomics that
    // the test thread reads after the upgrade ends.
    static int Observe(CZYObject*, ZYHANDLE, int progress, int status)
    {
        s_lastProgress = progress;
        s_lastStatus = status;
        return 0;
    }
    static inline std::atomic<int> s_lastProgress{-1};
    static inline std::atomic<int> s_lastStatus{-1};
};

TEST_F(UpgradeSimTest, FirmwareReachesTheDeviceWithTheRightKey)
{
    // The process id in the name keeps concurrent test runs from sharing one firmware file.
    const auto path =
        std::filesystem::temp_directory_path() / ("zy-upgrade-" + std::to_string(::getpid()) + ".upf");
    {
        std::ofstream out(path, std::ios::binary);
        // The header line is 18 bytes long, so the device expects 18 + 200000 bytes in all and
        // takes "V9.8.7" as the version.
        out << "KESTREL-FW V9.8.7\n";
        for (int i = 0; i < 200000; ++i)
            out.put(static_cast<char>(i * 7));
    }
    const std::string url = Url(kCameraIp);
    const char* key = "61619090242473735858030347471212";

    ZYHANDLE wrong = 0;
    // The open succeeds even though its third key differs from the others; the refusal only comes
    // when the upgrade starts.
    ASSERT_EQ(ZYUpgradeOpen(&wrong, url.c_str(), key, key, "00000000000000000000000000000000"), ZY_OK);
    EXPECT_EQ(ZYUpgradeStart(wrong, path.c_str()), ZY_ERR_DEVICE) << "a wrong key is refused";
    ZYUpgradeClose(wrong);

    ZYHANDLE upgrade = 0;
    ASSERT_EQ(ZYUpgradeOpen(&upgrade, url.c_str(), key, key, key), ZY_OK);
    ASSERT_EQ(ZYUpgradeAttach(upgrade, nullptr, &Observe), ZY_OK);
    ASSERT_EQ(ZYUpgradeStart(upgrade, path.c_str()), ZY_OK);
    // The status is polled every 50 ms until the upgrade finishes or fails, for at most 20
    // seconds.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (ZYUpgradeGetStatus(upgrade) != ZY_UPGRADE_FINISHED &&
           ZYUpgradeGetStatus(upgrade) != ZY_UPGRADE_FAILED && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(ZYUpgradeGetStatus(upgrade), ZY_UPGRADE_FINISHED);
    EXPECT_EQ(ZYUpgradeGetProgress(upgrade), 100);
    // The callback must have seen the final status as well as the poll.
    EXPECT_EQ(s_lastStatus.load(), ZY_UPGRADE_FINISHED);
    ZYUpgradeClose(upgrade);
    std::filesystem::remove(path);

    const auto device = Device(0);
    EXPECT_EQ(device.version, "V9.8.7");
    EXPECT_EQ(device.upgradeCount, 1);
    // The firmware size is the 18-byte header plus the 200000 filler bytes written above.
    EXPECT_EQ(device.firmwareSize, 18u + 200000u);
}

TEST_F(UpgradeSimTest, ARestartAbandonsAnUpgradeUnderWayAndANewOneBegins)
{
    // Another client restarts the camera while it installs: the upgrade fails, and the next one is
    // taken, where a device still "installing" would refuse it as busy for good.
    m_simulator->modify(0, [](kestrel::devsim::DeviceState& d) { d.upgradeMs = 60000; });
    // The 60000 ms upgradeMs set just above keeps the device installing long enough for the
    // restart to land while the upgrade is applying.
    const auto path =
        std::filesystem::temp_directory_path() / ("zy-upgrade-restart-" + std::to_string(::getpid()) + ".upf");
    {
        std::ofstream out(path, std::ios::binary);
        out << "KESTREL-FW V9.8.8\n" << std::string(100000, 'x');
    }
    const std::string url = Url(kCameraIp);
    const char* key = "61619090242473735858030347471212";
    ZYHANDLE first = 0;
    ASSERT_EQ(ZYUpgradeOpen(&first, url.c_str(), key, key, key), ZY_OK);
    ASSERT_EQ(ZYUpgradeStart(first, path.c_str()), ZY_OK);
    // The restart is sent only once the upgrade has reached the applying stage.
    ASSERT_TRUE(WaitUntil([&] { return ZYUpgradeGetStatus(first) == ZY_UPGRADE_APPLYING; }, std::chrono::seconds(10)));
    {
        // A separate plain connection logs in and asks for the restart; leaving the scope closes
        // it.
        PlainDeviceClient other(kCameraIp, kPort);
        ASSERT_EQ(other.Login("admin", kPassword), 0);
        ASSERT_EQ(other.Reboot(), 0);
    }
    EXPECT_TRUE(WaitUntil([&] { return ZYUpgradeGetStatus(first) == ZY_UPGRADE_FAILED; }, std::chrono::seconds(10)));
    ZYUpgradeClose(first);

    ZYHANDLE second = 0;
    ASSERT_EQ(ZYUpgradeOpen(&second, url.c_str(), key, key, key), ZY_OK);
    // The second upgrade is accepted, so the restart cleared the abandoned one.
    EXPECT_EQ(ZYUpgradeStart(second, path.c_str()), ZY_OK) << "refused as another upgrade under way";
    ZYUpgradeClose(second);
    std::filesystem::remove(path);
}

} // namespace
