#include "WindowMessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>
#include <new>
#include <numeric>
#include <thread>
#include <vector>

using namespace platform;

namespace {

constexpr unsigned WM_USER_SEARCH_END = WM_USER + 6;

struct Received
{
    unsigned message;
    WPARAM wParam;
    LPARAM lParam;
    QThread* thread;
};

class RecordingTarget final : public QObject, public MessageTarget
{
public:
    LRESULT handleMessage(unsigned message, WPARAM wParam, LPARAM lParam) override
    {
        m_received.push_back({message, wParam, lParam, QThread::currentThread()});
        ++s_handled;
        return static_cast<LRESULT>(wParam) * 10;
    }

    std::vector<Received> m_received;
    static inline std::atomic<int> s_handled{0};
};

// Watches the user-interface thread's queue: onArrival runs when a queued call reaches target,
// before the call itself runs. That is the moment a worker's Send is known to be waiting. It
// returns true to swallow the call (it must, when it deleted the target).
class QueuedCallWatch final : public QObject
{
public:
    QueuedCallWatch(QObject* target, std::function<bool()> onArrival)
        : m_target(target), m_onArrival(std::move(onArrival))
    {
        QCoreApplication::instance()->installEventFilter(this);
    }
    ~QueuedCallWatch() override { QCoreApplication::instance()->removeEventFilter(this); }

    int arrivals() const { return m_arrivals; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != m_target || event->type() != QEvent::MetaCall) {
            return false;
        }
        ++m_arrivals;
        return m_onArrival();
    }

private:
    QObject* m_target;
    std::function<bool()> m_onArrival;
    int m_arrivals = 0;
};

// Runs the event loop until done() holds or five seconds pass.
template <typename Done> bool ProcessEventsUntil(Done done)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return done();
}

TEST(WindowMessagesTest, PostQueuesInOrder)
{
    RecordingTarget target;
    EXPECT_TRUE(PostMessage(&target, WM_USER + 3, 1, -1));
    EXPECT_TRUE(PostMessage(&target, WM_USER + 5, 2, -2));
    EXPECT_TRUE(PostMessage(&target, WM_USER_SEARCH_END, 3, -3));
    EXPECT_TRUE(target.m_received.empty()); // nothing runs before the event loop
    QCoreApplication::processEvents();
    ASSERT_EQ(target.m_received.size(), 3u);
    EXPECT_EQ(target.m_received[0].message, WM_USER + 3);
    EXPECT_EQ(target.m_received[1].message, WM_USER + 5);
    EXPECT_EQ(target.m_received[2].message, WM_USER_SEARCH_END);
    EXPECT_EQ(target.m_received[2].wParam, 3u);
    EXPECT_EQ(target.m_received[2].lParam, -3);
}

TEST(WindowMessagesTest, SendOnTheTargetsThreadCallsAtOnce)
{
    RecordingTarget target;
    EXPECT_EQ(SendMessage(&target, WM_USER + 14, 4, 0), 40);
    ASSERT_EQ(target.m_received.size(), 1u);
    EXPECT_EQ(target.m_received[0].thread, QThread::currentThread());
}

TEST(WindowMessagesTest, SendFromAWorkerWaitsUntilTheUiThreadHandledIt)
{
    RecordingTarget target;
    std::atomic<bool> done{false};
    LRESULT result = 0;
    std::size_t seenByWorker = 0;
    bool doneWhenTheCallArrived = true;
    QueuedCallWatch watch(&target, [&] {
        doneWhenTheCallArrived = done.load();
        return false;
    });
    std::thread worker([&] {
        result = SendMessage(&target, WM_USER_SEARCH_END, 7, 0);
        // The handler ran before Send returned.
        seenByWorker = target.m_received.size();
        done = true;
    });
    EXPECT_TRUE(ProcessEventsUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(watch.arrivals(), 1);
    EXPECT_FALSE(doneWhenTheCallArrived); // the worker waited for the user-interface thread
    EXPECT_EQ(result, 70);
    EXPECT_EQ(seenByWorker, 1u);
    ASSERT_EQ(target.m_received.size(), 1u);
    EXPECT_EQ(target.m_received[0].thread, QThread::currentThread());
}

TEST(WindowMessagesTest, MessagesToADeadTargetAreDropped)
{
    RecordingTarget::s_handled = 0;
    auto* target = new RecordingTarget;
    EXPECT_TRUE(PostMessage(target, WM_USER + 1, 1, 0));
    delete target;
    QCoreApplication::processEvents();
    EXPECT_EQ(RecordingTarget::s_handled.load(), 0);
}

TEST(WindowMessagesTest, SendFromAWorkerToATargetDeletedWhileItWaitsReturnsZero)
{
    RecordingTarget::s_handled = 0;
    auto* target = new RecordingTarget;
    std::atomic<bool> done{false};
    LRESULT result = -1;
    // The worker's call has reached the user-interface thread, so the worker waits: the target
    // dies before its handler runs.
    QueuedCallWatch watch(target, [&] {
        delete target;
        return true;
    });
    std::thread worker([&] {
        result = SendMessage(target, WM_USER + 9, 5, 0);
        done = true;
    });
    EXPECT_TRUE(ProcessEventsUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(watch.arrivals(), 1);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(RecordingTarget::s_handled.load(), 0);
}

TEST(WindowMessagesTest, ObjectsThatTakeNoMessagesAreRefused)
{
    QObject plain;
    EXPECT_FALSE(PostMessage(&plain, WM_USER + 3));
    EXPECT_EQ(SendMessage(&plain, WM_USER + 3), 0);
    EXPECT_FALSE(PostMessage(nullptr, WM_USER + 3));
    EXPECT_EQ(SendMessage(nullptr, WM_USER + 3), 0);
    DetachMessageTarget(nullptr); // nothing to do, and no harm
}

TEST(WindowMessagesTest, DetachReleasesAWorkerBlockedInSend)
{
    RecordingTarget::s_handled = 0;
    RecordingTarget target;
    std::mutex mutex;
    std::condition_variable returned;
    bool done = false;
    bool releasedByTheDetach = false;
    LRESULT result = -1;
    // Detached while the worker waits for its call. The worker must come back before this thread
    // lets the call go on, so it is the detach that released it, not the call reaching a
    // detached target.
    QueuedCallWatch watch(&target, [&] {
        DetachMessageTarget(&target);
        std::unique_lock lock(mutex);
        releasedByTheDetach = returned.wait_for(lock, std::chrono::seconds(5), [&] { return done; });
        return false;
    });
    std::thread worker([&] {
        const LRESULT answer = SendMessage(&target, WM_USER + 9, 5, 0);
        std::lock_guard lock(mutex);
        result = answer;
        done = true;
        returned.notify_all();
    });
    EXPECT_TRUE(ProcessEventsUntil([&] {
        std::lock_guard lock(mutex);
        return done;
    }));
    worker.join();
    EXPECT_EQ(watch.arrivals(), 1);
    EXPECT_TRUE(releasedByTheDetach);
    EXPECT_EQ(result, 0);
    EXPECT_EQ(RecordingTarget::s_handled.load(), 0);
}

// A window that owns a worker which asks it a question, and joins that worker when it closes.
class WindowWithWorker final : public QObject, public MessageTarget
{
public:
    WindowWithWorker()
    {
        m_worker = std::thread([this] { m_answer = SendMessage(this, WM_USER + 16, 1, 0); });
    }
    ~WindowWithWorker() override
    {
        DetachMessageTarget(this);
        m_worker.join();
        s_answerAfterJoin = m_answer;
    }

    LRESULT handleMessage(unsigned, WPARAM, LPARAM) override
    {
        ++s_handled;
        return 1;
    }

    static inline std::atomic<int> s_handled{0};
    static inline std::atomic<LRESULT> s_answerAfterJoin{-1};

private:
    std::thread m_worker;
    LRESULT m_answer = -1;
};

TEST(WindowMessagesTest, ADestructorThatJoinsAWaitingWorkerDoesNotDeadlock)
{
    WindowWithWorker::s_handled = 0;
    WindowWithWorker::s_answerAfterJoin = -1;
    auto* window = new WindowWithWorker;
    bool closed = false;
    // The window closes while its worker waits for it, as the user-interface thread would.
    QueuedCallWatch watch(window, [&] {
        delete window; // detaches and joins: the worker must come back
        closed = true;
        return true;
    });
    EXPECT_TRUE(ProcessEventsUntil([&] { return closed; }));
    EXPECT_EQ(watch.arrivals(), 1);
    EXPECT_EQ(WindowWithWorker::s_answerAfterJoin.load(), 0);
    EXPECT_EQ(WindowWithWorker::s_handled.load(), 0);
}

TEST(WindowMessagesTest, MessagesAfterDetachAreDropped)
{
    RecordingTarget target;
    ASSERT_TRUE(PostMessage(&target, WM_USER + 3, 1, 0)); // queued before the detach
    DetachMessageTarget(&target);
    DetachMessageTarget(&target); // twice is harmless

    EXPECT_FALSE(PostMessage(&target, WM_USER + 3, 2, 0));
    EXPECT_EQ(SendMessage(&target, WM_USER + 14, 4, 0), 0);
    LRESULT fromWorker = -1;
    std::thread worker([&] { fromWorker = SendMessage(&target, WM_USER + 14, 4, 0); });
    worker.join(); // returns at once: the event loop does not run meanwhile
    EXPECT_EQ(fromWorker, 0);

    QCoreApplication::processEvents();
    EXPECT_TRUE(target.m_received.empty());
}

// A later object at the address of a detached one that died takes messages. Disconnecting every
// signal of the old object also covers the case where its end was never reported to us.
class AddressReuseTest : public ::testing::TestWithParam<bool>
{
};

TEST_P(AddressReuseTest, ANewTargetAtAReusedAddressTakesMessages)
{
    const bool disconnectEverything = GetParam();
    alignas(RecordingTarget) std::byte storage[sizeof(RecordingTarget)];
    auto* first = new (storage) RecordingTarget;
    DetachMessageTarget(first);
    EXPECT_FALSE(PostMessage(first, WM_USER + 3, 1, 0));
    if (disconnectEverything) {
        first->disconnect();
    }
    first->~RecordingTarget();

    auto* second = new (storage) RecordingTarget;
    ASSERT_EQ(static_cast<void*>(second), static_cast<void*>(first));
    EXPECT_EQ(SendMessage(second, WM_USER + 14, 4, 0), 40);
    EXPECT_TRUE(PostMessage(second, WM_USER + 3, 2, 0));
    LRESULT fromWorker = 0;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        fromWorker = SendMessage(second, WM_USER + 14, 5, 0);
        done = true;
    });
    EXPECT_TRUE(ProcessEventsUntil([&] { return done.load(); }));
    worker.join();
    EXPECT_EQ(fromWorker, 50);
    EXPECT_EQ(second->m_received.size(), 3u);
    second->~RecordingTarget();
}

INSTANTIATE_TEST_SUITE_P(WindowMessagesTest, AddressReuseTest, ::testing::Bool(),
                         [](const auto& which) { return which.param ? "EndNotReported" : "EndReported"; });

// What a worker writes before it posts is what the handler and the code after it read; what a
// handler writes is what the worker reads after its Send. Under ThreadSanitizer these hand-overs
// must not show as races.
class HandOverTarget final : public QObject, public MessageTarget
{
public:
    LRESULT handleMessage(unsigned message, WPARAM wParam, LPARAM) override
    {
        if (message == WM_USER + 1) {
            m_taken.reset(reinterpret_cast<std::vector<int>*>(wParam));
            return 1;
        }
        auto* reply = reinterpret_cast<std::vector<int>*>(wParam);
        reply->assign(m_taken->begin(), m_taken->end());
        reply->push_back(-1);
        return static_cast<LRESULT>(reply->size());
    }

    std::unique_ptr<std::vector<int>> m_taken;
};

TEST(WindowMessagesTest, DataHandedOverWithAMessageArrivesWhole)
{
    HandOverTarget target;
    std::vector<int> reply;
    LRESULT replySize = 0;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        auto built = std::make_unique<std::vector<int>>(1000);
        std::iota(built->begin(), built->end(), 0);
        EXPECT_TRUE(PostMessage(&target, WM_USER + 1, reinterpret_cast<WPARAM>(built.release()), 0));
        replySize = SendMessage(&target, WM_USER + 2, reinterpret_cast<WPARAM>(&reply), 0);
        reply.push_back(-2); // the worker owns the reply again
        done = true;
    });
    EXPECT_TRUE(ProcessEventsUntil([&] { return done.load(); }));
    worker.join();
    ASSERT_NE(target.m_taken, nullptr);
    ASSERT_EQ(target.m_taken->size(), 1000u);
    EXPECT_EQ(target.m_taken->at(999), 999);
    EXPECT_EQ(replySize, 1001);
    ASSERT_EQ(reply.size(), 1002u);
    EXPECT_EQ(reply[500], 500);
    EXPECT_EQ(reply.back(), -2);
}

} // namespace
