// The multi-interface search sends on every interface that can broadcast and records the
// local address each answer came through. The test adds a second interface (a tap, 10.99.0.1)
// to its own private namespace and answers the requests itself.

#include "Scoutlink.h"
#include "wire/Message.h"
#include "wire/MessageTypes.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <future>
#include <gtest/gtest.h>
#include <map>
#include <netinet/in.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace ws = kestrel::wire::search;

namespace {

// A minimal reply: status 0, IP, MAC and TCP port, marked as a response to the given request id.
std::vector<std::uint8_t> answer(std::uint32_t id, const std::string& mac, const std::string& ip)
{
    kestrel::wire::Message m(ws::Reply, id, true);
    m.addInt32(kestrel::wire::kTagStatus, 0);
    m.addText(ws::TagIp, ip);
    m.addText(ws::TagMac, mac);
    m.addInt32(ws::TagTcpPort, 9600);
    return m.encode();
}

// Reads text up to its terminator; the search buffer starts zero-filled.
std::string text(const std::uint8_t* entry, std::size_t offset)
{
    return reinterpret_cast<const char*>(entry + offset);
}

} // namespace

TEST(ScoutlinkInterfaces, AsksOnEveryInterfaceAndRecordsWhereEachAnswerCame)
{
    // Interfaces are only ever changed inside the private namespace of the test run.
    const char* inside = std::getenv("KESTREL_IN_NETNS");
    // Skips unless the run is marked as being inside its own network namespace.
    if (!inside || std::string(inside) != "1")
        GTEST_SKIP() << "needs its own network namespace (scripts/netns-run)";
    if (std::system("ip tuntap add dev ktap0 mode tap && ip addr add 10.99.0.1/24 brd + dev ktap0 && "
                    "ip link set ktap0 up") != 0)
        GTEST_SKIP() << "cannot add a second interface here";

    // Binds the search port on every address, so this socket receives the request sent from each
    // interface.
    const int responder = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int one = 1;
    ::setsockopt(responder, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in any{};
    any.sin_family = AF_INET;
    any.sin_port = htons(kestrel::wire::kSearchPort);
    ASSERT_EQ(::bind(responder, reinterpret_cast<sockaddr*>(&any), sizeof any), 0);

    std::vector<std::uint8_t> buffer(SDK_SEARCH_BUFFER_SIZE, 0);
    int count = 0;
    // The search runs on another thread with a 1200 ms time-out while this thread plays the
    // devices.
    auto search = std::async(std::launch::async, [&] {
        return SDK_SearchDevices_v1_v3_MultiEth(buffer.data(), SDK_SEARCH_BUFFER_SIZE, &count, 2, 1200);
    });

    // One request per interface, each from that interface's address.
    std::map<std::string, sockaddr_in> senders;
    std::uint32_t requestId = 0;
    // Collects requests for at most 600 ms, well inside the search's time-out. Stops once two
    // distinct senders have been seen.
    const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(600);
    while (std::chrono::steady_clock::now() < until && senders.size() < 2) {
        pollfd p{responder, POLLIN, 0};
        if (::poll(&p, 1, 50) <= 0)
            continue;
        std::uint8_t data[2048];
        sockaddr_in from{};
        socklen_t len = sizeof from;
        const ssize_t n =
            ::recvfrom(responder, data, sizeof data, 0, reinterpret_cast<sockaddr*>(&from), &len);
        const auto request = kestrel::wire::Message::decode({data, static_cast<std::size_t>(n)});
        ASSERT_TRUE(request);
        ASSERT_EQ(request->type(), ws::Request);
        // The answers reuse the last request id seen and go to each request's source address and
        // port.
        requestId = request->requestId();
        char address[INET_ADDRSTRLEN];
        inet_ntop(AF_INET, &from.sin_addr, address, sizeof address);
        // Keyed by source address, so a repeated request from one interface is counted once.
        senders[address] = from;
    }
    ASSERT_EQ(senders.size(), 2u);
    ASSERT_TRUE(senders.count("127.0.0.1"));
    ASSERT_TRUE(senders.count("10.99.0.1"));

    const auto send = [&](const std::vector<std::uint8_t>& bytes, const sockaddr_in& to) {
        ::sendto(responder, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    };
    // Device A answers through the second interface first, then through loopback as well.
    send(answer(requestId, "02:4B:53:00:09:0A", "10.99.0.20"), senders["10.99.0.1"]);
    send(answer(requestId, "02:4B:53:00:09:0B", "127.9.0.2"), senders["127.0.0.1"]);
    send(answer(requestId, "02:4B:53:00:09:0A", "10.99.0.20"), senders["127.0.0.1"]);
    ::close(responder);

    ASSERT_EQ(search.get(), 1);
    // Three answers give two entries, because the second answer from the same MAC is dropped.
    ASSERT_EQ(count, 2);
    std::map<std::string, std::string> localByMac;
    for (int i = 0; i < count; ++i) {
        const std::uint8_t* e = buffer.data() + static_cast<std::size_t>(i) * SDK_SEARCH_ENTRY_SIZE;
        localByMac[text(e, SDK_ENTRY_MAC)] = text(e, SDK_ENTRY_LOCAL_ADDRESS);
    }
    EXPECT_EQ(localByMac["02:4B:53:00:09:0A"], "10.99.0.1");
    EXPECT_EQ(localByMac["02:4B:53:00:09:0B"], "127.0.0.1");
    // Deletes the tap interface added above.
    std::system("ip link del ktap0");
}
