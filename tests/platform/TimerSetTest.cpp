/*
 * Tests TimerSet, which runs one handler with a timer's id each time that timer fires on the
 * owner's event loop. The tests set, kill and restart ids, let the handler kill its own timer,
 * fire a handler at once, and check that nothing fires after the set or its owner is destroyed.
 */
#include "TimerSet.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <algorithm>
#include <gtest/gtest.h>
#include <vector>

using platform::TimerSet;

namespace {

// Runs the event loop until done() holds or five seconds pass.
template <typename Done> bool RunEventsUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) {
        // Each pass handles events for at most 5 ms, so done() is checked often.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    // done() is checked again, so the result says whether the condition held before five seconds
    // ran out.
    return done();
}

// Runs the event loop for a while: only for checking that something does not happen.
void RunEventsFor(int milliseconds)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
}

TEST(TimerSetTest, TimersFireWithTheirIds)
{
    QObject owner;
    std::vector<unsigned> fired;
    TimerSet timers(&owner, [&](unsigned id) { fired.push_back(id); });
    timers.setTimer(101, 5);
    timers.setTimer(1000, 5);
    EXPECT_TRUE(timers.isActive(101));
    EXPECT_EQ(timers.interval(101), 5);
    const auto count = [&](unsigned id) { return std::count(fired.begin(), fired.end(), id); };
    EXPECT_TRUE(RunEventsUntil([&] { return count(101) >= 2 && count(1000) >= 2; }));
}

TEST(TimerSetTest, KillStopsOneIdAndSetRestartsWithTheNewPeriod)
{
    QObject owner;
    std::vector<unsigned> fired;
    TimerSet timers(&owner, [&](unsigned id) { fired.push_back(id); });
    timers.setTimer(1, 5);
    timers.setTimer(2, 60000);
    timers.killTimer(1);
    EXPECT_FALSE(timers.isActive(1));
    // Killed ids and ids never set both report -1.
    EXPECT_EQ(timers.interval(1), -1);
    EXPECT_EQ(timers.interval(3), -1);
    RunEventsFor(50); // ten periods of the killed timer
    EXPECT_TRUE(fired.empty());

    timers.setTimer(2, 5); // restarts with the new period
    EXPECT_EQ(timers.interval(2), 5);
    timers.setTimer(1, 5);
    EXPECT_TRUE(timers.isActive(1));
    EXPECT_TRUE(RunEventsUntil([&] {
        return std::count(fired.begin(), fired.end(), 1u) >= 1 &&
               std::count(fired.begin(), fired.end(), 2u) >= 1;
    }));
}

TEST(TimerSetTest, HandlerMayKillItsOwnTimer)
{
    QObject owner;
    int count = 0;
    // The handler needs the set it belongs to, so it reaches it through this pointer, which is
    // filled in once the set exists.
    TimerSet* self = nullptr;
    TimerSet timers(&owner, [&](unsigned id) {
        ++count;
        self->killTimer(id);
    });
    self = &timers;
    timers.setTimer(30000, 1);
    ASSERT_TRUE(RunEventsUntil([&] { return count >= 1; }));
    RunEventsFor(50); // fifty periods in which it must not fire again
    EXPECT_EQ(count, 1);
    EXPECT_FALSE(timers.isActive(30000));
}

TEST(TimerSetTest, FireRunsTheHandlerWithoutWaiting)
{
    QObject owner;
    std::vector<unsigned> fired;
    TimerSet timers(&owner, [&](unsigned id) { fired.push_back(id); });
    // No timer was set for 30000, yet fire still runs the handler synchronously.
    timers.fire(30000);
    EXPECT_EQ(fired, std::vector<unsigned>{30000});
}

TEST(TimerSetTest, NothingFiresAfterTheSetOrItsOwnerIsGone)
{
    int count = 0;
    {
        QObject owner;
        TimerSet timers(&owner, [&](unsigned) { ++count; });
        // This set and its owner are destroyed at the end of the block, before the loop runs.
        timers.setTimer(5, 1);
    }
    auto* owner = new QObject;
    TimerSet timers(owner, [&](unsigned) { ++count; });
    timers.setTimer(6, 1);
    // Here only the owner is deleted while the set lives on.
    delete owner;
    RunEventsFor(30); // thirty periods of both timers
    EXPECT_EQ(count, 0);
}

} // namespace
