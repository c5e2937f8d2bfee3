// The upgrade walk's wait for descriptors: a count of none or less is no room, each device
// waits on its own, and at the process's real limit the walk does not start another device.
#include "UpgradeDescriptorGate.h"

#include "OpenDescriptors.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <ostream>
#include <thread>
#include <unistd.h>
#include <vector>

// Results by name in a failure's message.
void PrintTo(UpgradeDescriptorGate::Result result, std::ostream* out)
{
    constexpr const char* kNames[] = {"Room", "Closing", "Exhausted"};
    *out << kNames[static_cast<int>(result)];
}

namespace {

using namespace std::chrono_literals;
using Result = UpgradeDescriptorGate::Result;
using Clock = std::chrono::steady_clock;

// One more device takes its two connections and the reserve of 64.
constexpr long kNeeded = 66;
constexpr auto kSettle = 300ms;

// Free counts that a gate reads in turn; the last one is read again and again.
class FreeCounts final
{
public:
    explicit FreeCounts(std::vector<long> counts) : m_counts(std::move(counts)) {}
    long Next()
    {
        const long count = m_counts[std::min(m_read, m_counts.size() - 1)];
        ++m_read;
        return count;
    }
    // Whether every count was read at least once.
    bool Spent() const { return m_read >= m_counts.size(); }
    UpgradeDescriptorGate::FreeCount Reader()
    {
        return [this] { return Next(); };
    }

private:
    std::vector<long> m_counts;
    std::size_t m_read = 0;
};

struct GateCase
{
    const char* name;
    std::vector<long> counts; // 0 or less: no room (-1 as a count of another reader might say)
    std::size_t running;      // the walk's sessions that run throughout
    bool closeWhenSpent;      // the page goes once every count was read
    Result expected;
};

const GateCase kCases[] = {
    {"room at once", {66}, 0, false, Result::Room},
    {"room once the running sessions free some", {64, 65, 66}, 1, false, Result::Room},
    {"room from descriptors that close after the last session", {64, 65, 66}, 0, false, Result::Room},
    {"nothing freed with nothing running", {10}, 0, false, Result::Exhausted},
    {"the page goes while sessions run", {64}, 1, true, Result::Closing},
    // At the limit the count itself cannot open its folder: that is no room, never room.
    {"an unreadable count while sessions run", {-1, -1, -1}, 1, true, Result::Closing},
    {"an unreadable count with nothing running", {-1}, 0, false, Result::Exhausted},
    {"a count readable again with room", {-1, -1, 66}, 1, false, Result::Room},
};

TEST(UpgradeDescriptorGate, WaitsForRoomAndNeverTakesAnUnreadableCountForRoom)
{
    for (const GateCase& c : kCases) {
        SCOPED_TRACE(c.name);
        FreeCounts counts(c.counts);
        std::atomic<bool> closing{false};
        const std::atomic<std::size_t> running{c.running};
        const UpgradeDescriptorGate gate(
            kNeeded,
            [&] {
                const long count = counts.Next();
                if (c.closeWhenSpent && counts.Spent())
                    closing = true;
                return count;
            },
            kSettle);
        EXPECT_EQ(gate.Wait(closing, running), c.expected);
        EXPECT_TRUE(counts.Spent());
    }
}

// The walk's last session has ended a while ago and a device waited before it; the next device
// meets a shortage whose connections are still closing. Its wait gets the whole settle for them,
// not what is left of an earlier device's.
TEST(UpgradeDescriptorGate, EachDevicesWaitStartsAfresh)
{
    std::atomic<bool> closing{false};
    std::atomic<std::size_t> running{1};
    // One gate for the whole walk, as the walk keeps it.
    FreeCounts walk({64, 64, 66, 64, 64, 64, 64, 64, 66});
    const UpgradeDescriptorGate gate(kNeeded, walk.Reader(), kSettle);
    ASSERT_EQ(gate.Wait(closing, running), Result::Room);
    running = 0;
    std::this_thread::sleep_for(kSettle + 100ms);
    EXPECT_EQ(gate.Wait(closing, running), Result::Room) << "gave up at its first count";
    EXPECT_TRUE(walk.Spent());

    // Nothing comes free: the device still waits the whole settle before it fails.
    FreeCounts none({64});
    const UpgradeDescriptorGate stuck(kNeeded, none.Reader(), kSettle);
    ASSERT_EQ(stuck.Wait(closing, running), Result::Exhausted);
    const auto started = Clock::now();
    EXPECT_EQ(stuck.Wait(closing, running), Result::Exhausted);
    EXPECT_GE(Clock::now() - started, kSettle);
}

// The process's own count at its real limit: the lowest free descriptor number becomes the soft
// limit, so that nothing more opens, not even the folder the count reads.
TEST(UpgradeDescriptorGate, AtTheProcessLimitThereIsNoRoom)
{
    const int lowest = ::dup(STDERR_FILENO);
    ASSERT_GE(lowest, 0);
    ::close(lowest);
    const std::atomic<bool> closing{false};
    const std::atomic<std::size_t> running{0};
    const UpgradeDescriptorGate gate(kNeeded, &kestrel::wire::freeDescriptorCount, kSettle);
    long free = 0;
    Result result = Result::Room;
    {
        const ScopedSoftDescriptorLimit full(lowest);
        ASSERT_TRUE(full.IsSet());
        free = kestrel::wire::freeDescriptorCount();
        result = gate.Wait(closing, running);
    }
    EXPECT_EQ(free, 0) << "the count found room at the limit";
    EXPECT_EQ(result, Result::Exhausted);
    // With the limit back, the same count reads.
    EXPECT_GT(kestrel::wire::freeDescriptorCount(), 0);
}

} // namespace
