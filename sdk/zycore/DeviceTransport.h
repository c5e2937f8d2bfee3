#pragma once

#include "CZYUrl.h"
#include "wire/LoginGate.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

// The link to one device that the sessions of the device libraries speak through. The library
// sends a request (a command number and a body) and waits for the one answer, at most timeoutMs.
class DeviceTransport
{
public:
    virtual ~DeviceTransport();

    // 0 with the answer's body; ZY_ERR_TIMEOUT when no answer came within timeoutMs; ZY_ERR_CONNECT
    // when the link is gone; ZY_ERR_DEVICE or ZY_ERR_UNSUPPORTED when the device refused. Never
    // blocks longer than timeoutMs.
    virtual int Request(std::uint32_t command, const std::vector<std::uint8_t>& body,
                        std::vector<std::uint8_t>& answer, int timeoutMs) = 0;
    // false once the link is gone (the device ended it, or a call broke it); may look at the socket.
    virtual bool IsOpen() { return true; }
    // true once the link is known to be gone, without looking at the socket; never waits.
    virtual bool Ended() const { return false; }
};

// Makes the link for a parsed zoxa URL: connects to host and port and logs in with the URL's user
// name and password within timeoutMs, on the user's or the program's initiative (wire/LoginGate.h).
// 0 with the transport, or a ZYResult error: ZY_ERR_LOGIN when the credentials were refused (or
// stand refused, for the program's initiative), ZY_ERR_BUSY when the device may take them later;
// or kLoginDeferred.
// Not a ZYResult, never handed to a caller of the library: a login of the program's initiative
// waited its whole time-out for another login of the same device and user and sent nothing. Says
// nothing of the device, so a session that meets it is not away.
constexpr int kLoginDeferred = -1000;

using DeviceTransportFactory = std::function<int(const CZYUrl& url, int timeoutMs,
                                                 kestrel::wire::LoginInitiative initiative,
                                                 std::unique_ptr<DeviceTransport>& transport)>;

// Replaces the factory that every later open uses; an empty one restores the built-in factory.
// Sessions opened before are not reused by later opens.
void ZYSetDeviceTransportFactory(DeviceTransportFactory factory);
// Counts the factory changes, so that a session knows whether its link came from the current one.
unsigned ZYDeviceTransportGeneration();
// Connects through the current factory.
int ZYConnectDevice(const CZYUrl& url, int timeoutMs, kestrel::wire::LoginInitiative initiative,
                    std::unique_ptr<DeviceTransport>& transport);
