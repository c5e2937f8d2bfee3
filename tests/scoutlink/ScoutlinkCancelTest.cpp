#include "FleetFile.h"
#include "Scoutlink.h"
#include "Simulator.h"
#include "wire/Message.h"
#include "wire/MessageTypes.h"
#include "wire/StreamIo.h"
#include "wire/UniqueFd.h"

#include <arpa/inet.h>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <set>
#include <string>
#include <sys/socket.h>
#include <thread>
#include <vector>

using kestrel::devsim::DeviceState;
using kestrel::devsim::FleetFile;
using kestrel::devsim::Simulator;
namespace wire = kestrel::wire;
namespace ws = kestrel::wire::search;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

namespace {

const std::set<std::string> kPromptMacs = {"02:4B:53:00:00:00", "02:4B:53:00:00:01", "02:4B:53:00:00:02",
                                           "02:4B:53:00:00:03"};
const std::string kLateMac = "02:4B:53:00:00:04";

struct SearchOutcome
{
    int result = -1;
    int count = -1;
    std::set<std::string> macs;
    Clock::duration took{};
};

// A broadcast search, or a point search over the range given.
SearchOutcome Search(int timeoutMs, const char* startIp = nullptr, const char* endIp = nullptr)
{
    std::vector<std::uint8_t> buffer(SDK_SEARCH_BUFFER_SIZE, 0);
    SearchOutcome outcome;
    const auto started = Clock::now();
    outcome.result = startIp ? SDK_SearchDevices_v4(buffer.data(), SDK_SEARCH_BUFFER_SIZE, &outcome.count, 2,
                                                    timeoutMs, startIp, endIp)
                             : SDK_SearchDevices_v1_v3_MultiEth(buffer.data(), SDK_SEARCH_BUFFER_SIZE,
                                                                &outcome.count, 2, timeoutMs);
    outcome.took = Clock::now() - started;
    for (int i = 0; i < outcome.count; ++i) {
        const char* mac =
            reinterpret_cast<const char*>(buffer.data()) + i * SDK_SEARCH_ENTRY_SIZE + SDK_ENTRY_MAC;
        outcome.macs.insert(std::string(mac, strnlen(mac, 40)));
    }
    return outcome;
}

// A device of the test's own on one search address: it tells the test that a search's request
// has arrived and answers it, so the test knows an answer is waiting for that search.
class WitnessDevice final
{
public:
    WitnessDevice(const std::string& listenIp, std::string mac) : m_mac(std::move(mac))
    {
        m_fd.reset(::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0));
        const int one = 1;
        ::setsockopt(m_fd.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
        ::setsockopt(m_fd.get(), SOL_SOCKET, SO_BROADCAST, &one, sizeof one);
        sockaddr_in sa{};
        sa.sin_family = AF_INET;
        sa.sin_port = htons(wire::kSearchPort);
        sa.sin_addr = wire::parseIpv4(listenIp).value();
        m_bound = ::bind(m_fd.get(), reinterpret_cast<const sockaddr*>(&sa), sizeof sa) == 0;
    }

    bool bound() const { return m_bound; }

    // Waits for one search request and answers it; false when none came in time.
    bool answerOneRequest(int timeoutMs)
    {
        pollfd p{m_fd.get(), POLLIN, 0};
        if (::poll(&p, 1, timeoutMs) != 1)
            return false;
        std::uint8_t buffer[2048];
        sockaddr_in from{};
        socklen_t fromLength = sizeof from;
        const ssize_t n =
            ::recvfrom(m_fd.get(), buffer, sizeof buffer, 0, reinterpret_cast<sockaddr*>(&from), &fromLength);
        const auto request =
            n > 0 ? wire::Message::decode({buffer, static_cast<std::size_t>(n)}) : std::nullopt;
        if (!request || request->type() != ws::Request)
            return false;
        wire::Message reply(ws::Reply, request->requestId(), true);
        reply.addInt32(wire::kTagStatus, wire::status::Ok);
        reply.addText(ws::TagIp, "127.1.0.200");
        reply.addText(ws::TagMac, m_mac);
        const auto bytes = reply.encode();
        // On loopback the answer is in the searcher's receive queue when sendto returns.
        return ::sendto(m_fd.get(), bytes.data(), bytes.size(), 0, reinterpret_cast<const sockaddr*>(&from),
                        fromLength) == static_cast<ssize_t>(bytes.size());
    }

private:
    std::string m_mac;
    wire::UniqueFd m_fd;
    bool m_bound = false;
};

// Four devices that answer at once and a fifth that answers after a second, 127.1.0.1 to .5.
class ScoutlinkCancel : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto fleet = FleetFile::generate(5);
        fleet[4].faults.slowMs = 1000;
        m_simulator = std::make_unique<Simulator>(fleet);
        std::string error;
        ASSERT_TRUE(m_simulator->start(error)) << error;
    }
    void TearDown() override { ScoutlinkCancelSearches(0); }

    std::unique_ptr<Simulator> m_simulator;
};

TEST_F(ScoutlinkCancel, RunningSearchesEndEarlyWithWhatHasArrived)
{
    // One witness hears the broadcast, the other sits at the end of the point search's range,
    // so it is asked after every device of the fleet.
    WitnessDevice broadcastWitness("255.255.255.255", "02:4B:53:00:0B:01");
    WitnessDevice pointWitness("127.1.0.200", "02:4B:53:00:0B:02");
    ASSERT_TRUE(broadcastWitness.bound());
    ASSERT_TRUE(pointWitness.bound());

    const auto started = Clock::now();
    SearchOutcome broadcast;
    SearchOutcome point;
    std::thread broadcastSearch([&] { broadcast = Search(3000); });
    std::thread pointSearch([&] { point = Search(3000, "127.1.0.1", "127.1.0.200"); });
    const bool broadcastAnswered = broadcastWitness.answerOneRequest(2000);
    const bool pointAnswered = pointWitness.answerOneRequest(2000);
    // The cancel lands while both searches still wait; nothing below depends on the exact moment.
    std::this_thread::sleep_until(started + 100ms);
    ScoutlinkCancelSearches(1);
    broadcastSearch.join();
    pointSearch.join();

    ASSERT_TRUE(broadcastAnswered);
    ASSERT_TRUE(pointAnswered);
    struct Case
    {
        const char* name;
        const SearchOutcome& outcome;
        const char* witnessMac;
    };
    for (const Case& c :
         {Case{"broadcast", broadcast, "02:4B:53:00:0B:01"}, Case{"point", point, "02:4B:53:00:0B:02"}}) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.outcome.result, 1);
        EXPECT_LT(c.outcome.took, 1000ms); // ended long before its 3000 ms
        EXPECT_EQ(c.outcome.count, static_cast<int>(c.outcome.macs.size()));
        // The answer that was waiting when the search ended is kept; the late device never came.
        EXPECT_EQ(c.outcome.macs.count(c.witnessMac), 1u);
        EXPECT_EQ(c.outcome.macs.count(kLateMac), 0u);
        for (const auto& mac : c.outcome.macs)
            EXPECT_TRUE(mac == c.witnessMac || kPromptMacs.count(mac) == 1) << mac;
    }
}

struct SearchKind
{
    const char* name;
    const char* startIp;
    const char* endIp;
};

class ScoutlinkCancelKinds : public ScoutlinkCancel, public ::testing::WithParamInterface<SearchKind>
{
};

TEST_P(ScoutlinkCancelKinds, ASearchStartedWhileCancelledFindsNothingAtOnce)
{
    ScoutlinkCancelSearches(1);
    ScoutlinkCancelSearches(1); // twice is the same
    const SearchOutcome outcome = Search(3000, GetParam().startIp, GetParam().endIp);
    EXPECT_EQ(outcome.result, 1);
    EXPECT_EQ(outcome.count, 0);
    EXPECT_LT(outcome.took, 1000ms);
}

TEST_P(ScoutlinkCancelKinds, SearchesFindTheFleetAgainOnceTheCancelIsWithdrawn)
{
    ScoutlinkCancelSearches(1);
    ScoutlinkCancelSearches(0);
    const SearchOutcome outcome = Search(1500, GetParam().startIp, GetParam().endIp);
    EXPECT_EQ(outcome.result, 1);
    std::set<std::string> fleet = kPromptMacs;
    fleet.insert(kLateMac);
    EXPECT_EQ(outcome.macs, fleet);
    EXPECT_GE(outcome.took, 1500ms); // waited its whole time-out
}

INSTANTIATE_TEST_SUITE_P(Scoutlink, ScoutlinkCancelKinds,
                         ::testing::Values(SearchKind{"Broadcast", nullptr, nullptr},
                                           SearchKind{"Point", "127.1.0.1", "127.1.0.5"}),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
