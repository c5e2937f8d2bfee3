/*
 * Finds devices over UDP: it opens datagram sockets, sends one Request message carrying a random
 * nonzero id, then collects Reply datagrams until a deadline. runBroadcast opens one socket per
 * distinct local IPv4 address and sends to the limited broadcast address. runPoint opens one
 * wildcard socket and sends to each address in a range. Both hand their sockets to collect, which
 * reads each datagram with its receiving address and kernel timestamp, orders a round by arrival,
 * and turns each datagram into a fixed entry through parseAnswer. m_entries and m_macs grow
 * together, so a MAC is kept once, and writeEntries copies the entries out.
 */
#include "DeviceSearch.h"

#include "Scoutlink.h"
#include "SearchCancel.h"
#include "wire/Message.h"
#include "wire/MessageTypes.h"
#include "wire/StreamIo.h"
#include "wire/UniqueFd.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ifaddrs.h>
#include <mutex>
#include <net/if.h>
#include <netinet/in.h>
#include <poll.h>
#include <random>
#include <sys/socket.h>
#include <unordered_set>

namespace kestrel::scoutlink {

namespace {

using Clock = std::chrono::steady_clock;
namespace ws = wire::search;

// Room for a burst of a thousand answers arriving at once.
constexpr int kReceiveBufferBytes = 16 * 1024 * 1024;
// Upper bound on one ppoll wait inside collect; the deadline is reached through many short waits.
constexpr std::chrono::nanoseconds kMaxWait = std::chrono::milliseconds(20);

std::uint32_t newRequestId()
{
    // The generator and its mutex are shared by every caller, so concurrent searches draw their
    // ids one at a time.
    static std::mt19937 generator{std::random_device{}()};
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    std::uint32_t id = 0;
    // Redraws until nonzero, so a request id is never 0.
    while (id == 0)
        id = generator();
    return id;
}

bool validMac(const std::string& mac)
{
    if (mac.size() != 17)
        return false;
    for (std::size_t i = 0; i < mac.size(); ++i) {
        // Separators sit at indices 2, 5, 8, 11 and 14. Colons and dashes may be mixed, and every
        // other character must be a hex digit.
        if (i % 3 == 2) {
            if (mac[i] != ':' && mac[i] != '-')
                return false;
        } else if (!std::isxdigit(static_cast<unsigned char>(mac[i]))) {
            return false;
        }
    }
    return true;
}

// Reduces a MAC to its lowercase hex digits. "AA-BB-CC-DD-EE-FF" and "aa:bb:cc:dd:ee:ff" both give
// "aabbccddeeff", so they count as one device when answers are deduplicated.
std::string macKeyOf(const std::string& mac)
{
    std::string key;
    for (char c : mac) {
        if (std::isxdigit(static_cast<unsigned char>(c)))
            key.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    return key;
}

// A text must leave room for its terminating NUL inside its span.
bool putText(std::uint8_t* entry, std::size_t offset, std::size_t span,
             const std::optional<std::string>& text)
{
    // An absent field leaves its span as the zeros parseAnswer wrote and does not fail the entry.
    if (!text)
        return true;
    if (text->size() >= span || text->find('\0') != std::string::npos)
        return false;
    std::memcpy(entry + offset, text->data(), text->size());
    return true;
}

void putLe(std::uint8_t* p, std::uint32_t value, int width)
{
    // Writes the low width bytes, least significant first. For example, 8080 (0x1F90) with width 2
    // gives 0x90 then 0x1F.
    for (int i = 0; i < width; ++i)
        p[i] = static_cast<std::uint8_t>((value >> (8 * i)) & 0xFF);
}

wire::UniqueFd openSocket(in_addr local)
{
    // Non-blocking, so collect can read until the queue is empty without waiting. IP_PKTINFO
    // reports the address each datagram arrived on, and SO_TIMESTAMPNS its kernel receive time.
    wire::UniqueFd fd(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (!fd)
        return fd;
    const int one = 1;
    ::setsockopt(fd.get(), SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
    ::setsockopt(fd.get(), IPPROTO_IP, IP_PKTINFO, &one, sizeof one);
    ::setsockopt(fd.get(), SOL_SOCKET, SO_TIMESTAMPNS, &one, sizeof one);
    // The forced size passes the system limit when we may; otherwise take what is allowed.
    if (::setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUFFORCE, &kReceiveBufferBytes,
                     sizeof kReceiveBufferBytes) != 0)
        ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVBUF, &kReceiveBufferBytes, sizeof kReceiveBufferBytes);
    // The port stays 0, so the system picks a free one, and answers come back to it.
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr = local;
    // A failed bind returns an empty fd, which both callers treat as a socket that could not be
    // opened.
    if (::bind(fd.get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) != 0)
        fd.reset();
    return fd;
}

bool sendRequest(int fd, in_addr destination, std::uint32_t requestId)
{
    // The request id is the only field that ties an answer to this search.
    const auto bytes = wire::Message(ws::Request, requestId).encode();
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(wire::kSearchPort);
    to.sin_addr = destination;
    // True only when the whole datagram was sent. Both callers ignore the result, so one failed
    // send does not stop the search.
    return ::sendto(fd, bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
           static_cast<ssize_t>(bytes.size());
}

} // namespace

struct DeviceSearch::Socket
{
    wire::UniqueFd fd;
    // The address the socket was bound to. It is the arrival address when a datagram carries no
    // packet-info message; the wildcard socket of runPoint has INADDR_ANY here.
    in_addr local{};
};

// Requests above SDK_MAX_SEARCH_ENTRIES are capped, whatever room the caller's buffer has.
DeviceSearch::DeviceSearch(std::size_t maxEntries)
    : m_maxEntries(std::min<std::size_t>(maxEntries, SDK_MAX_SEARCH_ENTRIES))
{}

bool DeviceSearch::parseAnswer(const std::uint8_t* data, std::size_t size, std::uint32_t requestId,
                               const std::string& localAddress, Entry& out, std::string& macKey)
{
    const auto message = wire::Message::decode({data, size}, wire::kMaxDatagramSize);
    // Rejects anything undecodable, of another type, not marked as a response, or answering
    // another request id, such as a late reply to an earlier search.
    if (!message || message->type() != ws::Reply || !message->isResponse() ||
        message->requestId() != requestId)
        return false;
    const auto mac = message->text(ws::TagMac);
    const auto ip = message->text(ws::TagIp);
    if (!mac || !validMac(*mac) || !ip || !wire::parseIpv4(*ip))
        return false;
    // The entry is zeroed first, so absent fields and text terminators read as zeros. On false,
    // out may hold part of an entry and must not be used.
    std::memset(out.bytes, 0, sizeof out.bytes);
    std::uint8_t* e = out.bytes;
    const bool textsFit = putText(e, SDK_ENTRY_IP, 16, ip) &&
                          putText(e, SDK_ENTRY_NETMASK, 16, message->text(ws::TagNetmask)) &&
                          putText(e, SDK_ENTRY_GATEWAY, 16, message->text(ws::TagGateway)) &&
                          putText(e, SDK_ENTRY_MAC, 40, mac) &&
                          putText(e, SDK_ENTRY_TYPE, 32, message->text(ws::TagType)) &&
                          putText(e, SDK_ENTRY_CUSTOMER, 8, message->text(ws::TagCustomerCode)) &&
                          putText(e, SDK_ENTRY_DNS1, 16, message->text(ws::TagDns1)) &&
                          putText(e, SDK_ENTRY_DNS2, 16, message->text(ws::TagDns2)) &&
                          putText(e, SDK_ENTRY_MODEL, 128, message->text(ws::TagModel)) &&
                          putText(e, SDK_ENTRY_CLOUD_ID, 64, message->text(ws::TagCloudId)) &&
                          putText(e, SDK_ENTRY_VERSION, 32, message->text(ws::TagVersion)) &&
                          putText(e, SDK_ENTRY_DEVICE_TIME, 32, message->text(ws::TagDeviceTime)) &&
                          putText(e, SDK_ENTRY_RELEASE_TIME, 32, message->text(ws::TagReleaseTime)) &&
                          putText(e, SDK_ENTRY_START_TIME, 32, message->text(ws::TagStartTime)) &&
                          putText(e, SDK_ENTRY_LOCAL_ADDRESS, 16, localAddress);
    if (!textsFit)
        return false;
    const auto port16 = [](std::optional<std::int32_t> v) {
        // A missing port becomes 0, and only the low 16 bits are kept: 70000 becomes 4464. The
        // ONVIF port is masked the same way but stored in 4 bytes.
        return static_cast<std::uint32_t>(v.value_or(0)) & 0xFFFFu;
    };
    putLe(e + SDK_ENTRY_TCP_PORT, port16(message->int32(ws::TagTcpPort)), 2);
    putLe(e + SDK_ENTRY_HTTP_PORT, port16(message->int32(ws::TagHttpPort)), 2);
    putLe(e + SDK_ENTRY_ONVIF_PORT, port16(message->int32(ws::TagOnvifPort)), 4);
    putLe(e + SDK_ENTRY_DEVICE_CLASS,
          static_cast<std::uint32_t>(message->int32(ws::TagDeviceClass).value_or(0)), 4);
    e[SDK_ENTRY_FLAGS] = static_cast<std::uint8_t>(message->int32(ws::TagFlags).value_or(0));
    // A missing DHCP value is stored as 2, not 0; the other missing numbers become 0.
    e[SDK_ENTRY_DHCP] = static_cast<std::uint8_t>(message->int32(ws::TagDhcp).value_or(2));
    macKey = macKeyOf(*mac);
    return true;
}

bool DeviceSearch::collect(std::vector<Socket>& sockets, std::uint32_t requestId,
                           std::chrono::steady_clock::time_point deadline)
{
    // Seeded with the MACs kept so far, so repeated calls never add a device twice.
    std::unordered_set<std::string> seen(m_macs.begin(), m_macs.end());
    const SearchCancel& cancel = SearchCancel::instance();
    std::vector<pollfd> polls;
    for (const auto& s : sockets)
        polls.push_back({s.fd.get(), POLLIN, 0});
    // The socket pollfds come first and match sockets by index; only these are read. The optional
    // cancel fd after them only wakes the wait.
    const std::size_t socketCount = polls.size();
    // The cancel switch wakes the wait at once.
    if (cancel.wakeFd() >= 0)
        polls.push_back({cancel.wakeFd(), POLLIN, 0});
    // One byte more than the largest valid answer, so that an oversized one shows as such.
    std::vector<std::uint8_t> buffer(wire::kMaxDatagramSize + 1);
    struct Arrival
    {
        std::int64_t receivedNs = 0;
        std::vector<std::uint8_t> bytes;
        in_addr local{};
    };
    std::vector<Arrival> round;
    bool lastRound = false;
    while (!lastRound) {
        const auto now = Clock::now();
        if (now >= deadline)
            break;
        // Short waits to the exact end of the window: the system lets a long wait overrun by a
        // thousandth of its length.
        const auto left = std::min<std::chrono::nanoseconds>(deadline - now, kMaxWait);
        // Splits the wait into seconds and nanoseconds. With 1.5 s left the wait is capped to 20
        // ms, giving {0, 20000000}.
        const timespec wait{static_cast<time_t>(left.count() / 1000000000),
                            static_cast<long>(left.count() % 1000000000)};
        const int ready = ::ppoll(polls.data(), polls.size(), &wait, nullptr);
        // An interrupted wait runs the loop again; any other error ends the search with false, and
        // the entries kept so far stay.
        if (ready < 0 && errno != EINTR)
            return false;
        // A cancelled search keeps what has already arrived on every socket, then stops.
        lastRound = cancel.cancelled();
        round.clear();
        for (std::size_t i = 0; i < socketCount; ++i) {
            // On the last round every socket is drained, ready or not, so nothing already queued
            // is lost to the cancel.
            if (!lastRound && (polls[i].revents & POLLIN) == 0)
                continue;
            for (;;) {
                iovec iov{buffer.data(), buffer.size()};
                // Room for both control messages the socket asked for: packet info and the
                // nanosecond timestamp.
                alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo)) + CMSG_SPACE(sizeof(timespec))];
                msghdr msg{};
                msg.msg_iov = &iov;
                msg.msg_iovlen = 1;
                msg.msg_control = control;
                msg.msg_controllen = sizeof control;
                const ssize_t n = ::recvmsg(polls[i].fd, &msg, MSG_DONTWAIT);
                // Reading continues until the queue is empty, when the non-blocking read fails.
                if (n < 0)
                    break;
                // Truncated or oversized datagrams are dropped. A datagram one byte over the limit
                // fills the spare byte of the buffer and is caught by the size test.
                if ((msg.msg_flags & MSG_TRUNC) != 0 || static_cast<std::size_t>(n) > wire::kMaxDatagramSize)
                    continue;
                Arrival a;
                a.local = sockets[i].local;
                for (cmsghdr* c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
                    if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                        in_pktinfo info{};
                        std::memcpy(&info, CMSG_DATA(c), sizeof info);
                        a.local = info.ipi_addr;
                    } else if (c->cmsg_level == SOL_SOCKET && c->cmsg_type == SCM_TIMESTAMPNS) {
                        timespec ts{};
                        std::memcpy(&ts, CMSG_DATA(c), sizeof ts);
                        // Without a timestamp message, receivedNs stays 0 and the answer sorts to
                        // the front of its round.
                        a.receivedNs = static_cast<std::int64_t>(ts.tv_sec) * 1000000000 + ts.tv_nsec;
                    }
                }
                a.bytes.assign(buffer.begin(), buffer.begin() + n);
                round.push_back(std::move(a));
            }
        }
        // Answers that came through different interfaces are taken in the order they arrived,
        // so that the first answer of a MAC is the one kept.
        std::stable_sort(round.begin(), round.end(),
                         [](const Arrival& x, const Arrival& y) { return x.receivedNs < y.receivedNs; });
        // Within a round, answers are taken in timestamp order; ties keep the order of the
        // sockets.
        for (const auto& a : round) {
            // Once m_maxEntries is reached, the rest of this round is skipped. Later rounds skip
            // at once, but the loop still waits until the deadline or a cancel.
            if (m_entries.size() >= m_maxEntries)
                break; // drained; nothing more is kept
            Entry entry;
            std::string key;
            if (!parseAnswer(a.bytes.data(), a.bytes.size(), requestId, wire::ipv4Text(a.local), entry, key))
                continue;
            if (!seen.insert(key).second)
                continue;
            m_entries.push_back(entry);
            m_macs.push_back(key);
        }
    }
    return true;
}

bool DeviceSearch::runBroadcast(int timeoutMs)
{
    // A negative timeout counts as 0. The deadline is taken before the sockets are set up, so
    // setup time comes out of the timeout; with 0, collect reads nothing.
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    std::vector<Socket> sockets;
    std::unordered_set<std::uint32_t> addresses;
    for (ifaddrs* ifa = list; ifa; ifa = ifa->ifa_next) {
        // Only IPv4 addresses of interfaces that are up are used, and of these only
        // broadcast-capable or loopback ones.
        if (!ifa->ifa_addr || ifa->ifa_addr->sa_family != AF_INET || (ifa->ifa_flags & IFF_UP) == 0)
            continue;
        if ((ifa->ifa_flags & (IFF_BROADCAST | IFF_LOOPBACK)) == 0)
            continue;
        sockaddr_in sa{};
        std::memcpy(&sa, ifa->ifa_addr, sizeof sa);
        // One address can appear in several interface records; each gets one socket.
        if (!addresses.insert(sa.sin_addr.s_addr).second)
            continue;
        Socket s;
        s.local = sa.sin_addr;
        s.fd = openSocket(sa.sin_addr);
        if (s.fd)
            sockets.push_back(std::move(s));
    }
    ::freeifaddrs(list);
    // False only when no socket could be opened; sockets that failed are simply left out.
    if (sockets.empty())
        return false;
    const std::uint32_t requestId = newRequestId();
    in_addr everyone{};
    everyone.s_addr = htonl(INADDR_BROADCAST);
    // Bound to an interface's address, a limited broadcast leaves through that interface.
    for (const auto& s : sockets)
        sendRequest(s.fd.get(), everyone, requestId);
    return collect(sockets, requestId, deadline);
}

bool DeviceSearch::runPoint(const std::string& startIp, const std::string& endIp, int timeoutMs)
{
    const auto deadline = Clock::now() + std::chrono::milliseconds(std::max(timeoutMs, 0));
    const auto start = wire::parseIpv4(startIp);
    const auto end = wire::parseIpv4(endIp);
    if (!start || !end)
        return false;
    const std::uint32_t first = ntohl(start->s_addr);
    const std::uint32_t last = ntohl(end->s_addr);
    if (first > last || last - first >= kMaxPointRange)
        return false;
    std::vector<Socket> sockets(1);
    sockets[0].local.s_addr = htonl(INADDR_ANY);
    sockets[0].fd = openSocket(sockets[0].local);
    if (!sockets[0].fd)
        return false;
    const std::uint32_t requestId = newRequestId();
    const SearchCancel& cancel = SearchCancel::instance();
    for (std::uint64_t a = first; a <= last; ++a) {
        // A large range takes a while to ask; a cancel stops the asking too.
        if ((a - first) % 256 == 0 && cancel.cancelled())
            break;
        in_addr to{};
        to.s_addr = htonl(static_cast<std::uint32_t>(a));
        // The wildcard socket takes the answers from all interfaces; collect learns the real
        // arrival address from packet info.
        sendRequest(sockets[0].fd.get(), to, requestId);
    }
    return collect(sockets, requestId, deadline);
}

void DeviceSearch::writeEntries(std::uint8_t* buffer) const
{
    // Copies the entries in kept order into consecutive slots of SDK_SEARCH_ENTRY_SIZE bytes; the
    // caller's buffer must hold count() of them.
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        std::memcpy(buffer + i * SDK_SEARCH_ENTRY_SIZE, m_entries[i].bytes, SDK_SEARCH_ENTRY_SIZE);
}

} // namespace kestrel::scoutlink
