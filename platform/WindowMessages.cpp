#include "WindowMessages.h"

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QThread>

namespace platform {
namespace {

// The handler of a live target, or nullptr once it is gone (or never was a MessageTarget).
MessageTarget* AsTarget(const QPointer<QObject>& target)
{
    return target.isNull() ? nullptr : dynamic_cast<MessageTarget*>(target.data());
}

} // namespace

bool PostMessage(QObject* target, unsigned message, WPARAM wParam, LPARAM lParam)
{
    if (dynamic_cast<MessageTarget*>(target) == nullptr) {
        return false;
    }
    QPointer<QObject> guard(target);
    // Queued to the target's thread; Qt drops the call if the target is deleted first.
    return QMetaObject::invokeMethod(
        target,
        [guard, message, wParam, lParam] {
            if (MessageTarget* handler = AsTarget(guard)) {
                handler->handleMessage(message, wParam, lParam);
            }
        },
        Qt::QueuedConnection);
}

LRESULT SendMessage(QObject* target, unsigned message, WPARAM wParam, LPARAM lParam)
{
    MessageTarget* handler = dynamic_cast<MessageTarget*>(target);
    if (handler == nullptr) {
        return 0;
    }
    if (QThread::currentThread() == target->thread()) {
        return handler->handleMessage(message, wParam, lParam);
    }
    QPointer<QObject> guard(target);
    LRESULT result = 0;
    // Blocks until the target's thread has run the call; if the target is deleted first,
    // Qt discards the call and releases the wait, and the result stays 0.
    QMetaObject::invokeMethod(
        target,
        [guard, message, wParam, lParam, &result] {
            if (MessageTarget* live = AsTarget(guard)) {
                result = live->handleMessage(message, wParam, lParam);
            }
        },
        Qt::BlockingQueuedConnection);
    return result;
}

} // namespace platform
