#include "wire/DeviceLogin.h"

#include "wire/Message.h"
#include "wire/MessageTypes.h"

#include <algorithm>
#include <chrono>
#include <poll.h>

namespace kestrel::wire {

namespace {

using Clock = std::chrono::steady_clock;

// A login's answer is small; anything larger is not one.
constexpr std::uint32_t kMaxLoginAnswer = 64 * 1024;

bool stopped(const std::atomic<bool>* stop)
{
    return stop != nullptr && stop->load();
}

// One connection attempt: a stop ends its wait, and it is never made again on a new socket while the
// time-out lasts, which would cost the device a handshake every slice.
ConnectResult connectUnlessStopped(const LoginTarget& target, int timeoutMs, const std::atomic<bool>* stop,
                                   UniqueFd& fd)
{
    if (target.port <= 0 || target.port > 65535)
        return ConnectResult::Failed;
    if (stopped(stop))
        return ConnectResult::TimedOut;
    return connectTcp(target.host, static_cast<std::uint16_t>(target.port), timeoutMs, fd, stop);
}

// Waits until the socket has something to read; false at the deadline or on stop.
bool readableUnlessStopped(int fd, Clock::time_point deadline, const std::atomic<bool>* stop)
{
    for (;;) {
        const int left = remainingMs(deadline);
        if (stopped(stop) || left == 0)
            return false;
        pollfd p{fd, POLLIN, 0};
        if (::poll(&p, 1, stop != nullptr ? std::min(left, kStopSliceMs) : left) > 0)
            return true;
    }
}

LoginOutcome outcomeOfConnect(ConnectResult result)
{
    return result == ConnectResult::NoDescriptors ? LoginOutcome::ConnectionLimit : LoginOutcome::Unreachable;
}

} // namespace

LoginAttempt logIn(const LoginTarget& target, LoginInitiative initiative, const LoginTimes& times,
                   const std::atomic<bool>* stop)
{
    LoginAttempt attempt;
    const auto start = Clock::now();
    const auto wholeDeadline = start + std::chrono::milliseconds(times.wholeMs);
    // A program's login may wait here for another of the same device and user, within its own time.
    LoginGate::Turn turn = LoginGate::instance().take(target.host, target.user, target.password, initiative,
                                                      wholeDeadline, stop);
    if (!turn) {
        attempt.outcome = turn.refusal();
        return attempt;
    }
    // What became of the login goes to the record, unless it was stopped: then it says nothing.
    const auto finish = [&](LoginOutcome outcome) {
        attempt.outcome = outcome;
        if (!stopped(stop))
            turn.settle(outcome, attempt.status);
        return std::move(attempt);
    };
    UniqueFd fd;
    const int connectMs = std::max(std::min(times.connectMs, remainingMs(wholeDeadline)), 1);
    attempt.connect = connectUnlessStopped(target, connectMs, stop, fd);
    if (attempt.connect != ConnectResult::Connected)
        return finish(outcomeOfConnect(attempt.connect));
    const auto deadline = std::min(Clock::now() + std::chrono::milliseconds(times.answerMs), wholeDeadline);
    Message request(session::Login, 1);
    request.addText(session::TagUser, target.user);
    request.addText(session::TagPassword, target.password);
    if (!sendMessage(fd.get(), request, remainingMs(deadline)))
        return finish(LoginOutcome::Broken);
    for (;;) {
        if (!readableUnlessStopped(fd.get(), deadline, stop))
            return finish(LoginOutcome::Silent);
        Message answer;
        const ReadResult read = readMessage(fd.get(), answer, remainingMs(deadline), kMaxLoginAnswer);
        if (read == ReadResult::TimedOut)
            return finish(LoginOutcome::Silent);
        if (read != ReadResult::Ok)
            return finish(LoginOutcome::Broken);
        if (!answer.isResponse() || answer.requestId() != request.requestId() || answer.type() != request.type())
            continue;
        attempt.status = answer.status();
        break;
    }
    if (outcomeOfLoginStatus(attempt.status) == LoginOutcome::Accepted)
        attempt.fd = std::move(fd);
    return finish(outcomeOfLoginStatus(attempt.status));
}

} // namespace kestrel::wire
