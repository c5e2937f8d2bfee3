/*
 * Builds the samples used by the configuration tests, each filled with values that differ from the
 * defaults, so round trips and malformed-body checks can see any field that is lost. The values
 * also reach awkward corners: a non-ASCII OSD name, option numbers 0 and 255, empty IP strings, a
 * password with ':' and '/', preset numbers up to 240 and a negative show value. AllObjects pairs
 * a copy of each sample with a default-constructed object of the same type.
 */
#include "ConfigSamples.h"

namespace samples {

CZYDeviceInfo DeviceInfo()
{
    CZYDeviceInfo info;
    info.m_wChannelCount = 4;
    info.m_wDigitChannelCount = 8;
    info.m_bUvr = true;
    return info;
}

CZYChnOSDCfg OsdCfg()
{
    CZYChnOSDCfg osd;
    osd.m_nChannel = 2;
    osd.m_nOsdMode = 7;
    osd.m_bNameValid = true;
    osd.m_bElement2Valid = true;
    // "Gate " is 5 ASCII bytes, and the last character takes 3 more, giving 8.
    osd.SetOSDName("Gate 北", 8);
    osd.m_elements[0].m_nShow = 1;
    osd.m_elements[1].m_nShow = 0;
    return osd;
}

CZYAbilityFunctionOption Ability()
{
    CZYAbilityFunctionOption ability;
    ability.SetSupportFunctionOpt(ZY_FUNC_PASSWORD_RULE, true);
    // Options 0 and 255 are the two ends of the range that IsSupportFunctionOpt accepts.
    ability.SetSupportFunctionOpt(0, true);
    ability.SetSupportFunctionOpt(255, true);
    return ability;
}

CZYChannelSetting ChannelSetting()
{
    CZYChannelSetting table;
    table.m_nPnpChannelCount = 4;
    table.m_bBasicSyncOnly = true;
    table.m_protocols = {{0, "Private"}, {1, "ONVIF"}, {3, "RTSP"}};
    for (int i = 0; i < 8; ++i) {
        CZYSingleChnSetting channel;
        // Enable alternates, and the protocol cycles 0 to 3 while the table names only 0, 1 and 3.
        channel.m_bEnable = i % 2 == 0;
        channel.m_nType = 1;
        channel.m_nProtocol = i % 4;
        channel.m_nSyncMode = 3;
        channel.m_nChannelNo = i;
        // Only channels 0 to 2 get an address; the rest carry empty strings.
        channel.m_strIp = i < 3 ? "192.168.1." + std::to_string(100 + i) : "";
        channel.m_nPort = 34567;
        channel.m_strUserName = "admin";
        channel.m_strPassword = "p@ss:/" + std::to_string(i);
        channel.m_strMainStreamUrl = "rtsp://cam/main";
        channel.m_strSubStreamUrl = "rtsp://cam/sub";
        table.m_channels.push_back(channel);
    }
    return table;
}

CZYSearchIPCInfo SearchIpc()
{
    CZYSearchIPCInfo info;
    for (int i = 0; i < 3; ++i) {
        CZYSearchIPCEntry entry;
        entry.m_strHostName = "IPC" + std::to_string(i);
        entry.m_strIp = "10.1.1." + std::to_string(i + 1);
        entry.m_nProtocol = i;
        entry.m_nPort = 80 + i;
        // The third entry uses kWlanInterface instead of its index.
        entry.m_nInterface = i == 2 ? CZYSearchIPCEntry::kWlanInterface : i;
        entry.m_nLensCount = i + 1;
        info.m_entries.push_back(entry);
    }
    return info;
}

CZYChannelsState ChannelsState()
{
    CZYChannelsState states;
    // Five entries, read by GetChnState at positions 0 to 4. Only the last has both streams valid.
    for (int i = 1; i <= 5; ++i) {
        CZYChannelState state;
        state.m_nState = i;
        state.m_bMainValid = i == 5;
        state.m_bSubValid = i == 5;
        state.m_mainSize = {1920, 1080};
        state.m_subSize = {640, 360};
        states.m_states.push_back(state);
    }
    return states;
}

CZYChnCodeCfg ChnCodeCfg(int channel)
{
    CZYChnCodeCfg cfg;
    cfg.m_nChannel = channel;
    // Each entry is a size, a resolution group and a frame-rate limit; the limit is what GetMaxFPS
    // compares with the stream's maximum.
    cfg.m_mainResolutions = {{{1920, 1080}, 1, 25}, {{1280, 960}, 2, 30}, {{1280, 720}, 1, 30}};
    CZYStreamSupportReType sub;
    sub.m_nStream = 2;
    sub.m_mainSize = {1920, 1080};
    sub.m_resolutions = {{{640, 360}, 1, 25}, {{352, 288}, 1, 25}};
    // The copy keeps stream 2 but keys its single 640x480 entry on a 1280x960 main.
    CZYStreamSupportReType sub960 = sub;
    sub960.m_mainSize = {1280, 960};
    sub960.m_resolutions = {{{640, 480}, 2, 30}};
    cfg.m_otherResolutions = {sub, sub960};
    cfg.m_complexityTypes = {23, 7, 24, 8};
    for (int s = 1; s <= 4; ++s) {
        CZYStreamCodeCfg& stream = *cfg.Stream(s);
        stream.m_bSupported = s != 3;
        // Bits 7 and 8 mark compressions 7 and 8 as supported.
        stream.m_dwCompressionMask = (1u << 7) | (1u << 8);
        stream.m_nCompression = s == 2 ? 8 : 7;
        stream.m_nEncProfile = 2;
        stream.m_bComplexitySupported = true;
        stream.m_bComplexityVariable = true;
        stream.m_bVideoEnable = true;
        stream.m_bAudioEnable = s == 1;
        stream.m_bVideoVariable = s == 2;
        stream.m_bAudioVariable = true;
        stream.m_curReType =
            s == 2 ? CZYResolutionType({640, 360}, 1, 25) : CZYResolutionType({1920, 1080}, 1, 25);
        stream.m_nFps = 20 + s;
        stream.m_nMaxFps = 25;
        // BRC alternates 1, 0, 1, 0. Quality equals the stream number and bitrate is 1024 times
        // it, so streams differ from one another.
        stream.m_nBrc = s % 2;
        stream.m_bBrcVariable = true;
        stream.m_nQuality = s;
        stream.m_nBitrate = 1024 * s;
        stream.m_nGop = 50;
        stream.m_bHasAbility = s <= 2;
        stream.m_ability.m_wMinGop = 5;
        stream.m_ability.m_wMaxGop = 150;
        stream.m_bH264PlusSupported = s == 1;
        stream.m_bH264PlusEnable = s == 1;
    }
    return cfg;
}

CZYCodeCfg CodeCfg()
{
    CZYCodeCfg cfg;
    cfg.m_nChannel = 1;
    cfg.m_nValid = 1;
    // Adds channels 0 and 1, which the lookup tests find while channel 5 stays absent.
    cfg.SetChnCodeCfg(ChnCodeCfg(0));
    cfg.SetChnCodeCfg(ChnCodeCfg(1));
    return cfg;
}

CZYPtzPresetPointCfg PresetCfg()
{
    CZYPtzPresetPointCfg cfg;
    cfg.m_nChannel = 0;
    cfg.m_nFlag = 1;
    for (int i = 1; i <= 3; ++i) {
        CZYPtzPresetPoint point;
        // Preset numbers 80, 160 and 240 all fit in 8 bits.
        point.set_preset_num(static_cast<std::uint8_t>(i * 80));
        point.set_speed(5);
        point.set_dwell_time(5);
        point.set_tour_index(0);
        point.set_preset_name(CZYString("door " + std::to_string(i)).Clone());
        cfg.add_coPreset_info(point);
    }
    // The last preset added becomes the current one.
    cfg.set_cur_index(cfg.coPreset_info_size() - 1);
    return cfg;
}

CZYPtzAdvCfg PtzAdvCfg()
{
    CZYPtzAdvCfg cfg;
    cfg.m_nType = 3;
    cfg.m_nChannel = 1;
    cfg.m_tour.m_bEnable = true;
    cfg.m_preset = PresetCfg();
    return cfg;
}

CZYPasswordRule PasswordRule()
{
    CZYPasswordRule rule;
    rule.m_byEnable = 1;
    rule.m_byMinLength = 200;
    rule.m_byClassCount = 3;
    return rule;
}

CZYFishEyeChnShow FishEye()
{
    CZYFishEyeChnShow show;
    show.m_nChannel = 3;
    show.m_nViewKind = 32;
    show.m_nShow = -1;
    return show;
}

namespace {
template <typename T> Pair MakePair(const T& filled)
{
    // The first pointer holds a copy of the filled sample, the second a default object.
    return {std::make_unique<T>(filled), std::make_unique<T>()};
}
} // namespace

std::vector<Pair> AllObjects()
{
    std::vector<Pair> all;
    all.push_back(MakePair(DeviceInfo()));
    all.push_back(MakePair(OsdCfg()));
    all.push_back(MakePair(Ability()));
    all.push_back(MakePair(ChannelSetting()));
    all.push_back(MakePair(SearchIpc()));
    all.push_back(MakePair(ChannelsState()));
    all.push_back(MakePair(CodeCfg()));
    all.push_back(MakePair(PresetCfg()));
    all.push_back(MakePair(PtzAdvCfg()));
    all.push_back(MakePair(PasswordRule()));
    all.push_back(MakePair(FishEye()));
    return all;
}

} // namespace samples
