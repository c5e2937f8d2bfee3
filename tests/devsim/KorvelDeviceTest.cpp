// Drives the simulator's side of the LAN configuration protocol with a small client written
// from the packet layouts alone: sender bound to port 5003, replies received on port 5001.

#include "FleetFile.h"
#include "Simulator.h"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <chrono>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <set>
#include <string>
#include <strings.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using kestrel::devsim::DeviceState;
using kestrel::devsim::FleetFile;
using kestrel::devsim::Simulator;

namespace {

using Packet = std::vector<std::uint8_t>;

std::array<std::uint8_t, 4> addressBytes(const char* text)
{
    in_addr a{};
    inet_pton(AF_INET, text, &a);
    std::array<std::uint8_t, 4> out{};
    std::memcpy(out.data(), &a.s_addr, 4);
    return out;
}

// Reads six two-digit hex groups at offsets 0, 3, 6, 9, 12 and 15, skipping whatever separator
// lies between them; "02:4B:53:00:00:01" gives 0x02, 0x4B, 0x53, 0, 0, 1. std::stoi throws on a
// group that is not hex.
std::array<std::uint8_t, 6> macBytes(const std::string& mac)
{
    std::array<std::uint8_t, 6> out{};
    for (int i = 0; i < 6; ++i)
        out[static_cast<std::size_t>(i)] =
            static_cast<std::uint8_t>(std::stoi(mac.substr(static_cast<std::size_t>(i) * 3, 2), nullptr, 16));
    return out;
}

// Two UDP sockets: requests go out from loopback port 5003 to port 5000, and replies are read on
// port 5001 of any address. ok() is false if either bind failed.
class ConfigClient
{
public:
    ConfigClient()
    {
        // SO_REUSEADDR lets each test's client bind the same fixed ports again right after the
        // last one closed them; SO_BROADCAST is needed to send to 255.255.255.255.
        const int one = 1;
        m_send = ::socket(AF_INET, SOCK_DGRAM, 0);
        ::setsockopt(m_send, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        ::setsockopt(m_send, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        local.sin_port = htons(5003);
        local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_ok = ::bind(m_send, reinterpret_cast<sockaddr*>(&local), sizeof local) == 0;
        // Non-blocking so that the draining loop in receiveUntil ends when the queue is empty
        // instead of waiting.
        m_receive = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK, 0);
        ::setsockopt(m_receive, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = htons(5001);
        m_ok = m_ok && ::bind(m_receive, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0;
    }
    ~ConfigClient()
    {
        ::close(m_send);
        ::close(m_receive);
    }
    bool ok() const { return m_ok; }

    void send(const Packet& p, const char* to = "255.255.255.255")
    {
        sockaddr_in dest{};
        dest.sin_family = AF_INET;
        dest.sin_port = htons(5000);
        inet_pton(AF_INET, to, &dest.sin_addr);
        ASSERT_EQ(::sendto(m_send, p.data(), p.size(), 0, reinterpret_cast<sockaddr*>(&dest), sizeof dest),
                  static_cast<ssize_t>(p.size()));
    }

    // Collects packets until done holds for what has come, or limit passes; returns what came.
    std::vector<Packet> receiveUntil(const std::function<bool(const std::vector<Packet>&)>& done,
                                     std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        // Each pass waits up to 20 ms for data, then drains every queued datagram, so done is
        // checked after each burst; when the limit passes, what came so far is returned without a
        // failure.
        std::vector<Packet> out;
        const auto deadline = std::chrono::steady_clock::now() + limit;
        while (!done(out) && std::chrono::steady_clock::now() < deadline) {
            pollfd p{m_receive, POLLIN, 0};
            ::poll(&p, 1, 20);
            std::uint8_t buf[1024];
            for (;;) {
                const ssize_t n = ::recv(m_receive, buf, sizeof buf, 0);
                // With a non-blocking socket, a negative result is most often the empty queue;
                // either way draining stops.
                if (n < 0)
                    break;
                out.emplace_back(buf, buf + n);
            }
        }
        return out;
    }

private:
    int m_send = -1;
    int m_receive = -1;
    bool m_ok = false;
};

// The 16 tag bytes alone, with no terminating zero.
Packet locateRequest()
{
    const char tag[] = "KORVEL.SEARCH.V1";
    return Packet(tag, tag + 16);
}

// A 33-byte version-2 request: 13-byte tag, MAC at 13, bytes 19 and 20 left zero, then IP at 21,
// gateway at 25 and mask at 29.
Packet configV2(const std::string& mac, const char* ip, const char* gateway, const char* mask)
{
    Packet p(33, 0);
    std::memcpy(p.data(), "KORVEL.CFG.V2", 13);
    const auto m = macBytes(mac);
    std::memcpy(p.data() + 13, m.data(), 6);
    std::memcpy(p.data() + 21, addressBytes(ip).data(), 4);
    std::memcpy(p.data() + 25, addressBytes(gateway).data(), 4);
    std::memcpy(p.data() + 29, addressBytes(mask).data(), 4);
    return p;
}

struct V3Values
{
    const char* ip;
    const char* gateway;
    const char* mask;
    const char* dns1;
    const char* dns2;
    std::uint8_t dhcp;
};

// A 285-byte version-3 request: tag at 0, marker at 13, MAC at 17, command at 25, user "admin" at
// 49, password at 145 (its field runs to 240), then IP, gateway, mask, DNS 1 and DNS 2 in four
// bytes each from 241, DHCP at 261 and the point-search flag at 262.
Packet configV3(const std::string& mac, const char* password, const V3Values& v, bool pointSearch = false)
{
    Packet p(285, 0);
    std::memcpy(p.data(), "KORVEL.CFG.V3", 13);
    // Byte 15 (the third marker byte) is 0 in a request; replies carry 1 there, which acceptedV3
    // and the echo test rely on.
    const std::uint8_t marker[4] = {0x24, 0xEC, 0x00, 0x01};
    std::memcpy(p.data() + 13, marker, 4);
    const auto m = macBytes(mac);
    std::memcpy(p.data() + 17, m.data(), 6);
    const std::uint8_t command[4] = {0x01, 0x00, 0x00, 0x80};
    std::memcpy(p.data() + 25, command, 4);
    std::memcpy(p.data() + 49, "admin", 5);
    std::memcpy(p.data() + 145, password, std::strlen(password));
    std::memcpy(p.data() + 241, addressBytes(v.ip).data(), 4);
    std::memcpy(p.data() + 245, addressBytes(v.gateway).data(), 4);
    std::memcpy(p.data() + 249, addressBytes(v.mask).data(), 4);
    std::memcpy(p.data() + 253, addressBytes(v.dns1).data(), 4);
    std::memcpy(p.data() + 257, addressBytes(v.dns2).data(), 4);
    p[261] = v.dhcp;
    p[262] = pointSearch ? 1 : 0;
    return p;
}

// The acceptance test of a version-3 reply.
bool acceptedV3(const Packet& r, const Packet& sent)
{
    // A reply must be full length, carry the tag in any case, have 1 at byte 15, repeat the
    // request's MAC and repeat the command bytes. Byte 29, the applied result, is left for each
    // test to check.
    return r.size() == 285 &&
           strncasecmp(reinterpret_cast<const char*>(r.data()), "KORVEL.CFG.V3", 13) == 0 && r[15] == 1 &&
           std::memcmp(r.data() + 17, sent.data() + 17, 6) == 0 && r[25] == 0x01 && r[26] == 0 &&
           r[27] == 0 && r[28] == 0x80;
}

// Each test starts a simulator with three generated devices, the third of them silent, and a
// client bound to the fixed ports.
class KorvelDevice : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto fleet = FleetFile::generate(3, "127.7.0.1");
        fleet[2].faults.silent = true;
        // m_fleet keeps the fleet as generated, so tests can address devices by their first MAC
        // and IP while snapshot reads their current state.
        m_fleet = fleet;
        m_simulator = std::make_unique<Simulator>(fleet);
        std::string error;
        ASSERT_TRUE(m_simulator->start(error)) << error;
        ASSERT_TRUE(m_client.ok());
    }

    // The answers to everything sent so far, once at least expected of them have come. A marker
    // request whose answer is known is sent last: the simulator reads its socket in order and
    // answers each request before it reads the next, so once the marker's answer is back, every
    // earlier request has been handled, and one that was to change nothing has had its chance.
    std::vector<Packet> answersSoFar(std::size_t expected = 0)
    {
        // Refused for its user, so it changes nothing; the user name comes back in the answer.
        const V3Values unchanged{"127.7.0.99", "127.7.0.254", "255.255.255.0", "0.0.0.0", "0.0.0.0", 2};
        // The wrong password "none" keeps the marker from changing device 0.
        Packet marker = configV3(m_fleet[0].mac, "none", unchanged);
        // sizeof includes the terminating zero, so the seven bytes cover all of "admin" in the
        // user field.
        std::memcpy(marker.data() + kV3User, kMarkerUser, sizeof kMarkerUser);
        // Only the marker's answer carries "marker" back in the user field at offset 49, with the
        // reply flag at byte 15.
        const auto isMarkerAnswer = [](const Packet& p) {
            return p.size() == 285 && p[15] == 1 &&
                   std::memcmp(p.data() + kV3User, kMarkerUser, sizeof kMarkerUser) == 0;
        };
        m_client.send(marker);
        std::vector<Packet> answers = m_client.receiveUntil([&](const std::vector<Packet>& got) {
            const auto markers = std::count_if(got.begin(), got.end(), isMarkerAnswer);
            // Waits for exactly one marker answer plus at least expected others; the subtraction
            // runs only once a marker has come, so got holds at least one packet.
            return markers == 1 && got.size() - 1 >= expected;
        });
        // The marker's answer is removed, so callers see only the answers to their own requests.
        const auto markerAnswer = std::find_if(answers.begin(), answers.end(), isMarkerAnswer);
        if (markerAnswer == answers.end())
            ADD_FAILURE() << "the simulator never answered the marker request";
        else
            answers.erase(markerAnswer);
        return answers;
    }

    // Offset of the user name field in a version-3 packet.
    static constexpr std::size_t kV3User = 49;
    static constexpr char kMarkerUser[] = "marker";

    std::vector<DeviceState> m_fleet;
    std::unique_ptr<Simulator> m_simulator;
    // Members are built before SetUp, so the client's ports are bound before the simulator starts.
    ConfigClient m_client;
};

} // namespace

TEST_F(KorvelDevice, LocateRepliesAre152BytesWithTheMac)
{
    m_client.send(locateRequest());
    // Three devices, but the silent one does not answer, so two answers are expected.
    const auto replies = answersSoFar(2);
    std::set<std::string> macs;
    for (const auto& r : replies) {
        ASSERT_EQ(r.size(), 152u);
        EXPECT_EQ(strncasecmp(reinterpret_cast<const char*>(r.data()), "KORVEL.SEARCH.V1", 16), 0);
        char text[13];
        // The MAC sits at bytes 106 to 111 of the reply; printed as twelve upper-case hex digits,
        // 02 4B 53 00 00 01 gives "024B53000001".
        std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", r[106], r[107], r[108], r[109], r[110],
                      r[111]);
        macs.insert(text);
    }
    // The silent device does not answer.
    EXPECT_EQ(macs, (std::set<std::string>{"024B53000000", "024B53000001"}));
}

TEST_F(KorvelDevice, Version2MovesTheAddressedDeviceOnly)
{
    m_client.send(configV2(m_fleet[1].mac, "127.8.0.5", "127.8.0.254", "255.255.0.0"));
    // Version 2 is not answered; the device changes.
    EXPECT_TRUE(answersSoFar().empty());
    // snapshot reads the device's state as the simulator holds it now.
    const DeviceState moved = m_simulator->snapshot(1);
    EXPECT_EQ(moved.ip, "127.8.0.5");
    EXPECT_EQ(moved.gateway, "127.8.0.254");
    EXPECT_EQ(moved.netmask, "255.255.0.0");
    EXPECT_EQ(m_simulator->snapshot(0).ip, "127.7.0.1");

    // Packets of other lengths or tags change nothing.
    Packet shortPacket = configV2(m_fleet[0].mac, "127.8.0.6", "127.8.0.254", "255.255.0.0");
    // 32 bytes, one short of a version-2 request.
    shortPacket.pop_back();
    m_client.send(shortPacket);
    Packet otherTag = configV2(m_fleet[0].mac, "127.8.0.6", "127.8.0.254", "255.255.0.0");
    // Byte 12 is the last tag character, so "V2" becomes "V9".
    otherTag[12] = '9';
    m_client.send(otherTag);
    EXPECT_TRUE(answersSoFar().empty());
    EXPECT_EQ(m_simulator->snapshot(0).ip, "127.7.0.1");
}

TEST_F(KorvelDevice, Version3ChecksThePasswordAndEchoesTheValues)
{
    const V3Values values{"127.9.0.7", "127.9.0.1", "255.255.255.0", "127.0.0.53", "127.0.0.54", 2};
    const Packet wrong = configV3(m_fleet[0].mac, "guess", values);
    m_client.send(wrong);
    auto replies = answersSoFar(1);
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_TRUE(acceptedV3(replies[0], wrong));
    // A zero at byte 29 reports the change as not applied.
    EXPECT_EQ(replies[0][29], 0);
    EXPECT_EQ(m_simulator->snapshot(0).ip, "127.7.0.1");
    // The reply never carries a password back.
    for (int i = 145; i < 241; ++i)
        ASSERT_EQ(replies[0][static_cast<std::size_t>(i)], 0);

    const Packet right = configV3(m_fleet[0].mac, "zeduv", values);
    m_client.send(right);
    replies = answersSoFar(1);
    ASSERT_EQ(replies.size(), 1u);
    const Packet& r = replies[0];
    ASSERT_TRUE(acceptedV3(r, right));
    EXPECT_NE(r[29], 0);
    // 21 bytes: five four-byte addresses from 241 and the DHCP byte at 261.
    EXPECT_EQ(std::memcmp(r.data() + 241, right.data() + 241, 21), 0)
        << "IP, gateway, mask, DNS and DHCP echoed";
    const DeviceState moved = m_simulator->snapshot(0);
    EXPECT_EQ(moved.ip, "127.9.0.7");
    EXPECT_EQ(moved.gateway, "127.9.0.1");
    EXPECT_EQ(moved.netmask, "255.255.255.0");
    EXPECT_EQ(moved.dns1, "127.0.0.53");
    EXPECT_EQ(moved.dns2, "127.0.0.54");
    EXPECT_EQ(moved.dhcp, 2);

    // An echo of a request (byte 15 = 0 is how requests look, 1 how replies look) is not obeyed twice:
    // a device's own reply sent back changes nothing.
    Packet echo = r;
    std::memcpy(echo.data() + 241, addressBytes("127.9.0.8").data(), 4);
    m_client.send(echo);
    EXPECT_TRUE(answersSoFar().empty());
    EXPECT_EQ(m_simulator->snapshot(0).ip, "127.9.0.7");
}

TEST_F(KorvelDevice, Version3SentStraightToTheDevice)
{
    const V3Values values{"127.9.1.1", "127.9.1.254", "255.255.255.0", "127.0.0.53", "0.0.0.0", 1};
    // The point-search flag at byte 262 is set and the request goes straight to the device's
    // address instead of broadcast.
    const Packet p = configV3(m_fleet[1].mac, "zeduv", values, true);
    m_client.send(p, m_fleet[1].ip.c_str());
    const auto replies = answersSoFar(1);
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_TRUE(acceptedV3(replies[0], p));
    EXPECT_EQ(m_simulator->snapshot(1).ip, "127.9.1.1");
    EXPECT_EQ(m_simulator->snapshot(1).dhcp, 1);

    // The silent device neither answers nor changes.
    const Packet silent = configV3(m_fleet[2].mac, "zeduv", values);
    m_client.send(silent);
    EXPECT_TRUE(answersSoFar().empty());
    // The silent device keeps its generated third address.
    EXPECT_EQ(m_simulator->snapshot(2).ip, "127.7.0.3");
}

TEST_F(KorvelDevice, MovesOutsideLoopbackAreRefused)
{
    // The simulator could not serve a device there, so it keeps the device where it is.
    m_client.send(configV2(m_fleet[0].mac, "192.168.2.113", "192.168.2.1", "255.255.255.0"));
    EXPECT_TRUE(answersSoFar().empty());
    EXPECT_EQ(m_simulator->snapshot(0).ip, "127.7.0.1");

    // A version-3 move off loopback is answered but refused; dns1 staying as generated shows that
    // no field was applied.
    const V3Values values{"192.168.2.114", "192.168.2.1", "255.255.255.0", "8.8.8.8", "0.0.0.0", 2};
    const Packet p = configV3(m_fleet[1].mac, "zeduv", values);
    m_client.send(p);
    const auto replies = answersSoFar(1);
    ASSERT_EQ(replies.size(), 1u);
    ASSERT_TRUE(acceptedV3(replies[0], p));
    EXPECT_EQ(replies[0][29], 0) << "reported as not applied";
    const DeviceState kept = m_simulator->snapshot(1);
    EXPECT_EQ(kept.ip, "127.7.0.2");
    EXPECT_EQ(kept.dns1, m_fleet[1].dns1);
}
