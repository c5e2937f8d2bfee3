// Feeds arbitrary datagrams to the simulator's LAN configuration protocol as if they had come in
// on port 5000, against a small fleet (no sockets: the packet handler alone). What the fleet does
// is checked against the protocol's rules: only a locate request or a packet addressed to a
// device's MAC does anything, a change needs the right user and password and a new address in
// 127.0.0.0/8 (the only addresses the simulator serves), and every reply has
// its fixed layout, never carries the password and is never itself taken for a request.
#include "DeviceState.h"
#include "FleetFile.h"
#include "KorvelProtocol.h"
#include "Simulator.h"

#include <arpa/inet.h>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

using kestrel::devsim::DeviceClass;
using kestrel::devsim::DeviceState;
using kestrel::devsim::FleetFile;
using kestrel::devsim::KorvelProtocol;
using kestrel::devsim::Simulator;

constexpr std::size_t kV3User = 49;
constexpr std::size_t kV3Password = 145;
constexpr std::size_t kV3Field = 96;
constexpr std::size_t kV3Ip = 241;
constexpr std::size_t kV3Dhcp = 261;

DeviceState device(const char* mac, const char* ip, DeviceClass deviceClass)
{
    DeviceState d;
    d.mac = mac;
    d.ip = ip;
    d.deviceClass = deviceClass;
    return d;
}

// Two cameras and a recorder that answer, one that is silent; one MAC in lower case.
std::vector<DeviceState> fleet()
{
    std::vector<DeviceState> devices;
    devices.push_back(device("02:4B:53:00:00:01", "127.1.0.1", DeviceClass::Camera));
    devices.back().users = {{"admin", "zeduv", 0}, {"guest", "", 1}};
    devices.push_back(device("02:4B:53:00:00:02", "127.1.0.2", DeviceClass::Recorder));
    devices.back().users = {{"admin", "4321", 0}};
    devices.back().dns2 = "127.0.0.53";
    devices.push_back(device("02:4B:53:00:00:03", "127.1.0.3", DeviceClass::Camera));
    devices.back().users = {{"admin", "zeduv", 0}};
    devices.back().faults.silent = true;
    devices.push_back(device("02:4b:53:0a:bc:de", "127.1.0.4", DeviceClass::Camera));
    devices.back().users = {{"admin", "zeduv", 0}};
    return devices;
}

std::string dotted(const std::uint8_t* p)
{
    return std::to_string(p[0]) + "." + std::to_string(p[1]) + "." + std::to_string(p[2]) + "." +
           std::to_string(p[3]);
}

void putAddress(std::uint8_t* p, const std::string& text)
{
    in_addr a{};
    if (::inet_pton(AF_INET, text.c_str(), &a) != 1)
        a.s_addr = 0;
    std::memcpy(p, &a.s_addr, 4);
}

// The simulator serves loopback addresses only and refuses to move a device anywhere else, where
// it could no longer be reached: a new address must start with 127.
bool servable(const std::uint8_t* address)
{
    return address[0] == 127;
}

bool macMatches(const DeviceState& d, const std::uint8_t* mac)
{
    const auto bytes = KorvelProtocol::macBytes(d.mac);
    return bytes && std::memcmp(bytes->data(), mac, 6) == 0;
}

bool sameText(const std::uint8_t* p, const std::string& text)
{
    return std::string(reinterpret_cast<const char*>(p),
                       strnlen(reinterpret_cast<const char*>(p), kV3Field)) == text;
}

// Independent reading of which packets the protocol knows.
KorvelProtocol::Kind expectedKind(const std::uint8_t* data, std::size_t size)
{
    static const std::uint8_t marker[4] = {0x24, 0xEC, 0x00, 0x01};
    static const std::uint8_t command[4] = {0x01, 0x00, 0x00, 0x80};
    if (size == 16 && std::memcmp(data, "KORVEL.SEARCH.V1", 16) == 0)
        return KorvelProtocol::Kind::Locate;
    if (size == 33 && std::memcmp(data, "KORVEL.CFG.V2", 13) == 0)
        return KorvelProtocol::Kind::ConfigV2;
    if (size == 285 && std::memcmp(data, "KORVEL.CFG.V3", 13) == 0 &&
        std::memcmp(data + 13, marker, 4) == 0 && std::memcmp(data + 25, command, 4) == 0)
        return KorvelProtocol::Kind::ConfigV3;
    return KorvelProtocol::Kind::None;
}

void checkLocateReply(const Simulator::Datagram& reply, const DeviceState& d)
{
    std::vector<std::uint8_t> expected(KorvelProtocol::kLocateReplySize, 0);
    std::memcpy(expected.data(), "KORVEL.SEARCH.V1", 16);
    putAddress(expected.data() + 16, d.ip);
    putAddress(expected.data() + 20, d.netmask);
    putAddress(expected.data() + 24, d.gateway);
    std::memcpy(expected.data() + KorvelProtocol::kLocateReplyMac, KorvelProtocol::macBytes(d.mac)->data(),
                6);
    if (reply.bytes != expected || reply.fromIp != d.ip)
        std::abort();
}

void checkV3Reply(const Simulator::Datagram& reply, const std::uint8_t* request, const DeviceState& now,
                  const std::string& oldIp, bool applied)
{
    std::vector<std::uint8_t> expected(request, request + KorvelProtocol::kConfigV3Size);
    expected[15] = 1;
    expected[29] = applied ? 1 : 0;
    std::memset(expected.data() + kV3Password, 0, kV3Field);
    putAddress(expected.data() + kV3Ip, now.ip);
    putAddress(expected.data() + kV3Ip + 4, now.gateway);
    putAddress(expected.data() + kV3Ip + 8, now.netmask);
    putAddress(expected.data() + kV3Ip + 12, now.dns1);
    putAddress(expected.data() + kV3Ip + 16, now.dns2);
    expected[kV3Dhcp] = static_cast<std::uint8_t>(now.dhcp);
    if (reply.bytes != expected || reply.fromIp != oldIp)
        std::abort();
    // A reply must not be taken for a request by the other devices on the LAN.
    if (KorvelProtocol::classify(reply.bytes.data(), reply.bytes.size()) != KorvelProtocol::Kind::None)
        std::abort();
}

std::string text(const DeviceState& d)
{
    return FleetFile::format({d});
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // One simulator for every run; each run starts from the fleet's own network settings.
    static const std::vector<DeviceState> before = fleet();
    static std::vector<std::string> beforeText;
    static Simulator simulator(before);
    if (beforeText.empty()) {
        for (const auto& d : before)
            beforeText.push_back(text(d));
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        simulator.modify(i, [&](DeviceState& d) {
            d.ip = before[i].ip;
            d.gateway = before[i].gateway;
            d.netmask = before[i].netmask;
            d.dns1 = before[i].dns1;
            d.dns2 = before[i].dns2;
            d.dhcp = before[i].dhcp;
        });
    }
    const auto kind = KorvelProtocol::classify(data, size);
    if (kind != expectedKind(data, size))
        std::abort();
    const auto replies = simulator.handleConfigPacket(data, size);

    std::size_t next = 0; // replies come in fleet order
    for (std::size_t i = 0; i < before.size(); ++i) {
        const DeviceState& old = before[i];
        const DeviceState now = simulator.snapshot(i);
        const std::string nowText = text(now);
        const bool unchanged = nowText == beforeText[i];
        // Nothing but the network settings ever changes.
        DeviceState rest = now;
        rest.ip = old.ip;
        rest.gateway = old.gateway;
        rest.netmask = old.netmask;
        rest.dns1 = old.dns1;
        rest.dns2 = old.dns2;
        rest.dhcp = old.dhcp;
        if (!unchanged && text(rest) != beforeText[i])
            std::abort();

        const bool addressed = !old.faults.silent && (kind == KorvelProtocol::Kind::ConfigV2 ||
                                                      kind == KorvelProtocol::Kind::ConfigV3);
        const bool mine =
            addressed && macMatches(old, data + (kind == KorvelProtocol::Kind::ConfigV2 ? 13 : 17));

        if (kind == KorvelProtocol::Kind::Locate && !old.faults.silent) {
            if (next >= replies.size() || !unchanged)
                std::abort();
            checkLocateReply(replies[next++], old);
        } else if (kind == KorvelProtocol::Kind::ConfigV2 && mine) {
            const bool apply = servable(data + 21);
            const bool moved = now.ip == dotted(data + 21) && now.gateway == dotted(data + 25) &&
                               now.netmask == dotted(data + 29) && now.dns1 == old.dns1 &&
                               now.dns2 == old.dns2 && now.dhcp == old.dhcp;
            if (apply ? !moved : !unchanged)
                std::abort();
        } else if (kind == KorvelProtocol::Kind::ConfigV3 && mine) {
            const std::string user(reinterpret_cast<const char*>(data + kV3User),
                                   strnlen(reinterpret_cast<const char*>(data + kV3User), kV3Field));
            const auto* known = old.findUser(user);
            const std::uint8_t dhcp = data[kV3Dhcp];
            const bool apply = known && sameText(data + kV3Password, known->password) &&
                               servable(data + kV3Ip) && (dhcp == 1 || dhcp == 2);
            const bool moved = now.ip == dotted(data + kV3Ip) && now.gateway == dotted(data + kV3Ip + 4) &&
                               now.netmask == dotted(data + kV3Ip + 8) &&
                               now.dns1 == dotted(data + kV3Ip + 12) &&
                               now.dns2 == dotted(data + kV3Ip + 16) && now.dhcp == dhcp;
            if (apply ? !moved : !unchanged)
                std::abort();
            if (next >= replies.size())
                std::abort();
            checkV3Reply(replies[next++], data, now, old.ip, apply);
        } else if (!unchanged) {
            std::abort();
        }
    }
    if (next != replies.size())
        std::abort();
    return 0;
}
