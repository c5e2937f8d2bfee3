/*
 * Builds and takes apart the fixed-size numbered configuration blocks of one simulated device and
 * composes its version text. block() starts from the bytes last stored for a number, or from
 * zeros, forces the length from blockSize() and then overwrites the parts that mirror live
 * members, so a read shows the current model and ports. storeBlock() checks the length and the
 * values, copies them into the members and only then keeps the whole bytes. Numbers other than the
 * three known ones have size 0 and are refused by both.
 */
#include "DeviceState.h"

#include <algorithm>
#include <cstring>

namespace kestrel::devsim {

namespace {

constexpr int kBlockModel = 191;
constexpr std::size_t kBlockModelSize = 324;
constexpr int kBlockPorts = 81;
constexpr std::size_t kBlockPortsSize = 772;
constexpr int kBlockRtsp = 155;
constexpr std::size_t kBlockRtspSize = 260;

// Size 0 marks an unknown number; block() answers it with an empty vector and storeBlock() with
// false.
std::size_t blockSize(int number)
{
    switch (number) {
    case kBlockModel:
        return kBlockModelSize;
    case kBlockPorts:
        return kBlockPortsSize;
    case kBlockRtsp:
        return kBlockRtspSize;
    default:
        return 0;
    }
}

// Writes the low width bytes of v, least significant first; the caller keeps at + width within b.
void putLe(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v, int width)
{
    for (int i = 0; i < width; ++i)
        b[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>((v >> (8 * i)) & 0xFF);
}

std::uint32_t getLe(const std::vector<std::uint8_t>& b, std::size_t at, int width)
{
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i)
        v |= static_cast<std::uint32_t>(b[at + static_cast<std::size_t>(i)]) << (8 * i);
    return v;
}

} // namespace

const DeviceUser* DeviceState::findUser(const std::string& name) const
{
    const auto it =
        std::find_if(users.begin(), users.end(), [&](const DeviceUser& u) { return u.name == name; });
    return it == users.end() ? nullptr : &*it;
}

DeviceUser* DeviceState::findUser(const std::string& name)
{
    const auto it =
        std::find_if(users.begin(), users.end(), [&](const DeviceUser& u) { return u.name == name; });
    return it == users.end() ? nullptr : &*it;
}

std::vector<std::uint8_t> DeviceState::block(int number) const
{
    const std::size_t size = blockSize(number);
    if (size == 0)
        return {};
    const auto stored = blocks.find(number);
    std::vector<std::uint8_t> b =
        stored != blocks.end() ? stored->second : std::vector<std::uint8_t>(size, 0);
    // Pads or cuts bytes that reached the map with another length, so the fixed offsets below stay
    // inside b.
    b.resize(size, 0);
    switch (number) {
    case kBlockModel: {
        // Bit 0: the model text is valid.
        putLe(b, 0, getLe(b, 0, 4) | 1u, 4);
        // Bytes 4 to the end are cleared and at most 319 model bytes are copied, so the last byte
        // is always zero and a longer model is cut.
        std::fill(b.begin() + 4, b.end(), 0);
        std::memcpy(b.data() + 4, model.data(), std::min<std::size_t>(model.size(), kBlockModelSize - 5));
        break;
    }
    case kBlockPorts:
        putLe(b, 68, static_cast<std::uint32_t>(httpPort), 4);
        putLe(b, 72, static_cast<std::uint32_t>(tcpPort), 4);
        break;
    case kBlockRtsp:
        putLe(b, 0, static_cast<std::uint32_t>(rtspPort), 2);
        break;
    default:
        break;
    }
    return b;
}

bool DeviceState::storeBlock(int number, const std::vector<std::uint8_t>& data)
{
    const std::size_t size = blockSize(number);
    if (size == 0 || data.size() != size)
        return false;
    switch (number) {
    case kBlockModel: {
        // A model write needs bit 0 in the device flags and bit 0 in the block's first word.
        if ((flags & 1) == 0 || (getLe(data, 0, 4) & 1u) == 0)
            return false;
        const char* text = reinterpret_cast<const char*>(data.data() + 4);
        model.assign(text, strnlen(text, kBlockModelSize - 4));
        break;
    }
    case kBlockPorts: {
        const std::uint32_t http = getLe(data, 68, 4);
        const std::uint32_t tcp = getLe(data, 72, 4);
        if (http == 0 || http > 65535 || tcp == 0 || tcp > 65535)
            return false;
        httpPort = static_cast<int>(http);
        // A camera's ONVIF service follows its web port; a recorder has none.
        if (onvifPort != 0)
            onvifPort = static_cast<int>(http);
        tcpPort = static_cast<int>(tcp);
        break;
    }
    case kBlockRtsp: {
        const std::uint32_t rtsp = getLe(data, 0, 2);
        if (rtsp == 0)
            return false;
        rtspPort = static_cast<int>(rtsp);
        break;
    }
    default:
        return false;
    }
    // Reached only after every check passed, so a refused write leaves both the members and the
    // kept block as they were.
    blocks[number] = data;
    return true;
}

std::string DeviceState::versionQueryText() const
{
    // Some firmware answers with a text of its own, which need not carry "Build:".
    if (const auto own = extra.find("version_query"); own != extra.end())
        return own->second;
    // Only the digits of releaseTime are kept: version V1.0.0 with releaseTime a1b2 gives V1.0.0
    // Build:12.
    std::string build;
    for (char c : releaseTime) {
        if (c >= '0' && c <= '9')
            build.push_back(c);
    }
    return version + " Build:" + build;
}

} // namespace kestrel::devsim
