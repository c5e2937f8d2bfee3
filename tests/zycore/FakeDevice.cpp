#include "FakeDevice.h"

#include "ZYCore.h"
#include "ZYWireCommands.h"

std::shared_ptr<FakeDeviceState> MakeFakeDevice()
{
    auto state = std::make_shared<FakeDeviceState>();
    state->deviceInfo.m_wChannelCount = 1;
    state->deviceInfo.m_wDigitChannelCount = 4;
    state->deviceInfo.m_bUvr = true;
    for (int i = 0; i < 5; ++i) {
        CZYChnOSDCfg osd;
        osd.m_nChannel = i;
        osd.m_nOsdMode = 3;
        osd.m_bNameValid = true;
        osd.m_bElement1Valid = true;
        osd.m_bElement2Valid = false;
        std::string name = "Channel " + std::to_string(i + 1);
        osd.SetOSDName(name.c_str(), static_cast<int>(name.size()));
        state->osd.push_back(osd);

        CZYChnCodeCfg codec;
        codec.m_nChannel = i;
        codec.m_mainResolutions = {{{1920, 1080}, 1, 25}, {{1280, 720}, 1, 30}};
        CZYStreamCodeCfg& main = *codec.Stream(1);
        main.m_bSupported = true;
        main.m_dwCompressionMask = (1u << 7) | (1u << 8);
        main.m_nCompression = 7;
        main.m_curReType = codec.m_mainResolutions[0];
        main.m_nFps = 25;
        main.m_nBitrate = 4096;
        state->codec.push_back(codec);
        state->fishEyeShow.push_back(i % 2);
    }
    state->ability.SetSupportFunctionOpt(ZY_FUNC_PASSWORD_RULE, true);
    state->channels.m_nPnpChannelCount = 2;
    state->channels.m_protocols = {{0, "Private"}, {1, "ONVIF"}, {3, "RTSP"}};
    for (int i = 0; i < 4; ++i) {
        CZYSingleChnSetting channel;
        channel.m_nChannelNo = 0;
        channel.m_nPort = 80;
        state->channels.m_channels.push_back(channel);
        CZYChannelState s;
        s.m_nState = CZYChannelState::kNoConfig;
        state->states.m_states.push_back(s);
    }
    CZYSearchIPCEntry found;
    found.m_strHostName = "IPC-1";
    found.m_strIp = "127.0.3.1";
    found.m_nPort = 34567;
    state->search.m_entries.push_back(found);
    state->passwordRule.m_byEnable = 1;
    state->passwordRule.m_byMinLength = 8;
    state->passwordRule.m_byClassCount = 3;
    return state;
}

DeviceTransportFactory FakeDevice::Factory(std::shared_ptr<FakeDeviceState> state)
{
    return [state](const CZYUrl& url, int, kestrel::wire::LoginInitiative, std::unique_ptr<DeviceTransport>& transport) {
        {
            std::lock_guard lock(state->mutex);
            if (url.GetUser() != state->user || url.GetPassword() != state->password)
                return static_cast<int>(ZY_ERR_LOGIN);
        }
        transport = std::make_unique<FakeDevice>(state);
        return static_cast<int>(ZY_OK);
    };
}

int FakeDevice::Request(std::uint32_t command, const std::vector<std::uint8_t>& body,
                        std::vector<std::uint8_t>& answer, int timeoutMs)
{
    std::lock_guard lock(m_state->mutex);
    m_state->commands.push_back(command);
    m_state->timeouts.push_back(timeoutMs);
    switch (m_state->fault) {
    case FakeDeviceState::Fault::Silent:
        return ZY_ERR_TIMEOUT;
    case FakeDeviceState::Fault::Refuse:
        return ZY_ERR_DEVICE;
    case FakeDeviceState::Fault::Garbage:
        answer = {0xde, 0xad, 0xbe, 0xef};
        return ZY_OK;
    case FakeDeviceState::Fault::WrongType:
        answer = m_state->passwordRule.Serialize();
        return ZY_OK;
    default:
        break;
    }
    int rc = Handle(command, body, answer);
    if (rc == ZY_OK && m_state->fault == FakeDeviceState::Fault::Truncated && answer.size() > 1)
        answer.resize(answer.size() - 1);
    return rc;
}

namespace {

template <typename T> bool Decode(const std::vector<std::uint8_t>& body, T& object)
{
    return object.Deserialize(body) == ZY_CFG_OK;
}

int Reply(const IZYConfig& object, std::vector<std::uint8_t>& answer)
{
    answer = object.Serialize();
    return ZY_OK;
}

} // namespace

int FakeDevice::Handle(std::uint32_t command, const std::vector<std::uint8_t>& body,
                       std::vector<std::uint8_t>& answer)
{
    FakeDeviceState& s = *m_state;
    switch (command) {
    case ZY_CMD_GET_DEVICE_INFO:
        return Reply(s.deviceInfo, answer);
    case ZY_CMD_GET_OSD_CFG: {
        CZYChnOSDCfg query;
        if (!Decode(body, query) || query.m_nChannel < 0 ||
            query.m_nChannel >= static_cast<int>(s.osd.size()))
            return ZY_ERR_DEVICE;
        return Reply(s.osd[static_cast<std::size_t>(query.m_nChannel)], answer);
    }
    case ZY_CMD_SET_OSD_CFG: {
        CZYChnOSDCfg osd;
        if (!Decode(body, osd) || osd.m_nChannel < 0 || osd.m_nChannel >= static_cast<int>(s.osd.size()))
            return ZY_ERR_DEVICE;
        s.osd[static_cast<std::size_t>(osd.m_nChannel)] = osd;
        return ZY_OK;
    }
    case ZY_CMD_GET_ABILITY:
        return Reply(s.ability, answer);
    case ZY_CMD_GET_CHANNEL_SETTING:
        return Reply(s.channels, answer);
    case ZY_CMD_SET_CHANNEL_SETTING: {
        CZYChannelSetting table;
        if (!Decode(body, table) || table.GetChnCount() != s.channels.GetChnCount())
            return ZY_ERR_DEVICE;
        s.channels.m_channels = table.m_channels;
        return ZY_OK;
    }
    case ZY_CMD_SEARCH_IPC:
        return Reply(s.search, answer);
    case ZY_CMD_GET_CHANNELS_STATE:
        return Reply(s.states, answer);
    case ZY_CMD_GET_CODEC_CFG: {
        CZYCodeCfg query;
        if (!Decode(body, query) || query.m_nChannel < 0 ||
            query.m_nChannel >= static_cast<int>(s.codec.size()))
            return ZY_ERR_DEVICE;
        CZYCodeCfg reply;
        reply.m_nChannel = query.m_nChannel;
        reply.m_nValid = 1;
        reply.SetChnCodeCfg(s.codec[static_cast<std::size_t>(query.m_nChannel)]);
        return Reply(reply, answer);
    }
    case ZY_CMD_SET_CODEC_CFG: {
        CZYCodeCfg cfg;
        if (!Decode(body, cfg))
            return ZY_ERR_DEVICE;
        for (const CZYChnCodeCfg& entry : cfg.m_chnCodeCfgs) {
            if (entry.m_nChannel < 0 || entry.m_nChannel >= static_cast<int>(s.codec.size()))
                return ZY_ERR_DEVICE;
            s.codec[static_cast<std::size_t>(entry.m_nChannel)] = entry;
        }
        return ZY_OK;
    }
    case ZY_CMD_GET_PTZ_PRESET_CFG:
        return Reply(s.presets, answer);
    case ZY_CMD_GET_PTZ_ADV_CFG: {
        CZYPtzAdvCfg query;
        if (!Decode(body, query))
            return ZY_ERR_DEVICE;
        query.m_tour.m_bEnable = s.tourEnabled;
        query.m_preset = s.presets;
        return Reply(query, answer);
    }
    case ZY_CMD_GET_PASSWORD_RULE:
        return Reply(s.passwordRule, answer);
    case ZY_CMD_GET_FISHEYE_CHN_SHOW: {
        CZYFishEyeChnShow query;
        if (!Decode(body, query) || query.m_nChannel < 0 ||
            query.m_nChannel >= static_cast<int>(s.fishEyeShow.size()))
            return ZY_ERR_DEVICE;
        query.m_nShow = s.fishEyeShow[static_cast<std::size_t>(query.m_nChannel)];
        return Reply(query, answer);
    }
    case ZY_CMD_SET_PTZ_PRESET: {
        CZYPtzPresetPointCfg cfg;
        if (!Decode(body, cfg) || !cfg.current())
            return ZY_ERR_DEVICE;
        s.presets.add_coPreset_info(*cfg.current());
        return ZY_OK;
    }
    case zywire::kPtzControl: {
        std::array<int, 5> values{};
        ZYFieldReader reader(body.data(), body.size());
        int rc = ZYForEachField(reader, [&](const ZYField& f) {
            return f.tag >= 1 && f.tag <= 5 ? f.GetInt(values[f.tag - 1u]) : 0;
        });
        if (rc != ZY_CFG_OK)
            return ZY_ERR_DEVICE;
        s.ptz.push_back(values);
        return ZY_OK;
    }
    case zywire::kUpgradeBegin: {
        std::string keys[3];
        ZYFieldReader reader(body.data(), body.size());
        int rc = ZYForEachField(reader, [&](const ZYField& f) {
            if (f.tag == 1)
                return f.GetU32(s.firmwareSize);
            if (f.tag >= 3 && f.tag <= 5)
                return f.GetText(keys[f.tag - 3], 64);
            return 0;
        });
        if (rc != ZY_CFG_OK || keys[0] != s.upgradeKey || keys[1] != s.upgradeKey || keys[2] != s.upgradeKey)
            return ZY_ERR_DEVICE;
        s.firmware.clear();
        return ZY_OK;
    }
    case zywire::kUpgradeData: {
        std::uint32_t offset = 0;
        std::string bytes;
        ZYFieldReader reader(body.data(), body.size());
        int rc = ZYForEachField(reader, [&](const ZYField& f) {
            if (f.tag == 1)
                return f.GetU32(offset);
            if (f.tag == 2)
                return f.GetText(bytes, zywire::kUpgradeChunk);
            return 0;
        });
        if (rc != ZY_CFG_OK || offset != s.firmware.size())
            return ZY_ERR_DEVICE;
        s.firmware.insert(s.firmware.end(), bytes.begin(), bytes.end());
        return ZY_OK;
    }
    case zywire::kUpgradeEnd:
        s.upgradeEnded = s.firmware.size() == s.firmwareSize;
        return s.upgradeEnded ? ZY_OK : ZY_ERR_DEVICE;
    case zywire::kUpgradeStatus: {
        s.upgradeProgress = std::min(100, s.upgradeProgress + 40);
        ZYFieldWriter writer;
        writer.PutI32(1, s.upgradeProgress);
        writer.PutI32(2, s.upgradeFails
                             ? ZY_UPGRADE_FAILED
                             : (s.upgradeProgress == 100 ? ZY_UPGRADE_FINISHED : ZY_UPGRADE_APPLYING));
        answer = writer.Bytes();
        return ZY_OK;
    }
    default:
        return ZY_ERR_UNSUPPORTED;
    }
}
