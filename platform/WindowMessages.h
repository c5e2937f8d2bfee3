#pragma once

#include <cstdint>

class QObject;

// Window messages between the program's windows, standing in for the Windows message queue.
// A window that takes messages derives from QObject (through its widget) and from
// MessageTarget; its handleMessage() is its message map.
//
//  - PostMessage queues the message to the target's thread and returns at once.
//  - SendMessage on the target's thread calls the handler at once; from any other thread it
//    blocks until the target's thread has run the handler and returns its result, so a worker
//    can ask the user-interface thread to show a modal prompt and wait for the answer. What the
//    handler wrote is visible to the worker when Send returns.
// Messages to a target that has been destroyed are dropped (Send then returns 0), and so are
// messages to a target that has been detached (DetachMessageTarget).
namespace platform {

using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;

constexpr unsigned WM_USER = 0x0400;

class MessageTarget
{
public:
    virtual ~MessageTarget() = default;
    virtual LRESULT handleMessage(unsigned message, WPARAM wParam, LPARAM lParam) = 0;
};

// target must also be a MessageTarget; otherwise nothing happens (Post gives false, Send 0).
bool PostMessage(QObject* target, unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);
LRESULT SendMessage(QObject* target, unsigned message, WPARAM wParam = 0, LPARAM lParam = 0);

// From this call on, messages to target are dropped: Post gives false and Send 0 at once, queued
// messages are not handled, and a worker blocked in SendMessage to it returns 0 at once. A window
// calls it on its own thread first thing in its destructor, before it joins the workers that
// may send to it, so that none of them can wait for a thread that waits for them. Calling it
// again is harmless. The mark ends with the object: a later object at the same address takes
// messages.
void DetachMessageTarget(QObject* target);

} // namespace platform
