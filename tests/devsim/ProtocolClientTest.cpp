// A client written from sdk/PROTOCOL.md alone, with raw sockets and hand-built frames, talks
// to the simulator: search, login, a configuration block, a refused request and logout.

#include "FleetFile.h"
#include "Simulator.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian: 0x0102 is pushed as 02 01.
void put16(Bytes& b, std::uint16_t v)
{
    b.push_back(static_cast<std::uint8_t>(v));
    b.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Little-endian, lowest byte first: 4242 is pushed as 92 10 00 00.
void put32(Bytes& b, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        b.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

// Reads four bytes back as a little-endian value, the inverse of put32.
std::uint32_t get32(const std::uint8_t* p)
{
    return static_cast<std::uint32_t>(p[0]) | static_cast<std::uint32_t>(p[1]) << 8 |
           static_cast<std::uint32_t>(p[2]) << 16 | static_cast<std::uint32_t>(p[3]) << 24;
}

// A field is a two-byte tag, one kind byte (3 for text), a four-byte length and the bytes, so its
// header is 7 bytes long.
void addText(Bytes& body, std::uint16_t tag, const std::string& text)
{
    put16(body, tag);
    body.push_back(3);
    put32(body, static_cast<std::uint32_t>(text.size()));
    body.insert(body.end(), text.begin(), text.end());
}

// Kind 1 holds a four-byte int in two's complement; -1 is sent as FF FF FF FF.
void addInt(Bytes& body, std::uint16_t tag, std::int32_t v)
{
    put16(body, tag);
    body.push_back(1);
    put32(body, 4);
    put32(body, static_cast<std::uint32_t>(v));
}

// A 16-byte header of "KSWR", byte 4 = 1, byte 5 = 0 for a request (responses set bit 0, as call
// checks), type, id and body length, then the body; frame(0x0101, 4242, {}) is 16 bytes with
// length 0.
Bytes frame(std::uint16_t type, std::uint32_t id, const Bytes& body)
{
    Bytes f{'K', 'S', 'W', 'R', 1, 0};
    put16(f, type);
    put32(f, id);
    put32(f, static_cast<std::uint32_t>(body.size()));
    f.insert(f.end(), body.begin(), body.end());
    return f;
}

// Fields of a body by tag: (kind, value); the first of each tag.
std::map<std::uint16_t, std::pair<int, Bytes>> fields(const std::uint8_t* body, std::size_t size)
{
    // Parsing stops at fewer than 7 trailing bytes or at a field whose length runs past the body;
    // emplace keeps the first field of each tag.
    std::map<std::uint16_t, std::pair<int, Bytes>> out;
    std::size_t pos = 0;
    while (pos + 7 <= size) {
        const std::uint16_t tag = static_cast<std::uint16_t>(body[pos] | (body[pos + 1] << 8));
        const int kind = body[pos + 2];
        const std::uint32_t len = get32(body + pos + 3);
        pos += 7;
        if (pos + len > size)
            break;
        out.emplace(tag, std::make_pair(kind, Bytes(body + pos, body + pos + len)));
        pos += len;
    }
    return out;
}

// Waits up to 3 s for each chunk; a timeout, a closed peer or an error gives false, which also
// lets the test see that the device closed.
bool readExact(int fd, std::uint8_t* p, std::size_t n)
{
    std::size_t got = 0;
    while (got < n) {
        pollfd pf{fd, POLLIN, 0};
        if (::poll(&pf, 1, 3000) <= 0)
            return false;
        const ssize_t r = ::recv(fd, p + got, n - got, 0);
        if (r <= 0)
            return false;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

struct Response
{
    std::uint16_t type = 0;
    std::uint32_t id = 0;
    // Stays -1 when the response has no tag-1 field.
    int status = -1;
    std::map<std::uint16_t, std::pair<int, Bytes>> fields;
};

// Sends one request frame and reads one response: the 16-byte header must start with "KSWR" and
// have bit 0 of byte 5 set, then the body length from bytes 12 to 15 is read. Status is the int in
// tag 1. False on any send or read failure.
bool call(int fd, std::uint16_t type, std::uint32_t id, const Bytes& body, Response& out)
{
    const Bytes f = frame(type, id, body);
    if (::send(fd, f.data(), f.size(), MSG_NOSIGNAL) != static_cast<ssize_t>(f.size()))
        return false;
    std::uint8_t head[16];
    if (!readExact(fd, head, 16) || std::memcmp(head, "KSWR", 4) != 0 || (head[5] & 1) == 0)
        return false;
    Bytes b(get32(head + 12));
    if (!readExact(fd, b.data(), b.size()))
        return false;
    out.type = static_cast<std::uint16_t>(head[6] | (head[7] << 8));
    out.id = get32(head + 8);
    out.fields = fields(b.data(), b.size());
    const auto status = out.fields.find(1);
    out.status = status != out.fields.end() ? static_cast<int>(get32(status->second.second.data())) : -1;
    return true;
}

} // namespace

TEST(ProtocolClient, SearchesAndRunsASessionFromTheDocumentAlone)
{
    auto fleet = kestrel::devsim::FleetFile::generate(3, "127.11.0.1");
    kestrel::devsim::Simulator simulator(fleet);
    std::string error;
    ASSERT_TRUE(simulator.start(error)) << error;

    // Search: a request to 255.255.255.255:9610, answers from each device's own address.
    const int udp = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int one = 1;
    ::setsockopt(udp, SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    // Port 0 lets the system pick the source port to which the answers come.
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(udp, reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    sockaddr_in all{};
    all.sin_family = AF_INET;
    all.sin_port = htons(9610);
    all.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    // Search is type 0x0101 with an empty body; each answer is type 0x0102 with the same id, 4242.
    const Bytes request = frame(0x0101, 4242, {});
    ASSERT_EQ(::sendto(udp, request.data(), request.size(), 0, reinterpret_cast<sockaddr*>(&all), sizeof all),
              static_cast<ssize_t>(request.size()));
    // Every device answers once; wait for all of them rather than for a quiet spell.
    std::map<std::string, std::string> ipByMac;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Stops once one answer per device has come, or after 20 s.
    while (ipByMac.size() < fleet.size() && std::chrono::steady_clock::now() < deadline) {
        pollfd pf{udp, POLLIN, 0};
        if (::poll(&pf, 1, 100) <= 0)
            continue;
        std::uint8_t buf[2048];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n = ::recvfrom(udp, buf, sizeof buf, 0, reinterpret_cast<sockaddr*>(&from), &len);
        ASSERT_GE(n, 16);
        EXPECT_EQ(buf[5], 1);
        EXPECT_EQ(buf[6] | (buf[7] << 8), 0x0102);
        EXPECT_EQ(get32(buf + 8), 4242u);
        // The header's body length must match the datagram: its size minus 16.
        ASSERT_EQ(get32(buf + 12), static_cast<std::uint32_t>(n - 16));
        auto f = fields(buf + 16, static_cast<std::size_t>(n - 16));
        // Tag 16 holds the IP as text, tag 19 the MAC as text and tag 23 the port as an int.
        const std::string ip(f[16].second.begin(), f[16].second.end());
        const std::string mac(f[19].second.begin(), f[19].second.end());
        char fromText[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &from.sin_addr, fromText, sizeof fromText);
        EXPECT_EQ(ip, fromText) << "answered from its own address";
        // 9600 is the port the session below connects to.
        EXPECT_EQ(get32(f[23].second.data()), 9600u);
        ipByMac[mac] = ip;
    }
    ::close(udp);
    ASSERT_EQ(ipByMac.size(), 3u);
    EXPECT_EQ(ipByMac[fleet[1].mac], fleet[1].ip);

    // Session on the SDK port.
    const int tcp = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in device{};
    device.sin_family = AF_INET;
    device.sin_port = htons(9600);
    inet_pton(AF_INET, fleet[1].ip.c_str(), &device.sin_addr);
    ASSERT_EQ(::connect(tcp, reinterpret_cast<sockaddr*>(&device), sizeof device), 0);
    Response r;
    Bytes getPorts;
    // The same request is used before and after login, so only the login makes the difference.
    addInt(getPorts, 22, 81);
    addInt(getPorts, 23, -1);
    ASSERT_TRUE(call(tcp, 0x0206, 1, getPorts, r));
    // Status 20 answers a request made before login.
    EXPECT_EQ(r.status, 20) << "not logged in yet";
    Bytes login;
    addText(login, 16, "admin");
    addText(login, 17, "zeduv");
    ASSERT_TRUE(call(tcp, 0x0201, 2, login, r));
    EXPECT_EQ(r.type, 0x0201);
    EXPECT_EQ(r.id, 2u);
    EXPECT_EQ(r.status, 0);
    ASSERT_TRUE(call(tcp, 0x0206, 3, getPorts, r));
    ASSERT_EQ(r.status, 0);
    // Tag 24 is a 772-byte block; the ints at offsets 68 and 72 must read 80 and 9600.
    ASSERT_EQ(r.fields[24].second.size(), 772u);
    EXPECT_EQ(get32(r.fields[24].second.data() + 68), 80u);
    EXPECT_EQ(get32(r.fields[24].second.data() + 72), 9600u);
    ASSERT_TRUE(call(tcp, 0x10FF, 4, {}, r));
    // Status 21 answers a type the device does not know, and the session stays open for the next
    // call.
    EXPECT_EQ(r.status, 21) << "unknown type";
    // Type 0x0202 ends the session; after its answer, recv returns 0 and readExact returns false.
    ASSERT_TRUE(call(tcp, 0x0202, 5, {}, r));
    EXPECT_EQ(r.status, 0);
    std::uint8_t byte;
    EXPECT_FALSE(readExact(tcp, &byte, 1)) << "the device closes after a logout";
    ::close(tcp);
}
