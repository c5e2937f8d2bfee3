/*
 * Builds a ZyDeviceState from a device's class and its fleet keys (DeviceState::extra). Small
 * parsers turn key text into integers, stream formats, codec lists and comma-separated items, and
 * makeCodec builds one channel's encoding set-up from the main and sub formats and a CodecProfile.
 * prepare fills the state once and sets ready, so later calls return at once. A key that is absent
 * keeps its default. A key that does not parse keeps or restores its default, adds a reason to
 * error and makes prepare return false, while the remaining keys are still read; a bad
 * found_cameras item is dropped instead.
 */
#include "ZyDeviceState.h"

#include "DeviceState.h"

#include <algorithm>
#include <charconv>
#include <sstream>

namespace kestrel::devsim {

namespace {

// Upper bound for the channels and local_channels keys.
constexpr int kMaxChannels = 64;
// Longest word accepted for each of the four bandwidth figures; the default "160Mbps" has 7
// characters.
constexpr std::size_t kMaxBandwidthText = 15;

// One parsed "WIDTHxHEIGHT@FPS" value.
struct StreamFormat
{
    int width = 0;
    int height = 0;
    int fps = 0;
};

// The whole text must be one decimal integer in [low, high]: "25 " fails because from_chars stops
// before the space, and "+5" fails at the sign. out is written only on success, so a caller's
// default survives a bad value.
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
    // Uses the first 'x' and the first '@'. For "1920x1080@25", x = 4 and at = 9, giving "1920",
    // "1080" and "25"; an '@' before the 'x' is rejected.
    const auto x = text.find('x');
    const auto at = text.find('@');
    if (x == std::string::npos || at == std::string::npos || at < x)
        return false;
    StreamFormat f;
    // Width and height must be in 16..4096 and fps in 1..60; out changes only when all three pass.
    if (!toInt(text.substr(0, x), f.width, 16, 4096) ||
        !toInt(text.substr(x + 1, at - x - 1), f.height, 16, 4096) ||
        !toInt(text.substr(at + 1), f.fps, 1, 60))
        return false;
    out = f;
    return true;
}

// Splits on whitespace; blank or empty text gives an empty vector.
std::vector<std::string> words(const std::string& text)
{
    std::istringstream in(text);
    std::vector<std::string> out;
    for (std::string w; in >> w;)
        out.push_back(w);
    return out;
}

// Splits on commas and keeps only items that contain a word, untrimmed. For "a, ,b" the result is
// "a" and "b"; the blank middle item is dropped.
std::vector<std::string> items(const std::string& text)
{
    std::vector<std::string> out;
    std::size_t start = 0;
    // The test start <= size lets an empty last item after a trailing comma be looked at and
    // dropped, and keeps substr from ever getting a start past the end.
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

// What a camera's encoding offers, from the fleet keys codecs, streams, h264_plus and gop_range.
struct CodecProfile
{
    // 7 is what parseCodecs maps "h264" to and 8 is what it maps "h265" to; the same numbers pick
    // the bits of the compression mask.
    std::vector<int> compressions{7, 8}; // offered; the first is the current one
    bool sub = true;
    bool third = false;
    bool alarm = false;
    bool h264Plus = true;
    int minGop = 10;
    int maxGop = 100;
};

// Every word must be h264 or h265, in the order given, and the first becomes the current codec:
// "h265 h264" gives {8, 7}. Duplicates are kept. An empty list or any other word fails and leaves
// out unchanged.
bool parseCodecs(const std::string& text, std::vector<int>& out)
{
    std::vector<int> found;
    for (const std::string& w : words(text)) {
        if (w == "h264")
            found.push_back(7);
        else if (w == "h265")
            found.push_back(8);
        else
            return false;
    }
    if (found.empty())
        return false;
    out = found;
    return true;
}

// Starts from a copy with sub, third and alarm off, so exactly the listed streams end up on.
// "none", or text with no words, leaves all three off. The other profile fields are carried over.
bool parseStreams(const std::string& text, CodecProfile& out)
{
    CodecProfile p = out;
    p.sub = p.third = p.alarm = false;
    for (const std::string& w : words(text)) {
        if (w == "sub")
            p.sub = true;
        else if (w == "third")
            p.third = true;
        else if (w == "alarm")
            p.alarm = true;
        else if (w != "none")
            return false;
    }
    out = p;
    return true;
}

// The sizes a sub (2) or third (3) stream allows beside a main-stream size: fewer beside the
// small main size, so that the pairing with the alarm stream's size matters.
std::vector<CZYSize> otherSizes(int stream, const CZYSize& mainSize, const CZYSize& current)
{
    // The sub stream offers three sizes and the third stream two.
    std::vector<CZYSize> sizes =
        stream == 2 ? std::vector<CZYSize>{CZYSize(640, 360), CZYSize(352, 288), CZYSize(320, 240)}
                    : std::vector<CZYSize>{CZYSize(1280, 720), CZYSize(640, 360)};
    // Beside a 1280x720 main stream the second entry goes: the sub loses 352x288 and the third
    // loses 640x360.
    if (mainSize == CZYSize(1280, 720))
        sizes.erase(sizes.begin() + 1);
    // A current size that is missing from the list is put first, so the configured sub size is
    // still offered beside every main size. makeCodec passes a default CZYSize for the third
    // stream.
    if (current.isValid() && std::find(sizes.begin(), sizes.end(), current) == sizes.end())
        sizes.insert(sizes.begin(), current);
    return sizes;
}

CZYChnCodeCfg makeCodec(int channel, const StreamFormat& main, const StreamFormat& sub,
                        const CodecProfile& profile)
{
    CZYChnCodeCfg codec;
    codec.m_nChannel = channel;
    const CZYSize mainSize(main.width, main.height);
    const CZYSize subSize(sub.width, sub.height);
    // The large size is of another group: switching to or from it makes the device reboot, and
    // it encodes at 20 frames per second at most.
    codec.m_mainResolutions = {{mainSize, mainSize == CZYSize(2560, 1440) ? 2 : 1, main.fps}};
    // The standard sizes follow, except the one equal to the main size. For main 1920x1080@25 the
    // list is 1920x1080 (1, 25), 2560x1440 (2, 20), 1280x720 (1, 25); a main size that is not
    // standard gives four entries.
    for (const CZYSize& size : {CZYSize(2560, 1440), CZYSize(1920, 1080), CZYSize(1280, 720)}) {
        if (!(size == mainSize))
            codec.m_mainResolutions.push_back(
                {size, size == CZYSize(2560, 1440) ? 2 : 1, size == CZYSize(2560, 1440) ? 20 : main.fps});
    }
    // For each enabled sub or third stream, one list per main size, with the sizes allowed beside
    // it, each of type 3 at the sub stream's rate.
    for (int stream : {2, 3}) {
        if ((stream == 2 && !profile.sub) || (stream == 3 && !profile.third))
            continue;
        for (const CZYResolutionType& mainType : codec.m_mainResolutions) {
            CZYStreamSupportReType list;
            list.m_nStream = stream;
            list.m_mainSize = mainType.GetZYSize();
            for (const CZYSize& size :
                 otherSizes(stream, mainType.GetZYSize(), stream == 2 ? subSize : CZYSize()))
                list.m_resolutions.push_back({size, 3, sub.fps});
            codec.m_otherResolutions.push_back(list);
        }
    }
    const bool h264 =
        std::find(profile.compressions.begin(), profile.compressions.end(), 7) != profile.compressions.end();
    const bool h265 =
        std::find(profile.compressions.begin(), profile.compressions.end(), 8) != profile.compressions.end();
    // With h264 offered the list starts with three entries; with h265 only it holds just 8.
    if (h264)
        codec.m_complexityTypes = {23, 7, 24};
    if (h265)
        codec.m_complexityTypes.push_back(8);

    // The first offered codec is the current one for every stream.
    const int current = profile.compressions.front();
    auto setUp = [&](CZYStreamCodeCfg& s, const CZYResolutionType& type, int fps, int bitrate, int quality) {
        s.m_bSupported = true;
        // Bit 7 for h264 and bit 8 for h265, matching the compression numbers; with both offered
        // the mask is 0x180.
        s.m_dwCompressionMask = (h264 ? 1u << 7 : 0u) | (h265 ? 1u << 8 : 0u);
        s.m_nCompression = current;
        s.m_nEncProfile = current == 7 ? 2 : 1;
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
        s.m_ability.m_wMinGop = static_cast<std::uint16_t>(profile.minGop);
        s.m_ability.m_wMaxGop = static_cast<std::uint16_t>(profile.maxGop);
        s.m_bH264PlusSupported = profile.h264Plus;
    };
    // The main stream is always set up. The bit rates passed here are replaced by the loop at the
    // end.
    setUp(*codec.Stream(1), codec.m_mainResolutions[0], main.fps, 4096, 4);
    if (profile.sub)
        setUp(*codec.Stream(2), {subSize, 3, sub.fps}, sub.fps, 512, 3);
    if (profile.third)
        setUp(*codec.Stream(3), {CZYSize(640, 360), 3, sub.fps}, sub.fps, 1024, 3);
    if (profile.alarm) {
        // The alarm recording runs smaller than the main stream unless the main stream is small.
        const CZYSize alarmSize = mainSize == CZYSize(1280, 720) ? CZYSize(1920, 1080) : CZYSize(1280, 720);
        // Falls back to the first main resolution when the alarm size is not found among the main
        // resolutions.
        const CZYResolutionType* alarmType = codec.GetMainstreamSupportResolutionTypeByRetype(alarmSize);
        setUp(*codec.Stream(4), alarmType ? *alarmType : codec.m_mainResolutions[0], main.fps, 2048, 4);
    }
    // Bit rates as the library's table offers them, so that a set-up written back unedited keeps them.
    for (int stream = 1; stream <= CZYChnCodeCfg::kStreamCount; ++stream) {
        CZYStreamCodeCfg& s = *codec.Stream(stream);
        if (s.m_bSupported)
            s.m_nBitrate = codec.GetStreamBitRateValue(1, s.m_curReType.GetZYSize(), s.m_nQuality, s.m_nFps);
    }
    return codec;
}

} // namespace

bool ZyDeviceState::prepare(const DeviceState& device, std::string* error)
{
    // Once ready, the keys are not read again, even if the earlier call returned false.
    if (ready)
        return true;
    bool ok = true;
    // Reasons are joined with "; ", so two bad keys give "channels does not parse, the default is
    // used; fisheye does not parse, the default is used".
    auto bad = [&](const std::string& key) {
        ok = false;
        if (error)
            *error += (error->empty() ? "" : "; ") + key + " does not parse, the default is used";
    };
    // A pointer to the key's value in device.extra, or null when the key is absent.
    auto key = [&](const char* name) -> const std::string* {
        const auto it = device.extra.find(name);
        return it == device.extra.end() ? nullptr : &it->second;
    };
    const bool recorder = device.deviceClass == DeviceClass::Recorder;

    // A recorder defaults to 8 channels and a camera to 1.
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
    // A name that is empty or 48 characters or longer is ignored without a reason, leaving "CH".
    if (const std::string* v = key("channel_name"); v && !v->empty() && v->size() < 48)
        channelName = *v;

    deviceInfo = CZYDeviceInfo();
    // A recorder's own (local) channels come before its digital ones.
    int local = 0;
    // local_channels on a device that is not a recorder is reported and left at 0.
    if (const std::string* v = key("local_channels"); v && (!recorder || !toInt(*v, local, 0, kMaxChannels)))
        bad("local_channels");
    // A recorder counts its local channels here and puts count into the digital channels; a camera
    // has count channels and no digital ones.
    deviceInfo.m_wChannelCount = static_cast<std::uint16_t>(recorder ? local : count);
    deviceInfo.m_wDigitChannelCount = static_cast<std::uint16_t>(recorder ? count : 0);
    deviceInfo.m_bUvr = recorder;

    osd.clear();
    codec.clear();
    fishEyeShow.clear();
    // The same fisheye value, 0 or 1 and 1 by default, goes to every channel.
    int fishEye = 1;
    if (const std::string* v = key("fisheye"); v && !toInt(*v, fishEye, 0, 1))
        bad("fisheye");
    CodecProfile codecProfile;
    if (const std::string* v = key("codecs"); v && !parseCodecs(*v, codecProfile.compressions))
        bad("codecs");
    if (const std::string* v = key("streams"); v && !parseStreams(*v, codecProfile))
        bad("streams");
    if (const std::string* v = key("h264_plus")) {
        int on = 1;
        // On failure on stays 1, so h264Plus keeps its default of true.
        if (!toInt(*v, on, 0, 1))
            bad("h264_plus");
        codecProfile.h264Plus = on == 1;
    }
    if (const std::string* v = key("gop_range")) {
        const auto w = words(*v);
        int low = 0;
        int high = 0;
        // Exactly two words, each 0..65535; otherwise the profile's 10..100 is kept.
        if (w.size() != 2 || !toInt(w[0], low, 0, 65535) || !toInt(w[1], high, 0, 65535)) {
            bad("gop_range");
        } else {
            codecProfile.minGop = low;
            codecProfile.maxGop = high;
        }
    }
    // Channels are numbered 0 to count + local - 1 and named from 1: count 8 with local 2 gives
    // CH1 to CH10. channelCount() is the number of codec entries made here.
    for (int i = 0; i < count + local; ++i) {
        CZYChnOSDCfg o;
        o.m_nChannel = i;
        o.m_nOsdMode = 0;
        o.m_bNameValid = true;
        o.m_bElement1Valid = true;
        o.m_bElement2Valid = false;
        const std::string name = channelName + std::to_string(i + 1);
        o.SetOSDName(name.c_str(), static_cast<int>(name.size()));
        osd.push_back(o);
        codec.push_back(makeCodec(i, main, sub, codecProfile));
        fishEyeShow.push_back(fishEye);
    }

    ability = CZYAbilityFunctionOption();
    passwordRule = CZYPasswordRule();
    // Defaults: enabled, minimum length 8, two character classes.
    int rule[3] = {1, 8, 2};
    if (const std::string* v = key("password_rule")) {
        const auto w = words(*v);
        // toInt may have written the first values before a later one failed, so all three are
        // reset together.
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

    // Reset on every fill; only a recorder puts digital channels, states and found cameras into
    // them.
    channels = CZYChannelSetting();
    channelStates = CZYChannelsState();
    foundCameras = CZYSearchIPCInfo();
    if (recorder) {
        // Each digital channel starts enabled on port 80 as user admin, and its state is
        // kNoConfig.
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
        // A found_cameras key replaces this whole list; a value with no words gives no entries.
        std::string found = "127.0.9.1:80 IPC-1, 127.0.9.2:80 IPC-2, 127.0.9.3:80 IPC-3";
        if (const std::string* v = key("found_cameras"))
            found = *v;
        for (const std::string& item : items(found)) {
            const auto w = words(item);
            // w[0] exists because items keeps only items that contain a word.
            const auto colon = w[0].find(':');
            CZYSearchIPCEntry e;
            // The IP is the text before the colon, or the whole word without one; the port is 80
            // unless a colon gives another.
            e.m_strIp = w[0].substr(0, colon);
            e.m_nPort = 80;
            // An optional third word names the recorder's interface: lan1.. (0..) or wlan (5).
            bool interfaceOk = true;
            // "lan1" to "lan4" become interfaces 0 to 3 and "wlan" becomes kWlanInterface; with
            // fewer than three words the interface keeps its default.
            if (w.size() == 3) {
                if (w[2] == "wlan")
                    e.m_nInterface = CZYSearchIPCEntry::kWlanInterface;
                else
                    interfaceOk = w[2].rfind("lan", 0) == 0 && toInt(w[2].substr(3), e.m_nInterface, 1, 4);
                if (interfaceOk && w[2] != "wlan")
                    e.m_nInterface -= 1;
            }
            // The entry is reported and dropped for a bad port, more than three words, a bad
            // interface, an empty IP or an IP longer than 15 characters, the length of the longest
            // dotted IPv4 text.
            if ((colon != std::string::npos && !toInt(w[0].substr(colon + 1), e.m_nPort, 1, 65535)) ||
                w.size() > 3 || !interfaceOk || e.m_strIp.empty() || e.m_strIp.size() > 15) {
                bad("found_cameras");
                continue;
            }
            // The second word is the host name; without it the IP is used.
            e.m_strHostName = w.size() >= 2 ? w[1] : e.m_strIp;
            foundCameras.m_entries.push_back(e);
        }
    }

    presets = CZYPtzPresetPointCfg();
    // Cameras default to 2 presets and recorders to none; each preset i gets speed 5, dwell 10 and
    // the name "Preset i".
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

    // In the order in, out, in limit, out limit.
    bandwidth = {"24Mbps", "8Mbps", "160Mbps", "80Mbps"};
    refuseBandwidth = false;
    // "off" makes the web bandwidth command refused and keeps the default figures. Any other value
    // must be exactly four words of at most 15 characters each, which replace all four; otherwise
    // all defaults stay.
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
        // Each word must be a decimal number 1..0xFFFFFF, so hex text such as "0xF00201" is
        // reported. Bad words are skipped and the valid ones are kept.
        for (const std::string& word : words(*v)) {
            int command = 0;
            if (toInt(word, command, 1, 0xFFFFFF))
                refusedCommands.insert(static_cast<unsigned>(command));
            else
                bad("refuse_commands");
        }
    }
    // An empty upgrade_key keeps the built-in key.
    if (const std::string* v = key("upgrade_key"); v && !v->empty())
        upgradeKey = *v;

    // Marked ready even when some key was bad, so the defaults used stay in place until something
    // clears ready.
    ready = true;
    return ok;
}

} // namespace kestrel::devsim
