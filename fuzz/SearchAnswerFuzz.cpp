// Feeds arbitrary datagrams to the search library's answer parser. An independent reading of
// the rules decides whether the answer must be kept; a kept answer must fill its entry with
// exactly the answer's values, every text NUL-terminated inside its span, and an answer to
// another request id is never kept.
#include "DeviceSearch.h"
#include "Scoutlink.h"
#include "wire/Message.h"
#include "wire/MessageTypes.h"
#include "wire/StreamIo.h"

#include <cctype>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

namespace {

using kestrel::scoutlink::DeviceSearch;
using kestrel::wire::Message;
namespace ws = kestrel::wire::search;

// One text field of an entry: the message tag that supplies it, where it starts in entry.bytes,
// and how many bytes it owns, terminating zero included.
struct TextSpan
{
    std::uint16_t tag;
    std::size_t offset;
    std::size_t span;
};

// Drives the keep rule, the text checks and the ownership map alike; a text field the parser fills
// that is not listed here makes checkEntry abort on its bytes.
constexpr TextSpan kTexts[] = {
    {ws::TagIp, SDK_ENTRY_IP, 16},
    {ws::TagNetmask, SDK_ENTRY_NETMASK, 16},
    {ws::TagGateway, SDK_ENTRY_GATEWAY, 16},
    {ws::TagMac, SDK_ENTRY_MAC, 40},
    {ws::TagType, SDK_ENTRY_TYPE, 32},
    {ws::TagCustomerCode, SDK_ENTRY_CUSTOMER, 8},
    {ws::TagDns1, SDK_ENTRY_DNS1, 16},
    {ws::TagDns2, SDK_ENTRY_DNS2, 16},
    {ws::TagModel, SDK_ENTRY_MODEL, 128},
    {ws::TagCloudId, SDK_ENTRY_CLOUD_ID, 64},
    {ws::TagVersion, SDK_ENTRY_VERSION, 32},
    {ws::TagDeviceTime, SDK_ENTRY_DEVICE_TIME, 32},
    {ws::TagReleaseTime, SDK_ENTRY_RELEASE_TIME, 32},
    {ws::TagStartTime, SDK_ENTRY_START_TIME, 32},
};

// Passed to parseAnswer as the local address and expected back verbatim in the entry's
// local-address field.
constexpr char kLocal[] = "127.0.0.1";

// Seventeen characters with a separator at positions 2, 5, 8, 11 and 14 and hex digits elsewhere;
// separators may be mixed, so "00:1a-2B:3c:4D:5e" passes and "001A2B3C4D5E" fails.
bool macShape(const std::string& mac)
{
    if (mac.size() != 17)
        return false;
    for (std::size_t i = 0; i < 17; ++i) {
        const unsigned char c = static_cast<unsigned char>(mac[i]);
        if (i % 3 == 2 ? (c != ':' && c != '-') : !std::isxdigit(c))
            return false;
    }
    return true;
}

// Whether the library must keep the answer.
bool mustKeep(const std::optional<Message>& m, std::uint32_t requestId)
{
    // An undecodable message, another type, a request rather than a response, or another id is
    // never kept.
    if (!m || m->type() != ws::Reply || !m->isResponse() || m->requestId() != requestId)
        return false;
    const auto mac = m->text(ws::TagMac);
    const auto ip = m->text(ws::TagIp);
    if (!mac || !macShape(*mac) || !ip || !kestrel::wire::parseIpv4(*ip))
        return false;
    for (const auto& t : kTexts) {
        const auto text = m->text(t.tag);
        // Only texts that are present are checked: one as long as its span leaves no room for a
        // zero (a 16-character IP in 16 bytes), and one with an embedded NUL would be cut, so
        // either drops the answer.
        if (text && (text->size() >= t.span || text->find('\0') != std::string::npos))
            return false;
    }
    return true;
}

// Little-endian, width at most 4: bytes 34 12 give 0x1234.
std::uint32_t readLe(const std::uint8_t* p, int width)
{
    std::uint32_t v = 0;
    for (int i = 0; i < width; ++i)
        v |= static_cast<std::uint32_t>(p[i]) << (8 * i);
    return v;
}

// A text span holds the text, then zeros to its end.
void checkText(const std::uint8_t* entry, std::size_t offset, std::size_t span, const std::string& text)
{
    // The text must be strictly shorter than its span so at least one zero follows it.
    if (text.size() >= span || std::memcmp(entry + offset, text.data(), text.size()) != 0)
        std::abort();
    for (std::size_t i = text.size(); i < span; ++i) {
        if (entry[offset + i] != 0)
            std::abort();
    }
}

void checkEntry(const Message& m, const DeviceSearch::Entry& entry, const std::string& macKey)
{
    const std::uint8_t* e = entry.bytes;
    for (const auto& t : kTexts)
        checkText(e, t.offset, t.span, m.text(t.tag).value_or(std::string()));
    checkText(e, SDK_ENTRY_LOCAL_ADDRESS, 16, kLocal);

    const auto port = [&](std::uint16_t tag) {
        // A missing tag counts as 0 and only the low 16 bits count: 0x00011F90 gives 0x1F90
        // (8080). The four-byte ONVIF field is compared with this masked value too, so its upper
        // two bytes must be zero.
        return static_cast<std::uint32_t>(m.int32(tag).value_or(0)) & 0xFFFFu;
    };
    if (readLe(e + SDK_ENTRY_TCP_PORT, 2) != port(ws::TagTcpPort) ||
        readLe(e + SDK_ENTRY_HTTP_PORT, 2) != port(ws::TagHttpPort) ||
        readLe(e + SDK_ENTRY_ONVIF_PORT, 4) != port(ws::TagOnvifPort) ||
        readLe(e + SDK_ENTRY_DEVICE_CLASS, 4) !=
            static_cast<std::uint32_t>(m.int32(ws::TagDeviceClass).value_or(0)) ||
        e[SDK_ENTRY_FLAGS] != static_cast<std::uint8_t>(m.int32(ws::TagFlags).value_or(0)) ||
        e[SDK_ENTRY_DHCP] != static_cast<std::uint8_t>(m.int32(ws::TagDhcp).value_or(2)))
        std::abort();

    // The key that finds duplicates: the MAC's twelve hex digits in lower case.
    std::string key;
    const std::string mac = m.text(ws::TagMac).value_or(std::string());
    for (char c : mac) {
        if (c != ':' && c != '-')
            key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    // macShape already forced 17 characters with five separators, so twelve digits remain; the
    // size test guards the key on its own.
    if (macKey != key || key.size() != 12)
        std::abort();

    // Every byte that no field owns stays zero.
    bool owned[SDK_SEARCH_ENTRY_SIZE] = {};
    const auto own = [&](std::size_t offset, std::size_t length) {
        for (std::size_t i = 0; i < length; ++i)
            owned[offset + i] = true;
    };
    for (const auto& t : kTexts)
        own(t.offset, t.span);
    own(SDK_ENTRY_LOCAL_ADDRESS, 16);
    own(SDK_ENTRY_TCP_PORT, 2);
    own(SDK_ENTRY_HTTP_PORT, 2);
    own(SDK_ENTRY_ONVIF_PORT, 4);
    own(SDK_ENTRY_DEVICE_CLASS, 4);
    own(SDK_ENTRY_FLAGS, 1);
    own(SDK_ENTRY_DHCP, 1);
    // The entry starts filled with 0xA5, so a kept answer passes only if the parser zeroes every
    // byte it does not set.
    for (std::size_t i = 0; i < SDK_SEARCH_ENTRY_SIZE; ++i) {
        if (!owned[i] && e[i] != 0)
            std::abort();
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The receive loop drops longer datagrams before they reach the parser.
    if (size > kestrel::wire::kMaxDatagramSize)
        return 0;
    // Bytes 8 to 11 of the input, little-endian, become the id checked against, so an input can
    // pick its own; inputs under 12 bytes use the fixed 0x4B53.
    const std::uint32_t requestId = size >= 12 ? readLe(data + 8, 4) : 0x4B53;
    // Decoded on its own, under the same size limit as the receive loop, to give mustKeep and
    // checkEntry their reference.
    const auto message = Message::decode({data, size}, kestrel::wire::kMaxDatagramSize);

    DeviceSearch::Entry entry;
    std::memset(entry.bytes, 0xA5, sizeof entry.bytes);
    std::string macKey;
    const bool kept = DeviceSearch::parseAnswer(data, size, requestId, kLocal, entry, macKey);
    if (kept != mustKeep(message, requestId))
        std::abort();
    if (kept)
        checkEntry(*message, entry, macKey);

    DeviceSearch::Entry other;
    std::string otherKey;
    // Even at 0xFFFFFFFF the next id wraps to 0 and still differs, so this parse must always
    // refuse.
    if (DeviceSearch::parseAnswer(data, size, requestId + 1, kLocal, other, otherKey))
        std::abort();
    return 0;
}
