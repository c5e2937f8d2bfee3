/*
 * Serves the session library's control message: handle reads a command number and body, sends the
 * four upgrade commands to upgrade and every other command to apply. apply works on the device's
 * ZyDeviceState after prepare, under the device mutex, decoding request objects and serializing
 * stored ones as answers. upgrade decodes the library's fields, checks the upgrade keys and
 * rebuilds each request as a wire upgrade message for the embedded UpgradeHandler, translating its
 * status back into the library's progress and state fields. A reply body is attached only when the
 * status is Ok.
 */
#include "ZyConfigHandler.h"

#include "CZYCodeCfg.h"
#include "CZYFishEyeChnShow.h"
#include "CZYPtzAdvCfg.h"
#include "SimulatedDevice.h"
#include "Simulator.h"
#include "ZYFieldReader.h"
#include "ZYFieldWriter.h"
#include "ZyDeviceState.h"
#include "wire/MessageTypes.h"
#include "wire/ZyMessageTypes.h"

#include <mutex>

namespace kestrel::devsim {

namespace st = wire::status;
namespace wz = wire::zy;
namespace wu = wire::upgrade;

namespace {

// Command numbers of the session library (its ZYCore.h and ZYWireCommands.h).
enum : std::uint32_t
{
    kGetDeviceInfo = 1,
    kGetOsd = 15,
    kSetOsd = 16,
    kGetAbility = 49,
    kGetChannelSetting = 83,
    kSetChannelSetting = 84,
    kSearchIpc = 85,
    kGetChannelsState = 90,
    kGetCodec = 103,
    kSetCodec = 104,
    kGetPtzPresets = 125,
    kGetPtzAdv = 174,
    kGetPasswordRule = 180,
    kGetFishEyeShow = 185,
    kSetPtzPreset = 0xAF0001,
    kPtzControl = 0xF00001,
    // The four upgrade numbers are consecutive; handle relies on this to route them with one range
    // check.
    kUpgradeBegin = 0xF00101,
    kUpgradeData = 0xF00102,
    kUpgradeEnd = 0xF00103,
    kUpgradeStatus = 0xF00104,
    kBandwidth = 0xF00201,
};

// Passed as the length limit when reading an upgrade chunk's data field.
constexpr std::uint32_t kUpgradeChunk = 64 * 1024;
// Upgrade states of the session library: 0 failed, 1 finished, 3 writing.
constexpr int kLibraryFailed = 0;
constexpr int kLibraryFinished = 1;
constexpr int kLibraryWriting = 3;

template <typename T> bool decode(const std::vector<std::uint8_t>& body, T& object)
{
    return object.Deserialize(body) == ZY_CFG_OK;
}

// Getters always answer Ok with the serialized object as body.
std::int32_t reply(const IZYConfig& object, std::vector<std::uint8_t>& answer)
{
    answer = object.Serialize();
    return st::Ok;
}

// The sign test comes first because a negative channel cast to size_t would wrap to a huge index.
bool validChannel(int channel, std::size_t count)
{
    return channel >= 0 && static_cast<std::size_t>(channel) < count;
}

} // namespace

std::vector<std::uint16_t> ZyConfigHandler::messageTypes() const
{
    return {wz::Control};
}

std::int32_t ZyConfigHandler::apply(ZyDeviceState& s, std::uint32_t command,
                                    const std::vector<std::uint8_t>& body, std::vector<std::uint8_t>& answer)
{
    // Cleared first so a refused or failed command leaves no body.
    answer.clear();
    // Refused commands are checked before any decoding, so they are refused even with a malformed
    // body.
    if (s.refusedCommands.count(command) != 0)
        return st::Refused;
    switch (command) {
    case kGetDeviceInfo:
        return reply(s.deviceInfo, answer);
    case kGetOsd: {
        CZYChnOSDCfg query;
        if (!decode(body, query))
            return st::BadRequest;
        if (!validChannel(query.m_nChannel, s.osd.size()))
            return st::Refused;
        return reply(s.osd[static_cast<std::size_t>(query.m_nChannel)], answer);
    }
    case kSetOsd: {
        CZYChnOSDCfg osd;
        if (!decode(body, osd))
            return st::BadRequest;
        if (!validChannel(osd.m_nChannel, s.osd.size()))
            return st::Refused;
        s.osd[static_cast<std::size_t>(osd.m_nChannel)] = osd;
        ++s.writeCount;
        return st::Ok;
    }
    case kGetAbility:
        return reply(s.ability, answer);
    case kGetChannelSetting:
        return reply(s.channels, answer);
    case kSetChannelSetting: {
        CZYChannelSetting table;
        if (!decode(body, table))
            return st::BadRequest;
        // The table is the device's: its size and its protocol list are not the caller's to change.
        if (table.GetChnCount() != s.channels.GetChnCount())
            return st::Refused;
        // The old table is kept to see which channels were given a different camera address.
        const std::vector<CZYSingleChnSetting> before = s.channels.m_channels;
        s.channels.m_channels = table.m_channels;
        for (std::size_t i = 0; i < s.channels.m_channels.size() && i < s.channelStates.m_states.size();
             ++i) {
            const CZYSingleChnSetting& c = s.channels.m_channels[i];
            CZYChannelState& state = s.channelStates.m_states[i];
            // The simulated cameras always answer: a channel with an address and enabled connects,
            // one that was just given a new camera is seen connecting first (until the next read).
            const bool newCamera = c.m_strIp != before[i].m_strIp;
            // A channel whose address changes from empty to a camera and is enabled becomes
            // connecting; an unchanged, already connected one stays connected; an empty address is
            // unconfigured whatever its enable flag.
            state.m_nState = c.m_strIp.empty()                          ? CZYChannelState::kNoConfig
                             : !c.m_bEnable                             ? CZYChannelState::kDisabled
                             : newCamera                                ? CZYChannelState::kConnecting
                             : state.m_nState == CZYChannelState::kConnecting ? CZYChannelState::kConnecting
                                                                              : CZYChannelState::kConnected;
            state.m_bMainValid = state.m_nState == CZYChannelState::kConnected ||
                                 state.m_nState == CZYChannelState::kConnecting;
            state.m_bSubValid = state.m_bMainValid;
            // Valid streams report fixed sizes, 1920x1080 main and 640x360 sub; invalid ones an
            // empty size.
            state.m_mainSize = state.m_bMainValid ? CZYSize(1920, 1080) : CZYSize();
            state.m_subSize = state.m_bSubValid ? CZYSize(640, 360) : CZYSize();
        }
        ++s.writeCount;
        return st::Ok;
    }
    case kSearchIpc:
        return reply(s.foundCameras, answer);
    case kGetChannelsState: {
        // The answer is serialized before the flip, so a reader sees connecting once and connected
        // on the next read.
        const std::int32_t status = reply(s.channelStates, answer);
        // A connecting channel has connected by the next look.
        for (CZYChannelState& state : s.channelStates.m_states) {
            if (state.m_nState == CZYChannelState::kConnecting)
                state.m_nState = CZYChannelState::kConnected;
        }
        return status;
    }
    case kGetCodec: {
        CZYCodeCfg query;
        if (!decode(body, query))
            return st::BadRequest;
        if (!validChannel(query.m_nChannel, s.codec.size()))
            return st::Refused;
        // The answer is built fresh holding only the requested channel's codec, marked valid.
        CZYCodeCfg out;
        out.m_nChannel = query.m_nChannel;
        out.m_nValid = 1;
        out.SetChnCodeCfg(s.codec[static_cast<std::size_t>(query.m_nChannel)]);
        return reply(out, answer);
    }
    case kSetCodec: {
        CZYCodeCfg cfg;
        if (!decode(body, cfg))
            return st::BadRequest;
        // All entries are checked before any is stored, so a refused write changes nothing.
        for (const CZYChnCodeCfg& entry : cfg.m_chnCodeCfgs) {
            if (!validChannel(entry.m_nChannel, s.codec.size()))
                return st::Refused;
        }
        for (const CZYChnCodeCfg& entry : cfg.m_chnCodeCfgs)
            s.codec[static_cast<std::size_t>(entry.m_nChannel)] = entry;
        ++s.writeCount;
        return st::Ok;
    }
    case kGetPtzPresets: {
        CZYPtzPresetPointCfg query;
        if (!decode(body, query))
            return st::BadRequest;
        // One preset list serves every channel; the answer echoes the query's channel and flag on
        // a copy of it.
        CZYPtzPresetPointCfg out = s.presets;
        out.m_nChannel = query.m_nChannel;
        out.m_nFlag = query.m_nFlag;
        return reply(out, answer);
    }
    case kGetPtzAdv: {
        CZYPtzAdvCfg query;
        if (!decode(body, query))
            return st::BadRequest;
        // The decoded query is reused as the answer, with its preset list replaced by the stored
        // one.
        query.m_preset = s.presets;
        query.m_preset.m_nChannel = query.m_nChannel;
        return reply(query, answer);
    }
    case kGetPasswordRule:
        return reply(s.passwordRule, answer);
    case kGetFishEyeShow: {
        CZYFishEyeChnShow query;
        if (!decode(body, query))
            return st::BadRequest;
        if (!validChannel(query.m_nChannel, s.fishEyeShow.size()))
            return st::Refused;
        query.m_nShow = s.fishEyeShow[static_cast<std::size_t>(query.m_nChannel)];
        return reply(query, answer);
    }
    case kSetPtzPreset: {
        CZYPtzPresetPointCfg cfg;
        if (!decode(body, cfg))
            return st::BadRequest;
        const CZYPtzPresetPoint* point = cfg.current();
        // A full preset store refuses every preset, including one that would only replace an
        // existing number.
        if (!point || s.presets.coPreset_info_size() >= static_cast<int>(zylimits::kMaxPresets))
            return st::Refused;
        // A preset number already stored is replaced, a new one added.
        bool replaced = false;
        for (auto& p : s.presets.m_presets) {
            if (p.preset_num() == point->preset_num()) {
                p = *point;
                replaced = true;
            }
        }
        if (!replaced)
            s.presets.add_coPreset_info(*point);
        ++s.writeCount;
        return st::Ok;
    }
    case kPtzControl: {
        // Fields 1 to 5 fill values in order; other tags return 0 and are not stored.
        std::array<int, 5> values{};
        std::array<bool, 5> seen{};
        ZYFieldReader reader(body.data(), body.size());
        const int rc = ZYForEachField(reader, [&](const ZYField& f) {
            if (f.tag < 1 || f.tag > 5)
                return 0;
            seen[f.tag - 1u] = true;
            return f.GetInt(values[f.tag - 1u]);
        });
        // Fields 1 and 2 are required, and field 2 is the channel checked against the device's
        // channel count.
        if (rc != ZY_CFG_OK || !seen[0] || !seen[1])
            return st::BadRequest;
        if (!validChannel(values[1], static_cast<std::size_t>(s.channelCount())))
            return st::Refused;
        // The command log keeps at most 4096 entries, dropping the oldest.
        if (s.ptzCommands.size() >= 4096)
            s.ptzCommands.erase(s.ptzCommands.begin());
        s.ptzCommands.push_back(values);
        return st::Ok;
    }
    case kBandwidth: {
        if (s.refuseBandwidth)
            return st::Refused;
        ZYFieldWriter writer;
        // Entries become text fields numbered from 1, so entry 0 is field 1.
        for (std::size_t i = 0; i < s.bandwidth.size(); ++i)
            writer.PutText(static_cast<std::uint16_t>(i + 1), s.bandwidth[i]);
        answer = writer.Bytes();
        return st::Ok;
    }
    default:
        return st::UnknownMessage;
    }
}

std::int32_t ZyConfigHandler::upgrade(SessionContext& context, std::uint32_t command,
                                      const std::vector<std::uint8_t>& body,
                                      std::vector<std::uint8_t>& answer)
{
    // The transfer and installation are the device's own upgrade; this side checks the keys and
    // translates the library's requests into it.
    wire::Message inner;
    switch (command) {
    case kUpgradeBegin: {
        // Field 1 is the image size and fields 3 to 5 the three keys of up to 64 characters; other
        // fields are skipped.
        std::uint32_t size = 0;
        std::string keys[3];
        ZYFieldReader reader(body.data(), body.size());
        const int rc = ZYForEachField(reader, [&](const ZYField& f) {
            if (f.tag == 1)
                return f.GetU32(size);
            if (f.tag >= 3 && f.tag <= 5)
                return f.GetText(keys[f.tag - 3], 64);
            return 0;
        });
        if (rc != ZY_CFG_OK)
            return st::BadRequest;
        {
            // The lock is scoped to end before m_upgrade.handle, which locks the same device mutex
            // itself.
            std::lock_guard lock(context.device.mutex);
            ZyDeviceState& zy = context.device.state.zy;
            zy.prepare(context.device.state);
            // All three keys must equal the device's upgrade key.
            if (keys[0] != zy.upgradeKey || keys[1] != zy.upgradeKey || keys[2] != zy.upgradeKey) {
                context.simulator.log("device " + context.device.state.ip + ": upgrade refused, wrong key");
                return st::Refused;
            }
        }
        inner = wire::Message(wu::Begin, 0);
        // A zero size, or one above UpgradeHandler's image limit, is refused there.
        inner.addInt64(wu::TagTotalSize, size);
        break;
    }
    case kUpgradeData: {
        std::uint32_t offset = 0;
        std::string bytes;
        bool haveOffset = false;
        ZYFieldReader reader(body.data(), body.size());
        const int rc = ZYForEachField(reader, [&](const ZYField& f) {
            if (f.tag == 1) {
                haveOffset = true;
                // The offset is required; a missing data field still goes through, and
                // UpgradeHandler then refuses it and fails the run.
                return f.GetU32(offset);
            }
            if (f.tag == 2)
                return f.GetText(bytes, kUpgradeChunk);
            return 0;
        });
        if (rc != ZY_CFG_OK || !haveOffset)
            return st::BadRequest;
        inner = wire::Message(wu::Data, 0);
        inner.addInt64(wu::TagOffset, offset);
        // The text field's characters are passed on unchanged as the chunk's bytes.
        inner.addBytes(wu::TagData,
                       std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
        break;
    }
    case kUpgradeEnd:
        inner = wire::Message(wu::End, 0);
        break;
    case kUpgradeStatus:
        inner = wire::Message(wu::Status, 0);
        break;
    default:
        return st::UnknownMessage;
    }
    const wire::Message result = m_upgrade.handle(context, inner);
    // Begin, Data and End, and any non-Ok status, return only the status with an empty answer.
    if (result.status() != st::Ok || command != kUpgradeStatus)
        return result.status();
    // A missing state counts as failed. Done maps to the library's finished, receiving or
    // installing to writing, and anything else, an idle run included, to failed.
    const int state = result.int32(wu::TagState).value_or(wu::StateFailed);
    ZYFieldWriter writer;
    writer.PutI32(1, result.int32(wu::TagProgress).value_or(0));
    writer.PutI32(2, state == wu::StateDone                                          ? kLibraryFinished
                     : (state == wu::StateReceiving || state == wu::StateInstalling) ? kLibraryWriting
                                                                                     : kLibraryFailed);
    answer = writer.Bytes();
    return st::Ok;
}

wire::Message ZyConfigHandler::handle(SessionContext& context, const wire::Message& request)
{
    // A missing command or a body above the wire limit is a bad request.
    const auto command = request.int32(wz::TagCommand);
    const auto body = request.bytes(wz::TagBody).value_or(std::vector<std::uint8_t>());
    if (!command || body.size() > wz::MaxBody)
        return request.makeResponse(st::BadRequest);
    const auto number = static_cast<std::uint32_t>(*command);
    std::vector<std::uint8_t> answer;
    std::int32_t status = st::Ok;
    if (number >= kUpgradeBegin && number <= kUpgradeStatus) {
        status = upgrade(context, number, body, answer);
    } else {
        // prepare runs under the lock before apply, so apply always sees prepared state.
        std::lock_guard lock(context.device.mutex);
        ZyDeviceState& zy = context.device.state.zy;
        zy.prepare(context.device.state);
        status = apply(zy, number, body, answer);
    }
    wire::Message response = request.makeResponse(status);
    // The answer becomes the reply body only on success; failures carry the status alone.
    if (status == st::Ok)
        response.addBytes(wz::TagBody, answer);
    return response;
}

} // namespace kestrel::devsim
