#include "WindowMessages.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QObject>
#include <QThread>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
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
    std::thread worker([&] {
        result = SendMessage(&target, WM_USER_SEARCH_END, 7, 0);
        // The handler ran before Send returned.
        seenByWorker = target.m_received.size();
        done = true;
    });
    // The worker stays blocked while the UI thread does not run its event loop.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_FALSE(done.load());
    EXPECT_TRUE(ProcessEventsUntil([&] { return done.load(); }));
    worker.join();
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
    std::atomic<bool> sending{false};
    std::atomic<bool> done{false};
    LRESULT result = -1;
    std::thread worker([&] {
        sending = true;
        result = SendMessage(target, WM_USER + 9, 5, 0);
        done = true;
    });
    while (!sending.load()) {
        std::this_thread::yield();
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200)); // the call is queued by now
    delete target;
    EXPECT_TRUE(ProcessEventsUntil([&] { return done.load(); }));
    worker.join();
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
}

} // namespace
