#include "ZyDeviceState.h"

#include "DeviceState.h"

#include <charconv>
#include <sstream>

namespace kestrel::devsim {

namespace {

constexpr int kMaxChannels = 64;
constexpr std::size_t kMaxBandwidthText = 15;

struct StreamFormat
{
    int width = 0;
    int height = 0;
    int fps = 0;
};

bool toInt(const std::string& text, int& out, int low, int high)
{
    int v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    if (r.ec != std::errc() || r.ptr != text.data() + text.size() || v < low || v > high)
        return false;
    out = v;
    return true;
}

// "WIDTHxHEIGHT@FPS"
bool parseFormat(const std::string& text, StreamFormat& out)
{
    const auto x = text.find('x');
    const auto at = text.find('@');
    if (x == std::string::npos || at == std::string::npos || at < x)
        return false;
    StreamFormat f;
    if (!toInt(text.substr(0, x), f.width, 16, 4096) ||
        !toInt(text.substr(x + 1, at - x - 1), f.height, 16, 4096) ||
        !toInt(text.substr(at + 1), f.fps, 1, 60))
        return false;
    out = f;
    return true;
}

std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

std::vector<std::string> items(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    while (start <= text.size()) {
        const auto comma = text.find(',', start);
        const std::string item =
            text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!words(item).empty())
            out.push_back(item);
        if (comma == std::string::npos)
            break;
        start = comma + 1;
    }
    return out;
}

CZYChnCodeCfg makeCodec(int channel, const StreamFormat& main, const StreamFormat& sub)
{
    CZYChnCodeCfg codec;
    codec.m_nChannel = channel;
    const CZYSize mainSize(main.width, main.height);
    const CZYSize subSize(sub.width, sub.height);
    codec.m_mainResolutions = {{mainSize, 1, main.fps}};
    for (const CZYSize& size : {CZYSize(2560, 1440), CZYSize(1920, 1080), CZYSize(1280, 720)}) {
        if (!(size == mainSize))
            codec.m_mainResolutions.push_back({size, 1, main.fps});
    }
    // The sub-stream offers the same small sizes whatever the main stream's size is.
    CZYStreamSupportReType subTypes;
    subTypes.m_resolutions = {{subSize, 2, sub.fps}};
    for (const CZYSize& size : {CZYSize(640, 360), CZYSize(352, 288), CZYSize(320, 240)}) {
        if (!(size == subSize))
            subTypes.m_resolutions.push_back({size, 2, sub.fps});
    }
    codec.m_otherResolutions = {subTypes};
    codec.m_complexityTypes = {23, 7, 24, 8};

    auto setUp = [](CZYStreamCodeCfg& s, const CZYResolutionType& type, int fps, int bitrate, int quality) {
        s.m_bSupported = true;
        s.m_dwCompressionMask = (1u << 7) | (1u << 8);
        s.m_nCompression = 7;
        s.m_nEncProfile = 2;
        s.m_bComplexitySupported = true;
        s.m_bComplexityVariable = true;
        s.m_bVideoEnable = true;
        s.m_bAudioEnable = false;
        s.m_bVideoVariable = false;
        s.m_bAudioVariable = true;
        s.m_curReType = type;
        s.m_nFps = fps;
        s.m_nMaxFps = fps;
        s.m_nBrc = 1;
        s.m_bBrcVariable = true;
        s.m_nQuality = quality;
        s.m_nBitrate = bitrate;
        s.m_nGop = 20;
        s.m_bHasAbility = true;
        s.m_bH264PlusSupported = true;
    };
    setUp(*codec.Stream(1), codec.m_mainResolutions[0], main.fps, 4096, 4);
    setUp(*codec.Stream(2), subTypes.m_resolutions[0], sub.fps, 512, 3);
    return codec;
}

} // namespace

bool ZyDeviceState::prepare(const DeviceState& device, std::string* error)
{
    if (ready)
        return true;
    bool ok = true;
    auto bad = [&](const std::string& key) {
        ok = false;
        if (error)
            *error += (error->empty() ? "" : "; ") + key + " does not parse, the default is used";
    };
    auto key = [&](const char* name) -> const std::string* {
        const auto it = device.extra.find(name);
        return it == device.extra.end() ? nullptr : &it->second;
    };
    const bool recorder = device.deviceClass == DeviceClass::Recorder;

    int count = recorder ? 8 : 1;
    if (const std::string* v = key("channels"); v && !toInt(*v, count, 1, kMaxChannels))
        bad("channels");
    StreamFormat main{1920, 1080, 25};
    StreamFormat sub{640, 360, 25};
    if (const std::string* v = key("main_stream"); v && !parseFormat(*v, main))
        bad("main_stream");
    if (const std::string* v = key("sub_stream"); v && !parseFormat(*v, sub))
        bad("sub_stream");
    std::string channelName = "CH";
    if (const std::string* v = key("channel_name"); v && !v->empty() && v->size() < 48)
        channelName = *v;

    deviceInfo = CZYDeviceInfo();
    deviceInfo.m_wChannelCount = static_cast<std::uint16_t>(recorder ? 0 : count);
    deviceInfo.m_wDigitChannelCount = static_cast<std::uint16_t>(recorder ? count : 0);
    deviceInfo.m_bUvr = recorder;

    osd.clear();
    codec.clear();
    fishEyeShow.clear();
    int fishEye = 0;
    if (const std::string* v = key("fisheye"); v && !toInt(*v, fishEye, 0, 1))
        bad("fisheye");
    for (int i = 0; i < count; ++i) {
        CZYChnOSDCfg o;
        o.m_nChannel = i;
        o.m_nOsdMode = 0;
        o.m_bNameValid = true;
        o.m_bElement1Valid = true;
        o.m_bElement2Valid = false;
        const std::string name = channelName + std::to_string(i + 1);
        o.SetOSDName(name.c_str(), static_cast<int>(name.size()));
        osd.push_back(o);
        codec.push_back(makeCodec(i, main, sub));
        fishEyeShow.push_back(fishEye);
    }

    ability = CZYAbilityFunctionOption();
    passwordRule = CZYPasswordRule();
    int rule[3] = {1, 8, 2};
    if (const std::string* v = key("password_rule")) {
        const auto w = words(*v);
        if (w.size() != 3 || !toInt(w[0], rule[0], 0, 1) || !toInt(w[1], rule[1], 0, 64) ||
            !toInt(w[2], rule[2], 0, 4)) {
            bad("password_rule");
            rule[0] = 1;
            rule[1] = 8;
            rule[2] = 2;
        }
    }
    ability.SetSupportFunctionOpt(ZY_FUNC_PASSWORD_RULE, true);
    passwordRule.m_byEnable = static_cast<std::uint8_t>(rule[0]);
    passwordRule.m_byMinLength = static_cast<std::uint8_t>(rule[1]);
    passwordRule.m_byClassCount = static_cast<std::uint8_t>(rule[2]);

    channels = CZYChannelSetting();
    channelStates = CZYChannelsState();
    foundCameras = CZYSearchIPCInfo();
    if (recorder) {
        channels.m_nPnpChannelCount = count;
        channels.m_protocols = {{0, "Private"}, {1, "ONVIF"}, {CZYSingleChnSetting::kProtocolRtsp, "RTSP"}};
        for (int i = 0; i < count; ++i) {
            CZYSingleChnSetting c;
            c.m_nType = 1;
            c.m_bEnable = true; // a recorder's channels record once they are given a camera
            c.m_nPort = 80;
            c.m_strUserName = "admin";
            channels.m_channels.push_back(c);
            CZYChannelState s;
            s.m_nState = CZYChannelState::kNoConfig;
            channelStates.m_states.push_back(s);
        }
        std::string found = "127.0.9.1:80 IPC-1, 127.0.9.2:80 IPC-2, 127.0.9.3:80 IPC-3";
        if (const std::string* v = key("found_cameras"))
            found = *v;
        for (const std::string& item : items(found)) {
            const auto w = words(item);
            const auto colon = w[0].find(':');
            CZYSearchIPCEntry e;
            e.m_strIp = w[0].substr(0, colon);
            e.m_nPort = 80;
            // An optional third word names the recorder's interface: lan1.. (0..) or wlan (5).
            bool interfaceOk = true;
            if (w.size() == 3) {
                if (w[2] == "wlan")
                    e.m_nInterface = CZYSearchIPCEntry::kWlanInterface;
                else
                    interfaceOk = w[2].rfind("lan", 0) == 0 && toInt(w[2].substr(3), e.m_nInterface, 1, 4);
                if (interfaceOk && w[2] != "wlan")
                    e.m_nInterface -= 1;
            }
            if ((colon != std::string::npos && !toInt(w[0].substr(colon + 1), e.m_nPort, 1, 65535)) ||
                w.size() > 3 || !interfaceOk || e.m_strIp.empty() || e.m_strIp.size() > 15) {
                bad("found_cameras");
                continue;
            }
            e.m_strHostName = w.size() >= 2 ? w[1] : e.m_strIp;
            foundCameras.m_entries.push_back(e);
        }
    }

    presets = CZYPtzPresetPointCfg();
    int presetCount = recorder ? 0 : 2;
    if (const std::string* v = key("ptz_presets"); v && !toInt(*v, presetCount, 0, 255))
        bad("ptz_presets");
    for (int i = 1; i <= presetCount; ++i) {
        CZYPtzPresetPoint p;
        p.set_preset_num(static_cast<std::uint8_t>(i));
        p.set_speed(5);
        p.set_dwell_time(10);
        p.set_preset_name(CZYString(("Preset " + std::to_string(i)).c_str()));
        presets.add_coPreset_info(p);
    }
    tourEnabled = false;

    bandwidth = {"24Mbps", "8Mbps", "160Mbps", "80Mbps"};
    refuseBandwidth = false;
    if (const std::string* v = key("bandwidth"); v && *v == "off") {
        refuseBandwidth = true;
    } else if (v) {
        const auto w = words(*v);
        bool fits = w.size() == 4;
        for (const auto& t : w)
            fits = fits && t.size() <= kMaxBandwidthText;
        if (fits)
            std::copy(w.begin(), w.end(), bandwidth.begin());
        else
            bad("bandwidth");
    }
    refusedCommands.clear();
    if (const std::string* v = key("refuse_commands")) {
        for (const std::string& word : words(*v)) {
            int command = 0;
            if (toInt(word, command, 1, 0xFFFFFF))
                refusedCommands.insert(static_cast<unsigned>(command));
            else
                bad("refuse_commands");
        }
    }
    if (const std::string* v = key("upgrade_key"); v && !v->empty())
        upgradeKey = *v;

    ready = true;
    return ok;
}

} // namespace kestrel::devsim
