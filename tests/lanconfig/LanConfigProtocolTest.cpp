// The program's side of the LAN configuration protocol against the simulator and against a
// scripted device, inside the test's private network namespace.
#include "DeviceRecord.h"
#include "FleetFile.h"
#include "LanConfigClient.h"
#include "LanConfigPackets.h"
#include "Simulator.h"
#include "WaitUntil.h"

#include <arpa/inet.h>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <gtest/gtest.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>

using kestrel::devsim::DeviceState;
using kestrel::devsim::FleetFile;
using kestrel::devsim::Simulator;
using Bytes = std::vector<std::uint8_t>;
using Clock = std::chrono::steady_clock;

namespace {

// Three simulated devices parsed by SetUp. Snapshot indexes follow their order here: index 0 is
// the device ending 01, index 1 the one ending 02, and index 2 the one ending 03. The
// silent-device test expects the fault line to leave index 2 unanswering until the client times
// out with -3.
const char* const kFleet = R"(
[device]
mac = 02:4B:44:10:00:01
ip = 127.3.0.1
tcp_port = 9701
user = admin zeduv

[device]
mac = 02:4B:44:10:00:02
ip = 127.3.0.2
tcp_port = 9702
flags = 0x08
user = admin zeduv

[device]
mac = 02:4B:44:10:00:03
ip = 127.3.0.3
tcp_port = 9703
flags = 0x08
user = admin zeduv
fault = silent
)";

// Whole milliseconds on the monotonic clock, so the timing bounds below ignore wall-clock changes;
// truncation makes 2999.9 ms read as 2999.
long long MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

DeviceRecord Device(const std::string& mac, const std::string& ip, std::uint8_t flags = 0)
{
    DeviceRecord device;
    device.mac = mac;
    device.ip = ip;
    device.extraAddress = "127.0.0.1";
    device.flags = flags;
    device.dhcp = 2;
    return device;
}

// Builds the wanted configuration, the first argument of the modify calls. Only mac and flags come
// from the found record, so every network field and the password are set here. The default
// password is the fleet's, and the refusal test passes another one.
DeviceRecord Working(const DeviceRecord& device, const std::string& ip, const std::string& password = "zeduv")
{
    DeviceRecord working;
    working.mac = device.mac;
    working.flags = device.flags;
    working.dhcp = 2;
    working.ip = ip;
    working.netmask = "255.255.0.0";
    working.gateway = "127.3.0.254";
    working.dns1 = "127.0.0.53";
    working.dns2 = "127.0.0.54";
    working.password = password;
    return working;
}

// Each test gets a fresh simulator from kFleet, so a move made by one test never carries into the
// next; TearDown stops it before the next SetUp starts another on the same ports.
class SimulatedFleet : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::vector<DeviceState> devices;
        std::string error;
        ASSERT_TRUE(FleetFile::parse(kFleet, devices, error)) << error;
        m_simulator = std::make_unique<Simulator>(std::move(devices));
        ASSERT_TRUE(m_simulator->start(error)) << error;
    }
    void TearDown() override { m_simulator->stop(); }

    // A version-2 change is not confirmed: wait for the device to take it.
    bool WaitForAddress(std::size_t index, const std::string& ip)
    {
        // Polls the simulator's copy of the device at index until its address equals ip, and
        // returns what WaitUntil reports.
        return WaitUntil([&] { return m_simulator->snapshot(index).ip == ip; });
    }

    std::unique_ptr<Simulator> m_simulator;
};

TEST_F(SimulatedFleet, Version2LocatesAndMovesTheDevice)
{
    const DeviceRecord device = Device("02:4B:44:10:00:01", "127.3.0.1");
    LanConfigClient client;
    // Version 2 returns 1 once the change is sent, without a confirmation, so the move is checked
    // by polling below rather than at once.
    EXPECT_EQ(client.UdpModifyNetworkV2(Working(device, "127.3.0.51"), device), 1);
    // The call must close the sockets it opened before returning.
    EXPECT_FALSE(client.SocketsOpen());
    ASSERT_TRUE(WaitForAddress(0, "127.3.0.51"));
    EXPECT_EQ(m_simulator->snapshot(0).netmask, "255.255.0.0");
    EXPECT_EQ(m_simulator->snapshot(0).gateway, "127.3.0.254");
    // The other devices answered the locate request too, and stayed where they were.
    EXPECT_EQ(m_simulator->snapshot(1).ip, "127.3.0.2");
}

TEST_F(SimulatedFleet, Version3MovesTheDeviceAndConfirms)
{
    const DeviceRecord device = Device("02:4B:44:10:00:02", "127.3.0.2", 0x08);
    LanConfigClient client;
    // Version 3 returns 1 only after the device has answered, so the snapshot taken straight after
    // the call already shows every field, with no wait.
    EXPECT_EQ(client.UdpModifyNetworkV3(Working(device, "127.3.0.52"), device), 1);
    const DeviceState moved = m_simulator->snapshot(1);
    EXPECT_EQ(moved.ip, "127.3.0.52");
    EXPECT_EQ(moved.dns1, "127.0.0.53");
    EXPECT_EQ(moved.dns2, "127.0.0.54");
    EXPECT_EQ(moved.dhcp, 2);
}

TEST_F(SimulatedFleet, Version3WrongPasswordIsRefused)
{
    const DeviceRecord device = Device("02:4B:44:10:00:02", "127.3.0.2", 0x08);
    LanConfigClient client;
    const auto start = Clock::now();
    // -1 is the refused result; staying under two seconds tells the refusal apart from the
    // three-second wait that ends in -3.
    EXPECT_EQ(client.UdpModifyNetworkV3(Working(device, "127.3.0.53", "guess"), device), -1);
    EXPECT_LT(MsSince(start), 2000) << "the refusal is an answer, not a time-out";
    EXPECT_EQ(m_simulator->snapshot(1).ip, "127.3.0.2");
}

TEST_F(SimulatedFleet, Version3SilentDeviceTimesOut)
{
    const DeviceRecord device = Device("02:4B:44:10:00:03", "127.3.0.3", 0x08);
    LanConfigClient client;
    const auto start = Clock::now();
    // -3 is the time-out result; the 3000 to 3600 ms window pins the wait to about three seconds,
    // with slack for scheduling.
    EXPECT_EQ(client.UdpModifyNetworkV3(Working(device, "127.3.0.54"), device), -3);
    const long long elapsed = MsSince(start);
    EXPECT_GE(elapsed, 3000);
    EXPECT_LT(elapsed, 3600);
}

TEST_F(SimulatedFleet, Version2GivesUpOnAnUnknownMacWithSixLocatesAtMost)
{
    // Every device of the fleet answers, none with this MAC.
    const DeviceRecord device = Device("02:4B:44:10:00:99", "127.3.0.9");
    LanConfigClient client;
    const auto start = Clock::now();
    EXPECT_EQ(client.UdpModifyNetworkV2(Working(device, "127.3.0.55"), device), -1);
    const long long elapsed = MsSince(start);
    EXPECT_GE(elapsed, 3000);
    EXPECT_LT(elapsed, 3600);
    // The client keeps repeating the locate until its deadline; five or six requests are accepted
    // in that time.
    EXPECT_GE(client.LocateRequestsSent(), 5);
    EXPECT_LE(client.LocateRequestsSent(), 6);
    // Fleet addresses are numbered from 1, so index i must still be at 127.3.0.(i+1); for example,
    // index 2 is at 127.3.0.3. No device was changed by a client that never found its MAC.
    for (std::size_t i = 0; i < 3; ++i)
        EXPECT_EQ(m_simulator->snapshot(i).ip, "127.3.0." + std::to_string(i + 1));
}

TEST_F(SimulatedFleet, PointSearchSendsTheChangeToTheDevice)
{
    LanConfigClient::Options options;
    // The scripted test below shows that with pointSearch the change is addressed to the device's
    // own ip; here both versions must still reach the simulated devices that way.
    options.pointSearch = true;
    LanConfigClient client(options);
    const DeviceRecord v3 = Device("02:4B:44:10:00:02", "127.3.0.2", 0x08);
    EXPECT_EQ(client.UdpModifyNetworkV3(Working(v3, "127.3.0.60"), v3), 1);
    EXPECT_EQ(m_simulator->snapshot(1).ip, "127.3.0.60");
    const DeviceRecord v2 = Device("02:4B:44:10:00:01", "127.3.0.1");
    EXPECT_EQ(client.UdpModifyNetworkV2(Working(v2, "127.3.0.61"), v2), 1);
    EXPECT_TRUE(WaitForAddress(0, "127.3.0.61"));
}

// A device played by the test: it records where each packet went and answers as told.
class ScriptedDevice
{
public:
    // One datagram as the device saw it: the payload and the local address it was sent to. That
    // address tells a broadcast apart from a unicast to the device's ip.
    struct Received
    {
        Bytes bytes;
        std::string destination;
    };
    using Script = std::function<std::vector<Bytes>(const Bytes&)>;

    // Binds port 5000 on every local address and starts the receive thread at once. A failed bind
    // is only recorded in m_bound, which each test asserts before sending anything.
    explicit ScriptedDevice(Script script) : m_script(std::move(script))
    {
        m_fd = ::socket(AF_INET, SOCK_DGRAM, 0);
        const int one = 1;
        ::setsockopt(m_fd, IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
        sockaddr_in any{};
        any.sin_family = AF_INET;
        any.sin_port = htons(5000);
        m_bound = ::bind(m_fd, reinterpret_cast<sockaddr*>(&any), sizeof any) == 0;
        m_thread = std::thread([this] { Run(); });
    }
    ~ScriptedDevice()
    {
        // Setting m_stop before join lets Run leave within one 20 ms poll, and joining before
        // close keeps the thread off a closed descriptor.
        m_stop = true;
        m_thread.join();
        ::close(m_fd);
    }
    bool Bound() const { return m_bound; }
    std::vector<Received> Packets()
    {
        // Returns a copy taken under the lock, so the caller holds a stable list while Run keeps
        // appending.
        std::lock_guard lock(m_mutex);
        return m_received;
    }
    // The packets received once there are count of them, or all there are when limit passes first.
    std::vector<Received> WaitForPackets(std::size_t count,
                                         std::chrono::milliseconds limit = std::chrono::seconds(20))
    {
        std::unique_lock lock(m_mutex);
        // The predicate covers spurious wakeups and packets that arrived before the wait began. On
        // time-out, the current list is returned, and it may hold fewer than count packets.
        m_arrived.wait_for(lock, limit, [&] { return m_received.size() >= count; });
        return m_received;
    }

private:
    // Each packet is recorded, and waiters are woken, before the script runs. A test waiting for a
    // count therefore sees a packet even when the script answers nothing.
    void Run()
    {
        while (!m_stop) {
            pollfd ready{m_fd, POLLIN, 0};
            // The 20 ms poll time-out bounds how long the destructor waits for m_stop to be seen;
            // time-outs and poll errors simply loop.
            if (::poll(&ready, 1, 20) <= 0)
                continue;
            std::uint8_t buffer[2048];
            sockaddr_in from{};
            iovec iov{buffer, sizeof buffer};
            alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
            msghdr message{};
            message.msg_name = &from;
            message.msg_namelen = sizeof from;
            message.msg_iov = &iov;
            message.msg_iovlen = 1;
            message.msg_control = control;
            message.msg_controllen = sizeof control;
            const ssize_t n = ::recvmsg(m_fd, &message, 0);
            if (n < 0)
                continue;
            // destination stays empty when no IP_PKTINFO header came with the packet.
            Received received{Bytes(buffer, buffer + n), {}};
            for (cmsghdr* c = CMSG_FIRSTHDR(&message); c != nullptr; c = CMSG_NXTHDR(&message, c)) {
                if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                    in_pktinfo info{};
                    std::memcpy(&info, CMSG_DATA(c), sizeof info);
                    char text[INET_ADDRSTRLEN] = {};
                    inet_ntop(AF_INET, &info.ipi_addr, text, sizeof text);
                    received.destination = text;
                }
            }
            {
                std::lock_guard lock(m_mutex);
                m_received.push_back(received);
            }
            m_arrived.notify_all();
            // Replies go to the sender's address but to port 5001, not to the source port. That is
            // the port OpenConfigSockets must bind, since holding it makes the sockets test fail
            // with -6.
            from.sin_port = htons(5001);
            for (const Bytes& reply : m_script(received.bytes))
                ::sendto(m_fd, reply.data(), reply.size(), 0, reinterpret_cast<sockaddr*>(&from),
                         sizeof from);
        }
    }

    Script m_script;
    int m_fd = -1;
    bool m_bound = false;
    // Written by the destructor and read by Run on the receive thread.
    std::atomic<bool> m_stop{false};
    // Guards m_received between Run, Packets and WaitForPackets.
    std::mutex m_mutex;
    // Notified after each append, outside the lock.
    std::condition_variable m_arrived;
    std::vector<Received> m_received;
    std::thread m_thread;
};

const std::string kScriptedMac = "02:4B:44:20:00:01";

// A locate answer of the given size, carrying the 16-byte header text and a MAC that matches
// kScriptedMac except in its last byte. With 0x01 it is kScriptedMac itself, so (152, 0x02) is
// another device.
Bytes LocateReply(std::size_t size, std::uint8_t lastMacByte)
{
    Bytes reply(size, 0);
    std::memcpy(reply.data(), "KORVEL.SEARCH.V1", 16);
    const std::uint8_t mac[6] = {0x02, 0x4B, 0x44, 0x20, 0x00, lastMacByte};
    std::memcpy(reply.data() + 106, mac, 6);
    return reply;
}

bool IsLocate(const Bytes& packet)
{
    // Locate requests are recognised by their 16-byte length alone; the scripts treat every other
    // size as a change.
    return packet.size() == 16;
}

TEST(ScriptedDevice, Version2IgnoresRepliesOfOtherSizesAndDevices)
{
    // Of the four replies, only the last has both size 152 and kScriptedMac. The client must pass
    // over the 151- and 153-byte replies and the one from the MAC ending 02, and act on the fourth
    // after a single locate.
    ScriptedDevice device([](const Bytes& packet) -> std::vector<Bytes> {
        if (!IsLocate(packet))
            return {};
        return {LocateReply(151, 0x01), LocateReply(153, 0x01), LocateReply(152, 0x02),
                LocateReply(152, 0x01)};
    });
    ASSERT_TRUE(device.Bound());
    LanConfigClient::Options options;
    options.pointSearch = true;
    LanConfigClient client(options);
    const DeviceRecord record = Device(kScriptedMac, "127.4.0.7");
    EXPECT_EQ(client.UdpModifyNetworkV2(Working(record, "127.4.0.8"), record), 1);
    EXPECT_EQ(client.LocateRequestsSent(), 1);
    // The change is not answered, so it may still be on its way to the device.
    const auto packets = device.WaitForPackets(2);
    ASSERT_EQ(packets.size(), 2u);
    // In point-search mode the locate request still goes to everyone; only the change goes to
    // the device.
    EXPECT_TRUE(IsLocate(packets[0].bytes));
    EXPECT_EQ(packets[0].destination, "255.255.255.255");
    EXPECT_EQ(packets[1].bytes, LanConfigPackets::ConfigV2(Working(record, "127.4.0.8")));
    EXPECT_EQ(packets[1].destination, "127.4.0.7");
}

TEST(ScriptedDevice, Version2WithOnlyWrongRepliesGivesUp)
{
    // With no 152-byte reply from kScriptedMac, the call gives -1, and every packet the device saw
    // must be a broadcast locate.
    ScriptedDevice device([](const Bytes& packet) -> std::vector<Bytes> {
        if (!IsLocate(packet))
            return {};
        return {LocateReply(151, 0x01), LocateReply(153, 0x01), LocateReply(152, 0x02)};
    });
    ASSERT_TRUE(device.Bound());
    LanConfigClient client;
    const DeviceRecord record = Device(kScriptedMac, "127.4.0.7");
    EXPECT_EQ(client.UdpModifyNetworkV2(Working(record, "127.4.0.8"), record), -1);
    for (const auto& packet : device.Packets()) {
        EXPECT_TRUE(IsLocate(packet.bytes)) << "no change is sent to a device that was not found";
        EXPECT_EQ(packet.destination, "255.255.255.255");
    }
}

TEST(ScriptedDevice, Version3Answers)
{
    struct Case
    {
        const char* what;
        std::function<void(Bytes&)> change;
        int result;
    };
    // Each case starts from the answered reply (the echoed request with two bytes set to 1) and
    // alters it. The client must return -1 for the refused and other-mask cases, and -3 for any
    // reply it does not take as an answer, which leaves it waiting.
    const Case cases[] = {
        {"applied", [](Bytes&) {}, 1},
        {"refused", [](Bytes& r) { r[29] = 0; }, -1},
        {"other mask echoed", [](Bytes& r) { r[250] = 0; }, -1},
        {"own request echoed", [](Bytes& r) { r[15] = 0; }, -3},
        {"other device", [](Bytes& r) { r[22] = 0x09; }, -3},
        {"one byte short", [](Bytes& r) { r.pop_back(); }, -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Answers only a 285-byte packet, the version-3 change, by echoing it. c outlives the
        // device, which is destroyed at the end of each iteration.
        ScriptedDevice device([&c](const Bytes& packet) -> std::vector<Bytes> {
            if (packet.size() != 285)
                return {};
            Bytes reply = packet;
            reply[15] = 1;
            reply[29] = 1;
            c.change(reply);
            return {reply};
        });
        ASSERT_TRUE(device.Bound());
        LanConfigClient client;
        const DeviceRecord record = Device(kScriptedMac, "127.4.0.7", 0x08);
        const auto start = Clock::now();
        EXPECT_EQ(client.UdpModifyNetworkV3(Working(record, "127.4.0.9"), record), c.result);
        // Only the answered cases are timed; the -3 cases wait out the client's limit.
        if (c.result != -3) {
            EXPECT_LT(MsSince(start), 2000);
        }
        const auto packets = device.Packets();
        // Exactly one packet is required: version 3 broadcasts its change with no locate first and
        // sends it once within the call.
        ASSERT_EQ(packets.size(), 1u);
        EXPECT_EQ(packets[0].destination, "255.255.255.255");
        EXPECT_EQ(packets[0].bytes[262], 0);
    }
}

int BindUdp(const char* address, std::uint16_t port, bool reuse)
{
    // Returns a bound descriptor, or -1 after closing the socket when bind fails.
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    const int one = 1;
    if (reuse)
        ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    local.sin_port = htons(port);
    inet_pton(AF_INET, address, &local.sin_addr);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

TEST(LanConfigSockets, OpenFailures)
{
    LanConfigClient client;
    DeviceRecord device = Device(kScriptedMac, "127.4.0.7", 0x08);
    const DeviceRecord working = Working(device, "127.4.0.9");

    // Each unusable extraAddress gives -4 and leaves nothing open, and the modify call then fails
    // with -1 instead of sending.
    for (const char* address : {"10.1.2.3", "", "not an address"}) {
        SCOPED_TRACE(address);
        device.extraAddress = address;
        EXPECT_EQ(client.OpenConfigSockets(device), -4);
        EXPECT_FALSE(client.SocketsOpen());
        EXPECT_EQ(client.UdpModifyNetworkV3(working, device), -1);
    }
    device.extraAddress = "127.0.0.1";

    // Holding port 5001 on every address makes opening fail with -6, after the sending socket was
    // already made.
    const int taken = BindUdp("0.0.0.0", 5001, false);
    ASSERT_GE(taken, 0);
    EXPECT_EQ(client.OpenConfigSockets(device), -6);
    EXPECT_FALSE(client.SocketsOpen());
    EXPECT_EQ(client.UdpModifyNetworkV2(working, device), -1);
    ::close(taken);
    // The sending socket of the failed attempt was closed again.
    const int sender = BindUdp("127.0.0.1", 5003, false);
    EXPECT_GE(sender, 0);
    ::close(sender);

    EXPECT_EQ(client.OpenConfigSockets(device), 1);
    EXPECT_TRUE(client.SocketsOpen());
    // Opening again first closes what is open.
    EXPECT_EQ(client.OpenConfigSockets(device), 1);
    client.CloseConfigSockets();
    EXPECT_FALSE(client.SocketsOpen());
}

TEST(LanConfigSockets, SocketsThatCannotBeCreated)
{
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    // Fill every free descriptor below a low limit, leaving the given number free.
    const auto run = [&saved](int left, int expected) {
        std::vector<int> fillers;
        int probe = ::dup(0);
        ASSERT_GE(probe, 0);
        // probe is the lowest free descriptor number, so the limit is set 64 above it whatever the
        // process already holds.
        const rlim_t limit = static_cast<rlim_t>(probe) + 64;
        ::close(probe);
        rlimit low = saved;
        low.rlim_cur = limit;
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
        // dup fails once every descriptor number below the limit is in use, which ends the fill.
        for (;;) {
            const int fd = ::dup(0);
            if (fd < 0)
                break;
            fillers.push_back(fd);
        }
        for (int i = 0; i < left && !fillers.empty(); ++i) {
            ::close(fillers.back());
            fillers.pop_back();
        }
        LanConfigClient client;
        const DeviceRecord device = Device(kScriptedMac, "127.4.0.7");
        const int result = client.OpenConfigSockets(device);
        // Result and state are read before the fillers and the limit are restored, and they are
        // checked only afterwards, so a failed expectation leaves the limit restored.
        const bool open = client.SocketsOpen();
        client.CloseConfigSockets();
        for (const int fd : fillers)
            ::close(fd);
        ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &saved), 0);
        EXPECT_EQ(result, expected);
        EXPECT_FALSE(open);
    };
    run(0, -1);
    run(1, -5);
}

TEST(LanConfigSockets, FirstSendFailing)
{
    LanConfigClient::Options options;
    options.pointSearch = true;
    LanConfigClient pointClient(options);
    // A device address that is no address cannot be sent to.
    const DeviceRecord device = Device(kScriptedMac, "no address", 0x08);
    // -8 means the first send failed: with pointSearch the destination is the device's ip, and "no
    // address" cannot be sent to.
    EXPECT_EQ(pointClient.UdpModifyNetworkV3(Working(device, "127.4.0.9"), device), -8);

    LanConfigClient::Options nowhere;
    // With devicePort 0, both versions are expected to fail the first send with -8, even without
    // pointSearch.
    nowhere.devicePort = 0;
    LanConfigClient client(nowhere);
    const DeviceRecord v2 = Device(kScriptedMac, "127.4.0.7");
    EXPECT_EQ(client.UdpModifyNetworkV2(Working(v2, "127.4.0.9"), v2), -8);
    const DeviceRecord v3 = Device(kScriptedMac, "127.4.0.7", 0x08);
    EXPECT_EQ(client.UdpModifyNetworkV3(Working(v3, "127.4.0.9"), v3), -8);
}

} // namespace
