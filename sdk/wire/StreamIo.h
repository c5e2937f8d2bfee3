#pragma once

#include "wire/Message.h"
#include "wire/UniqueFd.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <optional>
#include <string>

// Blocking helpers over POSIX sockets for framed messages; every wait has a deadline.
namespace kestrel::wire {

enum class ConnectResult
{
    Connected,
    Refused, // nothing listens, or the address is not reachable
    TimedOut,
    Failed,
    NoDescriptors, // not tried: the process keeps its last descriptors (DescriptorReserve)
};

enum class ReadResult
{
    Ok,
    TimedOut,
    Closed,
    Garbage, // a frame that does not decode; the stream cannot be trusted any more
};

// "a.b.c.d" only; anything else gives nullopt.
std::optional<in_addr> parseIpv4(const std::string& text);
std::string ipv4Text(in_addr address);
bool isLoopback(in_addr address);

// Milliseconds until the deadline; 0 once it has passed.
int remainingMs(std::chrono::steady_clock::time_point deadline);

// How often a wait that a caller may stop reads the stop flag.
constexpr int kStopSliceMs = 250;

// Every device connection of the process is made here, past the descriptor reserve: one socket and
// one handshake, waited for until the time-out however slowly the device answers. A set stop flag
// ends the wait within a slice (TimedOut); the handshake is never started again on a new socket.
ConnectResult connectTcp(const std::string& ip, std::uint16_t port, int timeoutMs, UniqueFd& out,
                         const std::atomic<bool>* stop = nullptr);
bool writeAll(int fd, const std::uint8_t* data, std::size_t size, int timeoutMs);
bool sendMessage(int fd, const Message& message, int timeoutMs);
ReadResult readMessage(int fd, Message& out, int timeoutMs, std::uint32_t maxBody = kMaxBodySize);

} // namespace kestrel::wire
