#pragma once

#include "wire/Message.h"

#include <cstdint>
#include <string>
#include <vector>

namespace kestrel::devsim {

class Simulator;
struct SimulatedDevice;

// The state of one TCP session with a simulated device.
struct SessionContext
{
    SimulatedDevice& device;
    Simulator& simulator;
    std::string peer;
    std::string user; // set by a successful login
    bool loggedIn = false;
    bool closeAfterReply = false; // the device ends the session once the response is out
};

// Answers the messages of one or more types in a session. The simulator dispatches every
// request by its type to the handler registered for it; a handler locks device.mutex itself
// while it reads or changes the device.
class MessageHandler
{
public:
    virtual ~MessageHandler() = default;
    virtual std::vector<std::uint16_t> messageTypes() const = 0;
    // Whether the type may only be used after a login (true for nearly everything).
    virtual bool needsLogin(std::uint16_t type) const
    {
        (void)type;
        return true;
    }
    virtual wire::Message handle(SessionContext& context, const wire::Message& request) = 0;
};

} // namespace kestrel::devsim
