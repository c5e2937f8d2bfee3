#include "FakeDevice.h"
#include "ZYCore.h"
#include "ZYWireCommands.h"

#include <functional>
#include <gtest/gtest.h>
#include <memory>

namespace {

class DeviceSessionTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_device = MakeFakeDevice();
        ZYSetDeviceTransportFactory(FakeDevice::Factory(m_device));
        CZYUrl url(CZYUrl::Compose("admin", "p@ss:w/rd@", "127.0.0.9", 34567, ""));
        ASSERT_EQ(ZYDeviceOpen(&m_session, url, 0, nullptr), ZY_OK);
        ASSERT_NE(m_session, 0);
        m_device->commands.clear();
    }
    void TearDown() override { ZYSetDeviceTransportFactory({}); }

    std::shared_ptr<FakeDeviceState> m_device;
    ZYHANDLE m_session = 0;
};

TEST(ZYDeviceOpen, ChecksTheAddressAndTheLogin)
{
    auto device = MakeFakeDevice();
    ZYHANDLE session = 77;
    ZYSetDeviceTransportFactory({});
    EXPECT_EQ(ZYDeviceOpen(&session, CZYUrl("zoxa://admin:p@@ss:w/rd@@@127.0.0.9:34567/"), 0, nullptr),
              ZY_ERR_CONNECT)
        << "nothing listens there";
    EXPECT_EQ(session, 0);

    ZYSetDeviceTransportFactory(FakeDevice::Factory(device));
    session = 77;
    EXPECT_EQ(ZYDeviceOpen(&session, CZYUrl("zoxa://admin@127.0.0.9"), 0, nullptr), ZY_ERR_INVALID_URL);
    EXPECT_EQ(session, 0);
    EXPECT_EQ(ZYDeviceOpen(nullptr, CZYUrl("zoxa://admin@127.0.0.9:1/"), 0, nullptr), ZY_ERR_INVALID_PARAM);
    // The password as the callers write it: every "@" doubled.
    EXPECT_EQ(ZYDeviceOpen(&session, CZYUrl("zoxa://admin:p@@ss:w/rd@127.0.0.9:34567/"), 0, nullptr),
              ZY_ERR_LOGIN)
        << "the last '@' of the password was not doubled";
    EXPECT_EQ(ZYDeviceOpen(&session, CZYUrl("zoxa://admin:p@ss:w/rd@@127.0.0.9:34567/"), 0, nullptr),
              ZY_ERR_INVALID_URL)
        << "an undoubled '@' ends the password early";
    EXPECT_EQ(ZYDeviceOpen(&session,
                           CZYUrl("zoxa://admin:p@@ss:w/rd@@@127.0.0.9:34567/mode=real&idc=1&ids=1"), 0,
                           nullptr),
              ZY_OK);
    EXPECT_NE(session, 0);
    ZYHANDLE second = 0;
    EXPECT_EQ(ZYDeviceOpen(&second, CZYUrl("zoxa://admin:p@@ss:w/rd@@@127.0.0.9:34567/"), 0, nullptr), ZY_OK);
    EXPECT_EQ(second, session) << "one session per device, user name and password";
    ZYSetDeviceTransportFactory({});
}

// Every command of the table with its object: the right class goes through, another class or a
// null object is refused before anything is sent.
struct CommandCase
{
    unsigned int command;
    std::function<std::unique_ptr<IZYConfig>()> make;
    bool objectInOutput;
};

TEST_F(DeviceSessionTest, EveryCommandTakesItsObjectOnly)
{
    auto preset = [] {
        auto cfg = std::make_unique<CZYPtzPresetPointCfg>();
        CZYPtzPresetPoint point;
        point.set_preset_num(9);
        cfg->add_coPreset_info(point);
        cfg->set_cur_index(0);
        return cfg;
    };
    const CommandCase cases[] = {
        {ZY_CMD_GET_DEVICE_INFO, [] { return std::make_unique<CZYDeviceInfo>(); }, true},
        {ZY_CMD_GET_OSD_CFG, [] { return std::make_unique<CZYChnOSDCfg>(); }, true},
        {ZY_CMD_SET_OSD_CFG, [] { return std::make_unique<CZYChnOSDCfg>(); }, false},
        {ZY_CMD_GET_ABILITY, [] { return std::make_unique<CZYAbilityFunctionOption>(); }, true},
        {ZY_CMD_GET_CHANNEL_SETTING, [] { return std::make_unique<CZYChannelSetting>(); }, true},
        {ZY_CMD_SET_CHANNEL_SETTING,
         [this] {
             auto t = std::make_unique<CZYChannelSetting>();
             *t = m_device->channels;
             return t;
         },
         false},
        {ZY_CMD_SEARCH_IPC, [] { return std::make_unique<CZYSearchIPCInfo>(); }, true},
        {ZY_CMD_GET_CHANNELS_STATE, [] { return std::make_unique<CZYChannelsState>(); }, true},
        {ZY_CMD_GET_CODEC_CFG, [] { return std::make_unique<CZYCodeCfg>(); }, true},
        {ZY_CMD_SET_CODEC_CFG, [] { return std::make_unique<CZYCodeCfg>(); }, false},
        {ZY_CMD_GET_PTZ_PRESET_CFG, [] { return std::make_unique<CZYPtzPresetPointCfg>(); }, true},
        {ZY_CMD_GET_PTZ_ADV_CFG, [] { return std::make_unique<CZYPtzAdvCfg>(); }, true},
        {ZY_CMD_GET_PASSWORD_RULE, [] { return std::make_unique<CZYPasswordRule>(); }, true},
        {ZY_CMD_GET_FISHEYE_CHN_SHOW, [] { return std::make_unique<CZYFishEyeChnShow>(); }, true},
        {ZY_CMD_SET_PTZ_PRESET, preset, true},
    };
    for (const CommandCase& c : cases) {
        SCOPED_TRACE(c.command);
        m_device->commands.clear();
        auto object = c.make();
        IZYConfig* in = c.objectInOutput ? nullptr : object.get();
        IZYConfig* out = c.objectInOutput ? object.get() : nullptr;
        EXPECT_EQ(ZYDeviceIoControl(m_session, c.command, in, out, 5000), ZY_OK);
        ASSERT_EQ(m_device->commands.size(), 1u);
        EXPECT_EQ(m_device->commands[0], c.command);

        // Wrong class, or the object in the wrong position.
        auto other = c.command == ZY_CMD_GET_PASSWORD_RULE
                         ? std::unique_ptr<IZYConfig>(new CZYDeviceInfo())
                         : std::unique_ptr<IZYConfig>(new CZYPasswordRule());
        EXPECT_EQ(ZYDeviceIoControl(m_session, c.command, c.objectInOutput ? nullptr : other.get(),
                                    c.objectInOutput ? other.get() : nullptr, 5000),
                  ZY_ERR_INVALID_PARAM);
        EXPECT_EQ(ZYDeviceIoControl(m_session, c.command, out, in, 5000), ZY_ERR_INVALID_PARAM);
        EXPECT_EQ(ZYDeviceIoControl(m_session, c.command, nullptr, nullptr, 5000), ZY_ERR_INVALID_PARAM);
        EXPECT_EQ(m_device->commands.size(), 1u) << "nothing more was sent";
    }
}

TEST_F(DeviceSessionTest, UnknownCommandAndHandle)
{
    CZYDeviceInfo info;
    EXPECT_EQ(ZYDeviceIoControl(m_session, 2, nullptr, &info, 5000), ZY_ERR_UNSUPPORTED);
    EXPECT_EQ(ZYDeviceIoControl(0, ZY_CMD_GET_DEVICE_INFO, nullptr, &info, 5000), ZY_ERR_INVALID_HANDLE);
    EXPECT_EQ(ZYDeviceIoControl(m_session + 1000, ZY_CMD_GET_DEVICE_INFO, nullptr, &info, 5000),
              ZY_ERR_INVALID_HANDLE);
    EXPECT_TRUE(m_device->commands.empty());
}

TEST_F(DeviceSessionTest, ReadsFillTheObject)
{
    CZYDeviceInfo info;
    ASSERT_EQ(ZYDeviceIoControl(m_session, ZY_CMD_GET_DEVICE_INFO, nullptr, &info, 5000), ZY_OK);
    EXPECT_EQ(info.m_wDigitChannelCount, 4);
    EXPECT_TRUE(info.bIsUvr());

    CZYAbilityFunctionOption ability;
    ASSERT_EQ(ZYDeviceIoControl(m_session, ZY_CMD_GET_ABILITY, nullptr, &ability, 5000), ZY_OK);
    EXPECT_TRUE(ability.IsSupportFunctionOpt(ZY_FUNC_PASSWORD_RULE));
    CZYPasswordRule rule;
    ASSERT_EQ(ZYDeviceIoControl(m_session, ZY_CMD_GET_PASSWORD_RULE, nullptr, &rule, 5000), ZY_OK);
    EXPECT_EQ(rule.m_byEnable & 1, 1);
    EXPECT_EQ(rule.m_byMinLength, 8);
    EXPECT_EQ(rule.m_byClassCount, 3);

    // The query travels inside the output object.
    CZYFishEyeChnShow show;
    show.m_nChannel = 3;
    show.m_nViewKind = 32;
    show.m_nShow = 0;
    ASSERT_EQ(ZYDeviceIoControl(m_session, ZY_CMD_GET_FISHEYE_CHN_SHOW, nullptr, &show, 5000), ZY_OK);
    EXPECT_EQ(show.m_nShow, 1);
    show.m_nChannel = 99;
    EXPECT_EQ(ZYDeviceIoControl(m_session, ZY_CMD_GET_FISHEYE_CHN_SHOW, nullptr, &show, 5000), ZY_ERR_DEVICE);
}

TEST_F(DeviceSessionTest, OsdReadModifyWriteChangesOnlyTheName)
{
    CZYChnOSDCfg osd;
    ASSERT_EQ(ZYDeviceIoControl(m_session, ZY_CMD_GET_OSD_CFG, nullptr, &osd, 5000), ZY_OK);
    ASSERT_TRUE(osd.m_bNameValid);
    osd.m_nOsdMode = 0;
    osd.SetOSDName("CAM 1", 5);
    osd.m_elements[0].m_nShow = 1;
    ASSERT_EQ(ZYDeviceIoControl(m_session, ZY_CMD_SET_OSD_CFG, &osd, nullptr, 5000), ZY_OK);
    EXPECT_EQ(m_device->osd[0].GetOSDName(), "CAM 1");
    EXPECT_EQ(m_device->osd[0].m_elements[0].m_nShow, 1);
    EXPECT_EQ(m_device->osd[0].m_nOsdMode, 0);
    EXPECT_EQ(m_device->osd[1].GetOSDName(), "Channel 2") << "other channels untouched";
}

TEST_F(DeviceSessionTest, CodecReadModifyWriteChangesOnlyThatChannel)
{
    CZYCodeCfg cfg;
    cfg.m_nChannel = 2;
    ASSERT_EQ(ZYDeviceIoControl(m_session, ZY_CMD_GET_CODEC_CFG, nullptr, &cfg, 5000), ZY_OK);
    EXPECT_EQ(cfg.m_nValid, 1);
    CZYChnCodeCfg* channel = cfg.GetChnCodeCfg(2);
    ASSERT_NE(channel, nullptr);
    channel->SetStreamBitrate(1, 2048);
    channel->SetCurReType(1, channel->GetMainstreamSupportResolutionTypeByRetype(CZYSize(1280, 720)));
    ASSERT_EQ(ZYDeviceIoControl(m_session, ZY_CMD_SET_CODEC_CFG, &cfg, nullptr, 5000), ZY_OK);
    EXPECT_EQ(m_device->codec[2].GetStreamBitrate(1), 2048);
    EXPECT_EQ(m_device->codec[2].GetCurReType(1).GetZYSize(), CZYSize(1280, 720));
    EXPECT_EQ(m_device->codec[2].GetCurCompression(1), 7);
    EXPECT_EQ(m_device->codec[1].GetStreamBitrate(1), 4096);
}

// The batch name-and-resolution run: OSD name of channel 1, then the main-stream resolution by size.
TEST_F(DeviceSessionTest, NameAndResolutionRunAsTheDialogDoesIt)
{
    struct Case
    {
        CZYSize size;
        CZYSize expected;
    };
    const Case cases[] = {
        {CZYSize(1280, 720), CZYSize(1280, 720)},
        {CZYSize(720, 720), CZYSize(1280, 720)}, // no such resolution: the stream keeps its own
        {CZYSize(1920, 1080), CZYSize(1920, 1080)},
    };
    for (const Case& c : cases) {
        CZYChnOSDCfg osd;
        CZYCodeCfg codec;
        ASSERT_EQ(ZYDeviceIoControl(m_session, ZY_CMD_GET_OSD_CFG, nullptr, &osd, 5000), ZY_OK);
        osd.m_nOsdMode = 0;
        if (osd.m_bNameValid)
            osd.SetOSDName("CAM 1", 5);
        if (osd.m_bElement1Valid)
            osd.m_elements[0].m_nShow = 1;
        if (osd.m_bElement2Valid)
            osd.m_elements[1].m_nShow = 1;
        ASSERT_EQ(ZYDeviceIoControl(m_session, ZY_CMD_SET_OSD_CFG, &osd, nullptr, 5000), ZY_OK);
        ASSERT_EQ(ZYDeviceIoControl(m_session, ZY_CMD_GET_CODEC_CFG, nullptr, &codec, 5000), ZY_OK);
        CZYChnCodeCfg* channel = codec.GetChnCodeCfg(0);
        ASSERT_NE(channel, nullptr);
        channel->SetCurReType(1, channel->GetMainstreamSupportResolutionTypeByRetype(c.size));
        ASSERT_EQ(ZYDeviceIoControl(m_session, ZY_CMD_SET_CODEC_CFG, &codec, nullptr, 5000), ZY_OK);
        EXPECT_EQ(m_device->codec[0].GetCurReType(1).GetZYSize(), c.expected);
    }
    EXPECT_EQ(m_device->osd[0].GetOSDName(), "CAM 1");
    EXPECT_EQ(m_device->osd[0].m_elements[0].m_nShow, 1);
    EXPECT_EQ(m_device->osd[0].m_elements[1].m_nShow, 0) << "its flag is clear";
}

// The password-rule check of the batch password job.
TEST_F(DeviceSessionTest, PasswordRuleIsReadWhenTheDeviceOffersIt)
{
    CZYAbilityFunctionOption ability;
    ASSERT_EQ(ZYDeviceIoControl(m_session, ZY_CMD_GET_ABILITY, nullptr, &ability, 5000), ZY_OK);
    ASSERT_TRUE(ability.IsSupportFunctionOpt(ZY_FUNC_PASSWORD_RULE));
    CZYPasswordRule rule;
    ASSERT_EQ(ZYDeviceIoControl(m_session, ZY_CMD_GET_PASSWORD_RULE, nullptr, &rule, 5000), ZY_OK);
    EXPECT_EQ(rule.m_byMinLength, 8);

    m_device->ability.SetSupportFunctionOpt(ZY_FUNC_PASSWORD_RULE, false);
    ASSERT_EQ(ZYDeviceIoControl(m_session, ZY_CMD_GET_ABILITY, nullptr, &ability, 5000), ZY_OK);
    EXPECT_FALSE(ability.IsSupportFunctionOpt(ZY_FUNC_PASSWORD_RULE));
}

TEST_F(DeviceSessionTest, ChannelTableReadModifyWrite)
{
    CZYChannelSetting table;
    ASSERT_EQ(ZYDeviceIoControl(m_session, ZY_CMD_GET_CHANNEL_SETTING, nullptr, &table, 5000), ZY_OK);
    ASSERT_EQ(table.GetChnCount(), 4);
    CZYSingleChnSetting* entry = table.GetChnSetting(1);
    entry->m_strIp = "127.0.3.1";
    entry->m_nPort = 34567;
    entry->m_strUserName = "admin";
    entry->m_strPassword = "x@y";
    ASSERT_EQ(ZYDeviceIoControl(m_session, ZY_CMD_SET_CHANNEL_SETTING, &table, nullptr, 5000), ZY_OK);
    EXPECT_EQ(m_device->channels.GetChnSetting(1)->m_strIp, "127.0.3.1");
    EXPECT_EQ(m_device->channels.GetChnSetting(1)->m_strPassword, "x@y");
    EXPECT_EQ(m_device->channels.GetChnSetting(0)->m_strIp, "");
    EXPECT_EQ(m_device->channels.GetChnSetting(2)->m_strIp, "");
}

TEST_F(DeviceSessionTest, PresetIsStoredFromTheOutputPosition)
{
    CZYPtzAdvCfg adv;
    adv.m_nType = 2;
    adv.m_nChannel = 0;
    ASSERT_EQ(ZYDeviceIoControl(m_session, ZY_CMD_GET_PTZ_ADV_CFG, nullptr, &adv, 5000), ZY_OK);
    EXPECT_EQ(adv.m_nType, 2);
    CZYPtzPresetPoint point;
    point.set_preset_num(static_cast<std::uint8_t>(12));
    point.set_speed(5);
    point.set_dwell_time(5);
    point.set_tour_index(0);
    point.set_preset_name(CZYString("gate").Clone());
    adv.m_preset.add_coPreset_info(point);
    adv.m_preset.set_cur_index(adv.m_preset.coPreset_info_size() - 1);
    ASSERT_EQ(ZYDeviceIoControl(m_session, ZY_CMD_SET_PTZ_PRESET, nullptr, &adv.m_preset, 5000), ZY_OK);
    ASSERT_EQ(m_device->presets.coPreset_info_size(), 1);
    EXPECT_EQ(m_device->presets.coPreset_info(0)->preset_num(), 12);
    EXPECT_EQ(m_device->presets.coPreset_info(0)->preset_name(), "gate");
}

TEST_F(DeviceSessionTest, FaultyAnswersGiveErrorsAndLeaveTheObject)
{
    struct FaultCase
    {
        FakeDeviceState::Fault fault;
        int expected;
    };
    const FaultCase cases[] = {
        {FakeDeviceState::Fault::Silent, ZY_ERR_TIMEOUT},
        {FakeDeviceState::Fault::Refuse, ZY_ERR_DEVICE},
        {FakeDeviceState::Fault::Garbage, ZY_ERR_MALFORMED},
        {FakeDeviceState::Fault::WrongType, ZY_ERR_MALFORMED},
        {FakeDeviceState::Fault::Truncated, ZY_ERR_MALFORMED},
    };
    for (const FaultCase& c : cases) {
        m_device->fault = c.fault;
        CZYChannelSetting table;
        table.m_nPnpChannelCount = 42;
        EXPECT_EQ(ZYDeviceIoControl(m_session, ZY_CMD_GET_CHANNEL_SETTING, nullptr, &table, 5000),
                  c.expected);
        EXPECT_EQ(table.m_nPnpChannelCount, 42);
        EXPECT_EQ(table.GetChnCount(), 0);
    }
}

TEST_F(DeviceSessionTest, TimeOutReachesTheTransport)
{
    CZYDeviceInfo info;
    ZYDeviceIoControl(m_session, ZY_CMD_GET_DEVICE_INFO, nullptr, &info, 5000);
    ZYDeviceIoControl(m_session, ZY_CMD_GET_DEVICE_INFO, nullptr, &info, 1234);
    ZYDeviceIoControl(m_session, ZY_CMD_GET_DEVICE_INFO, nullptr, &info, 0);
    ASSERT_EQ(m_device->timeouts.size(), 3u);
    EXPECT_EQ(m_device->timeouts[0], 5000);
    EXPECT_EQ(m_device->timeouts[1], 1234);
    EXPECT_EQ(m_device->timeouts[2], ZY_DEFAULT_TIMEOUT_MS);
}

TEST_F(DeviceSessionTest, PtzCommandsCarryTheirParameters)
{
    EXPECT_EQ(ZYDevicePTZControl(m_session, ZY_PTZ_UP_LEFT, 0, 5, 5, 0, 0), ZY_OK);
    EXPECT_EQ(ZYDevicePTZControl(m_session, ZY_PTZ_GOTO_PRESET, 0, 0, 17, 0, 1), ZY_OK);
    ASSERT_EQ(m_device->ptz.size(), 2u);
    EXPECT_EQ(m_device->ptz[0], (std::array<int, 5>{32, 0, 5, 5, 0}));
    EXPECT_EQ(m_device->ptz[1], (std::array<int, 5>{10, 0, 0, 17, 1}));
    EXPECT_EQ(ZYDevicePTZControl(0, ZY_PTZ_UP, 0, 0, 5, 0, 0), ZY_ERR_INVALID_HANDLE);
    EXPECT_EQ(ZYDevicePTZControl(m_session, ZY_PTZ_UP, -1, 0, 5, 0, 0), ZY_ERR_INVALID_PARAM);
    m_device->fault = FakeDeviceState::Fault::Refuse;
    EXPECT_EQ(ZYDevicePTZControl(m_session, ZY_PTZ_UP, 0, 0, 5, 0, 0), ZY_ERR_DEVICE);
}

} // namespace
