#pragma once

#include "wire/LoginGate.h"
#include "wire/StreamIo.h"
#include "wire/UniqueFd.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace kestrel::wire {

// The device and the credentials of a login on its TCP session port.
struct LoginTarget
{
    std::string host;
    int port = 0;
    std::string user;
    std::string password;
};

// How long a login may take: making the connection, waiting for the answer, and the two together.
struct LoginTimes
{
    int connectMs;
    int answerMs;
    int wholeMs;
};

struct LoginAttempt
{
    LoginOutcome outcome = LoginOutcome::Unreachable;
    std::int32_t status = -1;                       // the device's answer, when it answered
    ConnectResult connect = ConnectResult::Failed;  // how making the connection went
    UniqueFd fd;                                    // the logged-in connection, when accepted
};

// Connects to the device and sends the login message of the session protocol (sdk/PROTOCOL.md,
// sections 3 and 9), under the process's login rules: the connection passes the descriptor
// reserve, and the login passes the LoginGate, which keeps the program from offering credentials a
// device refused and records what the device answered. A program's login that meets another of the
// same device and user under way waits for it within times.wholeMs, and is Deferred only when that
// time ran out meanwhile. A set stop flag ends the attempt within a
// quarter of a second.
LoginAttempt logIn(const LoginTarget& target, LoginInitiative initiative, const LoginTimes& times,
                   const std::atomic<bool>* stop = nullptr);

} // namespace kestrel::wire
