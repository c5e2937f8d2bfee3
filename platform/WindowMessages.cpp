#include "WindowMessages.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <utility>
#include <vector>

#if defined(__SANITIZE_THREAD__)
#define KESTREL_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define KESTREL_THREAD_SANITIZER 1
#endif
#endif
#ifdef KESTREL_THREAD_SANITIZER
#include <sanitizer/tsan_interface.h>
#endif

namespace platform {
namespace {

// Qt is built without ThreadSanitizer, so the order that its event queue and the reference count
// of its queued calls give is invisible to it. A queued call states that order itself, on its own
// address (QueuedCall).
void ReleaseOn(const void* address)
{
#ifdef KESTREL_THREAD_SANITIZER
    __tsan_release(const_cast<void*>(address));
#else
    static_cast<void>(address);
#endif
}

void AcquireOn(const void* address)
{
#ifdef KESTREL_THREAD_SANITIZER
    __tsan_acquire(const_cast<void*>(address));
#else
    static_cast<void>(address);
#endif
}

// A Send from another thread, waiting for the target's thread to answer. The first answer counts:
// the handler's result, or 0 when the target is detached or dies first.
struct PendingSend
{
    explicit PendingSend(const QObject* to) : target(to) {}

    const QObject* const target;
    std::mutex mutex;
    std::condition_variable answeredChanged;
    bool answered = false;
    LRESULT result = 0;
};

void Answer(PendingSend& send, LRESULT result)
{
    {
        std::lock_guard lock(send.mutex);
        if (send.answered) {
            return;
        }
        send.answered = true;
        send.result = result;
    }
    send.answeredChanged.notify_all();
}

bool IsAnswered(PendingSend& send)
{
    std::lock_guard lock(send.mutex);
    return send.answered;
}

LRESULT WaitForAnswer(PendingSend& send)
{
    std::unique_lock lock(send.mutex);
    send.answeredChanged.wait(lock, [&send] { return send.answered; });
    return send.result;
}

// Held only by the queued call of a Send: when Qt drops the call because its target died first,
// the waiting thread gets 0 instead of waiting for ever.
class AnswerZeroWhenDropped
{
public:
    explicit AnswerZeroWhenDropped(std::shared_ptr<PendingSend> send) : m_send(std::move(send)) {}
    AnswerZeroWhenDropped(const AnswerZeroWhenDropped&) = delete;
    AnswerZeroWhenDropped& operator=(const AnswerZeroWhenDropped&) = delete;
    ~AnswerZeroWhenDropped() { Answer(*m_send, 0); }

private:
    std::shared_ptr<PendingSend> m_send;
};

// Detached targets and the Sends that wait for an answer, under one lock.
struct Registry
{
    std::mutex mutex;
    // The guard tells a live detached object from a dead one whose entry outlived it; a new
    // object at a dead one's address is not detached.
    std::unordered_map<const QObject*, QPointer<QObject>> detached;
    std::vector<std::shared_ptr<PendingSend>> waiting;
};

// Never destroyed, so that objects that die during the program's exit can still reach it.
Registry& TheRegistry()
{
    static Registry* registry = new Registry;
    return *registry;
}

bool IsDetachedLocked(Registry& registry, const QObject* target)
{
    const auto it = registry.detached.find(target);
    if (it == registry.detached.end()) {
        return false;
    }
    if (it->second.isNull()) {
        registry.detached.erase(it);
        return false;
    }
    return true;
}

bool IsDetached(const QObject* target)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    return IsDetachedLocked(registry, target);
}

void ForgetDetached(const QObject* target)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    registry.detached.erase(target);
}

// Registers a Send that is about to wait; nullptr when the target is detached.
std::shared_ptr<PendingSend> BeginWaiting(const QObject* target)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    if (IsDetachedLocked(registry, target)) {
        return nullptr;
    }
    auto send = std::make_shared<PendingSend>(target);
    registry.waiting.push_back(send);
    return send;
}

void EndWaiting(const std::shared_ptr<PendingSend>& send)
{
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::erase(registry.waiting, send);
}

// The handler of a live target that takes messages, or nullptr once it is gone or detached.
MessageTarget* AsLiveTarget(const QPointer<QObject>& target)
{
    if (target.isNull() || IsDetached(target.data())) {
        return nullptr;
    }
    return dynamic_cast<MessageTarget*>(target.data());
}

// A call as Qt queues it. Qt moves it into its queued event inside invokeMethod, the last write
// the queueing thread makes to it. The target's thread runs it, and Qt destroys it on whichever
// thread lets go of it last: the target's thread, after running it or dropping it with its
// target, or the queueing thread, when the target's thread was quicker than invokeMethod's
// return. Each of these steps releases or acquires on the call's address, so that what the
// queueing thread wrote comes before the call, and the call before its destruction. It lives
// outside QueueToTargetThread so that the frames that run handlers do not carry that function's
// name, which the suppression file matches.
class QueuedCall
{
public:
    explicit QueuedCall(std::function<void()> work) : m_work(std::move(work)) {}
    QueuedCall(QueuedCall&& other) noexcept : m_work(std::move(other.m_work)) { ReleaseOn(this); }
    QueuedCall(const QueuedCall&) = delete;
    QueuedCall& operator=(const QueuedCall&) = delete;
    QueuedCall& operator=(QueuedCall&&) = delete;
    ~QueuedCall() { AcquireOn(this); }

    void operator()()
    {
        AcquireOn(this);
        m_work();
        ReleaseOn(this);
    }

private:
    std::function<void()> m_work;
};

// Qt's side of the hand-over, in a frame of its own: ThreadSanitizer records a call into Qt
// under the frame that called the function making it, so what Qt allocates for the queue is
// recorded under QueueToTargetThread.
[[gnu::noinline]] bool InvokeQueued(QObject* target, QueuedCall call)
{
    return QMetaObject::invokeMethod(target, std::move(call), Qt::QueuedConnection);
}

} // namespace

namespace detail {

// Every call that crosses to a target's thread goes through here: Posts from any thread and
// Sends from another thread. The ThreadSanitizer suppression (tests/tsan.supp) names this
// function, so it keeps its name and is never inlined.
[[gnu::noinline]] bool QueueToTargetThread(QObject* target, std::function<void()> call)
{
    return InvokeQueued(target, QueuedCall(std::move(call)));
}

} // namespace detail

bool PostMessage(QObject* target, unsigned message, WPARAM wParam, LPARAM lParam)
{
    if (target == nullptr || IsDetached(target) || dynamic_cast<MessageTarget*>(target) == nullptr) {
        return false;
    }
    QPointer<QObject> guard(target);
    // Qt drops the call if the target is deleted first; a detached target drops it here.
    return detail::QueueToTargetThread(target, [guard, message, wParam, lParam] {
        if (MessageTarget* handler = AsLiveTarget(guard)) {
            handler->handleMessage(message, wParam, lParam);
        }
    });
}

LRESULT SendMessage(QObject* target, unsigned message, WPARAM wParam, LPARAM lParam)
{
    if (target == nullptr || IsDetached(target)) {
        return 0;
    }
    MessageTarget* handler = dynamic_cast<MessageTarget*>(target);
    if (handler == nullptr) {
        return 0;
    }
    if (QThread::currentThread() == target->thread()) {
        return handler->handleMessage(message, wParam, lParam);
    }
    const std::shared_ptr<PendingSend> send = BeginWaiting(target);
    if (send == nullptr) {
        return 0;
    }
    QPointer<QObject> guard(target);
    auto dropped = std::make_shared<AnswerZeroWhenDropped>(send);
    // Our own lock and condition, not Qt's blocking connection: DetachMessageTarget can release
    // this wait, and ThreadSanitizer sees that the handler's writes come before our return.
    detail::QueueToTargetThread(target, [guard, send, dropped = std::move(dropped), message, wParam, lParam] {
        MessageTarget* live = AsLiveTarget(guard);
        if (live == nullptr || IsAnswered(*send)) {
            return; // gone, detached, or already released
        }
        Answer(*send, live->handleMessage(message, wParam, lParam));
    });
    const LRESULT result = WaitForAnswer(*send);
    EndWaiting(send);
    return result;
}

void DetachMessageTarget(QObject* target)
{
    if (target == nullptr) {
        return;
    }
    std::vector<std::shared_ptr<PendingSend>> released;
    bool newlyDetached = false;
    {
        Registry& registry = TheRegistry();
        std::lock_guard lock(registry.mutex);
        // Entries of objects that died without telling us (their destroyed signal was
        // disconnected) go here, so they cannot pile up.
        std::erase_if(registry.detached, [](const auto& entry) { return entry.second.isNull(); });
        newlyDetached = registry.detached.try_emplace(target, target).second;
        for (const auto& send : registry.waiting) {
            if (send->target == target) {
                released.push_back(send);
            }
        }
    }
    for (const auto& send : released) {
        Answer(*send, 0);
    }
    if (newlyDetached) {
        // The mark goes with the object, so that a later object at this address is a new target.
        QObject::connect(target, &QObject::destroyed, [target] { ForgetDetached(target); });
    }
}

} // namespace platform
