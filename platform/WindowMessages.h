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
//    can ask the user-interface thread to show a modal prompt and wait for the answer.
// Messages to a target that has been destroyed are dropped (Send then returns 0).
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

} // namespace platform
